/*
 * Produces the colours, button style and picture name used for the manufacturer category picked in
 * the menu. For fills the colours shared by every category, then sets the title bar, footer,
 * accent and picture per category. Current reads the selection from the menu model, and
 * ButtonStyle turns a look into a Qt style sheet for a push button.
 */
#include "CategoryLook.h"

#include "TClassMenu.h"

CategoryLook CategoryLook::For(TMontadoraCategoria _Categoria)
{
    CategoryLook look;
    look.categoria = _Categoria;
    look.titleText = QColor(0xFFFFFF);
    look.footerText = QColor(0xFFFFFF);
    look.accentText = QColor(0xFFFFFF);
    look.plainButton = QColor(0xFFFFFF);
    look.plainButtonText = QColor(0x1B2430);
    look.plainButtonBorder = QColor(0x9AA5B1);
    look.background = QColor(0xF2F4F7);
    look.text = QColor(0x1B2430);
    look.detailText = QColor(0x52606D);
    switch (_Categoria) {
    case TMontadoraCategoria::montPesados:
        look.titleBar = QColor(0x263238);
        look.footer = QColor(0x37474F);
        look.accent = QColor(0xB34700);
        look.picture = QStringLiteral("heavy");
        break;
    case TMontadoraCategoria::montGenerico:
        look.titleBar = QColor(0x004D40);
        look.footer = QColor(0x00695C);
        look.accent = QColor(0x00796B);
        look.picture = QStringLiteral("gen");
        break;
    case TMontadoraCategoria::montOtto:
    // Any category without its own case shares the montOtto look.
    default:
        look.titleBar = QColor(0x0D2C54);
        look.footer = QColor(0x16407A);
        look.accent = QColor(0x1565C0);
        look.picture = QStringLiteral("auto");
        break;
    }
    return look;
}

CategoryLook CategoryLook::Current()
{
    const TClassMenu *menu = MenuModel();
    // With no menu model the montOtto look is used.
    return For(menu ? menu->CategoriaSelecionada() : TMontadoraCategoria::montOtto);
}

// A highlighted button uses the accent colour, with a border made darker by factor 120 (value
// divided by 1.2); a plain one uses the plain colours. The first arg call fills %1 to %3, and each
// later one fills the lowest placeholder left. With _RadiusPx 8 and _FontPx 18, that gives
// "border-radius: 8px; font-size: 18px; padding: 0 16px", so the horizontal padding is twice the
// radius.
QString CategoryLook::ButtonStyle(bool _Highlighted, int _RadiusPx, int _FontPx) const
{
    const QColor bg = _Highlighted ? accent : plainButton;
    const QColor fg = _Highlighted ? accentText : plainButtonText;
    const QColor border = _Highlighted ? accent.darker(120) : plainButtonBorder;
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %3; border-radius: %4px;"
                          " font-size: %5px; font-weight: bold; padding: 0 %6px; }"
                          "QPushButton:disabled { color: #9AA5B1; }")
        .arg(bg.name(), fg.name(), border.name())
        .arg(_RadiusPx)
        .arg(_FontPx)
        .arg(_RadiusPx * 2);
}
