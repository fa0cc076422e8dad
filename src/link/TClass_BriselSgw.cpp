/*
 * Reads values from the security gateway and the ECU through sub-commands of command 68, and
 * forwards a challenge answer or a certificate in numbered blocks. Each read is one send-and-wait
 * whose reply pattern is built from the sub-command byte, and the value is then cut from the
 * core's confirmed frame. EnviaBlocos checks the whole string before sending, then sends each
 * block and waits for its acknowledgement before the next.
 */
#include "TClass_BriselSgw.h"

#include "FrameBrisel.h"
#include "TClassSystemDebug.h"
#include "TClass_BriselNucleo.h"

namespace {
HexaString byte1(int v)
{
    return HexaFromIntBE(quint8(v), 2);
}
} // namespace

TClass_BriselSgw::TClass_BriselSgw(TClass_BriselNucleo &_nucleo) : FNucleo(_nucleo)
{
}

QString TClass_BriselSgw::Texto(int _sub, const QString &_nome)
{
    const HexaString sub = byte1(_sub);
    // A failed wait and an empty text both come back as an empty string; the text starts after the
    // first data byte.
    if (!FNucleo.Comando(_nome, Cmd::Sgw.Codigo(), sub, Cmd::Sgw.Padrao(sub), Cmd::Sgw.timeoutMs))
        return {};
    return HexaToTextFrom(FrameData(FNucleo.FrameConfirmado()), 1);
}

bool TClass_BriselSgw::SetAdapter(bool _authenticated)
{
    // Data is 00 01 when authenticated and 00 00 otherwise, awaited with the block command's own
    // pattern and time-out.
    return FNucleo.Comando(QStringLiteral("SGW_SetAdapter"), Cmd::SgwBloco.Codigo(),
                           _authenticated ? QStringLiteral("00 01") : QStringLiteral("00 00"), Cmd::SgwBloco.Padrao(),
                           Cmd::SgwBloco.timeoutMs);
}

QString TClass_BriselSgw::SolicitaVIN()
{
    return Texto(0x01, QStringLiteral("SGW_SolicitaVIN"));
}

QString TClass_BriselSgw::SolicitaNrSerieSGW()
{
    return Texto(0x02, QStringLiteral("SGW_SolicitaNrSerieSGW"));
}

QString TClass_BriselSgw::SolicitaEcuCanID()
{
    return Texto(0x03, QStringLiteral("SGW_SolicitaEcuCanID"));
}

QString TClass_BriselSgw::SolicitaCertStoreUUID()
{
    return Texto(0x04, QStringLiteral("SGW_SolicitaCertStoreUUID"));
}

QString TClass_BriselSgw::SolicitaNrSerieECU()
{
    return Texto(0x05, QStringLiteral("SGW_SolicitaNrSerieECU"));
}

QString TClass_BriselSgw::SolicitaECUPolicy()
{
    return Texto(0x06, QStringLiteral("SGW_SolicitaECUPolicy"));
}

QString TClass_BriselSgw::SolicitaTrackResponse()
{
    if (!FNucleo.Comando(QStringLiteral("SGW_SolicitaTrackResponse"), Cmd::Sgw.Codigo(), QStringLiteral("09"),
                         Cmd::Sgw.Padrao(QStringLiteral("09")), Cmd::Sgw.timeoutMs))
        return {};
    const HexaString dados = FrameData(FNucleo.FrameConfirmado());
    // Needs at least four data bytes; bytes 1 to 3 come back without blanks, so 12 AB 34 gives
    // 12AB34.
    if (HexaCount(dados) < 4)
        return {};
    return HexaNoBlanks(HexaRange(dados, 1, 3));
}

bool TClass_BriselSgw::CheckON()
{
    if (!FNucleo.Comando(QStringLiteral("SGW_CheckON"), Cmd::Sgw.Codigo(), QStringLiteral("0A"),
                         Cmd::Sgw.Padrao(QStringLiteral("0A")), Cmd::Sgw.timeoutMs))
        return false;
    // ON only when byte 1 of the reply data is 01; a failed wait also gives false.
    return HexaByte(FrameData(FNucleo.FrameConfirmado()), 1) == QLatin1String("01");
}

bool TClass_BriselSgw::SendChallengeResponse(const QString &_value)
{
    return EnviaBlocos(0x07, _value, QStringLiteral("SGW_SendChallengeResponse"));
}

bool TClass_BriselSgw::SendDiagCert(const QString &_value)
{
    return EnviaBlocos(0x08, _value, QStringLiteral("SGW_SendDiagCert"));
}

bool TClass_BriselSgw::EnviaBlocos(int _sub, const QString &_value, const QString &_nome)
{
    if (_value.isEmpty())
        return false;
    // Rounds up: 300 characters make (300 + 127) / 128 = 3 blocks of 128, 128 and 44. More than
    // 255 blocks, that is over 32640 characters, cannot be counted in one byte.
    const int total = int((_value.size() + kSgwChunk - 1) / kSgwChunk);
    // Each character goes as its code in one byte, the chunk count in one byte.
    if (total > 255) {
        AddDebug(_nome + QStringLiteral(" - valor longo demais: ") + QString::number(_value.size())
                 + QStringLiteral(" caracteres"));
        return false;
    }
    // Every character is checked before the first block goes, so a bad one never leaves part of
    // the value sent.
    for (qsizetype i = 0; i < _value.size(); ++i) {
        const char16_t c = _value.at(i).unicode();
        if (c == 0 || c > 255) {
            AddDebug(_nome + QStringLiteral(" - caractere de código %1 na posição %2").arg(int(c)).arg(i + 1));
            return false;
        }
    }
    QString resto = _value;
    for (int i = 0; i < total; ++i) {
        // The pause comes before every block, the first included.
        FNucleo.Delay(100);
        const QString bloco = resto.left(kSgwChunk);
        // Sub-command, block index from 0, block count, then one byte per character; certificate
        // blocks also end with 00.
        HexaString dados = QStringList{byte1(_sub), byte1(i), byte1(total)}.join(QLatin1Char(' '));
        dados = HexaAppend(dados, TextToHexa(bloco));
        if (_sub == 0x08)
            dados = HexaAppendByte(dados, 0);
        QString erro;
        if (!FNucleo.EnviaAguarda(Cmd::SgwBloco, dados, erro)) {
            if (_sub == 0x07)
                AddDebug(QStringLiteral("Falha ao enviar comando 68 07"));
            if (!erro.isEmpty())
                AddDebug(_nome + QStringLiteral(": ") + erro);
            return false;
        }
        // The rest shrinks only after the block was acknowledged.
        resto.remove(0, bloco.size());
        if (!erro.isEmpty()) {
            AddDebug(_nome + QStringLiteral(": ") + erro);
            return false;
        }
    }
    AddDebug(_sub == 0x08 ? QStringLiteral("SGW_SendDiagCert: FIM") : QStringLiteral("SGW_SendChallengeResponse FIM"));
    return true;
}
