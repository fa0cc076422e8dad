#include "TClassResultadoBuscaAutomatica.h"

#include "TClassMenu.h"

QString TClassResultadoBuscaAutomatica::SelecionaSistema(const TClassResultadoBA_Item &_item, TClassMenu &_menu) const
{
    if (FSISTEMAS_COMUNI.empty())
        return QStringLiteral("nenhumSistemaComunicou");
    _menu.SetCategoriaSelecionada(FCATEGORIA == 0 ? TMontadoraCategoria::montOtto : TMontadoraCategoria::montPesados);
    // The stored model ID carries the database's 16-bit model ID in its low half.
    if (!_menu.SetInfoByModelID(FMODELO_ID & 0xFFFF) || !_menu.SetSistemaByID(_item.FSISTEMA_ID))
        return QStringLiteral("modeloOuSistemaNLocal");
    return {};
}
