/*
 * Builds per-language table names as a fixed stem per type, then the language number, then .MNU,
 * e.g. stem M903 and language 0 give M9030.MNU.
 */
#include "TClassMnuGenericFileWithLanguage.h"

static QString stem(TMnuTipo _tipo)
{
    switch (_tipo) {
    case TMnuTipo::mnuMsgUsuario:
        return QStringLiteral("M902");
    case TMnuTipo::mnuParametros:
        return QStringLiteral("M903");
    case TMnuTipo::mnuStatusParametros:
        return QStringLiteral("M904");
    case TMnuTipo::mnuAjustes:
        return QStringLiteral("M907");
    case TMnuTipo::mnuAtuadores:
        return QStringLiteral("M909");
    case TMnuTipo::mnuComandoAjuste:
        return QStringLiteral("M911");
    case TMnuTipo::mnuComandoAtuador:
        return QStringLiteral("M912");
    case TMnuTipo::mnuMsgAdicFalhas:
        return QStringLiteral("M916");
    case TMnuTipo::mnuStatusFalhas:
        return QStringLiteral("M917");
    case TMnuTipo::mnuTitulosFalhas:
        return QStringLiteral("M918");
    case TMnuTipo::mnuInfoSolicitada:
        return QStringLiteral("M919");
    case TMnuTipo::mnuTipoInfoECU:
        return QStringLiteral("M920");
    // Types outside this list, the generic and category ones included, get no stem.
    default:
        return {};
    }
}

TClassMnuGenericFileWithLanguage::TClassMnuGenericFileWithLanguage(TMnuIdioma _idioma, TMnuTipo _tipo)
    : FIdioma(_idioma), FTipo(_tipo)
{
    const QString s = stem(_tipo);
    // Without a stem FFileName stays empty rather than becoming a bare digit plus .MNU, so
    // GetMnuFileName returns empty and LoadMnuStream throws for that type.
    if (!s.isEmpty())
        FFileName = s + QString::number(int(_idioma)) + QStringLiteral(".MNU");
}
