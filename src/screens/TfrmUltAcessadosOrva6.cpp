/*
 * Loads the scanner's recently-accessed list into a screen list. The base screen reads the file
 * through the session that Sessao returns. Carrega parses it and keeps the records in file order,
 * and MontaLista turns each record into one line. Seleciona points the menu model at the chosen
 * record's category, model and system.
 */
#include "TfrmUltAcessadosOrva6.h"

#include "ScreenList.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <optional>

TfrmUltAcessadosOrva6::TfrmUltAcessadosOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent)
    : ScannerFileListScreen(_App, _Charge, QStringLiteral("lstUltAcessados"), 17, 0, _Parent)
{
    SetTitle(TraduzUpper(QStringLiteral("frmUltAcessadosTitle")));
}

QString TfrmUltAcessadosOrva6::Arquivo() const
{
    return TClassJsonUltAcessado::kArquivo;
}

TClass_Brisel *TfrmUltAcessadosOrva6::Sessao()
{
    TClass_Brisel *brisel = ScannerFileListScreen::Sessao();
    // Returns null both when the base has no session and when resetting it fails, so a failed
    // reset looks the same as having no scanner.
    if (!brisel || !brisel->Reset()) {
        AddDebug(QStringLiteral("================== SolicitaTamArquivo - Erro Reset"));
        return nullptr;
    }
    return brisel;
}

void TfrmUltAcessadosOrva6::Limpa()
{
    FListUltAcessados.clear();
}

void TfrmUltAcessadosOrva6::Carrega(const QByteArray &_Arquivo)
{
    QString erro;
    std::optional<std::vector<TClassJsonUltAcessado>> lista = TClassJsonUltAcessado::LerArquivo(_Arquivo, erro);
    // On a parse failure the records already held are kept; the problem shows only in the debug
    // log and the error message.
    if (!lista) {
        AddDebug(erro);
        Erro();
        return;
    }
    FListUltAcessados = std::move(*lista);
    MontaLista();
    Mostrada();
}

void TfrmUltAcessadosOrva6::MontaLista()
{
    ScreenList *lista = Lista();
    lista->clear();
    const CategoryLook pesados = CategoryLook::For(TMontadoraCategoria::montPesados);
    for (int i = 0; i < int(FListUltAcessados.size()); ++i) {
        const TClassJsonUltAcessado &r = FListUltAcessados[size_t(i)];
        const QString titulo =
            r.FStrMontadora + QLatin1Char(' ') + r.FStrGrupoModelo + QLatin1Char(' ') + r.FStrModelo + QLatin1Char(' ')
            + r.FStrAno;
        // The record's index in FListUltAcessados is stored as the line's data.
        const int row = lista->AddLine(titulo, r.FStrSistema, QPixmap(), i);
        lista->SetSide(row, r.FStrData);
        // A heavy vehicle shows in the heavy vehicles' colour.
        if (r.FCategoria != 0)
            lista->SetLineColor(row, pesados.accent);
    }
    if (lista->count() > 0)
        lista->setCurrentRow(0);
}

void TfrmUltAcessadosOrva6::Erro()
{
    Mensagem(QStringLiteral("ultAcessadosError"));
}

QString TfrmUltAcessadosOrva6::Seleciona(int _Row)
{
    TClassMenu *menu = MenuModel();
    const TClassJsonUltAcessado &r = FListUltAcessados[size_t(_Row)];
    menu->SetCategoriaSelecionada(r.FCategoria == 0 ? TMontadoraCategoria::montOtto
                                                    : TMontadoraCategoria::montPesados);
    // Only the low 16 bits of the model id are used, so 0x12345 becomes 0x2345. A non-empty return
    // is the message key for the failure, and an empty one means success.
    if (!menu->SetInfoByModelID(qint32(r.FModeloId & 0xFFFF)) || !menu->SetSistemaByID(qint32(r.FSistemaId)))
        return QStringLiteral("modeloOuSistemaNLocal");
    return {};
}

void TfrmUltAcessadosOrva6::DiagnosticoFechado()
{
    Prepare();
}

void TfrmUltAcessadosOrva6::LeituraFalhou()
{
    AddDebug(QStringLiteral("================== TIMEOUT ULT ACESSADOS"));
}
