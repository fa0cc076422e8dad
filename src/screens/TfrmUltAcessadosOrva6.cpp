#include "TfrmUltAcessadosOrva6.h"

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ScannerFileReader.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_ChargeManager.h"

#include <QPointer>
#include <QVBoxLayout>

TfrmUltAcessadosOrva6::TfrmUltAcessadosOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent)
    : ScreenBase(_Parent), FApp(_App), FCharge(_Charge),
      FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _App.clock, this)
{
    SetTitle(TraduzUpper(QStringLiteral("frmUltAcessadosTitle")));
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(40), U(24), U(40), U(24));
    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstUltAcessados"));
    FLista->SetMetrics(U(84), U(22), U(17), U(48));
    // The screen takes the keys; the list only shows the choice.
    FLista->setFocusPolicy(Qt::NoFocus);
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) { Escolhe(FLista->row(_Item)); });
    lay->addWidget(FLista, 1);

    // Held by the screen: a closed screen hears nothing more from the loading manager.
    FTokenAfterClose = FCharge.FEventAfterDiagnosisClose.Subscribe([this] { AposFecharDiagnostico(); });
    FTokenError = FCharge.FEventError.Subscribe([this](const QString &_Chave) { ErroCarga(_Chave); });
    if (TClassConnectionManager *cm = FApp.connectionManager.get())
        FTokenDiagDestroyed = cm->Event_DiagDestroyed.Subscribe([this] {
            // The reader holds the session that goes now.
            if (FLeitor) {
                FLeitor.reset();
                FTmrControl.Arm(kPassoErro);
            }
        });
    LookChanged();
}

TfrmUltAcessadosOrva6::~TfrmUltAcessadosOrva6()
{
    FTmrControl.Stop();
    if (FLeitor)
        CommonDialogs::CloseProgress();
}

void TfrmUltAcessadosOrva6::LookChanged()
{
    if (FLista)
        FLista->SetLook(Look());
}

void TfrmUltAcessadosOrva6::Prepare()
{
    FListUltAcessados.clear();
    FLista->clear();
    FCarregada = false;
    FLeitor.reset();
    FTmrControl.Arm(kPassoLer);
}

void TfrmUltAcessadosOrva6::tmrControlTimer(int _Passo)
{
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

void TfrmUltAcessadosOrva6::Ler()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    TClass_Brisel *brisel = cm && cm->GetConnected() ? cm->GetBrisel() : nullptr;
    if (!brisel || !brisel->Reset()) {
        AddDebug(QStringLiteral("================== SolicitaTamArquivo - Erro Reset"));
        FTmrControl.Arm(kPassoErro);
        return;
    }
    FLeitor = std::make_unique<ScannerFileReader>(*brisel, FApp.clock);
    if (!FLeitor->Start(TClassJsonUltAcessado::kArquivo)) {
        FLeitor.reset();
        FTmrControl.Arm(kPassoErro);
        return;
    }
    CommonDialogs::ShowProgress(QStringLiteral("carregandoInformacoes"), QString(), false, {},
                                qint64(FLeitor->FileSize()));
    FTmrControl.Arm(kPassoRecebe);
}

void TfrmUltAcessadosOrva6::Recebe()
{
    if (!FLeitor) {
        FTmrControl.Arm(kPassoErro);
        return;
    }
    const ScannerFileReader::State estado = FLeitor->Step();
    if (!FLeitor) // the session went during the step
        return;
    CommonDialogs::ProgressValue(qint64(FLeitor->BytesHeld()));
    if (estado == ScannerFileReader::State::Failed) {
        FLeitor.reset();
        FTmrControl.Arm(kPassoErro);
        return;
    }
    if (estado != ScannerFileReader::State::Done) {
        FTmrControl.Arm(kPassoRecebe);
        return;
    }
    AddDebug(QStringLiteral("Fim da carga do arquivo: LoadItens"));
    const QByteArray arquivo = FLeitor->Bytes();
    FLeitor.reset();
    QString erro;
    std::optional<std::vector<TClassJsonUltAcessado>> lista = TClassJsonUltAcessado::LerArquivo(arquivo, erro);
    if (!lista) {
        AddDebug(erro);
        FTmrControl.Arm(kPassoErro);
        return;
    }
    FListUltAcessados = std::move(*lista);
    MontaLista();
    CommonDialogs::CloseProgress();
    FCarregada = true;
    setFocus();
}

void TfrmUltAcessadosOrva6::MontaLista()
{
    FLista->clear();
    const CategoryLook pesados = CategoryLook::For(TMontadoraCategoria::montPesados);
    for (int i = 0; i < int(FListUltAcessados.size()); ++i) {
        const TClassJsonUltAcessado &r = FListUltAcessados[size_t(i)];
        const QString titulo =
            r.FStrMontadora + QLatin1Char(' ') + r.FStrGrupoModelo + QLatin1Char(' ') + r.FStrModelo + QLatin1Char(' ')
            + r.FStrAno;
        const int row = FLista->AddLine(titulo, r.FStrSistema, QPixmap(), i);
        FLista->SetSide(row, r.FStrData);
        // A heavy vehicle shows in the heavy vehicles' colour.
        if (r.FCategoria != 0)
            FLista->SetLineColor(row, pesados.accent);
    }
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
}

std::function<void(int)> TfrmUltAcessadosOrva6::FechaAoConfirmar()
{
    // The message may outlive the screen.
    return [tela = QPointer<TfrmUltAcessadosOrva6>(this)](int) {
        if (tela && !tela->Finished())
            tela->Finish(0);
    };
}

void TfrmUltAcessadosOrva6::Erro()
{
    FLeitor.reset();
    CommonDialogs::CloseProgress();
    CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("ultAcessadosError"), FechaAoConfirmar());
}

void TfrmUltAcessadosOrva6::Escolhe(int _Row)
{
    if (Finished() || !FCarregada || _Row < 0 || _Row >= int(FListUltAcessados.size()))
        return;
    FLista->setCurrentRow(_Row);
    TClassMenu *menu = MenuModel();
    const TClassJsonUltAcessado &r = FListUltAcessados[size_t(_Row)];
    if (!menu) {
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("modeloOuSistemaNLocal"));
        return;
    }
    menu->SetCategoriaSelecionada(r.FCategoria == 0 ? TMontadoraCategoria::montOtto
                                                    : TMontadoraCategoria::montPesados);
    if (!menu->SetInfoByModelID(qint32(r.FModeloId & 0xFFFF)) || !menu->SetSistemaByID(qint32(r.FSistemaId))) {
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("modeloOuSistemaNLocal"));
        return;
    }
    // One system, not an automatic search left over from an earlier selection.
    menu->SetBuscaAutomatica(false);
    FCargaPropria = true;
    FCharge.CarregaSistemaSelecionado();
}

void TfrmUltAcessadosOrva6::AposFecharDiagnostico()
{
    if (!std::exchange(FCargaPropria, false) || Finished())
        return;
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (cm && cm->GetConnectionCreated() && (!cm->GetScannerPresente() || !cm->GetConnected()))
        cm->DestroyDiag();
    ApplyLook();
    activateWindow();
    Prepare();
}

void TfrmUltAcessadosOrva6::ErroCarga(const QString &_Chave)
{
    if (!std::exchange(FCargaPropria, false) || Finished())
        return;
    CommonDialogs::CloseProgress();
    CommonDialogs::WaitStatus();
    if (TClassConnectionManager *cm = FApp.connectionManager.get())
        cm->DestroyDiag();
    CommonDialogs::HideStatus();
    CommonDialogs::Information(QStringLiteral("Atencao"), _Chave, FechaAoConfirmar());
}

void TfrmUltAcessadosOrva6::Choose()
{
    Escolhe(FLista->currentRow());
}

void TfrmUltAcessadosOrva6::MoveRow(int _Delta)
{
    const int n = FLista->count();
    if (n > 0)
        FLista->setCurrentRow((std::max(FLista->currentRow(), 0) + _Delta + n) % n);
}

void TfrmUltAcessadosOrva6::TurnPage(int _Delta)
{
    const int n = FLista->count();
    if (n > 0)
        FLista->setCurrentRow(std::clamp(FLista->currentRow() + _Delta * 5, 0, n - 1));
}

void TfrmUltAcessadosOrva6::Back()
{
    FTmrControl.Stop();
    ScreenBase::Back();
}
