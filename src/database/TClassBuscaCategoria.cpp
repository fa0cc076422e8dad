/*
 * Appends a search entry for a system, using its position in FSISTEMAS as its index.
 */
#include "TClassBuscaCategoria.h"

TClassBuscaSistema &TClassBuscaCategoria::AddSistema(TClassAssocSistema *_sistema)
{
    TClassBuscaSistema &item = FSISTEMAS.emplace_back();
    item.SetINDICE(quint32(FSISTEMAS.size() - 1));
    item.SetSISTEMA(_sistema);
    return item;
}
