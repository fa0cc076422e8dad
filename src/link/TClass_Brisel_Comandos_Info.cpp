// TClass_Brisel: what the scanner keeps about the vehicle (64, 62), the automatic search
// it drives (65) and the polls for their acknowledgements, the VIN (C6); the AI exchange
// (TClass_BriselSagen) and the security gateway (TClass_BriselSgw) behind their delegates.
#include "TClass_Brisel.h"

#include "FrameBrisel.h"
#include "Clock.h"
#include "TClassSystemDebug.h"

namespace {

// Converts to quint8 first, so only the low byte is kept: 300 becomes 44, written as the two
// digits "2C".
HexaString byte1(int v)
{
    return HexaFromIntBE(quint8(v), 2);
}

// Keeps the low 16 bits as four big-endian digits, for example 258 becomes "0102".
HexaString word2(int v)
{
    return HexaFromIntBE(quint16(v), 4);
}

// A free text as bytes for the scanner: ISO 8859-1, at most `max` characters, without
// the zero that would end it early (characters outside ISO 8859-1 go as '?').
HexaString texto(const QString &text, int max)
{
    QString t = text;
    // Callers append their own 00 after the text, so removing embedded NULs keeps that appended
    // byte as the only end marker.
    t.remove(QChar(0));
    // A negative `max` is clamped to 0, which gives an empty text.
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
    // The terminating zero. The text is capped at kMaxDados - 2 = 252 characters, so the id byte,
    // the text and this zero together come to at most 254 bytes.
    dados = HexaAppendByte(dados, 0);
    QString erro;
    // Failure is reported in two ways: the return value, and the text in `erro`. The text is only
    // logged, and `ok` is returned unchanged.
    const bool ok = FNucleo->Comando(Cmd::InfoLastSystem, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSetInfoLastSystem: ") + erro);
    return ok;
}

// Sends a fixed 6-byte payload: 06, the model as a word, the system as a word, then 01 for diesel
// or 00 otherwise. For example, model 5 and system 300 give "06 0005 012C 01".
bool TClass_Brisel::RequestSetInfoLastSystemEnd(int _modelID, int _systemID, bool _diesel)
{
    const HexaString dados = QStringList{QStringLiteral("06"), word2(_modelID), word2(_systemID),
                                         _diesel ? QStringLiteral("01") : QStringLiteral("00")}
                                 .join(QLatin1Char(' '));
    QString erro;
    const bool ok = FNucleo->Comando(Cmd::InfoLastSystem, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSetInfoLastSystemEnd: ") + erro);
    return ok;
}

// The code gets up to 32 characters and the status up to 64. The description gets whatever remains
// of 248. For example, code "P0300" and status "Ativa" leave 238 characters, and the frame totals
// 3 + 6 + 239 + 6 = 254 bytes.
bool TClass_Brisel::RequestSetInfoDtc(int _total, int _index, const QString &_falhaPC, const QString &_descricao,
                                      const QString &_status)
{
    // 07, total, index and three zeros leave 248 bytes for the texts: code and status
    // keep their room, the description is shortened to what is left.
    constexpr int kTextos = kMaxDados - 6;
    const HexaString codigo = texto(_falhaPC, 32);
    const HexaString status = texto(_status, 64);
    // HexaCount measures the code and status after conversion, so the description shrinks exactly
    // by what they use.
    const HexaString descricao = texto(_descricao, kTextos - HexaCount(codigo) - HexaCount(status));
    HexaString dados = QStringList{QStringLiteral("07"), byte1(_total), byte1(_index)}.join(QLatin1Char(' '));
    // The texts go in the order code, description, status, and each is followed by its own 00.
    for (const HexaString &t : {codigo, descricao, status})
        dados = HexaAppendByte(HexaAppend(dados, t), 0);
    QString erro;
    const bool ok = FNucleo->Comando(Cmd::InfoLastSystem, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestSetInfoDtc: ") + erro);
    return ok;
}

// Takes the adapter programming as text such as "0x1f" and sends characters 3 and 4, upper-cased,
// as one byte ("1F").
bool TClass_Brisel::RequestStartLogV4(int _modelID, int _systemID, bool _diesel, int _adapID, const QString &_adapProg)
{
    // The least significant byte of the adapter programming: characters 3 and 4 of "0X...".
    const HexaString adapByte = _adapProg.mid(2, 2).toUpper();
    // `mid` is computed before the size check, but a string shorter than 4 characters is rejected
    // here before anything is sent.
    if (_adapProg.size() < 4 || !HexaValida(adapByte)) {
        AddDebug(QStringLiteral("RequestStartLogV4 - programação do adaptador inválida: ") + _adapProg);
        return false;
    }
    // The acknowledgement state is cleared before sending. Otherwise an acknowledgement left from
    // an earlier 62 or 65 would end the wait at once, and the count of 62 acknowledgements would
    // not start from zero.
    FEstado.FAckComandoRecebido = false;
    FEstado.FAckComandoRecebidoComandoRespondido.clear();
    FEstado.FQtdAck62Recebido = 0;
    // Payload order: model word, system word, diesel flag, adapter id byte, adapter programming
    // byte.
    const HexaString dados =
        QStringList{word2(_modelID), word2(_systemID), _diesel ? QStringLiteral("01") : QStringLiteral("00"),
                    byte1(_adapID), adapByte}
            .join(QLatin1Char(' '));
    QString erro;
    const bool ok = FNucleo->Comando(Cmd::StartLogV4, dados, {}, &erro);
    // If the transport reports an error, the method returns without waiting for the log
    // acknowledgement.
    if (!erro.isEmpty()) {
        AddDebug(QStringLiteral("Erro RequestStartLogV4: ") + erro);
        return ok;
    }
    // The scanner acknowledges once more when its log is ready.
    if (FEstado.FQtdAck62Recebido < 2)
        return AguardaAckComando();
    // Reached when two acknowledgements of 62 are already counted, so no further polling is
    // needed.
    return ok;
}

// ---- automatic search ---------------------------------------------------------------------

bool TClass_Brisel::DefineBACommand(int _subCommand, const QString &_value)
{
    // Sends the subcommand byte, a text of up to 252 characters, and a terminating 00.
    const HexaString dados = HexaAppendByte(HexaAppend(byte1(_subCommand), texto(_value, kMaxDados - 2)), 0);
    QString erro;
    const bool ok = FNucleo->Comando(Cmd::BuscaAutomatica, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestCheckSAGEN: ") + erro);
    return ok;
}

// Clears the acknowledgement state, as RequestStartLogV4 does, but does not wait for it here. The
// payload is 11 bytes: 06, count, index, three words (modFlx, model, system), then the otto and
// adapter bytes.
bool TClass_Brisel::DefineBASystemInfo(int _systemQtd, int _systemIdx, int _modFlx, int _modID, int _sisID, int _otto,
                                       int _adapID)
{
    FEstado.FAckComandoRecebido = false;
    FEstado.FAckComandoRecebidoComandoRespondido.clear();
    const HexaString dados = QStringList{QStringLiteral("06"), byte1(_systemQtd), byte1(_systemIdx), word2(_modFlx),
                                         word2(_modID),        word2(_sisID),     byte1(_otto),      byte1(_adapID)}
                                 .join(QLatin1Char(' '));
    QString erro;
    const bool ok = FNucleo->Comando(Cmd::BuscaAutomatica, dados, {}, &erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("Erro RequestCheckSAGEN: ") + erro);
    return ok;
}

// ---- AI-diagnosis exchange ----------------------------------------------------------------

bool TClass_Brisel::RequestCheckSAGEN(int _modelFlxID, int _modelID, int _systemID)
{
    // Passes the arguments unchanged and returns FSagen's result.
    return FSagen->RequestCheckSAGEN(_modelFlxID, _modelID, _systemID);
}

bool TClass_Brisel::RequestSAGENType(int _typeID)
{
    return FSagen->RequestSAGENType(_typeID);
}

// ---- vehicle identification -------------------------------------------------------------

QString TClass_Brisel::RequestVIN()
{
    // Sends the single data byte 00. If the command fails, the result is an empty string.
    if (!FNucleo->Comando(Cmd::VIN, QStringLiteral("00")))
        return {};
    // The text starts at data byte 1, so the first data byte of the answer is skipped.
    return HexaToTextFrom(FrameData(FNucleo->FrameConfirmado()), 1);
}

// ---- security gateway ---------------------------------------------------------------------

bool TClass_Brisel::SGW_SetAdapter(bool _authenticated)
{
    // Each SGW_ method below forwards to FSgw and returns its result without changing it.
    return FSgw->SetAdapter(_authenticated);
}

QString TClass_Brisel::SGW_SolicitaVIN()
{
    return FSgw->SolicitaVIN();
}

QString TClass_Brisel::SGW_SolicitaNrSerieSGW()
{
    return FSgw->SolicitaNrSerieSGW();
}

QString TClass_Brisel::SGW_SolicitaEcuCanID()
{
    return FSgw->SolicitaEcuCanID();
}

QString TClass_Brisel::SGW_SolicitaCertStoreUUID()
{
    return FSgw->SolicitaCertStoreUUID();
}

QString TClass_Brisel::SGW_SolicitaNrSerieECU()
{
    return FSgw->SolicitaNrSerieECU();
}

QString TClass_Brisel::SGW_SolicitaECUPolicy()
{
    return FSgw->SolicitaECUPolicy();
}

bool TClass_Brisel::SGW_SendChallengeResponse(const QString &_value)
{
    return FSgw->SendChallengeResponse(_value);
}

bool TClass_Brisel::SGW_SendDiagCert(const QString &_value)
{
    return FSgw->SendDiagCert(_value);
}

QString TClass_Brisel::SGW_SolicitaTrackResponse()
{
    return FSgw->SolicitaTrackResponse();
}

bool TClass_Brisel::SGW_CheckON(const QString &_Origem)
{
    // `_Origem` is accepted but not passed on to FSgw.
    Q_UNUSED(_Origem);
    return FSgw->CheckON();
}

// ---- the scanner's own acknowledgement of 62 and 65 ---------------------------------------

void TClass_Brisel::LimpaAckComando()
{
    // AguardaAckComando stops waiting as soon as either field is set, so both must be cleared for
    // it to wait again.
    FEstado.FAckComandoRecebido = false;
    FEstado.FAckComandoRecebidoComandoRespondido.clear();
}

// Polls the link until an acknowledgement is recorded. It gives up on a read error, after
// kTimeoutAckComandoMs from entry, or on cancel. If the acknowledgement came before the call, it
// returns true without reading.
bool TClass_Brisel::AguardaAckComando()
{
    const qint64 start = FClock.nowMs();
    bool ok = true;
    EsperaLink espera(FClock);
    while (!FEstado.FAckComandoRecebido && FEstado.FAckComandoRecebidoComandoRespondido.isEmpty()) {
        QString erro;
        FNucleo->LerConexao(erro);
        if (!erro.isEmpty()) {
            // A dead link will not bring the acknowledgement: no point waiting a minute.
            AddDebug(QStringLiteral("AguardaAckComando - Erro: ") + erro);
            ok = false;
            break;
        }
        if (FClock.nowMs() - start > kTimeoutAckComandoMs) {
            AddDebug(QStringLiteral("Timeout AguardaAckComando"));
            ok = false;
            break;
        }
        if (GetCancelado()) {
            AddDebug(QStringLiteral("AguardaAckComando - cancelado"));
            ok = false;
            break;
        }
        // Sleeps only while nothing has arrived, for the remaining budget plus 1 ms. For example,
        // 400 ms into a budget T it sleeps at most T - 400 + 1 ms, so the next pass is past the
        // deadline and hits the timeout check.
        if (!FEstado.FAckComandoRecebido && FEstado.FAckComandoRecebidoComandoRespondido.isEmpty())
            espera.Dormir(kTimeoutAckComandoMs - (FClock.nowMs() - start) + 1);
    }
    // The event depends on which command was acknowledged. If the wait ends with the field still
    // empty, neither event is raised.
    if (FEstado.FAckComandoRecebidoComandoRespondido == QLatin1String("62")) {
        if (Event_EndLogV4)
            Event_EndLogV4();
    } else if (FEstado.FAckComandoRecebidoComandoRespondido == QLatin1String("65")) {
        if (Event_EndAutoSearch)
            Event_EndAutoSearch();
    }
    return ok;
}

// Makes a single non-blocking attempt. It returns true only if the awaited code (for example "62")
// has already been acknowledged. Otherwise it reads once, pauses, and returns false for the caller
// to poll again; read errors are not reported.
bool TClass_Brisel::AguardaAckComandoNew(const HexaString &_comandoAguardado)
{
    AddDebug(QStringLiteral("AguardaAckComandoNew"));
    if (FEstado.FAckComandoRecebido && FEstado.FAckComandoRecebidoComandoRespondido == _comandoAguardado)
        return true;
    QString erro;
    FNucleo->LerConexao(erro);
    Delay(1);
    return false;
}
