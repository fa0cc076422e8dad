#pragma once

#include "BackgroundCalls.h"
#include "DiagnosisReport.h"
#include "ScreenBase.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

class DiagnosisJournal;
class DiagnosisSteps;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTextDocument;

// The report of the diagnosis: built from its journal (with the vehicle's earlier automatic
// search beside the latest), saved as HTML and PDF in the files folder's "Relatorios" on a
// worker thread, shown here with the names of the saved files, and opened in the system's
// viewer or printed.
//
// Keys: Left and Right highlight "open" or "print", Enter presses it, Up and Down scroll the
// report, Page Up and Page Down scroll it a page, Escape or Backspace go back.
class DiagnosisReportScreen : public ScreenBase
{
    Q_OBJECT
public:
    enum class Botao { Nenhum, Abrir, Imprimir };

    explicit DiagnosisReportScreen(QWidget *_Parent = nullptr);
    ~DiagnosisReportScreen() override;

    // Builds the report of _Journal and starts saving it under _pathFiles.
    void Prepare(std::shared_ptr<const DiagnosisJournal> _Journal, const QString &_pathFiles);

    // The diagnosis menu's opener of the report (F7 or its button).
    static std::function<void(std::function<void()> _Fechou)> Abridor(DiagnosisSteps &_Steps,
                                                                      const QString &_pathFiles);
    // At the end of a diagnosis that did something: asks whether to make its report, and
    // opens this screen when the answer is yes; _Depois runs once that is all over.
    static void Oferece(std::shared_ptr<const DiagnosisJournal> _Journal, const QString &_pathFiles,
                        std::function<void()> _Depois);

    // What opens a file (the system's viewer; tests record it) and what prints the report
    // (a print dialog; tests record it).
    void SetAbreArquivo(std::function<bool(const QString &)> _Abre) { FAbreArquivo = std::move(_Abre); }
    void SetImprime(std::function<void(QTextDocument &)> _Imprime) { FImprime = std::move(_Imprime); }

    void acnAbrir();
    void acnImprimir();

    bool Salvo() const { return !FArquivos.pdf.isEmpty(); }
    const DiagnosisReport::Files &Arquivos() const { return FArquivos; }
    const QString &Html() const { return FHtml; }
    // How long the files took to save (ms), -1 before.
    qint64 TempoSalvarMs() const { return FTempoSalvar; }
    QTextBrowser *Visualizacao() const { return FVisualizacao; }
    QLabel *RotuloArquivos() const { return FArquivosRotulo; }
    QPushButton *BotaoAbrir() const { return FBtnAbrir; }
    QPushButton *BotaoImprimir() const { return FBtnImprimir; }

protected:
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    void Salvou(bool _Ok, const DiagnosisReport::Files &_Files, const QString &_Erro);
    void Destaca(Botao _Botao);

    QString FHtml;
    QString FPasta;
    DiagnosisReport::Files FArquivos;
    Botao FDestacado = Botao::Nenhum;
    QElapsedTimer FCronometro;
    qint64 FTempoSalvar = -1;
    bool FSalvando = false;
    std::function<bool(const QString &)> FAbreArquivo;
    std::function<void(QTextDocument &)> FImprime;

    QLabel *FSubtitulo = nullptr;
    QLabel *FArquivosRotulo = nullptr;
    QTextBrowser *FVisualizacao = nullptr;
    QPushButton *FBtnAbrir = nullptr;
    QPushButton *FBtnImprimir = nullptr;
    // Last: it goes first, waiting for a save still running.
    BackgroundCalls FChamadas;
};
