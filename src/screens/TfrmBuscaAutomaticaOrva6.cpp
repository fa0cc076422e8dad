/*
 * Runs the automatic search as a chain of steps driven by FTmrControl: tmrControlTimer dispatches
 * on the step that was armed, and each handler arms the step after it, so only one step is pending
 * at a time. The chain connects to the scanner and subscribes to its end-of-search event. It shows
 * two status texts, sends the date, make, group and model once, then sends each system's name,
 * year range and data and waits for that system to end. FIndexGeral counts systems across all
 * categories, while FCategoriaIndex and FSistemaIndex locate the current one for SistemaAtual. A
 * refused command, a lost scanner or Back ends at Fecha; a normal end or a cancel ends at
 * Finaliza.
 */
#include "TfrmBuscaAutomaticaOrva6.h"

#include "AppObjects.h"
#include "Clock.h"
#include "CommonDialogs.h"
#include "ScreenList.h"
#include "TClassAdaptador.h"
#include "TClassAssocSistema.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_ChargeManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// The checks run in order: adapter groups first, then the menu lookup, so an unknown adapter is
// refused before its name is read. For example, FAdaptadorID 0 becomes 86 and is accepted if the
// menu knows 86. Adapter 85 passes only if _CanFdPronto is set and returns true. Any other single
// adapter must be named exactly "OBD" after trimming.
bool TfrmBuscaAutomaticaOrva6::Pesquisavel(const TClassAssocSistema &_Sistema, TClassMenu &_Menu,
                                           const std::function<bool()> &_CanFdPronto)
{
    // An adapter group needs the technician to change cables: never searched.
    if (_Sistema.FAdaptadorID >= kPrimeiroGrupoAdaptador)
        return false;
    // 0 is the database's way of naming the default adapter.
    const int numero = _Sistema.FAdaptadorID == 0 ? kAdaptadorPadrao : int(_Sistema.FAdaptadorID);
    const TClassAdaptador *adaptador = _Menu.GetAdaptadorByID(numero);
    if (!adaptador)
        return false;
    if (numero == kAdaptadorPadrao || adaptador->FNome.trimmed() == QLatin1String("OBD"))
        return true;
    return numero == kAdaptadorCanFD && _CanFdPronto && _CanFdPronto();
}

// FTmrControl calls tmrControlTimer with the step it was armed with; nothing runs until Prepare
// arms the first step.
TfrmBuscaAutomaticaOrva6::TfrmBuscaAutomaticaOrva6(AppObjects &_App, QWidget *_Parent)
    : ScreenBase(_Parent), FApp(_App), FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _App.clock, this)
{
    SetTitle(TraduzUpper(QStringLiteral("buscaAutomatica")));
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(40), U(24), U(40), U(24));
    lay->setSpacing(U(16));
    FLblInfo = new QLabel(Content());
    FLblInfo->setObjectName(QStringLiteral("lblAutoSearchInfo"));
    FLblInfo->setWordWrap(true);
    lay->addWidget(FLblInfo);
    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstBuscaAutomatica"));
    FLista->SetMetrics(U(72), U(22), U(17), U(40));
    // The scanner leads: the list only shows where the search is.
    FLista->setFocusPolicy(Qt::NoFocus);
    FLista->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(FLista, 1);
    LookChanged();
}

TfrmBuscaAutomaticaOrva6::~TfrmBuscaAutomaticaOrva6()
{
    // Stops any armed step so that no step runs after the screen is destroyed.
    FTmrControl.Stop();
}

void TfrmBuscaAutomaticaOrva6::LookChanged()
{
    // This guard covers calls that arrive before the constructor has built the list. FLblInfo is
    // created just before FLista, so a non-null list means the label exists too.
    if (!FLista)
        return;
    FLista->SetLook(Look());
    FLblInfo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(20)));
}

bool TfrmBuscaAutomaticaOrva6::CanFdPronto()
{
    TClass_Brisel *brisel = Brisel();
    // All three conditions must hold: a created and connected scanner, an X-family equipment type,
    // and CAN FD reported as OK.
    return brisel && TClass_ChargeManager::FamiliaX(brisel->GetTipoEquipamento()) && brisel->GetCanFD_OK();
}

bool TfrmBuscaAutomaticaOrva6::AddSistema(TClassAssocSistema &_Sistema)
{
    TClassMenu *menu = MenuModel();
    // Without a menu model, every system is refused. The lambda asks about CAN FD at the moment
    // the system is offered.
    if (!menu || !Pesquisavel(_Sistema, *menu, [this] { return CanFdPronto(); }))
        return false;
    FCategoriasList.AddSistema(_Sistema, *menu);
    return true;
}

void TfrmBuscaAutomaticaOrva6::Prepare()
{
    // Resets all counters and the cancel flag, so the screen can be prepared again after
    // AddSistema calls.
    FQtdTotal = FCategoriasList.GetSIS_COUNT();
    FIndexGeral = FCategoriaIndex = FSistemaIndex = 0;
    FCancelar = false;
    FLista->clear();
    // Rows follow the category-then-system order that Proximo walks; kPassoSistema relies on this
    // when it selects row FIndexGeral.
    for (const TClassBuscaCategoria &c : FCategoriasList.FCATEGORIAS)
        for (const TClassBuscaSistema &s : c.FSISTEMAS)
            if (s.FSISTEMA)
                FLista->AddLine(s.FSISTEMA->FNome.toUpper() + QLatin1Char(' ') + s.FSISTEMA->FFaixaAno, c.FCATEGORIA,
                                {}, FLista->count());
    FLblInfo->setText(Traduz(QStringLiteral("lblAutoSearchInfo2")));
    UpdateFooter();
    AddDebug(QStringLiteral("frmBuscaAutomatica.Prepare"));
    // Arming kPassoConexao is what starts the whole chain.
    FTmrControl.Arm(kPassoConexao);
}

TClass_Brisel *TfrmBuscaAutomaticaOrva6::Brisel() const
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    // Returns null unless a connection exists and is connected. Each step therefore looks the
    // scanner up again instead of keeping a pointer.
    return cm && cm->GetConnectionCreated() && cm->GetConnected() ? cm->GetBrisel() : nullptr;
}

TClassAssocSistema *TfrmBuscaAutomaticaOrva6::SistemaAtual() const
{
    // Returns null once the indexes have moved past the end, so callers send empty texts instead
    // of reading out of range.
    if (FCategoriaIndex < 0 || FCategoriaIndex >= int(FCategoriasList.FCATEGORIAS.size()))
        return nullptr;
    const TClassBuscaCategoria &c = FCategoriasList.FCATEGORIAS[size_t(FCategoriaIndex)];
    if (FSistemaIndex < 0 || FSistemaIndex >= int(c.FSISTEMAS.size()))
        return nullptr;
    return c.FSISTEMAS[size_t(FSistemaIndex)].FSISTEMA;
}

QString TfrmBuscaAutomaticaOrva6::TituloProgresso() const
{
    // A category index past the end gives an empty category, leaving only the translated prefix in
    // the title.
    const QString categoria = FCategoriaIndex < int(FCategoriasList.FCATEGORIAS.size())
                                  ? FCategoriasList.FCATEGORIAS[size_t(FCategoriaIndex)].FCATEGORIA
                                  : QString();
    return Traduz(QStringLiteral("buscaAutomaticaProgress")) + QLatin1Char(' ') + categoria;
}

void TfrmBuscaAutomaticaOrva6::tmrControlTimer(int _Passo)
{
    // Once the screen has finished, any step that is still armed does nothing.
    if (Finished())
        return;
    switch (_Passo) {
    case kPassoProcessa:
        QCoreApplication::processEvents();
        break;
    case kPassoConexao:
        Conexao();
        break;
    case kPassoEventos: {
        TClass_Brisel *brisel = Brisel();
        if (!brisel) {
            // Subcommand -1 skips the send, so Define treats it as a refusal: it shows the error
            // dialog, which leads to Fecha.
            Define(-1, {}, {}, 0); // no scanner: as a refused command
            return;
        }
        // The subscription lives until Finaliza or Fecha resets the token. The event only moves on
        // while AguardaFim is the armed step, so an end that arrives during any other step is
        // ignored.
        FTokenEndAutoSearch = brisel->Event_EndAutoSearch.Subscribe([this] {
            AddDebug(QStringLiteral("OnEndAutoSearch"));
            // Only a system being waited for ends this way.
            if (FTmrControl.Enabled() && FTmrControl.Tag() == kPassoAguardaFim)
                FTmrControl.Arm(kPassoProximo);
        });
        // Starts the timing that Info uses to hold each status text.
        FInicioTimer = FApp.clock.nowMs();
        FTmrControl.Arm(kPassoInfo1);
        break;
    }
    case kPassoInfo1:
        Info(QStringLiteral("lblAutoSearchInfo"), kPassoInfo1, kPassoInfo2);
        break;
    case kPassoInfo2:
        Info(QStringLiteral("lblAutoSearchInfo2"), kPassoInfo2, kPassoCategoria);
        break;
    case kPassoCategoria:
        Categoria();
        break;
    case kPassoData:
        Define(0x00, QStringLiteral("DefineDateTime"),
               // The wall clock: the scanner stores it as the search's date (the program's
               // clock only measures waits).
               QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm")),
               kPassoMontadora);
        break;
    case kPassoMontadora: {
        // If there is no menu or no selection, an empty text is sent instead.
        const TClassMenu *menu = MenuModel();
        Define(0x01, QStringLiteral("DefineMontadora"),
               menu && menu->MontadoraSelecionada() ? menu->MontadoraSelecionada()->FNome : QString(), kPassoGrupo);
        break;
    }
    case kPassoGrupo: {
        const TClassMenu *menu = MenuModel();
        Define(0x02, QStringLiteral("DefineGrupo"),
               menu && menu->GrupoSelecionado() ? menu->GrupoSelecionado()->FNome : QString(), kPassoModelo);
        break;
    }
    case kPassoModelo: {
        const TClassMenu *menu = MenuModel();
        Define(0x03, QStringLiteral("DefineModelo"),
               menu && menu->ModeloSelecionado() ? menu->ModeloSelecionado()->FNome : QString(), kPassoSistema);
        break;
    }
    case kPassoSistema: {
        const TClassAssocSistema *s = SistemaAtual();
        // Progress shows FIndexGeral, the zero-based position, so the first system shows 0.
        CommonDialogs::ProgressValue(FIndexGeral);
        if (FIndexGeral < FLista->count())
            FLista->setCurrentRow(FIndexGeral);
        Define(0x04, QStringLiteral("DefineSistema"), s ? s->FNome : QString(), kPassoAno);
        break;
    }
    case kPassoAno: {
        const TClassAssocSistema *s = SistemaAtual();
        QString ano = s ? s->FFaixaAno : QString();
        // Spaces are removed and each '>' becomes '~', so "X > Y" is sent as "X~Y".
        ano.remove(QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char('~'));
        Define(0x05, QStringLiteral("DefineAno"), ano, kPassoInfoSistema);
        break;
    }
    case kPassoInfoSistema:
        InfoSistema();
        break;
    case kPassoAguardaFim:
        AguardaFim();
        break;
    case kPassoProximo:
        Proximo();
        break;
    case kPassoFinaliza:
        Finaliza();
        break;
    case kPassoFecha:
        Fecha();
        break;
    default:
        break;
    }
}

void TfrmBuscaAutomaticaOrva6::Conexao()
{
    AddDebug(QStringLiteral("frmBuscaAutomatica.CheckConnection"));
    TClassConnectionManager *cm = FApp.connectionManager.get();
    // Without a connection manager there is nothing to connect to, so the screen closes.
    if (!cm) {
        FTmrControl.Arm(kPassoFecha);
        return;
    }
    if (cm->GetConnectionCreated() && cm->GetConnected()) {
        CommonDialogs::WaitStatus();
        FTmrControl.Arm(kPassoEventos);
        return;
    }
    // A connection that exists but is not connected is torn down before a new one is created.
    if (cm->GetConnectionCreated())
        cm->DestroyDiag();
    FAguardaConexao = true;
    FTokenAfterConnect = cm->Event_AfterConnect.Subscribe([this] {
        // std::exchange lets only the first of the two events act: whichever runs first clears
        // FAguardaConexao, and the other one returns.
        if (!std::exchange(FAguardaConexao, false))
            return;
        // After a successful connect, the destruction handler is dropped so that a later teardown
        // cannot close the screen.
        FTokenDiagDestroyed.Reset();
        FTmrControl.Arm(kPassoEventos);
    });
    // A search for a scanner that fails says why itself and lets the facade go.
    FTokenDiagDestroyed = cm->Event_DiagDestroyed.Subscribe([this, cm] {
        // A destruction is ignored while a connection still exists, so it only closes the screen
        // when the connection is really gone.
        if (!FAguardaConexao || cm->GetConnectionCreated())
            return;
        FAguardaConexao = false;
        FTmrControl.Arm(kPassoFecha);
    });
    cm->CreateConnection();
}

// Re-arms the same step until FTimeoutStatus (4000 ms) has passed since FInicioTimer. For example,
// Info1 starting at t=0 polls until t≥4000, then resets FInicioTimer so that Info2 gets its own
// 4000 ms.
void TfrmBuscaAutomaticaOrva6::Info(const QString &_Chave, int _Passo, int _Proximo)
{
    if (CommonDialogs::StatusKey() != _Chave)
        CommonDialogs::ShowStatus(_Chave);
    if (FApp.clock.nowMs() - FInicioTimer >= FTimeoutStatus) {
        FInicioTimer = FApp.clock.nowMs();
        FTmrControl.Arm(_Proximo);
        return;
    }
    FTmrControl.Arm(_Passo);
}

void TfrmBuscaAutomaticaOrva6::Categoria()
{
    if (FCancelar) {
        Cancela(QStringLiteral("StartProgressCateg - Cancelar"));
        return;
    }
    CommonDialogs::HideStatus();
    // Only the first category opens the progress dialog, with FQtdTotal as its total, and sends
    // the vehicle texts from kPassoData. Later categories only change the title and go straight to
    // the system texts.
    if (FIndexGeral == 0) {
        QPointer<TfrmBuscaAutomaticaOrva6> tela(this);
        CommonDialogs::ShowProgress(
            TituloProgresso(), QString(), true,
            [tela] {
                // The QPointer keeps a cancel pressed after the screen is gone from touching it.
                // Otherwise the button only sets FCancelar, which the next Categoria, AguardaFim
                // or Proximo acts on.
                if (tela)
                    tela->FCancelar = true;
            },
            FQtdTotal);
        FTmrControl.Arm(kPassoData);
        return;
    }
    CommonDialogs::ProgressTitle(TituloProgresso());
    FTmrControl.Arm(kPassoSistema);
}

void TfrmBuscaAutomaticaOrva6::Define(int _SubComando, const QString &_Log, const QString &_Valor, int _Proximo)
{
    TClass_Brisel *brisel = Brisel();
    bool ok = false;
    if (brisel && _SubComando >= 0) {
        AddDebug(_Log);
        ok = brisel->DefineBACommand(_SubComando, _Valor);
    }
    // Finished is checked after the send, so a screen that has finished by then arms nothing.
    if (Finished())
        return;
    if (ok) {
        FTmrControl.Arm(_Proximo);
        return;
    }
    QPointer<TfrmBuscaAutomaticaOrva6> tela(this);
    // Any reply to the error dialog closes the search through kPassoFecha, unless the screen has
    // already finished.
    CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("buscaAutomaticaError"), [tela](int) {
        if (tela && !tela->Finished())
            tela->FTmrControl.Arm(kPassoFecha);
    });
}

void TfrmBuscaAutomaticaOrva6::InfoSistema()
{
    AddDebug(QStringLiteral("EnviaSistemaAtual"));
    const TClassAssocSistema *s = SistemaAtual();
    TClass_Brisel *brisel = Brisel();
    const TClassMenu *menu = MenuModel();
    bool ok = false;
    if (s && brisel && menu) {
        // Model ID 0 is sent when no model is selected. The position is sent one-based, so the
        // first system goes out as 1 of FQtdTotal.
        const int modelo = menu->ModeloSelecionado() ? int(menu->ModeloSelecionado()->FID) : 0;
        ok = brisel->DefineBASystemInfo(FQtdTotal, FIndexGeral + 1, s->FModeloFLX, modelo, int(s->FID),
                                        menu->SistemaDiesel() ? 1 : 0, s->FAdaptadorID);
    }
    if (Finished())
        return;
    const QString sistema = s ? QString::number(s->FID) + QStringLiteral(" - ") + s->FNome : QString();
    AddDebug((ok ? QStringLiteral("Busca automatica OK do sistema: ")
                 : QStringLiteral("Falha na busca automatica do sistema: "))
             + sistema);
    // A failed send is only logged; the wait still starts, and that system then ends by the 61 s
    // timeout or by the scanner's answer.
    FDtIniAguardaTimeout = FApp.clock.nowMs();
    FTmrControl.Arm(kPassoAguardaFim);
}

void TfrmBuscaAutomaticaOrva6::AguardaFim()
{
    AddDebug(QStringLiteral("AguardaFimSistema"));
    TClass_Brisel *brisel = Brisel();
    if (!brisel) {
        // The scanner went: nothing more will end.
        Define(-1, {}, {}, 0);
        return;
    }
    // A received acknowledgement moves on at once, before the timeout and cancel checks.
    if (brisel->AguardaAckComandoNew(QStringLiteral("65"))) {
        AddDebug(QStringLiteral("Recebeu 2º Ack"));
        FTmrControl.Arm(kPassoProximo);
        return;
    }
    // If the end-of-search event has already armed kPassoProximo, re-arming here would overwrite
    // it, so this step returns.
    if (Finished() || (FTmrControl.Enabled() && FTmrControl.Tag() == kPassoProximo))
        return;
    if (FApp.clock.nowMs() - FDtIniAguardaTimeout >= kTimeoutSistemaMs) {
        AddDebug(QStringLiteral("Timeout Busca automática"));
        FTmrControl.Arm(kPassoProximo);
        return;
    }
    // Cancel is checked only after the timeout, so a system that timed out moves on first and
    // Proximo then sees the flag.
    if (FCancelar) {
        Cancela(QStringLiteral("AguardaFimSistema - Cancelar"));
        return;
    }
    FTmrControl.Arm(kPassoAguardaFim);
}

void TfrmBuscaAutomaticaOrva6::Proximo()
{
    AddDebug(QStringLiteral("GoNextSystem"));
    if (FCancelar) {
        Cancela(QStringLiteral("GoNextSystem - Cancelar"));
        return;
    }
    // This is the last system, for example FIndexGeral 2 with FQtdTotal 3, since 2+1 ≥ 3.
    if (FIndexGeral + 1 >= FQtdTotal) {
        CommonDialogs::CloseProgress();
        AddDebug(QStringLiteral("GoNextSystem - FIndexGeral = FQtdTotal"));
        FTmrControl.Arm(kPassoFinaliza);
        return;
    }
    ++FIndexGeral;
    ++FSistemaIndex;
    if (FSistemaIndex >= int(FCategoriasList.FCATEGORIAS[size_t(FCategoriaIndex)].FSISTEMAS.size())) {
        FSistemaIndex = 0;
        ++FCategoriaIndex;
        if (FCategoriaIndex >= int(FCategoriasList.FCATEGORIAS.size())) {
            CommonDialogs::CloseProgress();
            AddDebug(QStringLiteral("GoNextSystem - FCategoriaIndex > FCategoriasList.CATEGORIAS.Count"));
            FTmrControl.Arm(kPassoFinaliza);
            return;
        }
        // Entering a new category goes through Categoria, which updates the progress title before
        // the next system is sent.
        FTmrControl.Arm(kPassoCategoria);
        return;
    }
    FTmrControl.Arm(kPassoSistema);
}

void TfrmBuscaAutomaticaOrva6::Cancela(const QString &_Log)
{
    AddDebug(_Log);
    // Stopping the timer holds the chain while the notice is open. The reply then goes to
    // Finaliza, so the result still opens after a cancel.
    FTmrControl.Stop();
    QPointer<TfrmBuscaAutomaticaOrva6> tela(this);
    CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("operacaoCancelada"), [tela](int) {
        CommonDialogs::CloseProgress();
        AddDebug(QStringLiteral("RespostaCancel"));
        if (tela && !tela->Finished())
            tela->FTmrControl.Arm(kPassoFinaliza);
    });
}

void TfrmBuscaAutomaticaOrva6::Finaliza()
{
    AddDebug(QStringLiteral("FinalizaTeste"));
    FTokenEndAutoSearch.Reset();
    CommonDialogs::HideStatus();
    CommonDialogs::CloseProgress();
    // The result opens over this screen, which closes when it returns.
    if (FEventEndBA)
        FEventEndBA();
    else
        Finish(1);
}

void TfrmBuscaAutomaticaOrva6::Fecha()
{
    FTokenEndAutoSearch.Reset();
    CommonDialogs::HideStatus();
    CommonDialogs::CloseProgress();
    // Unlike Finaliza, this never calls FEventEndBA, so a closed search opens no result.
    Finish(1);
}

void TfrmBuscaAutomaticaOrva6::Back()
{
    CommonDialogs::WaitStatus();
    // Back goes through the kPassoFecha step, so it drops the subscription and closes the dialogs
    // like any other close.
    FTmrControl.Arm(kPassoFecha);
}
