/*
 * Builds the diagnosis report screen. Prepare turns a journal plus the vehicle's earlier scans
 * into HTML, shows it and starts saving the files as a background call; Salvou receives the
 * result, fills the file label and enables the buttons. Opening and printing go through two
 * replaceable functions, and ScreenBase's key hooks map to highlighting, pressing and scrolling.
 * Abridor and Oferece are the two ways other code opens the screen, each running a callback once
 * it closes.
 */
#include "DiagnosisReportScreen.h"

#include "DiagnosisJournal.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "ScreenHost.h"
#include "ShellOpen.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

DiagnosisReportScreen::DiagnosisReportScreen(QWidget *_Parent) : ScreenBase(_Parent)
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("relTitulo")));
    setWindowTitle(Title());
    // Default opener and printer; tests replace both through SetAbreArquivo and SetImprime. The
    // printer prints only when the dialog is accepted.
    FAbreArquivo = [](const QString &_Arquivo) { return ShellOpen::Open(_Arquivo); };
    FImprime = [this](QTextDocument &_Doc) {
        QPrinter impressora;
        QPrintDialog dialogo(&impressora, this);
        if (dialogo.exec() == QDialog::Accepted)
            _Doc.print(&impressora);
    };

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(14), U(32), U(16));
    layout->setSpacing(U(10));

    FSubtitulo = new QLabel(TraduzUpper(QStringLiteral("relArquivosSalvos")), Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    layout->addWidget(FSubtitulo);
    FArquivosRotulo = new QLabel(Traduz(QStringLiteral("relGerando")), Content());
    FArquivosRotulo->setObjectName(QStringLiteral("lblArquivos"));
    FArquivosRotulo->setWordWrap(true);
    FArquivosRotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FArquivosRotulo);

    FVisualizacao = new QTextBrowser(Content());
    FVisualizacao->setObjectName(QStringLiteral("txtRelatorio"));
    FVisualizacao->setFocusPolicy(Qt::NoFocus);
    FVisualizacao->setOpenLinks(false);
    // The text wraps to the view; only the full-width tables' borders stood past it, which
    // showed a sideways scroll bar for a few pixels.
    FVisualizacao->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(FVisualizacao, 1);

    auto *botoes = new QHBoxLayout;
    botoes->setSpacing(U(20));
    FBtnAbrir = new QPushButton(TraduzUpper(QStringLiteral("relAbrir")), Content());
    FBtnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    FBtnImprimir = new QPushButton(TraduzUpper(QStringLiteral("relImprimir")), Content());
    FBtnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    for (QPushButton *b : {FBtnAbrir, FBtnImprimir}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(U(64));
        // Both buttons start disabled and only a successful Salvou enables them, so nothing can be
        // opened or printed before the files exist.
        b->setEnabled(false);
        botoes->addWidget(b, 1);
    }
    connect(FBtnAbrir, &QPushButton::clicked, this, [this] { acnAbrir(); });
    connect(FBtnImprimir, &QPushButton::clicked, this, [this] { acnImprimir(); });
    layout->addLayout(botoes);
    // Applies the look's styles only now, because LookChanged dereferences every widget created
    // above.
    LookChanged();
}

DiagnosisReportScreen::~DiagnosisReportScreen() = default;

void DiagnosisReportScreen::Prepare(std::shared_ptr<const DiagnosisJournal> _Journal, const QString &_pathFiles)
{
    // A null journal, or a save still running, leaves the screen unchanged, so a second call
    // cannot start a second save of the same files.
    if (!_Journal || FSalvando)
        return;
    const DiagnosisJournal::Vehicle &v = _Journal->GetVehicle();
    const std::vector<ScanHistory::Scan> buscas =
        ScanHistory::BuscasDoVeiculo(_pathFiles, v.vin, v.plate, v.make, v.model, v.modelId);
    FHtml = DiagnosisReport::Html(*_Journal, buscas);
    FVisualizacao->setHtml(FHtml);
    FPasta = DiagnosisReport::Pasta(_pathFiles);
    const QString nome = DiagnosisReport::NomeBase(_Journal->VehicleName(), _Journal->Started());
    const QString titulo = Traduz(QStringLiteral("relTitulo")) + QStringLiteral(" - ") + _Journal->VehicleName();
    FSalvando = true;
    FCronometro.start();
    // A long session's PDF takes a while to lay out: the window stays alive meanwhile.
    // The screen waits for a save still running when it goes (fonts and paint engines must
    // outlive it), and drops its answer.
    struct Salvamento
    {
        bool ok = false;
        DiagnosisReport::Files arquivos;
        QString erro;
    };
    FChamadas.Run<Salvamento>(
        [pasta = FPasta, nome, html = FHtml, titulo] {
            Salvamento s;
            s.ok = DiagnosisReport::Salva(pasta, nome, html, titulo, s.arquivos, s.erro);
            return s;
        },
        [this](Salvamento _S) { Salvou(_S.ok, _S.arquivos, _S.erro); });
}

void DiagnosisReportScreen::Salvou(bool _Ok, const DiagnosisReport::Files &_Files, const QString &_Erro)
{
    FSalvando = false;
    // FCronometro started just before the save, so TempoSalvarMs measures only the save.
    FTempoSalvar = FCronometro.elapsed();
    AddDebug(QStringLiteral("Relatório: ") + (_Ok ? _Files.pdf : _Erro) + QStringLiteral(" (")
             + QString::number(FTempoSalvar) + QStringLiteral(" ms)"));
    if (_Ok) {
        FArquivos = _Files;
        FArquivosRotulo->setText(QFileInfo(_Files.pdf).fileName() + QLatin1Char('\n')
                                 + QFileInfo(_Files.html).fileName() + QLatin1Char('\n')
                                 + QDir::toNativeSeparators(FPasta));
        FBtnAbrir->setEnabled(true);
        FBtnImprimir->setEnabled(true);
        // Highlights Abrir only when no button has been chosen yet, so a choice made with the keys
        // during the save is kept.
        if (FDestacado == Botao::Nenhum)
            Destaca(Botao::Abrir);
    } else {
        // On failure FArquivos stays empty, so Salvo() stays false and both buttons stay disabled.
        FArquivosRotulo->setText(Traduz(QStringLiteral("relErroSalvar")));
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("relErroSalvar"));
    }
}

std::function<void(std::function<void()>)> DiagnosisReportScreen::Abridor(DiagnosisSteps &_Steps,
                                                                        const QString &_pathFiles)
{
    // _Steps is held by reference and must outlive the returned function; its journal is read at
    // each call, so the report reflects the moment the opener runs.
    return [&_Steps, _pathFiles](std::function<void()> _Fechou) {
        auto tela = std::make_unique<DiagnosisReportScreen>();
        tela->Prepare(_Steps.Journal(), _pathFiles);
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
    };
}

void DiagnosisReportScreen::Oferece(std::shared_ptr<const DiagnosisJournal> _Journal, const QString &_pathFiles,
                                    std::function<void()> _Depois)
{
    Dialogs().Confirmation(QStringLiteral("Confirmacao"), QStringLiteral("relOferecer"),
                           [_Journal, _pathFiles, _Depois](int _R) {
                               // Any answer other than 1 skips the report. _Depois runs either
                               // here or after the screen closes, so each path calls it once.
                               if (_R != 1) {
                                   if (_Depois)
                                       _Depois();
                                   return;
                               }
                               auto tela = std::make_unique<DiagnosisReportScreen>();
                               tela->Prepare(_Journal, _pathFiles);
                               ScreenHost::Instance().Open(std::move(tela), [_Depois](int) {
                                   if (_Depois)
                                       _Depois();
                               });
                           });
}

void DiagnosisReportScreen::acnAbrir()
{
    if (!Salvo())
        return;
    // With no opener set nothing happens; an opener that returns false shows the "relNaoAbriu"
    // message.
    if (FAbreArquivo && !FAbreArquivo(FArquivos.pdf))
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("relNaoAbriu"));
}

void DiagnosisReportScreen::acnImprimir()
{
    if (!Salvo() || !FImprime)
        return;
    // A fresh document is built from FHtml at each press, so printing leaves the view's own
    // document alone.
    QTextDocument doc;
    doc.setHtml(FHtml);
    FImprime(doc);
}

void DiagnosisReportScreen::Choose()
{
    switch (FDestacado) {
    case Botao::Abrir:
        acnAbrir();
        break;
    case Botao::Imprimir:
        acnImprimir();
        break;
    // Nothing is highlighted until the first successful save or arrow key, so Enter does nothing
    // before then.
    case Botao::Nenhum:
        break;
    }
}

void DiagnosisReportScreen::MoveHighlight(int _Delta)
{
    // Any positive delta highlights print, and zero or negative highlights open; the keys are
    // ignored until the files are saved.
    if (Salvo())
        Destaca(_Delta > 0 ? Botao::Imprimir : Botao::Abrir);
}

void DiagnosisReportScreen::MoveRow(int _Delta)
{
    QScrollBar *barra = FVisualizacao->verticalScrollBar();
    // One row is three single steps of the bar, e.g. _Delta -1 scrolls up three steps; QScrollBar
    // clamps the value to its range.
    barra->setValue(barra->value() + _Delta * barra->singleStep() * 3);
}

void DiagnosisReportScreen::TurnPage(int _Delta)
{
    QScrollBar *barra = FVisualizacao->verticalScrollBar();
    barra->setValue(barra->value() + _Delta * barra->pageStep());
}

void DiagnosisReportScreen::Destaca(Botao _Botao)
{
    FDestacado = _Botao;
    const CategoryLook &l = Look();
    // Each button gets the highlighted or the plain style of the current look.
    FBtnAbrir->setStyleSheet(l.ButtonStyle(_Botao == Botao::Abrir, U(10), U(20)));
    FBtnImprimir->setStyleSheet(l.ButtonStyle(_Botao == Botao::Imprimir, U(10), U(20)));
}

void DiagnosisReportScreen::LookChanged()
{
    const CategoryLook &l = Look();
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(24)));
    FArquivosRotulo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(18)));
    // The report keeps a white background and black text whatever the look.
    FVisualizacao->setStyleSheet(QStringLiteral("QTextBrowser { background: white; color: black; font-size: %1px; }")
                                     .arg(U(16)));
    // Reapplies the button styles with the new look and keeps the current highlight.
    Destaca(FDestacado);
}
