#pragma once

#include "ScreenBase.h"

#include <QTimer>

class AiService;
class QFrame;
class QLabel;
class TClassConnectionManager;
struct TRestAsyncResponse;

// Asks the workshop assistant to explain one fault of the reading and waits for the answer
// without holding the window: the request runs off the UI thread while a pill moves along
// its track. A good answer opens the result screen, after which this one closes; a failed
// one is said and the technician goes back from here. An answer that comes after the screen
// has closed is dropped.
class TfrmWaitTuvora : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int kPosicoes = 5;
    static constexpr int kIntervaloAnimacao = 150;

    // _Idioma: the database language index the request key starts with.
    TfrmWaitTuvora(AiService &_Ai, TClassConnectionManager &_Conexao, int _Idioma, QWidget *_Parent = nullptr);

    // The fault of the connection's list to explain; the request starts when shown.
    void Prepare(int _FaultIndex);

    // The request key of the chosen fault (empty when there is no such fault).
    QString ChaveRequisicao() const;
    int StepProgress() const { return FStepProgress; }
    const QString &ResultApi() const { return FResultApi; }
    bool Aguardando() const { return FAguardando; }

    // A good answer: status 200 and no "[98]" (the service's mark of no explanation).
    static bool RespostaValida(int _Status, const QString &_Texto);

protected:
    void showEvent(QShowEvent *_Event) override;
    void Back() override;
    void LookChanged() override;

private:
    void Solicita();
    void Completou(const TRestAsyncResponse &_Resposta);
    void tmrProgressTimer();

    AiService &FAi;
    TClassConnectionManager &FConexao;
    int FIdioma = 0;
    int FFaultIndex = -1;
    QString FResultApi;
    int FStepProgress = 0;
    bool FIniciado = false;
    bool FAguardando = false;
    QTimer tmrProgress;
    QLabel *FAnalisando = nullptr;
    QLabel *FAguarde = nullptr;
    QFrame *FTrilho = nullptr;
    QFrame *FPilula = nullptr;
    QFrame *FAviso = nullptr;
    QLabel *FAtencao = nullptr;
    QLabel *FMsgAtencao = nullptr;
};
