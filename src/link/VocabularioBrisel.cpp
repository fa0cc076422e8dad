/*
 * Turns command bytes into hex text, fills reply patterns with a command's variable part, and
 * finds unsolicited-frame rows by linear search of their table.
 */
#include "VocabularioBrisel.h"

#include <algorithm>

HexaString HexaComando(TComandoBrisel _Comando)
{
    return HexaFromIntBE(quint8(_Comando), 2);
}

HexaString TDefComando::Padrao(const HexaString &_Variavel) const
{
    const QString padrao = QString::fromLatin1(resposta);
    // A pattern without "%1" comes back unchanged, so fixed replies such as "55 74" ignore
    // _Variavel.
    return padrao.contains(QLatin1String("%1")) ? padrao.arg(_Variavel) : padrao;
}

const TDefFrameEspontaneo *FrameEspontaneo(quint8 _Codigo)
{
    const auto it = std::find_if(kFramesEspontaneos.begin(), kFramesEspontaneos.end(),
                                 [&](const TDefFrameEspontaneo &f) { return f.codigo == _Codigo; });
    return it == kFramesEspontaneos.end() ? nullptr : &*it;
}
