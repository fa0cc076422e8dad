/*
 * Finds scanners over Bluetooth: LocalizarBTBrisel clears the list and starts a timed search, and
 * the transport's end-of-search notification calls MontaLista, which rebuilds the list from names
 * starting "BT-" and raises Event_ListaLida.
 */
#include "TClass_BriselConexao.h"

#include "BluetoothTransport.h"

#include <algorithm>

TClass_BriselConexao::TClass_BriselConexao(TTypeConexao _tipoConexao, std::unique_ptr<Transport> _transport)
    : TClass_Conexao(_tipoConexao, std::move(_transport))
{
    // FFimBusca keeps the subscription; only a connection built with a Bluetooth transport hears
    // when a search ends.
    if (BluetoothTransport *bt = bluetooth())
        FFimBusca = bt->FEvent_FimBusca.Subscribe([this] { MontaLista(); });
}

void TClass_BriselConexao::LocalizarBTBrisel()
{
    // The list is emptied even on USB, so a USB connection shows no scanners.
    FBTBriselList.clear();
    if (TipoConexao() == TTypeConexao::tcUSB)
        return;
    if (BluetoothTransport *bt = bluetooth())
        bt->Localizar(kTempoBuscaMs);
}

void TClass_BriselConexao::MontaLista()
{
    BluetoothTransport *bt = bluetooth();
    if (!bt)
        return;
    const auto add = [this](const QStringList &names, bool pareado) {
        for (const QString &name : names) {
            if (name.isEmpty() || !name.startsWith(QLatin1String("BT-")))
                continue;
            const bool known = std::any_of(FBTBriselList.begin(), FBTBriselList.end(),
                                           [&](const TClass_BTBrisel &b) { return b.FName == name; });
            if (!known)
                FBTBriselList.push_back({name, pareado});
        }
    };
    // Paired names go in first, so a name both paired and discovered stays marked paired; paired
    // names count only on a Bluetooth connection.
    if (TipoConexao() == TTypeConexao::tcBluetooth)
        add(bt->PairedNames(), true);
    add(bt->DiscoveredNames(), false);
    if (Event_ListaLida)
        Event_ListaLida();
}
