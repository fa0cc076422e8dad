/*
 * Lists the systems found by the scanner's last automatic search, one row each, on top of
 * ScannerFileListScreen. Arquivo names the file to read, and Sessao puts up the wait status before
 * it hands back the base's session. Carrega parses the bytes into FListUltBuscaAutomatica. A parse
 * error or an empty result ends in a message. A good read is stored in the scan history and then
 * shown by MontaLista. Limpa empties both the result and the date label, and Seleciona passes a
 * chosen row's system to the result object along with the menu model.
 */
#include "TfrmResultadoBuscaAutomaticaOrva6.h"

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ResultadoBuscaAutomaticaJson.h"
#include "ScanHistory.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

TfrmResultadoBuscaAutomaticaOrva6::TfrmResultadoBuscaAutomaticaOrva6(AppObjects &_App, TClass_ChargeManager &_Charge,
                                                                     QWidget *_Parent)
    : ScannerFileListScreen(_App, _Charge, QStringLiteral("lstUltBuscaAutomatica"), 19, 1, _Parent)
{
    SetTitle(TraduzUpper(QStringLiteral("ultimaBusca")));
    Corpo()->setContentsMargins(U(40), U(16), U(40), U(24));
    Corpo()->setSpacing(U(10));
    FLblData = new QLabel(Content());
    FLblData->setObjectName(QStringLiteral("lblDataBusca"));
    // Inserted at index 0 so the search date sits above whatever else is in the body.
    Corpo()->insertWidget(0, FLblData);
    // Run once here so the new date label gets its colour and size from the start.
    LookChanged();
}

void TfrmResultadoBuscaAutomaticaOrva6::LookChanged()
{
    ScannerFileListScreen::LookChanged();
    // FLblData stays null until the constructor creates it, so the label is styled only once it
    // exists.
    if (FLblData)
        FLblData->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(18)));
}

QString TfrmResultadoBuscaAutomaticaOrva6::Arquivo() const
{
    return ResultadoBuscaAutomaticaJson::kArquivo;
}

TClass_Brisel *TfrmResultadoBuscaAutomaticaOrva6::Sessao()
{
    // The wait status goes up before the session is returned, so it shows while the file is
    // fetched.
    CommonDialogs::WaitStatus();
    return ScannerFileListScreen::Sessao();
}

void TfrmResultadoBuscaAutomaticaOrva6::Limpa()
{
    // A default result has no systems, so Linhas() gives 0 until the next good read.
    FListUltBuscaAutomatica = TClassResultadoBuscaAutomatica();
    FLblData->clear();
}

void TfrmResultadoBuscaAutomaticaOrva6::LeituraFalhou()
{
    AddDebug(QStringLiteral("================== TIMEOUT ULT BUSCA AUTOMATICA"));
}

void TfrmResultadoBuscaAutomaticaOrva6::Carrega(const QByteArray &_Arquivo)
{
    QString erro;
    switch (ResultadoBuscaAutomaticaJson::Ler(_Arquivo, FListUltBuscaAutomatica, erro)) {
    case ResultadoBuscaAutomaticaJson::TLeitura::Erro:
        AddDebug(erro);
        Erro();
        return;
    case ResultadoBuscaAutomaticaJson::TLeitura::Vazio:
        Mensagem(QStringLiteral("nenhumSistemaComunicou"));
        return;
    case ResultadoBuscaAutomaticaJson::TLeitura::Ok:
        // Only a good read goes into the history, stamped with the current time. A failed save is
        // only logged, and the list is still built.
        if (!ScanHistory::Guarda(FApp.connectionManager->GetPathFiles(), FListUltBuscaAutomatica,
                                 QDateTime::currentDateTime(), erro))
            AddDebug(QStringLiteral("Busca automática não guardada: ") + erro);
        break;
    }
    // Reached only from Ok, since the Erro and Vazio cases return above.
    MontaLista();
    Mostrada();
}

void TfrmResultadoBuscaAutomaticaOrva6::MontaLista()
{
    ScreenList *lista = Lista();
    lista->clear();
    const TClassResultadoBuscaAutomatica &r = FListUltBuscaAutomatica;
    // A heavy vehicle's search shows in the heavy vehicles' colour.
    const bool pesado = r.FCATEGORIA != 0;
    const CategoryLook pesados = CategoryLook::For(TMontadoraCategoria::montPesados);
    FLblData->setText(r.FSTR_DATA);
    SetFooter(r.FSTR_MONTADORA + QStringLiteral(" \\ ") + r.FSTR_GRUPO_MODELO + QStringLiteral(" \\ ") + r.FSTR_MODELO);
    // Rows are added in vector order right after clear(), so a row number equals its index in
    // FSISTEMAS_COMUNI, which Seleciona relies on.
    for (int i = 0; i < int(r.FSISTEMAS_COMUNI.size()); ++i) {
        const TClassResultadoBA_Item &item = r.FSISTEMAS_COMUNI[size_t(i)];
        const QString veiculo = r.FSTR_MONTADORA + QLatin1Char(' ') + r.FSTR_GRUPO_MODELO + QLatin1Char(' ')
                                + r.FSTR_MODELO + QLatin1Char(' ') + item.FSTR_ANO;
        const int row = lista->AddLine(item.FSTR_SISTEMA, veiculo, QPixmap(), i);
        lista->SetSide(row, QStringLiteral("DTC: ") + QString::number(item.FQTD_DTC));
        if (pesado)
            lista->SetLineColor(row, pesados.accent);
    }
    if (lista->count() > 0)
        lista->setCurrentRow(0);
}

void TfrmResultadoBuscaAutomaticaOrva6::Erro()
{
    Mensagem(QStringLiteral("ultBuscaAutomError"));
}

QString TfrmResultadoBuscaAutomaticaOrva6::Seleciona(int _Row)
{
    const TClassResultadoBuscaAutomatica &r = FListUltBuscaAutomatica;
    // The result object resolves the row's system against the menu model, and its text is returned
    // to the caller.
    return r.SelecionaSistema(r.FSISTEMAS_COMUNI[size_t(_Row)], *MenuModel());
}

void TfrmResultadoBuscaAutomaticaOrva6::DiagnosticoFechado()
{
    AddDebug(QStringLiteral("Ult Busca Autom - Diagnóstico finalizado"));
    // Focus returns to this screen so its keys work again once the diagnosis is over.
    setFocus();
}
