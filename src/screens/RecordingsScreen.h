#pragma once

#include "RecordingCsvExport.h"
#include "RecordingSummary.h"
#include "ScreenBase.h"

#include <QFutureWatcher>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QThreadPool;
class ScreenList;

// The live-data recordings of a folder, newest first: vehicle and system, start, duration,
// parameters and values of each; a file that cannot be read is listed as such. From here a
// recording is played back (Enter), exported as CSV for data tools (F5) or for spreadsheets
// (F6) into the folder's "CSV" subfolder, or deleted after a confirmation (Delete).
//
// Files are read on a worker thread: first the headers, which give the list its lines and
// order, then a pass over each file for its counts, so a folder of many long recordings opens
// at once. Exports run on a worker thread too, under the progress dialog, whose Cancel leaves
// no file behind.
class RecordingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    // How an export ended.
    struct ResultadoExport
    {
        bool ok = false;
        bool cancelado = false;
        QString caminho;
        QString erro;
    };

    // The workers run on _Pool (the application's global pool when null).
    explicit RecordingsScreen(const QString &_Pasta, QThreadPool *_Pool = nullptr, QWidget *_Parent = nullptr);
    ~RecordingsScreen() override;

    // Plays the recording at _Caminho; unset, playing says the function is not available.
    std::function<void(const QString &_Caminho)> FReproduz;
    // Opens a folder with the system's file manager (ShellOpen by default; tests record it).
    void SetAbrePasta(std::function<bool(const QString &)> _Abre) { FAbrePasta = std::move(_Abre); }
    // Reads the folder (again; the constructor starts the first reading).
    void Carrega();

    void acnReproduz();
    void acnExporta(RecordingCsvExport::Forma _Forma);
    void acnApaga();

    // Where an export of _Gravacao in _Forma goes.
    static QString CaminhoCsv(const QString &_Gravacao, RecordingCsvExport::Forma _Forma);
    // "mm:ss" below an hour, "h:mm:ss" from one.
    static QString TextoDuracao(qint64 _Ms);

    const QString &Pasta() const { return FPasta; }
    // Every file has been read to the end.
    bool Lida() const { return FLida; }
    bool Exportando() const { return FExportando; }
    const std::vector<RecordingSummary> &Gravacoes() const { return FGravacoes; }
    // The selected recording's row, or -1.
    int Atual() const;
    ScreenList *Lista() const { return FLista; }
    QLabel *Aviso() const { return FAviso; }
    QPushButton *BotaoReproduz() const { return FBtnReproduz; }
    QPushButton *BotaoDados() const { return FBtnDados; }
    QPushButton *BotaoPlanilha() const { return FBtnPlanilha; }
    QPushButton *BotaoApaga() const { return FBtnApaga; }

protected:
    void Choose() override { acnReproduz(); }
    void MoveRow(int _Delta) override;
    // Page Up (-1) and Page Down (+1) move by a screenful of lines.
    void TurnPage(int _Delta) override;
    void LookChanged() override;
    void keyPressEvent(QKeyEvent *_Event) override;

private:
    void Recebidos(int _Inicio, int _Fim);
    void Termina();
    void MostraLinha(int _Row);
    void MostraPosicao();
    // The selected recording when it can be used, else says why not and gives null.
    const RecordingSummary *Utilizavel();
    void Exportou(const ResultadoExport &_R);
    void Apaga(const QString &_Caminho);

    QString FPasta;
    QThreadPool *FPool = nullptr;
    std::function<bool(const QString &)> FAbrePasta;
    std::vector<RecordingSummary> FGravacoes;
    QFutureWatcher<RecordingSummary> FLeitura;
    QFutureWatcher<ResultadoExport> FExport;
    std::shared_ptr<std::atomic<bool>> FCancelaExport;
    bool FLida = false;
    bool FExportando = false;

    QLabel *FSubtitulo = nullptr;
    QLabel *FPosicao = nullptr;
    QLabel *FAviso = nullptr;
    ScreenList *FLista = nullptr;
    QPushButton *FBtnReproduz = nullptr;
    QPushButton *FBtnDados = nullptr;
    QPushButton *FBtnPlanilha = nullptr;
    QPushButton *FBtnApaga = nullptr;
};
