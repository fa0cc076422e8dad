/*
 * Drives the reading of a scanner file for a list screen as a chain of timer steps. Prepare arms
 * Ler, which opens a reader on the connected session and shows progress. Recebe then steps the
 * reader, updating the progress and re-arming itself until the reader is done or has failed, and
 * hands the bytes to the subclass's Carrega. A missing session or any failure arms the error step,
 * which calls the subclass's Erro. Choosing a line selects its system in the menu model and asks
 * the loading manager to load it; that manager's close and error events are acted on only while
 * FCargaPropria shows the load began here.
 */
#include "ScannerFileListScreen.h"

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ScannerFileReader.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_ChargeManager.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

ScannerFileListScreen::ScannerFileListScreen(AppObjects &_App, TClass_ChargeManager &_Charge, const QString &_Nome,
                                             double _Detalhe, int _AoFechar, QWidget *_Parent)
    : ScreenBase(_Parent), FApp(_App), FCharge(_Charge),
      FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _App.clock, this), FAoFechar(_AoFechar)
{
    FCorpo = new QVBoxLayout(Content());
    FCorpo->setContentsMargins(U(40), U(24), U(40), U(24));
    FLista = new ScreenList(Content());
    FLista->setObjectName(_Nome);
    FLista->SetMetrics(U(84), U(22), U(_Detalhe), U(48));
    // The screen takes the keys; the list only shows the choice.
    FLista->setFocusPolicy(Qt::NoFocus);
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) { Escolhe(FLista->row(_Item)); });
    FCorpo->addWidget(FLista, 1);

    // Held by the screen: a closed screen hears nothing more from the loading manager.
    FTokenAfterClose = FCharge.FEventAfterDiagnosisClose.Subscribe([this] { AposFecharDiagnostico(); });
    FTokenError = FCharge.FEventError.Subscribe([this](const QString &_Chave) { ErroCarga(_Chave); });
    // With no connection manager, a session that goes is never heard of.
    if (TClassConnectionManager *cm = FApp.connectionManager.get())
        FTokenDiagDestroyed = cm->Event_DiagDestroyed.Subscribe([this] {
            // The reader holds the session that goes now.
            if (FLeitor) {
                // Dropping the reader and arming the error step also ends a Recebe loop, since
                // Recebe checks for the reader.
                FLeitor.reset();
                FTmrControl.Arm(kPassoErro);
            }
        });
    LookChanged();
}

ScannerFileListScreen::~ScannerFileListScreen()
{
    // Stops any pending step so that none runs while the screen is being destroyed.
    FTmrControl.Stop();
    // Progress is only showing while a reading is under way.
    if (FLeitor)
        CommonDialogs::CloseProgress();
}

void ScannerFileListScreen::LookChanged()
{
    if (FLista)
        FLista->SetLook(Look());
}

void ScannerFileListScreen::Prepare()
{
    // Limpa lets the subclass forget its data before the list is emptied; any earlier reader is
    // dropped and the reading starts again from the first step.
    Limpa();
    FLista->clear();
    FCarregada = false;
    FLeitor.reset();
    FTmrControl.Arm(kPassoLer);
}

void ScannerFileListScreen::tmrControlTimer(int _Passo)
{
    // A step that fires after the screen has finished does nothing.
    if (Finished())
        return;
    switch (_Passo) {
    case kPassoLer:
        Ler();
        break;
    case kPassoRecebe:
        Recebe();
        break;
    case kPassoErro:
        Erro();
        break;
    default:
        break;
    }
}

TClass_Brisel *ScannerFileListScreen::Sessao()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    // A session is returned only when a connection exists and is connected.
    return cm && cm->GetConnectionCreated() && cm->GetConnected() ? cm->GetBrisel() : nullptr;
}

void ScannerFileListScreen::Ler()
{
    TClass_Brisel *brisel = Sessao();
    if (!brisel) {
        FTmrControl.Arm(kPassoErro);
        return;
    }
    FLeitor = std::make_unique<ScannerFileReader>(*brisel, FApp.clock);
    // A size of nothing or under a header ends here.
    if (!FLeitor->Start(Arquivo())) {
        FLeitor.reset();
        FTmrControl.Arm(kPassoErro);
        return;
    }
    // The dialog's maximum is the file size, which BytesHeld is measured against in Recebe.
    CommonDialogs::ShowProgress(QStringLiteral("carregandoInformacoes"), QString(), false, {},
                                qint64(FLeitor->FileSize()));
    FTmrControl.Arm(kPassoRecebe);
}

void ScannerFileListScreen::Recebe()
{
    if (!FLeitor) {
        FTmrControl.Arm(kPassoErro);
        return;
    }
    // Step can make the session go; the handler set up in the constructor then resets FLeitor and
    // has already armed the error step.
    const ScannerFileReader::State estado = FLeitor->Step();
    if (!FLeitor) // the session went during the step
        return;
    CommonDialogs::ProgressValue(qint64(FLeitor->BytesHeld()));
    // LeituraFalhou runs while the reader still exists, and then the error step follows.
    if (estado == ScannerFileReader::State::Failed) {
        LeituraFalhou();
        FLeitor.reset();
        FTmrControl.Arm(kPassoErro);
        return;
    }
    // Still receiving, so one more step is armed.
    if (estado != ScannerFileReader::State::Done) {
        FTmrControl.Arm(kPassoRecebe);
        return;
    }
    AddDebug(QStringLiteral("Fim da carga do arquivo: LoadItens"));
    // The bytes are taken out before the reader is reset.
    const QByteArray arquivo = FLeitor->Bytes();
    FLeitor.reset();
    Carrega(arquivo);
}

void ScannerFileListScreen::Mostrada()
{
    CommonDialogs::CloseProgress();
    CommonDialogs::HideStatus();
    // Lines can be chosen only from here on, because Escolhe checks FCarregada.
    FCarregada = true;
    setFocus();
}

std::function<void(int)> ScannerFileListScreen::FechaAoConfirmar()
{
    // The message may outlive the screen.
    return [tela = QPointer<ScannerFileListScreen>(this)](int) {
        if (tela && !tela->Finished())
            tela->Finish(tela->FAoFechar);
    };
}

void ScannerFileListScreen::Mensagem(const QString &_Chave)
{
    // Dropping the reader ends the reading along with its dialogs.
    FLeitor.reset();
    CommonDialogs::CloseProgress();
    CommonDialogs::HideStatus();
    CommonDialogs::Information(QStringLiteral("Informacao"), _Chave, FechaAoConfirmar());
}

void ScannerFileListScreen::Escolhe(int _Row)
{
    // Choices made before the list is shown, or outside Linhas(), are ignored.
    if (Finished() || !FCarregada || _Row < 0 || _Row >= Linhas())
        return;
    FLista->setCurrentRow(_Row);
    TClassMenu *menu = MenuModel();
    // Without a menu model the message key is fixed and Seleciona is not called, so menu is never
    // null past the check below.
    const QString erro = menu ? Seleciona(_Row) : QStringLiteral("modeloOuSistemaNLocal");
    if (!erro.isEmpty()) {
        CommonDialogs::Information(QStringLiteral("Atencao"), erro);
        return;
    }
    // One system, not an automatic search left over from an earlier selection.
    menu->SetBuscaAutomatica(false);
    ApplyLook();
    // Marks the coming load events as belonging to this screen.
    FCargaPropria = true;
    // The same start as a system chosen by hand: on the connected scanner, else find one.
    FCharge.CarregaSistemaSelecionado();
}

void ScannerFileListScreen::AposFecharDiagnostico()
{
    // exchange clears the flag in every case, so each load gets one reaction at most; a finished
    // screen ignores it.
    if (!std::exchange(FCargaPropria, false) || Finished())
        return;
    TClassConnectionManager *cm = FApp.connectionManager.get();
    // A diagnosis whose scanner is absent or disconnected is destroyed on return.
    if (cm && cm->GetConnectionCreated() && (!cm->GetScannerPresente() || !cm->GetConnected()))
        cm->DestroyDiag();
    ApplyLook();
    activateWindow();
    DiagnosticoFechado();
}

void ScannerFileListScreen::ErroCarga(const QString &_Chave)
{
    if (!std::exchange(FCargaPropria, false) || Finished())
        return;
    CommonDialogs::CloseProgress();
    // The wait status covers the destruction of the diagnosis and is hidden before the message
    // appears.
    CommonDialogs::WaitStatus();
    if (TClassConnectionManager *cm = FApp.connectionManager.get())
        cm->DestroyDiag();
    CommonDialogs::HideStatus();
    CommonDialogs::Information(QStringLiteral("Atencao"), _Chave, FechaAoConfirmar());
}

void ScannerFileListScreen::Choose()
{
    Escolhe(FLista->currentRow());
}

void ScannerFileListScreen::MoveRow(int _Delta)
{
    // Wraps around, counting from row 0 when there is no current row; for example, with 10 rows,
    // +1 from row 9 gives row 0.
    const int n = FLista->count();
    if (n > 0)
        FLista->setCurrentRow((std::max(FLista->currentRow(), 0) + _Delta + n) % n);
}

void ScannerFileListScreen::TurnPage(int _Delta)
{
    const int n = FLista->count();
    // A page is five rows, clamped at both ends; for example, one page back from row 2 gives row
    // 0.
    if (n > 0)
        FLista->setCurrentRow(std::clamp(FLista->currentRow() + _Delta * 5, 0, n - 1));
}

void ScannerFileListScreen::Back()
{
    // The pending step is stopped before leaving, so no reading step runs afterwards.
    FTmrControl.Stop();
    ScreenBase::Back();
}
