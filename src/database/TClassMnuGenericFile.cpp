/*
 * Maps each table type read from one file for every language to its fixed name, which the
 * constructor stores next to the type.
 */
#include "TClassMnuGenericFile.h"

static QString fixedName(TMnuTipo _tipo)
{
    switch (_tipo) {
    case TMnuTipo::mnuAdaptador:
        return QStringLiteral("M790.MNU");
    case TMnuTipo::mnuGrupoAdaptador:
        return QStringLiteral("M690.MNU");
    case TMnuTipo::mnuArquivoAdaptador:
        return QStringLiteral("M791.MNU");
    case TMnuTipo::mnuSistemaRegGrupos:
        return QStringLiteral("M9000.MNU");
    case TMnuTipo::mnuInfoSistema:
        return QStringLiteral("M9010.MNU");
    case TMnuTipo::mnuParamPorGrupo:
        return QStringLiteral("M9050.MNU");
    case TMnuTipo::mnuVisualGraph:
        return QStringLiteral("M9060.MNU");
    case TMnuTipo::mnuAssocGrupoAjustes:
        return QStringLiteral("M9080.MNU");
    case TMnuTipo::mnuAssocGrupoAtuadores:
        return QStringLiteral("M9100.MNU");
    case TMnuTipo::mnuParamPorAjuste:
        return QStringLiteral("M9130.MNU");
    case TMnuTipo::mnuParamPorAtuador:
        return QStringLiteral("M9140.MNU");
    case TMnuTipo::mnuFalhas:
        return QStringLiteral("M9150.MNU");
    case TMnuTipo::mnuValoresIA:
        return QStringLiteral("M9210.MNU");
    case TMnuTipo::mnuPidsVariaveis:
        return QStringLiteral("M9220.MNU");
    // Every other type, the per-language and per-category ones included, gets an empty name;
    // FileIsGeneric skips such names and LoadMnuStream rejects them as a missing file.
    default:
        return {};
    }
}

// FFileName is filled before the body runs, so a descriptor never exists without its final name.
TClassMnuGenericFile::TClassMnuGenericFile(TMnuTipo _tipo) : FFileName(fixedName(_tipo)), FTipo(_tipo)
{
}
