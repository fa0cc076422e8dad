/*
 * Lists the recording files of a folder and plays, exports or deletes the selected one. Carrega
 * starts Varre on the thread pool, which publishes one header summary per file in final order and
 * then a counted copy of each readable file; Recebidos, on the GUI thread through FLeitura,
 * appends the first kind as new rows and merges the second into its row by path, so row i of
 * FLista always shows FGravacoes[i]. An export runs as another pool task reporting through FExport
 * and watching a shared cancel flag; while FExportando is set, playback, export and deletion do
 * nothing.
 */
#include "RecordingsScreen.h"

#include "CommonDialogs.h"
#include "RecordingFileName.h"
#include "RecordingReader.h"
#include "ScreenList.h"
#include "ShellOpen.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"
#include "TextFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Text colour of a line whose file cannot be read.
const QColor kCorIlegivel(0xC62828);

// The headers first, newest first, so the list takes its final order at once; then the counts
// in that order, so the lines on screen fill first.
void Varre(QPromise<RecordingSummary> &_Promessa, const QString &_Pasta)
{
    _Promessa.start();
    const QFileInfoList arquivos =
        QDir(_Pasta).entryInfoList({QStringLiteral("*") + QLatin1String(RecordingFileName::kExtensao)}, QDir::Files);
    std::vector<RecordingSummary> lista;
    lista.reserve(size_t(arquivos.size()));
    for (const QFileInfo &a : arquivos) {
        // Checked before each header read so that a new reading or a closed screen stops the walk
        // quickly.
        if (_Promessa.isCanceled())
            return;
        lista.push_back(RecordingSummary::LeCabecalho(a.absoluteFilePath()));
    }
    // Newest first by InstanteMs; equal instants fall back to the path, so the order does not
    // depend on the directory listing.
    std::sort(lista.begin(), lista.end(), [](const RecordingSummary &_A, const RecordingSummary &_B) {
        if (_A.InstanteMs() != _B.InstanteMs())
            return _A.InstanteMs() > _B.InstanteMs();
        return _A.caminho > _B.caminho;
    });
    // Every header goes out before any count, so the list has all its lines and final order before
    // the slow pass starts.
    for (const RecordingSummary &s : lista)
        _Promessa.addResult(s);
    for (const RecordingSummary &s : lista) {
        // An unreadable file has nothing to count and keeps its header-pass line.
        if (!s.legivel)
            continue;
        const RecordingSummary contado = RecordingSummary::Conta(s, [&_Promessa] { return _Promessa.isCanceled(); });
        // A cancelled count comes back uncounted, which Recebidos would take as a new line, so
        // nothing is published after a cancel.
        if (_Promessa.isCanceled())
            return;
        _Promessa.addResult(contado);
    }
    // Finishing raises FLeitura's finished signal, which runs Termina.
    _Promessa.finish();
}

// A counting result (as opposed to a line of the header pass).
bool EhContagem(const RecordingSummary &_S)
{
    // The header pass gives readable summaries that are uncounted and without an error; an
    // unreadable summary only ever comes from the header pass.
    return _S.legivel && (_S.contado || !_S.erro.isEmpty());
}

QString Veiculo(const RecordingHeader &_H)
{
    const QString modelo = _H.modelo.isEmpty() ? _H.grupoModelo : _H.modelo;
    // trimmed drops the joining space when the maker or the model is empty.
    return (_H.fabricante + QLatin1Char(' ') + modelo).trimmed();
}

} // namespace

RecordingsScreen::RecordingsScreen(const QString &_Pasta, QThreadPool *_Pool, QWidget *_Parent)
    : ScreenBase(_Parent), FPasta(_Pasta), FPool(_Pool ? _Pool : QThreadPool::globalInstance())
{
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    SetFooter(QDir::toNativeSeparators(FPasta));
    // The default folder opener; SetAbrePasta replaces it.
    FAbrePasta = [](const QString &_Caminho) { return ShellOpen::Open(_Caminho); };

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(14), U(32), U(16));
    layout->setSpacing(U(10));

    auto *topo = new QHBoxLayout;
    FSubtitulo = new QLabel(TraduzUpper(QStringLiteral("gravacoesTitulo")), Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    FPosicao = new QLabel(Content());
    FPosicao->setObjectName(QStringLiteral("lblPosicao"));
    FPosicao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topo->addWidget(FSubtitulo, 1);
    topo->addWidget(FPosicao);
    layout->addLayout(topo);

    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstGravacoes"));
    FLista->SetMetrics(U(84), U(22), U(18), U(32));
    // The list never takes focus, so keys stay with the screen and move rows through MoveRow and
    // TurnPage.
    FLista->setFocusPolicy(Qt::NoFocus);
    // Hidden until the first results arrive; FAviso shows the reading message meanwhile.
    FLista->hide();
    connect(FLista, &QListWidget::currentRowChanged, this, [this] { MostraPosicao(); });
    connect(FLista, &QListWidget::itemDoubleClicked, this, [this] { acnReproduz(); });
    FAviso = new QLabel(Traduz(QStringLiteral("gravacoesLendo")), Content());
    FAviso->setObjectName(QStringLiteral("lblAviso"));
    FAviso->setAlignment(Qt::AlignCenter);
    FAviso->setWordWrap(true);
    layout->addWidget(FLista, 1);
    layout->addWidget(FAviso, 1);

    auto *botoes = new QHBoxLayout;
    botoes->setSpacing(U(16));
    FBtnReproduz = new QPushButton(TraduzUpper(QStringLiteral("gravacoesReproduzir")), Content());
    FBtnReproduz->setObjectName(QStringLiteral("btnReproduz"));
    FBtnDados = new QPushButton(TraduzUpper(QStringLiteral("gravacoesExportarDados")), Content());
    FBtnDados->setObjectName(QStringLiteral("btnExportaDados"));
    FBtnDados->setToolTip(Traduz(QStringLiteral("gravacoesDicaDados")));
    FBtnPlanilha = new QPushButton(TraduzUpper(QStringLiteral("gravacoesExportarPlanilha")), Content());
    FBtnPlanilha->setObjectName(QStringLiteral("btnExportaPlanilha"));
    FBtnPlanilha->setToolTip(Traduz(QStringLiteral("gravacoesDicaPlanilha")));
    FBtnApaga = new QPushButton(TraduzUpper(QStringLiteral("gravacoesApagar")), Content());
    FBtnApaga->setObjectName(QStringLiteral("btnApaga"));
    for (QPushButton *b : {FBtnReproduz, FBtnDados, FBtnPlanilha, FBtnApaga}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(U(64));
        botoes->addWidget(b, 1);
    }
    connect(FBtnReproduz, &QPushButton::clicked, this, [this] { acnReproduz(); });
    connect(FBtnDados, &QPushButton::clicked, this, [this] { acnExporta(RecordingCsvExport::Forma::Dados); });
    connect(FBtnPlanilha, &QPushButton::clicked, this, [this] { acnExporta(RecordingCsvExport::Forma::Planilha); });
    connect(FBtnApaga, &QPushButton::clicked, this, [this] { acnApaga(); });
    layout->addLayout(botoes);

    // _Inicio and _Fim are the half-open range of new result indices in the reading's future.
    connect(&FLeitura, &QFutureWatcher<RecordingSummary>::resultsReadyAt, this,
            [this](int _Inicio, int _Fim) { Recebidos(_Inicio, _Fim); });
    connect(&FLeitura, &QFutureWatcher<RecordingSummary>::finished, this, [this] { Termina(); });
    // Progress goes to the dialog only while an export runs and the dialog is still open; after
    // Cancel the dialog is closed and a wait status is shown instead.
    connect(&FExport, &QFutureWatcher<ResultadoExport>::progressValueChanged, this, [this](int _Valor) {
        if (FExportando && CommonDialogs::ProgressShowing())
            CommonDialogs::ProgressValueAndPercent(_Valor);
    });
    connect(&FExport, &QFutureWatcher<ResultadoExport>::finished, this, [this] {
        ResultadoExport r;
        // A finished export future without a result is treated as a cancelled export.
        if (FExport.future().resultCount() > 0)
            r = FExport.result();
        else
            r.cancelado = true;
        Exportou(r);
    });

    // Styles are applied before Carrega starts the first reading.
    LookChanged();
    Carrega();
}

RecordingsScreen::~RecordingsScreen()
{
    // Varre checks the cancel and stops; its promise is owned by the task, not by the screen.
    FLeitura.cancel();
    // FExport is destroyed with the screen, so Exportou never runs to close the dialogs; they are
    // closed here instead.
    if (FExportando) {
        // The export stops at its next step and drops its unfinished file.
        FCancelaExport->store(true);
        CommonDialogs::CloseProgress();
        CommonDialogs::HideStatus();
    }
}

void RecordingsScreen::Carrega()
{
    // Stops a reading still running; setFuture below also stops delivery of its results to this
    // screen.
    FLeitura.cancel();
    FGravacoes.clear();
    FLista->clear();
    FLista->hide();
    FAviso->setText(Traduz(QStringLiteral("gravacoesLendo")));
    FAviso->show();
    // Stays false until Termina, which chooses between the empty and the reading messages.
    FLida = false;
    MostraPosicao();
    // Shared with the task so the promise lives as long as the worker uses it.
    auto promessa = std::make_shared<QPromise<RecordingSummary>>();
    FLeitura.setFuture(promessa->future());
    FPool->start([promessa, pasta = FPasta] { Varre(*promessa, pasta); });
}

void RecordingsScreen::Recebidos(int _Inicio, int _Fim)
{
    // Only the first batch reveals the list and selects its first row.
    const bool primeiras = FGravacoes.empty();
    for (int i = _Inicio; i < _Fim; ++i) {
        const RecordingSummary s = FLeitura.resultAt(i);
        // A counting result replaces the header-pass summary with the same path and redraws that
        // row.
        if (EhContagem(s)) {
            // A file deleted meanwhile is no longer listed.
            const auto it = std::find_if(FGravacoes.begin(), FGravacoes.end(),
                                         [&s](const RecordingSummary &_G) { return _G.caminho == s.caminho; });
            if (it == FGravacoes.end())
                continue;
            *it = s;
            MostraLinha(int(it - FGravacoes.begin()));
            continue;
        }
        // A header-pass result becomes a new row at the end, in the order Varre sorted them,
        // filled in by MostraLinha.
        FGravacoes.push_back(s);
        FLista->AddLine(QString(), QString(), {}, qint64(FGravacoes.size() - 1));
        MostraLinha(int(FGravacoes.size() - 1));
    }
    if (primeiras && !FGravacoes.empty()) {
        FAviso->hide();
        FLista->show();
        FLista->setCurrentRow(0);
    }
    MostraPosicao();
}

void RecordingsScreen::Termina()
{
    // Set even when some counts were cancelled or failed; Atual and Utilizavel use it to pick
    // their message.
    FLida = true;
    if (FGravacoes.empty()) {
        FLista->hide();
        FAviso->setText(Traduz(QStringLiteral("gravacoesVazia")));
        FAviso->show();
    }
}

void RecordingsScreen::MostraLinha(int _Row)
{
    const RecordingSummary &s = FGravacoes[size_t(_Row)];
    QListWidgetItem *item = FLista->item(_Row);
    // A row index without a list item is left alone.
    if (!item)
        return;
    // Unreadable: file name, error in the detail, no date and the warning colour.
    if (!s.legivel) {
        item->setText(QFileInfo(s.caminho).fileName());
        item->setData(ScreenList::kDetailRole,
                      TextFormat::Apply(Traduz(QStringLiteral("gravacoesIlegivel")), {s.erro}));
        FLista->SetSide(_Row, QString());
        FLista->SetLineColor(_Row, kCorIlegivel);
        return;
    }
    QString texto = Veiculo(s.header);
    if (!s.header.sistema.isEmpty())
        texto += QStringLiteral(" - ") + s.header.sistema;
    item->setText(texto);
    // The recording's wall-clock start in local time, e.g. "05/03/2024 14:07:09".
    FLista->SetSide(_Row, QDateTime::fromMSecsSinceEpoch(s.header.inicioWallMs)
                              .toLocalTime()
                              .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    QString detalhe;
    if (s.contado) {
        detalhe = TextFormat::Apply(
            Traduz(QStringLiteral("gravacoesDetalhe")),
            {TextoDuracao(s.duracaoMs), QString::number(s.qtdParametros), QString::number(s.qtdValores)});
        // A counted file without an end record is marked as interrupted.
        if (!s.completa)
            detalhe += QStringLiteral("  \u00B7  ") + Traduz(QStringLiteral("gravacoesInterrompida"));
    } else if (!s.erro.isEmpty()) {
        detalhe = s.erro;
    } else {
        // Header read, count still pending.
        detalhe = Traduz(QStringLiteral("gravacoesLendoArquivo"));
    }
    item->setData(ScreenList::kDetailRole, detalhe);
}

void RecordingsScreen::MostraPosicao()
{
    const int row = Atual();
    // Shows "3/12" for the third of twelve rows; blank with no selection.
    FPosicao->setText(row < 0 ? QString() : QStringLiteral("%1/%2").arg(row + 1).arg(FLista->count()));
}

int RecordingsScreen::Atual() const
{
    const int row = FLista->currentRow();
    // A current row beyond FGravacoes counts as no selection.
    return row >= 0 && row < int(FGravacoes.size()) ? row : -1;
}

QString RecordingsScreen::TextoDuracao(qint64 _Ms)
{
    // Negatives become 0 and milliseconds are dropped: 75500 gives 75 s and "01:15"; 3725000 gives
    // 3725 s and "1:02:05".
    const qint64 s = std::max<qint64>(0, _Ms) / 1000;
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingsScreen::CaminhoCsv(const QString &_Gravacao, RecordingCsvExport::Forma _Forma)
{
    const QFileInfo info(_Gravacao);
    const QString sufixo =
        _Forma == RecordingCsvExport::Forma::Planilha ? QStringLiteral("-planilha.csv") : QStringLiteral(".csv");
    // E.g. "/d/r/abc.ext" as a spreadsheet goes to "/d/r/CSV/abc-planilha.csv"; completeBaseName
    // drops only the last suffix.
    return QDir(info.absolutePath()).filePath(QStringLiteral("CSV/") + info.completeBaseName() + sufixo);
}

void RecordingsScreen::MoveRow(int _Delta)
{
    if (FLista->count() == 0)
        return;
    // Clamped to the list, e.g. row 2 of 5 moved by +10 lands on row 4.
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void RecordingsScreen::TurnPage(int _Delta)
{
    // sizeHintForRow gives -1 on an empty list, so the row height is at least 1, and a page is at
    // least one row.
    const int linha = std::max(1, FLista->sizeHintForRow(0));
    MoveRow(_Delta * std::max(1, FLista->viewport()->height() / linha));
}

void RecordingsScreen::keyPressEvent(QKeyEvent *_Event)
{
    switch (_Event->key()) {
    case Qt::Key_F5:
        acnExporta(RecordingCsvExport::Forma::Dados);
        break;
    case Qt::Key_F6:
        acnExporta(RecordingCsvExport::Forma::Planilha);
        break;
    case Qt::Key_Delete:
        acnApaga();
        break;
    default:
        // Keys not handled here go to ScreenBase, which is not accepted here.
        ScreenBase::keyPressEvent(_Event);
        return;
    }
    // Only the keys handled above are accepted.
    _Event->accept();
}

const RecordingSummary *RecordingsScreen::Utilizavel()
{
    const int row = Atual();
    if (row < 0) {
        // With no selection the message tells apart an empty folder from a reading still under
        // way.
        CommonDialogs::Information(QStringLiteral("Informacao"),
                                   FLida ? QStringLiteral("gravacoesVazia") : QStringLiteral("gravacoesLendo"));
        return nullptr;
    }
    const RecordingSummary &s = FGravacoes[size_t(row)];
    if (!s.legivel) {
        CommonDialogs::MessageWithFormat(QStringLiteral("Atencao"), QStringLiteral("gravacoesNaoUtilizavel"),
                                         {QFileInfo(s.caminho).fileName(), s.erro}, {}, QStringLiteral("title_ok"));
        return nullptr;
    }
    // Points into FGravacoes, so it is used at once, before results can change the vector.
    return &s;
}

void RecordingsScreen::acnReproduz()
{
    // Nothing is played while an export runs.
    if (FExportando)
        return;
    const RecordingSummary *s = Utilizavel();
    if (!s)
        return;
    if (!FReproduz) {
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("funcaoNaoDisponivel"));
        return;
    }
    AddDebug(QStringLiteral("Reproduz gravação: ") + s->caminho);
    FReproduz(s->caminho);
}

void RecordingsScreen::acnExporta(RecordingCsvExport::Forma _Forma)
{
    if (FExportando)
        return;
    const RecordingSummary *s = Utilizavel();
    if (!s)
        return;
    // Copied now: the worker receives only values, never FGravacoes or s.
    const QString origem = s->caminho;
    const QString destino = CaminhoCsv(origem, _Forma);
    const QString pasta = QFileInfo(destino).absolutePath();
    // The message is translated here on the GUI thread for the worker to use.
    const QString semPasta =
        TextFormat::Apply(Traduz(QStringLiteral("gravacoesSemPasta")), {QDir::toNativeSeparators(pasta)});
    AddDebug(QStringLiteral("Exporta gravação: ") + origem + QStringLiteral(" -> ") + destino);

    // One flag is seen by the progress dialog's Cancel, the worker and the destructor.
    auto cancela = std::make_shared<std::atomic<bool>>(false);
    FCancelaExport = cancela;
    FExportando = true;
    // The Cancel callback can run after the screen is gone; QPointer turns null then.
    QPointer<RecordingsScreen> eu(this);
    CommonDialogs::ShowProgress(
        QStringLiteral("gravacoesExportando"), QFileInfo(destino).fileName(), true,
        [eu, cancela] {
            cancela->store(true);
            // The worker stops at its next step; its answer ends the wait.
            if (eu && eu->FExportando) {
                CommonDialogs::CloseProgress();
                CommonDialogs::WaitStatus();
            }
        },
        100);

    auto promessa = std::make_shared<QPromise<ResultadoExport>>();
    FExport.setFuture(promessa->future());
    // The locale is taken on the GUI thread and handed to the worker.
    FPool->start([promessa, origem, destino, pasta, semPasta, _Forma, locale = QLocale(), cancela] {
        promessa->start();
        promessa->setProgressRange(0, 100);
        ResultadoExport r;
        r.caminho = destino;
        RecordingReader leitor;
        if (!QDir().mkpath(pasta)) {
            r.erro = semPasta;
        } else if (cancela->load()) {
            r.cancelado = true;
        } else if (leitor.Abre(origem, r.erro)) {
            // The progress callback answers false once Cancel is pressed, stopping the export.
            r.ok = RecordingCsvExport::Exporta(leitor, destino, _Forma, locale, r.erro, [&promessa, &cancela](int _P) {
                promessa->setProgressValue(_P);
                return !cancela->load();
            });
            // A failure after a Cancel is reported as cancelled, not as an error.
            r.cancelado = !r.ok && cancela->load();
        }
        // A result is always added, so the finished handler finds one on every path of this task.
        promessa->addResult(r);
        promessa->finish();
    });
}

void RecordingsScreen::Exportou(const ResultadoExport &_R)
{
    // Nothing to do when no export is pending.
    if (!FExportando)
        return;
    FExportando = false;
    CommonDialogs::CloseProgress();
    CommonDialogs::HideStatus();
    if (_R.cancelado) {
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("operacaoCancelada"));
        return;
    }
    if (!_R.ok) {
        AddDebug(QStringLiteral("Falha ao exportar gravação: ") + _R.erro);
        CommonDialogs::MessageWithFormat(QStringLiteral("Atencao"), QStringLiteral("gravacoesFalhaExportar"), {_R.erro},
                                         {}, QStringLiteral("title_ok"));
        return;
    }
    const QString pasta = QFileInfo(_R.caminho).absolutePath();
    QPointer<RecordingsScreen> eu(this);
    CommonDialogs::MessageWithFormat(QStringLiteral("Informacao"), QStringLiteral("gravacoesExportada"),
                                     {QDir::toNativeSeparators(_R.caminho)}, QStringLiteral("title_ok"),
                                     QStringLiteral("gravacoesAbrirPasta"), [eu, pasta](int _Resposta) {
                                         // Answer 1 opens the export's folder; a folder that does
                                         // not open is only logged.
                                         if (_Resposta == 1 && eu && eu->FAbrePasta && !eu->FAbrePasta(pasta))
                                             AddDebug(QStringLiteral("Pasta não abriu: ") + pasta);
                                     });
}

void RecordingsScreen::acnApaga()
{
    if (FExportando)
        return;
    const int row = Atual();
    if (row < 0) {
        CommonDialogs::Information(QStringLiteral("Informacao"),
                                   FLida ? QStringLiteral("gravacoesVazia") : QStringLiteral("gravacoesLendo"));
        return;
    }
    // The path is copied, so the confirmation deletes the file that was shown, whatever the list
    // does meanwhile.
    const QString caminho = FGravacoes[size_t(row)].caminho;
    QPointer<RecordingsScreen> eu(this);
    CommonDialogs::MessageWithFormat(QStringLiteral("Confirmacao"), QStringLiteral("gravacoesConfirmaApagar"),
                                     {QFileInfo(caminho).fileName()}, QStringLiteral("title_no"),
                                     QStringLiteral("title_yes"), [eu, caminho](int _Resposta) {
                                         // Deletes only if the screen still exists and has not
                                         // finished.
                                         if (_Resposta == 1 && eu && !eu->Finished())
                                             eu->Apaga(caminho);
                                     });
}

void RecordingsScreen::Apaga(const QString &_Caminho)
{
    QFile arquivo(_Caminho);
    if (!arquivo.remove()) {
        AddDebug(QStringLiteral("Falha ao apagar gravação: ") + _Caminho + QStringLiteral(": ")
                 + arquivo.errorString());
        CommonDialogs::MessageWithFormat(QStringLiteral("Atencao"), QStringLiteral("gravacoesFalhaApagar"),
                                         {arquivo.errorString()}, {}, QStringLiteral("title_ok"));
        return;
    }
    AddDebug(QStringLiteral("Gravação apagada: ") + _Caminho);
    // Searched by path again, since the row may have moved while the confirmation was open.
    const auto it = std::find_if(FGravacoes.begin(), FGravacoes.end(),
                                 [&_Caminho](const RecordingSummary &_G) { return _G.caminho == _Caminho; });
    if (it == FGravacoes.end())
        return;
    const int row = int(it - FGravacoes.begin());
    FGravacoes.erase(it);
    // takeItem removes the row and gives up ownership of its item, which is deleted here.
    delete FLista->takeItem(row);
    if (FGravacoes.empty()) {
        FLista->hide();
        // The empty message shows only after the reading ends; until then the reading message.
        FAviso->setText(Traduz(FLida ? QStringLiteral("gravacoesVazia") : QStringLiteral("gravacoesLendo")));
        FAviso->show();
    } else {
        // The selection stays on the same index, or the last row when the deleted one was last.
        FLista->setCurrentRow(std::min(row, FLista->count() - 1));
    }
    MostraPosicao();
}

void RecordingsScreen::LookChanged()
{
    // Applied to the list, the labels and every button together, so a look change restyles the
    // whole screen.
    const CategoryLook &l = Look();
    FLista->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    FPosicao->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(20)));
    FAviso->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; padding: %3px;").arg(l.detailText.name()).arg(U(24)).arg(U(40)));
    for (QPushButton *b : {FBtnReproduz, FBtnDados, FBtnPlanilha, FBtnApaga})
        b->setStyleSheet(l.ButtonStyle(false, U(10), U(18)));
}
