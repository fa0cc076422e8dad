/*
 * Builds the name from edition, type plus one, category and language as decimal numbers: 0, 0, 0
 * and 3 give M0103.MNU.
 */
#include "TClassMnuFileCategoria.h"

TClassMnuFileCategoria::TClassMnuFileCategoria(TMnuIdioma _idioma, quint8 _empresa, TMnuTipo _tipo,
                                               TMontadoraCategoria _categoria)
    : TClassMnuFile(_idioma, _empresa, _tipo), FCategoria(_categoria)
{
    FFileName =
        QStringLiteral("M%1%2%3%4.MNU").arg(_empresa).arg(int(_tipo) + 1).arg(int(_categoria)).arg(int(_idioma));
}
