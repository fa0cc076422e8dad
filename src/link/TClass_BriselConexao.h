#pragma once

#include "TClass_BTBrisel.h"
#include "TClass_Conexao.h"

#include <vector>

// The connection the session uses: adds the scanners found by a Bluetooth search.
class TClass_BriselConexao : public TClass_Conexao
{
public:
    TClass_BriselConexao(TTypeConexao _tipoConexao, std::unique_ptr<Transport> _transport);

    static constexpr int kTempoBuscaMs = 6000;

    void LocalizarBTBrisel();
    void LimpaBTBriselList() { FBTBriselList.clear(); }
    QStringList UsbPortList() { return GetUsbPortList(); }
    const std::vector<TClass_BTBrisel> &BTBriselList() const { return FBTBriselList; }

    // The search ended and the list is built.
    EventSlot<> Event_ListaLida;

private:
    void MontaLista();

    std::vector<TClass_BTBrisel> FBTBriselList;
    EventToken FFimBusca;
};
