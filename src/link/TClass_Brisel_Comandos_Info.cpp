// TClass_Brisel: what the scanner keeps about the vehicle (64, 62), the automatic search
// it drives (65), the AI-diagnosis exchange (66), the VIN (C6) and the security gateway (68).
#include "TClass_Brisel.h"

#include "FrameBrisel.h"
#include "TClassSystemDebug.h"

namespace {

HexaString byte1(int v)
{
    return HexaFromIntBE(quint8(v), 2);
}

HexaString word2(int v)
{
    return HexaFromIntBE(quint16(v), 4);
}

// A free text as bytes for the scanner: ISO 8859-1, at most `max` characters, without
// the zero that would end it early (characters outside ISO 8859-1 go as '?').
HexaString texto(const QString &text, int max)
{
    QString t = text;
    t.remove(QChar(0));
    return TextToHexa(t.left(std::max(max, 0)));
}

// Data bytes a frame can carry.
constexpr int kMaxDados = 254;

} // namespace

// ---- vehicle information kept by the scanner ---------------------------------------------

bool TClass_Brisel::RequestSetInfoLastSystem(int _infoID, const QString &_text)
{
    // infoID, text, 00.
    HexaString dados = HexaAppend(byte1(_infoID), texto(_text, kMaxDados - 2));
    dados = HexaAppendByte(dados, 0);
    QString erro;
    const bool ok = Comando(Cmd::InfoLastSystem, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSetInfoLastSystem: ") + erro);
    return ok;
}

bool TClass_Brisel::RequestSetInfoLastSystemEnd(int _modelID, int _systemID, bool _diesel)
{
    const HexaString dados = QStringList{QStringLiteral("06"), word2(_modelID), word2(_systemID),
                                         _diesel ? QStringLiteral("01") : QStringLiteral("00")}
                                 .join(QLatin1Char(' '));
    QString erro;
    const bool ok = Comando(Cmd::InfoLastSystem, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSetInfoLastSystemEnd: ") + erro);
    return ok;
}

bool TClass_Brisel::RequestSetInfoDtc(int _total, int _index, const QString &_falhaPC, const QString &_descricao,
                                      const QString &_status)
{
    // 07, total, index and three zeros leave 248 bytes for the texts: code and status
    // keep their room, the description is shortened to what is left.
    constexpr int kTextos = kMaxDados - 6;
    const HexaString codigo = texto(_falhaPC, 32);
    const HexaString status = texto(_status, 64);
    const HexaString descricao = texto(_descricao, kTextos - HexaCount(codigo) - HexaCount(status));
    HexaString dados = QStringList{QStringLiteral("07"), byte1(_total), byte1(_index)}.join(QLatin1Char(' '));
    for (const HexaString &t : {codigo, descricao, status})
        dados = HexaAppendByte(HexaAppend(dados, t), 0);
    QString erro;
    const bool ok = Comando(Cmd::InfoLastSystem, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSetInfoDtc: ") + erro);
    return ok;
}

bool TClass_Brisel::RequestStartLogV4(int _modelID, int _systemID, bool _diesel, int _adapID, const QString &_adapProg)
{
    // The least significant byte of the adapter programming: characters 3 and 4 of "0X...".
    const HexaString adapByte = _adapProg.mid(2, 2).toUpper();
    if (_adapProg.size() < 4 || !HexaValida(adapByte)) {
        AddDebug(QStringLiteral("RequestStartLogV4 - programação do adaptador inválida: ") + _adapProg);
        return false;
    }
    FAckComandoRecebido = false;
    FAckComandoRecebidoComandoRespondido.clear();
    FQtdAck62Recebido = 0;
    const HexaString dados =
        QStringList{word2(_modelID), word2(_systemID), _diesel ? QStringLiteral("01") : QStringLiteral("00"),
                    byte1(_adapID), adapByte}
            .join(QLatin1Char(' '));
    QString erro;
    const bool ok = Comando(Cmd::StartLogV4, dados, {}, &erro);
    if (!erro.isEmpty()) {
        AddDebug(QStringLiteral("Erro RequestStartLogV4: ") + erro);
        return ok;
    }
    // The scanner acknowledges once more when its log is ready.
    if (FQtdAck62Recebido < 2)
        return AguardaAckComando();
    return ok;
}

// ---- automatic search ---------------------------------------------------------------------

bool TClass_Brisel::DefineBACommand(int _subCommand, const QString &_value)
{
    const HexaString dados = HexaAppendByte(HexaAppend(byte1(_subCommand), texto(_value, kMaxDados - 2)), 0);
    QString erro;
    const bool ok = Comando(Cmd::BuscaAutomatica, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestCheckSAGEN: ") + erro);
    return ok;
}

bool TClass_Brisel::DefineBASystemInfo(int _systemQtd, int _systemIdx, int _modFlx, int _modID, int _sisID, int _otto,
                                       int _adapID)
{
    FAckComandoRecebido = false;
    FAckComandoRecebidoComandoRespondido.clear();
    const HexaString dados = QStringList{QStringLiteral("06"), byte1(_systemQtd), byte1(_systemIdx), word2(_modFlx),
                                         word2(_modID),        word2(_sisID),     byte1(_otto),      byte1(_adapID)}
                                 .join(QLatin1Char(' '));
    QString erro;
    const bool ok = Comando(Cmd::BuscaAutomatica, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestCheckSAGEN: ") + erro);
    return ok;
}

// ---- AI-diagnosis exchange ----------------------------------------------------------------

bool TClass_Brisel::RequestCheckSAGEN(int _modelFlxID, int _modelID, int _systemID)
{
    const HexaString dados =
        QStringList{QStringLiteral("00"), word2(_modelFlxID), word2(_systemID), word2(_modelID)}.join(QLatin1Char(' '));
    QString erro;
    const bool ok = Comando(Cmd::CheckSagen, dados, {}, &erro);
    FSagenAvailable = ok && HexaByte(FrameData(FFrameConfirmado), 1) == QLatin1String("01");
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestCheckSAGEN: ") + erro);
    return FSagenAvailable;
}

bool TClass_Brisel::RequestSAGENType(int _typeID)
{
    int timeout = 0;
    switch (_typeID) {
    case 1:
        FDtcSagenList.clear();
        timeout = 30000;
        break;
    case 2:
        timeout = 120000;
        break;
    case 3:
        FPidSagenList.clear();
        timeout = 120000;
        break;
    default:
        return false;
    }
    const HexaString tipo = byte1(_typeID);
    QString erro;
    const bool ok = Comando({}, Cmd::SagenType.Codigo(), tipo, Cmd::SagenType.Padrao(tipo), timeout, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSAGENType: ") + erro);
    return ok;
}

// ---- vehicle identification -------------------------------------------------------------

QString TClass_Brisel::RequestVIN()
{
    if (!Comando(Cmd::VIN, QStringLiteral("00")))
        return {};
    return HexaToTextFrom(FrameData(FFrameConfirmado), 1);
}

// ---- security gateway ---------------------------------------------------------------------

QString TClass_Brisel::SgwTexto(int _sub, const QString &_nome)
{
    const HexaString sub = byte1(_sub);
    if (!Comando(_nome, Cmd::Sgw.Codigo(), sub, Cmd::Sgw.Padrao(sub), Cmd::Sgw.timeoutMs))
        return {};
    return HexaToTextFrom(FrameData(FFrameConfirmado), 1);
}

bool TClass_Brisel::SGW_SetAdapter(bool _authenticated)
{
    return Comando(QStringLiteral("SGW_SetAdapter"), Cmd::SgwBloco.Codigo(),
                   _authenticated ? QStringLiteral("00 01") : QStringLiteral("00 00"), Cmd::SgwBloco.Padrao(),
                   Cmd::SgwBloco.timeoutMs);
}

QString TClass_Brisel::SGW_SolicitaVIN()
{
    return SgwTexto(0x01, QStringLiteral("SGW_SolicitaVIN"));
}

QString TClass_Brisel::SGW_SolicitaNrSerieSGW()
{
    return SgwTexto(0x02, QStringLiteral("SGW_SolicitaNrSerieSGW"));
}

QString TClass_Brisel::SGW_SolicitaEcuCanID()
{
    return SgwTexto(0x03, QStringLiteral("SGW_SolicitaEcuCanID"));
}

QString TClass_Brisel::SGW_SolicitaCertStoreUUID()
{
    return SgwTexto(0x04, QStringLiteral("SGW_SolicitaCertStoreUUID"));
}

QString TClass_Brisel::SGW_SolicitaNrSerieECU()
{
    return SgwTexto(0x05, QStringLiteral("SGW_SolicitaNrSerieECU"));
}

QString TClass_Brisel::SGW_SolicitaECUPolicy()
{
    return SgwTexto(0x06, QStringLiteral("SGW_SolicitaECUPolicy"));
}

QString TClass_Brisel::SGW_SolicitaTrackResponse()
{
    if (!Comando(QStringLiteral("SGW_SolicitaTrackResponse"), Cmd::Sgw.Codigo(), QStringLiteral("09"),
                 Cmd::Sgw.Padrao(QStringLiteral("09")), Cmd::Sgw.timeoutMs))
        return {};
    const HexaString dados = FrameData(FFrameConfirmado);
    if (HexaCount(dados) < 4)
        return {};
    return HexaNoBlanks(HexaRange(dados, 1, 3));
}

bool TClass_Brisel::SGW_CheckON(const QString &_Origem)
{
    Q_UNUSED(_Origem);
    if (!Comando(QStringLiteral("SGW_CheckON"), Cmd::Sgw.Codigo(), QStringLiteral("0A"),
                 Cmd::Sgw.Padrao(QStringLiteral("0A")), Cmd::Sgw.timeoutMs))
        return false;
    return HexaByte(FrameData(FFrameConfirmado), 1) == QLatin1String("01");
}

bool TClass_Brisel::SGW_SendChallengeResponse(const QString &_value)
{
    return SgwEnviaBlocos(0x07, _value, QStringLiteral("SGW_SendChallengeResponse"));
}

bool TClass_Brisel::SGW_SendDiagCert(const QString &_value)
{
    return SgwEnviaBlocos(0x08, _value, QStringLiteral("SGW_SendDiagCert"));
}

bool TClass_Brisel::SgwEnviaBlocos(int _sub, const QString &_value, const QString &_nome)
{
    if (_value.isEmpty())
        return false;
    const int total = int((_value.size() + kSgwChunk - 1) / kSgwChunk);
    // Each character goes as its code in one byte, the chunk count in one byte.
    if (total > 255) {
        AddDebug(_nome + QStringLiteral(" - valor longo demais: ") + QString::number(_value.size())
                 + QStringLiteral(" caracteres"));
        return false;
    }
    for (qsizetype i = 0; i < _value.size(); ++i) {
        const char16_t c = _value.at(i).unicode();
        if (c == 0 || c > 255) {
            AddDebug(_nome + QStringLiteral(" - caractere de código %1 na posição %2").arg(int(c)).arg(i + 1));
            return false;
        }
    }
    QString resto = _value;
    for (int i = 0; i < total; ++i) {
        Delay(100);
        const QString bloco = resto.left(kSgwChunk);
        HexaString dados = QStringList{byte1(_sub), byte1(i), byte1(total)}.join(QLatin1Char(' '));
        dados = HexaAppend(dados, TextToHexa(bloco));
        if (_sub == 0x08)
            dados = HexaAppendByte(dados, 0);
        QString erro;
        if (!EnviaAguarda(Cmd::SgwBloco.Codigo(), dados, Cmd::SgwBloco.Padrao(), Cmd::SgwBloco.timeoutMs, erro)) {
            if (_sub == 0x07)
                AddDebug(QStringLiteral("Falha ao enviar comando 68 07"));
            if (!erro.isEmpty())
                AddDebug(_nome + QStringLiteral(": ") + erro);
            return false;
        }
        resto.remove(0, bloco.size());
        if (!erro.isEmpty()) {
            AddDebug(_nome + QStringLiteral(": ") + erro);
            return false;
        }
    }
    AddDebug(_sub == 0x08 ? QStringLiteral("SGW_SendDiagCert: FIM") : QStringLiteral("SGW_SendChallengeResponse FIM"));
    return true;
}
