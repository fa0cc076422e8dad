/*
 * Names a per-language table file; only the acronym type gets a name, e.g. edition 0 and language
 * 3 give M0503.MNU.
 */
#include "TClassMnuFile.h"

TClassMnuFile::TClassMnuFile(TMnuIdioma _idioma, quint8 _empresa, TMnuTipo _tipo)
    : FIdioma(_idioma), FEmpresa(_empresa), FTipo(_tipo)
{
    if (_tipo == TMnuTipo::mnuSiglaSis)
        FFileName = QStringLiteral("M") + QString::number(_empresa) + QStringLiteral("50")
                    + QString::number(int(_idioma)) + QStringLiteral(".MNU");
}
