/*
 * Builds the kind table that the scanner indexes by position, and turns kinds and subkinds into
 * their enumerator names for logs.
 */
#include "TTipoEntradaDadosBrisel.h"

using K = TTipoEntradaDadosBriselEnum;
using S = TSubTipoEntradaDadosBriselEnum;

std::vector<TTipoEntradaDadosBrisel> TTipoEntradaDadosBrisel::Tabela()
{
    // Order is significant: the scanner's kind 2, subkind 1 selects ted_Numerico with
    // sted_Num_Float. A new entry therefore goes at the end of its list, or every later position
    // shifts.
    return {
        {K::ted_None, {S::sted_None}},
        {K::ted_Texto, {S::sted_Texto_NoCharEsp, S::sted_Texto_CharEsp, S::sted_Texto_Hexa}},
        {K::ted_Numerico, {S::sted_Num_Int, S::sted_Num_Float}},
        {K::ted_Data, {S::sted_Data_DtBR}},
        {K::ted_Hora, {S::sted_Hora_HHMM, S::sted_Hora_HHMMSS}},
    };
}

QString TTipoEntradaDadosBrisel::Nome(K _Tipo)
{
    switch (_Tipo) {
    case K::ted_None:
        return QStringLiteral("ted_None");
    case K::ted_Texto:
        return QStringLiteral("ted_Texto");
    case K::ted_Numerico:
        return QStringLiteral("ted_Numerico");
    case K::ted_Data:
        return QStringLiteral("ted_Data");
    case K::ted_Hora:
        return QStringLiteral("ted_Hora");
    }
    // Reached for a value outside the named enumerators, for example one cast from the integer 9,
    // which comes back as "9".
    return QString::number(int(_Tipo));
}

QString TTipoEntradaDadosBrisel::Nome(S _SubTipo)
{
    switch (_SubTipo) {
    case S::sted_None:
        return QStringLiteral("sted_None");
    case S::sted_Texto_NoCharEsp:
        return QStringLiteral("sted_Texto_NoCharEsp");
    case S::sted_Texto_CharEsp:
        return QStringLiteral("sted_Texto_CharEsp");
    case S::sted_Texto_Hexa:
        return QStringLiteral("sted_Texto_Hexa");
    case S::sted_Num_Int:
        return QStringLiteral("sted_Num_Int");
    case S::sted_Num_Float:
        return QStringLiteral("sted_Num_Float");
    case S::sted_Data_DtBR:
        return QStringLiteral("sted_Data_DtBR");
    case S::sted_Hora_HHMM:
        return QStringLiteral("sted_Hora_HHMM");
    case S::sted_Hora_HHMMSS:
        return QStringLiteral("sted_Hora_HHMMSS");
    }
    // Subkinds fall back to their number in the same way.
    return QString::number(int(_SubTipo));
}
