#include "TfrmResultadoBuscaAutomaticaOrva6.h"

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ResultadoBuscaAutomaticaJson.h"
#include "ScannerFileReader.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_ChargeManager.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TfrmResultadoBuscaAutomaticaOrva6::TfrmResultadoBuscaAutomaticaOrva6(AppObjects &_App, TClass_ChargeManager &_Charge,
                                                                     QWidget *_Parent)
    : ScreenBase(_Parent), FApp(_App), FCharge(_Charge),
      FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _App.clock, this)
{
    SetTitle(TraduzUpper(QStringLiteral("ultimaBusca")));
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(40), U(16), U(40), U(24));
    lay->setSpacing(U(10));
    FLblData = new QLabel(Content());
    FLblData->setObjectName(QStringLiteral("lblDataBusca"));
    lay->addWidget(FLblData);
    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstUltBuscaAutomatica"));
    FLista->SetMetrics(U(84), U(22), U(19), U(48));
    // The screen takes the keys; the list only shows the choice.
    FLista->setFocusPolicy(Qt::NoFocus);
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) { Escolhe(FLista->row(_Item)); });
    lay->addWidget(FLista, 1);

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

TfrmResultadoBuscaAutomaticaOrva6::~TfrmResultadoBuscaAutomaticaOrva6()
{
    FTmrControl.Stop();
    if (FLeitor)
        CommonDialogs::CloseProgress();
}

void TfrmResultadoBuscaAutomaticaOrva6::LookChanged()
{
    if (!FLista)
        return;
    FLista->SetLook(Look());
    FLblData->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(18)));
}

void TfrmResultadoBuscaAutomaticaOrva6::Prepare()
{
    FListUltBuscaAutomatica = TClassResultadoBuscaAutomatica();
    FLista->clear();
    FLblData->clear();
    FCarregada = false;
    FLeitor.reset();
    FTmrControl.Arm(kPassoLer);
}

void TfrmResultadoBuscaAutomaticaOrva6::tmrControlTimer(int _Passo)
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
        Mensagem(QStringLiteral("ultBuscaAutomError"));
        break;
    default:
        break;
    }
}

void TfrmResultadoBuscaAutomaticaOrva6::Ler()
{
    CommonDialogs::WaitStatus();
    TClassConnectionManager *cm = FApp.connectionManager.get();
    TClass_Brisel *brisel = cm && cm->GetConnectionCreated() && cm->GetConnected() ? cm->GetBrisel() : nullptr;
    if (!brisel) {
        FTmrControl.Arm(kPassoErro);
        return;
    }
    FLeitor = std::make_unique<ScannerFileReader>(*brisel, FApp.clock);
    // A size of nothing or under a header ends here with a message.
    if (!FLeitor->Start(ResultadoBuscaAutomaticaJson::kArquivo)) {
        FLeitor.reset();
        FTmrControl.Arm(kPassoErro);
        return;
    }
    CommonDialogs::ShowProgress(QStringLiteral("carregandoInformacoes"), QString(), false, {},
                                qint64(FLeitor->FileSize()));
    FTmrControl.Arm(kPassoRecebe);
}

void TfrmResultadoBuscaAutomaticaOrva6::Recebe()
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
        AddDebug(QStringLiteral("================== TIMEOUT ULT BUSCA AUTOMATICA"));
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
    switch (ResultadoBuscaAutomaticaJson::Ler(arquivo, FListUltBuscaAutomatica, erro)) {
    case ResultadoBuscaAutomaticaJson::TLeitura::Erro:
        AddDebug(erro);
        FTmrControl.Arm(kPassoErro);
        return;
    case ResultadoBuscaAutomaticaJson::TLeitura::Vazio:
        Mensagem(QStringLiteral("nenhumSistemaComunicou"));
        return;
    case ResultadoBuscaAutomaticaJson::TLeitura::Ok:
        break;
    }
    MontaLista();
    CommonDialogs::CloseProgress();
    CommonDialogs::HideStatus();
    FCarregada = true;
    setFocus();
}

void TfrmResultadoBuscaAutomaticaOrva6::MontaLista()
{
    FLista->clear();
    const TClassResultadoBuscaAutomatica &r = FListUltBuscaAutomatica;
    // A heavy vehicle's search shows in the heavy vehicles' colour.
    const bool pesado = r.FCATEGORIA != 0;
    const CategoryLook pesados = CategoryLook::For(TMontadoraCategoria::montPesados);
    FLblData->setText(r.FSTR_DATA);
    SetFooter(r.FSTR_MONTADORA + QStringLiteral(" \\ ") + r.FSTR_GRUPO_MODELO + QStringLiteral(" \\ ") + r.FSTR_MODELO);
    for (int i = 0; i < int(r.FSISTEMAS_COMUNI.size()); ++i) {
        const TClassResultadoBA_Item &item = r.FSISTEMAS_COMUNI[size_t(i)];
        const QString veiculo = r.FSTR_MONTADORA + QLatin1Char(' ') + r.FSTR_GRUPO_MODELO + QLatin1Char(' ')
                                + r.FSTR_MODELO + QLatin1Char(' ') + item.FSTR_ANO;
        const int row = FLista->AddLine(item.FSTR_SISTEMA, veiculo, QPixmap(), i);
        FLista->SetSide(row, QStringLiteral("DTC: ") + QString::number(item.FQTD_DTC));
        if (pesado)
            FLista->SetLineColor(row, pesados.accent);
    }
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
}

void TfrmResultadoBuscaAutomaticaOrva6::Mensagem(const QString &_Chave)
{
    FLeitor.reset();
    CommonDialogs::CloseProgress();
    CommonDialogs::HideStatus();
    // The message may outlive the screen.
    CommonDialogs::Information(QStringLiteral("Informacao"), _Chave,
                               [tela = QPointer<TfrmResultadoBuscaAutomaticaOrva6>(this)](int) {
                                   if (tela && !tela->Finished())
                                       tela->Finish(1);
                               });
}

void TfrmResultadoBuscaAutomaticaOrva6::Escolhe(int _Row)
{
    const TClassResultadoBuscaAutomatica &r = FListUltBuscaAutomatica;
    if (Finished() || !FCarregada || _Row < 0 || _Row >= int(r.FSISTEMAS_COMUNI.size()))
        return;
    FLista->setCurrentRow(_Row);
    TClassMenu *menu = MenuModel();
    const QString erro =
        menu ? r.SelecionaSistema(r.FSISTEMAS_COMUNI[size_t(_Row)], *menu) : QStringLiteral("modeloOuSistemaNLocal");
    if (!erro.isEmpty()) {
        CommonDialogs::Information(QStringLiteral("Atencao"), erro);
        return;
    }
    // One system, not the search that may still be selected.
    menu->SetBuscaAutomatica(false);
    ApplyLook();
    FCargaPropria = true;
    // The same start as a system chosen by hand: on the connected scanner, else find one.
    FCharge.CarregaSistemaSelecionado();
}

void TfrmResultadoBuscaAutomaticaOrva6::AposFecharDiagnostico()
{
    if (!std::exchange(FCargaPropria, false) || Finished())
        return;
    AddDebug(QStringLiteral("Ult Busca Autom - Diagnóstico finalizado"));
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (cm && cm->GetConnectionCreated() && (!cm->GetScannerPresente() || !cm->GetConnected()))
        cm->DestroyDiag();
    ApplyLook();
    activateWindow();
    setFocus();
}

void TfrmResultadoBuscaAutomaticaOrva6::ErroCarga(const QString &_Chave)
{
    if (!std::exchange(FCargaPropria, false) || Finished())
        return;
    CommonDialogs::CloseProgress();
    CommonDialogs::WaitStatus();
    if (TClassConnectionManager *cm = FApp.connectionManager.get())
        cm->DestroyDiag();
    CommonDialogs::HideStatus();
    CommonDialogs::Information(QStringLiteral("Atencao"), _Chave,
                               [tela = QPointer<TfrmResultadoBuscaAutomaticaOrva6>(this)](int) {
                                   if (tela && !tela->Finished())
                                       tela->Finish(1);
                               });
}

void TfrmResultadoBuscaAutomaticaOrva6::Choose()
{
    Escolhe(FLista->currentRow());
}

void TfrmResultadoBuscaAutomaticaOrva6::MoveRow(int _Delta)
{
    const int n = FLista->count();
    if (n > 0)
        FLista->setCurrentRow((std::max(FLista->currentRow(), 0) + _Delta + n) % n);
}

void TfrmResultadoBuscaAutomaticaOrva6::TurnPage(int _Delta)
{
    const int n = FLista->count();
    if (n > 0)
        FLista->setCurrentRow(std::clamp(FLista->currentRow() + _Delta * 5, 0, n - 1));
}

void TfrmResultadoBuscaAutomaticaOrva6::Back()
{
    FTmrControl.Stop();
    ScreenBase::Back();
}
