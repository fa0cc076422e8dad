/*
 * Builds the updates screen: tabs on the left pick one of two panels on the right. One panel opens
 * the store address through FOpenUrl. The other asks a server for a newer program and hands an
 * accepted one to the external updater. The program tab stays hidden until SetProgramUpdate gets
 * both an HTTP client and a path manager, and ShowPanel reads that tab's visibility before showing
 * panel 1. The server check runs on the global thread pool with its own copies of what it needs.
 * Its result returns to the GUI thread as a queued call, and FVerificando blocks a second check
 * until then.
 */
#include "TfrmAtualizacoesOrva6.h"

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ShellOpen.h"
#include "TClassDictionaryManager.h"
#include "TClassHttpLib.h"
#include "TClassPathManager.h"
#include "TClassSelfUpdate.h"
#include "TClassSystemDebug.h"
#include "TClassUpdateManager.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAtualizacoesOrva6::TfrmAtualizacoesOrva6(QString _StoreUrl, QWidget *_Parent)
    : ScreenBase(_Parent), FStoreUrl(std::move(_StoreUrl))
{
    // When the opener returns false, acnOpenKestStore shows the address in a dialog instead.
    FOpenUrl = [](const QString &_Url) { return ShellOpen::Open(_Url); };
    SetTitle(TraduzUpper(QStringLiteral("atualizacoes")));
    UpdateFooter();

    auto *lay = new QHBoxLayout(Content());
    lay->setContentsMargins(U(40), U(32), U(40), U(32));
    lay->setSpacing(U(32));

    auto *tabs = new QVBoxLayout;
    FRetKestStore = new QPushButton(TraduzUpper(QStringLiteral("keststore")), Content());
    FRetKestStore->setObjectName(QStringLiteral("retKestStore"));
    FRetKestStore->setFocusPolicy(Qt::NoFocus);
    FRetKestStore->setMinimumSize(U(300), U(72));
    FRetKestStore->setStyleSheet(Look().ButtonStyle(true, U(14), U(22)));
    // Tab clicks go through ShowPanel, which also restyles both tabs so the highlighted one
    // matches the panel on show.
    connect(FRetKestStore, &QPushButton::clicked, this, [this] { ShowPanel(0); });
    tabs->addWidget(FRetKestStore);
    FRetOrva6 = new QPushButton(TraduzUpper(QStringLiteral("atualizarPrograma")), Content());
    FRetOrva6->setObjectName(QStringLiteral("retOrva6"));
    FRetOrva6->setFocusPolicy(Qt::NoFocus);
    FRetOrva6->setMinimumSize(U(300), U(72));
    FRetOrva6->setStyleSheet(Look().ButtonStyle(false, U(14), U(22)));
    connect(FRetOrva6, &QPushButton::clicked, this, [this] { ShowPanel(1); });
    // Hidden until SetProgramUpdate supplies both HTTP client and paths; ShowPanel refuses panel 1
    // while this tab is hidden.
    FRetOrva6->hide();
    tabs->addWidget(FRetOrva6);
    tabs->addStretch(1);
    lay->addLayout(tabs);

    FLayKestStore = new QWidget(Content());
    FLayKestStore->setObjectName(QStringLiteral("layKestStore"));
    auto *panel = new QVBoxLayout(FLayKestStore);
    panel->setSpacing(U(32));
    FLblTextoKestStore = new QLabel(Traduz(QStringLiteral("textoKestStore1")) + QStringLiteral("\r\n\r\n")
                                        + Traduz(QStringLiteral("textoKestStore2")),
                                    FLayKestStore);
    FLblTextoKestStore->setWordWrap(true);
    FLblTextoKestStore->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(24)));
    FBtnKestStore = new QPushButton(TraduzUpper(QStringLiteral("btnOpenKestStore")), FLayKestStore);
    FBtnKestStore->setObjectName(QStringLiteral("imgBtn1"));
    FBtnKestStore->setFocusPolicy(Qt::NoFocus);
    FBtnKestStore->setMinimumSize(U(420), U(96));
    FBtnKestStore->setStyleSheet(Look().ButtonStyle(true, U(20), U(26)));
    connect(FBtnKestStore, &QPushButton::clicked, this, [this] { acnOpenKestStore(); });
    panel->addWidget(FLblTextoKestStore);
    panel->addWidget(FBtnKestStore, 0, Qt::AlignLeft);
    panel->addStretch(1);
    lay->addWidget(FLayKestStore, 1);
    // Both panels start hidden; Prepare shows the store panel.
    FLayKestStore->hide();

    FLayOrva6 = new QWidget(Content());
    FLayOrva6->setObjectName(QStringLiteral("layOrva6"));
    auto *painel = new QVBoxLayout(FLayOrva6);
    painel->setSpacing(U(32));
    auto *texto = new QLabel(Traduz(QStringLiteral("textoAtualizarPrograma")), FLayOrva6);
    texto->setWordWrap(true);
    texto->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(24)));
    FBtnOrva6 = new QPushButton(TraduzUpper(QStringLiteral("btnAtualizarPrograma")), FLayOrva6);
    FBtnOrva6->setObjectName(QStringLiteral("btnAtualizarPrograma"));
    FBtnOrva6->setFocusPolicy(Qt::NoFocus);
    FBtnOrva6->setMinimumSize(U(420), U(96));
    FBtnOrva6->setStyleSheet(Look().ButtonStyle(true, U(20), U(26)));
    connect(FBtnOrva6, &QPushButton::clicked, this, [this] { acnAtualizarPrograma(); });
    painel->addWidget(texto);
    painel->addWidget(FBtnOrva6, 0, Qt::AlignLeft);
    painel->addStretch(1);
    lay->addWidget(FLayOrva6, 1);
    FLayOrva6->hide();
}

TfrmAtualizacoesOrva6::ProgramUpdate TfrmAtualizacoesOrva6::ProgramUpdateFor(AppObjects &_App,
                                                                             std::function<void()> _Quit)
{
    ProgramUpdate u;
    u.http = _App.http.get();
    // Without an update manager the paths stay null, which keeps the program tab hidden.
    u.paths = _App.updateManager ? &_App.updateManager->PathManager() : nullptr;
    u.serverRoot = _App.settings.updateServerRoot;
    u.versaoAtual = _App.settings.programVersion;
    u.executavel = QCoreApplication::applicationFilePath();
    // Example: a program started as "app -x" with pid 1234 gives the updater "--pid 1234 -- -x";
    // mid(1) drops the executable path itself.
    u.updaterArgs =
        QStringList{QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()), QStringLiteral("--")}
        + QCoreApplication::arguments().mid(1);
    u.quit = std::move(_Quit);
    return u;
}

void TfrmAtualizacoesOrva6::SetProgramUpdate(ProgramUpdate _Update)
{
    FUpdate = std::move(_Update);
    // A detached start lets the updater keep running after this process quits.
    if (!FUpdate.start)
        FUpdate.start = [](const QString &_Program, const QStringList &_Args) {
            return QProcess::startDetached(_Program, _Args);
        };
    // Both pointers are needed, because IniciaAtualizacaoPrograma and acnAtualizarPrograma return
    // early without either.
    FRetOrva6->setVisible(FUpdate.http && FUpdate.paths);
}

void TfrmAtualizacoesOrva6::ShowPanel(int _Panel)
{
    // Keys and Choose also come through here, so they cannot reach an unconfigured update panel.
    if (_Panel == 1 && !FRetOrva6->isVisible())
        return;
    FPainel = _Panel;
    FLayKestStore->setVisible(_Panel == 0);
    FLayOrva6->setVisible(_Panel == 1);
    FRetKestStore->setStyleSheet(Look().ButtonStyle(_Panel == 0, U(14), U(22)));
    FRetOrva6->setStyleSheet(Look().ButtonStyle(_Panel == 1, U(14), U(22)));
}

void TfrmAtualizacoesOrva6::MoveRow(int _Delta)
{
    // Any positive delta asks for panel 1 and zero or negative for panel 0; when panel 1 is
    // refused the current panel stays.
    ShowPanel(_Delta > 0 ? 1 : 0);
}

void TfrmAtualizacoesOrva6::Choose()
{
    // Enter acts on whichever panel is on show.
    if (FPainel == 1)
        acnAtualizarPrograma();
    else
        acnOpenKestStore();
}

bool TfrmAtualizacoesOrva6::IniciaAtualizacaoPrograma(const ProgramUpdate &_Update, const TClassJsonApp &_Descritor,
                                                      QString &_Erro)
{
    if (!_Update.http || !_Update.paths) {
        _Erro = QStringLiteral("Atualização do programa não configurada");
        return false;
    }
    // A fresh self-updater over the caller's client and paths, with the same detached default as
    // SetProgramUpdate when no starter was given.
    TClassSelfUpdate self(*_Update.http, *_Update.paths);
    self.FStart = _Update.start ? _Update.start : [](const QString &_Program, const QStringList &_Args) {
        return QProcess::startDetached(_Program, _Args);
    };
    self.FUpdaterArgs = _Update.updaterArgs;
    AddDebug(QStringLiteral("Atualização do programa aceita: ") + _Descritor.FVersao);
    if (!self.StartProgramUpdate(_Descritor, TClassSelfUpdate::ServerExeFolder(_Update.serverRoot), _Update.executavel,
                                 _Update.versaoAtual, _Erro))
        return false;
    // Quit runs only after the hand-off succeeded, so a failed start leaves the program running
    // with the reason in _Erro.
    if (_Update.quit)
        _Update.quit();
    return true;
}

void TfrmAtualizacoesOrva6::acnAtualizarPrograma()
{
    // Ignored while unconfigured or while a check is already under way, so checks never overlap.
    if (!FUpdate.http || !FUpdate.paths || FVerificando)
        return;
    AddDebug(QStringLiteral("acnAtualizarProgramaExecute"));
    CommonDialogs::ShowStatus(QStringLiteral("Aguarde"));
    FVerificando = true;
    // The look at the server runs beside the window, on a downloader of its own: the screen
    // keeps painting and its result comes back as a queued call, dropped if the screen went.
    const QString pasta = TClassSelfUpdate::ServerExeFolder(FUpdate.serverRoot);
    // Limits, paths and version are copied by value so the worker never reads the screen's own
    // objects.
    const TClassHttpLib::Limites limites = FUpdate.http->GetLimites();
    const TClassPathManager paths = *FUpdate.paths;
    const QString versao = FUpdate.versaoAtual;
    QPointer<TfrmAtualizacoesOrva6> eu(this);
    QThreadPool::globalInstance()->start([eu, pasta, limites, paths, versao] {
        // The worker builds its own downloader from the copied limits instead of sharing the
        // screen's client across threads.
        TClassHttpLib http(limites);
        TClassSelfUpdate self(http, paths);
        QString erro;
        const std::optional<TClassJsonApp> novo = self.CheckProgramUpdate(pasta, versao, erro);
        // Queued on qApp, the lambda runs on the GUI thread; the QPointer is null by then if the
        // screen was destroyed, and the result is dropped.
        QMetaObject::invokeMethod(
            qApp,
            [eu, novo, erro] {
                if (eu)
                    eu->ResultadoVerificacao(novo, erro);
            },
            Qt::QueuedConnection);
    });
}

void TfrmAtualizacoesOrva6::ResultadoVerificacao(const std::optional<TClassJsonApp> &_Novo, const QString &_Erro)
{
    // Cleared before any dialog so a new check can start once this one is reported, even after a
    // failure.
    FVerificando = false;
    CommonDialogs::HideStatus();
    // An error wins over any descriptor that came back.
    if (!_Erro.isEmpty()) {
        CommonDialogs::Information(QStringLiteral("Falha"),
                                   Traduz(QStringLiteral("atualizacaoProgramaFalhou")) + QLatin1Char(' ') + _Erro);
        return;
    }
    // No descriptor and no error means the running version is current.
    if (!_Novo) {
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("programaAtualizado"));
        return;
    }
    CommonDialogs::Confirmation(QStringLiteral("Informacao"), QStringLiteral("AtualizarExecutavel"),
                                [this, descritor = *_Novo](int _R) {
                                    if (_R != 1)
                                        return;
                                    QString falha;
                                    // On success the updater runs and quit was already called, so
                                    // nothing more is shown.
                                    if (IniciaAtualizacaoPrograma(FUpdate, descritor, falha))
                                        return;
                                    CommonDialogs::Information(QStringLiteral("Falha"),
                                                               Traduz(QStringLiteral("atualizacaoProgramaFalhou"))
                                                                   + QLatin1Char(' ') + falha);
                                });
}

void TfrmAtualizacoesOrva6::Prepare()
{
    ShowPanel(0);
}

QString TfrmAtualizacoesOrva6::PanelText() const
{
    // Returns the store panel's text, which is made from both store text keys.
    return FLblTextoKestStore->text();
}

void TfrmAtualizacoesOrva6::acnOpenKestStore()
{
    // A missing opener counts as a failure and falls through to the dialog.
    if (FOpenUrl && FOpenUrl(FStoreUrl))
        return;
    AddDebug(QStringLiteral("Falha ao abrir endereço: ") + FStoreUrl);
    // Without a browser the technician can still type the address elsewhere.
    CommonDialogs::Information(QStringLiteral("Atencao"),
                               Traduz(QStringLiteral("navegadorNaoAbriu")) + QLatin1Char(' ') + FStoreUrl);
}

void TfrmAtualizacoesOrva6::acnBack()
{
    AddDebug(QStringLiteral("acnBackExecute"));
    CommonDialogs::HideStatus();
    // The status is hidden first so a wait status left by a check cannot stay over the screen that
    // comes next.
    Finish(1);
}
