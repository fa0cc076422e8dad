#pragma once

#include "TMnuTipo.h"

#include <QColor>
#include <QString>

// The colours of one vehicle category: passenger cars, heavy vehicles or generic OBD. Title
// bars, footers and buttons take their colours from here so that the technician always sees
// which kind of vehicle the open screen is about. High contrast for a bright workshop.
class CategoryLook
{
public:
    static CategoryLook For(TMontadoraCategoria _Categoria);
    // The look of the menu model's selected category (passenger cars without a model).
    static CategoryLook Current();

    TMontadoraCategoria categoria = TMontadoraCategoria::montOtto;
    QColor titleBar; // title bar background
    QColor titleText;
    QColor footer; // footer background
    QColor footerText;
    QColor accent; // highlighted button, selected list line
    QColor accentText;
    QColor plainButton; // button without the highlight
    QColor plainButtonText;
    QColor plainButtonBorder;
    QColor background; // screen background
    QColor text; // body text
    QColor detailText; // secondary text
    QString picture; // name of the category picture in the "categorias" collection

    // Style sheet of a push button in this look, highlighted or not, with a corner radius
    // and font size in pixels.
    QString ButtonStyle(bool _Highlighted, int _RadiusPx, int _FontPx) const;
};
