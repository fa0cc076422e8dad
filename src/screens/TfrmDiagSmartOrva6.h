#pragma once

#include "ScreenBase.h"

#include <functional>

class AiService;
class DiagnosisSteps;
class QLabel;
class QPlainTextEdit;

// The AI service's explanation of the vehicle's faults and out-of-range parameters. The text
// is asked off the UI thread while an introduction shows; a key asked before shows the text
// kept then, or says again that there is none. Arrow and page keys scroll the text.
class TfrmDiagSmartOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    explicit TfrmDiagSmartOrva6(AiService &_Ai, QWidget *_Parent = nullptr);

    void Prepare(const QString &_Chave);

    // The diagnosis menu's opener: the request key its AI steps built.
    static std::function<void(std::function<void()> _Fechou)> Abridor(AiService &_Ai, DiagnosisSteps &_Steps);

    // The text as shown: each written \n a line break, then without its markers.
    static QString TextoMostrado(QString _Texto);

    bool Aguardando() const { return FAguardando; }
    bool MostrandoResultado() const;
    QString Texto() const;

protected:
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    void Completou(const QString &_Texto);
    void Mostra(const QString &_Texto);
    void Falhou();

    AiService &FAi;
    bool FAguardando = false;
    QWidget *FIntro = nullptr;
    std::vector<QLabel *> FLinhas;
    QPlainTextEdit *FTexto = nullptr;
};
