// TClass_Brisel: frames the scanner sends on its own, and the polls for its
// acknowledgements of 62 and 65.
#include "TClass_Brisel.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "FrameDataReader.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

namespace {

// Args come only from the slot's type and are never deduced from the call, so each value is
// converted to the slot's parameter type. An empty slot is skipped.
template <typename... Args>
void raise(const EventSlot<Args...> &event, std::type_identity_t<Args>... args)
{
    if (event)
        event(args...);
}

// Data bytes a frame needs before its fields can be read.
int minimoDados(int cmd)
{
    const TDefFrameEspontaneo *f = FrameEspontaneo(quint8(cmd));
    // Commands not in the table need no data bytes.
    return f ? f->dadosMin : 0;
}

// What the scanner may send more of in one analysis than a real one ever does.
constexpr size_t kMaxSagenRegistros = 1024;

} // namespace

// Handles the first queued frame. Byte 0 is the length, byte 1 the command, and the data follows.
// It returns false only for an unknown command; short frames and exceptions still return true.
bool TClass_Brisel::TrataFrameEspecial()
{
    const QByteArray bytes = FListaFrames.FirstBytes();
    // The frame is removed before handling, so an early return or an exception never leaves it to
    // be handled again.
    FListaFrames.ApagarPrimeiroFrame(true);
    const TTypeFrameBrisel frame = HexaFromBytes(bytes);
    const int cmd = quint8(bytes.at(1));
    const int len = quint8(bytes.at(0));
    // The length counts the command plus the data. For example, "04 35 AA BB CC" gives data AA BB
    // CC. A length below 2 gives no data.
    const QByteArray data = len >= 2 ? bytes.mid(2, len - 1) : QByteArray();
    const FrameDataReader d(data);
    const auto hexData = [&] { return HexaFromBytes(data); };

    try {
        // The acknowledgement goes out whatever the frame holds: the scanner repeats an
        // unacknowledged frame.
        if (const TDefFrameEspontaneo *f = FrameEspontaneo(quint8(cmd)); f && f->pedeAck)
            RespondeAck(HexaFromIntBE(quint64(cmd), 2));
        // A frame shorter than its table minimum is acknowledged above but its fields are not
        // read.
        if (!d.has(minimoDados(cmd))) {
            AddDebug(QStringLiteral("TrataFrameEspecial - frame curto - ") + frame);
            return true;
        }

        switch (cmd) {
        // Commands that are accepted and ignored.
        case 0x00:
        case 0x04:
        case 0x42:
        case 0x44:
        case 0xB1:
        case 0xB9:
        case 0xBB:
        case 0xCC:
        case 0xF3:
        case 0xF8:
        case 0x50:
        case 0x51:
            break;
        case 0x14:
            // Reads from offset 2 up to the first zero. Filling FDadosUCE is what ends GetUCE's
            // wait.
            FDadosUCE = HexaFromBytes(d.untilZero(2));
            raise<const QString &>(Event_CodigoUCELido, HexaToText(FDadosUCE));
            break;
        case 0x15:
            raise<int, const QString &>(Event_InfoUCE, d.word(0), d.textFrom(2));
            break;
        case 0x16:
        case 0x17:
        case 0x32:
        case 0x34:
        case 0x36:
            // Fault data is dropped while continuous reading is running.
            if (!FEmContinuo) {
                FFalhaRespondida = true;
                raise<quint8, const HexaString &>(Event_DadosFalhasRecebidos, quint8(cmd), hexData());
            }
            break;
        case 0x1E:
            raise<const HexaString &>(Event_ParamDisp, frame);
            break;
        case 0x35:
            if (!FEmContinuo) {
                // After a stop, frames still in flight must not switch reading back on.
                if (!FContinuoSolicitado) {
                    AddDebug(QStringLiteral("TrataFrameEspecial - 0x35 sem contínuo solicitado - ") + frame);
                    break;
                }
                AddDebug(QStringLiteral("Identificando primeiro frame do contínuo - FEmContinuo:= true"));
                // The start of this first continuous frame is kept in FHeader35.
                FHeader35 = HexaRange(frame, 0, 3);
                FEmContinuo = true;
            }
            // Any continuous data ends a reconnection.
            FReconectando = false;
            raise<const HexaString &>(Event_DadosPidsRecebidos, hexData());
            break;
        case 0x37:
            raise(Event_FalhaRecebida);
            break;
        case 0x38:
            raise(Event_FalhasApagadas);
            break;
        case 0x39:
            raise(Event_FimPids);
            break;
        case 0x3D:
            // While the protocol is inactive, Dados72 and GetNrSerie may contact the scanner again
            // once their cache is stale.
            FProtocoloAtivo = TTypeStatusProtocolo::protInativo;
            raise(Event_ProtocoloInativoGen);
            break;
        case 0x3E:
            raise(Event_FuncaoIndisp);
            break;
        case 0x40:
            // While the protocol is active, Dados72 and GetNrSerie answer only from their caches.
            FProtocoloAtivo = TTypeStatusProtocolo::protAtivo;
            raise(Event_ProtocoloAtivo);
            if (FReconectando && !FEmContinuo)
                FReconectando = false;
            break;
        case 0x41:
            FProtocoloAtivo = TTypeStatusProtocolo::protInativo;
            // Event_ProtocoloInativo is raised only while FRecebeu0x41 is still false.
            if (!FRecebeu0x41) {
                FRecebeu0x41 = true;
                raise(Event_ProtocoloInativo);
            }
            break;
        case 0x43:
        case 0x45:
            FEmAtuador = false;
            FEmAjuste = false;
            raise(Event_AtuadorAjusteFinalizado);
            break;
        case 0x46:
        case 0x47:
            raise<int>(Event_MostraStatusUsuario, d.word(4));
            break;
        case 0x4A:
            // Only a one-byte payload of 00 or 01 changes the keep-alive; any other payload is
            // ignored.
            if (data == QByteArray(1, '\x00'))
                raise(Event_StopKeepAlive);
            else if (data == QByteArray(1, '\x01'))
                raise(Event_StartKeepAlive);
            break;
        case 0x4F:
            raise<int>(Event_MostraStatusSinalizacao, d.word(2));
            break;
        case 0x52:
            // A repeated message is only acknowledged. A message without buttons needs no
            // answer and replaces any earlier one, so it clears the waiting flag too:
            // otherwise a message the scanner dropped would block the screens for good.
            if (hexData() != FUltimaMensagem) {
                FUltimaMensagem = hexData();
                // The message waits for an answer when the word at offset 4 or 6 is nonzero.
                FAguardandoRespostaUsuario = d.word(4) > 0 || d.word(6) > 0;
                raise<int, int, int, const QString &>(Event_MostraMsgUsuario, d.word(2), d.word(4), d.word(6),
                                                      QString());
            }
            break;
        case 0x53:
            raise<int, int>(Event_MostraMsgTemporizada, d.word(2), d.word(4));
            break;
        case 0x54:
            // The scanner closed its message: it no longer waits for an answer.
            FUltimaMensagem.clear();
            FAguardandoRespostaUsuario = false;
            raise(Event_FechaMsg);
            break;
        case 0x55:
            TrataFrameAck(hexData());
            break;
        case 0x56:
            raise<int, int>(Event_EntradaDados, d.word(2), d.byte(4));
            break;
        case 0x57:
        case 0x58:
            raise<int, int, int, const QString &>(Event_MostraMsgUsuario, d.word(2), d.word(4), d.word(6),
                                                  d.textFrom(8));
            break;
        case 0x59: {
            // A preset value exists only when byte 6 is nonzero; it is read from offset 7 up to a
            // zero.
            const HexaString preValue = d.byte(6) == 0 ? HexaString() : HexaFromBytes(d.untilZero(7));
            raise<int, int, int, int, int, const HexaString &>(Event_EntradaDadosNew, d.byte(0), d.byte(1), d.word(2),
                                                               d.byte(4), d.byte(5), preValue);
            break;
        }
        case 0x5A:
            // The count stops at 255, and the event fires from the second 0x5A onwards.
            if (FQtd5ARecebidos < 255)
                ++FQtd5ARecebidos;
            if (FQtd5ARecebidos > 1)
                raise(Event_FalhaCarga);
            break;
        case 0x66:
            TrataFrameSagen(frame, data);
            break;
        case 0x68:
            // Only sub-type 07 is used; its text starts at offset 3.
            if (d.byte(0) == 0x07)
                raise<const QString &>(Event_SgwChallengeRequested, d.textFrom(3));
            break;
        case 0xC4:
            raise<const HexaString &>(Event_FileBytesReceived, hexData());
            break;
        case 0xF4:
        case 0xF5:
        case 0xF6:
        case 0xF7:
        case 0xF9:
        case 0xFA:
        case 0xFB:
        case 0xFC:
            raise(Event_AtuadorAjusteInvalido);
            break;
        case 0xFD:
        case 0xFE:
            AddDebug(QStringLiteral("TrataFrameEspecial - carro inválido - ") + FModeloFLX);
            break;
        case 0xFF:
            AddDebug(QStringLiteral("TrataFrameEspecial - not ack"));
            break;
        default:
            AddDebug(QStringLiteral("TrataFrameEspecial - Comando não aguardado - ") + frame);
            // An unknown command is treated as a loss of communication.
            RaisePerdaComunicacao();
            return false;
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("TrataFrameEspecial - erro geral - ") + frame + QStringLiteral(" Ex.: ")
                 + ExceptionText(e));
        // An exception is also reported as a loss of communication, yet the frame counts as
        // handled.
        RaisePerdaComunicacao();
    }
    return true;
}

// The payload arrives as hex text, so only a single-byte payload matches. "62" and "65" record the
// acknowledgement for AguardaAckComando, and "62" is also counted, stopping at 255. "31" only sets
// FRecebeuAckIniciaContinuo; anything else is ignored.
void TClass_Brisel::TrataFrameAck(const HexaString &_dados)
{
    if (_dados == QLatin1String("62")) {
        if (FQtdAck62Recebido < 255)
            ++FQtdAck62Recebido;
        FAckComandoRecebidoComandoRespondido = _dados;
        FAckComandoRecebido = true;
        AddDebug(QStringLiteral("Recebido Ack do 0x62"));
    } else if (_dados == QLatin1String("65")) {
        FAckComandoRecebidoComandoRespondido = _dados;
        FAckComandoRecebido = true;
        AddDebug(QStringLiteral("Recebido Ack do 0x65"));
    } else if (_dados == QLatin1String("31")) {
        FRecebeuAckIniciaContinuo = true;
    }
}

// Sub-type 01 collects DTC records (status 00) and their solutions (status 01). Sub-types 02 and
// 03 report progress. Each list is capped at kMaxSagenRegistros.
void TClass_Brisel::TrataFrameSagen(const TTypeFrameBrisel &_frame, const QByteArray &_dados)
{
    const FrameDataReader d(_dados);
    const int sub = d.byte(0);
    const int status = d.byte(1);
    const auto invalido = [&] {
        AddDebug(QStringLiteral("Comando inválido: 0x66 0x%1 0x%2")
                     .arg(HexaFromIntBE(quint64(sub), 2), HexaFromIntBE(quint64(status), 2)));
    };
    switch (sub) {
    case 0x01:
        if (status == 0x00) {
            if (FDtcSagenList.size() < kMaxSagenRegistros)
                FDtcSagenList.push_back(V1_Dtc_SagenClass::FromData(_dados));
        } else if (status == 0x01) {
            const V1_SolutionDtc_SagenClass solucao = V1_SolutionDtc_SagenClass::FromData(_dados);
            for (V1_Dtc_SagenClass &dtc : FDtcSagenList) {
                // A solution goes to the first DTC whose index matches; a solution with no match
                // is dropped.
                if (dtc.FCurrentIndex == solucao.FCurrentDtcIndex) {
                    if (dtc.FSolutionList.size() < kMaxSagenRegistros)
                        dtc.FSolutionList.push_back(solucao);
                    break;
                }
            }
        }
        break;
    case 0x02:
        if (status != 0x00) {
            invalido();
        } else if (FrameLen(_frame) == 5) {
            raise<int, int>(Event_ProgressSagenRuning, d.byte(2), d.byte(3));
        } else {
            raise<int, int>(Event_ProgressSagenRuning, d.word(2), d.word(4));
        }
        break;
    case 0x03:
        if (status != 0x00) {
            invalido();
        } else {
            const V1_ReportSagenClass report = V1_ReportSagenClass::FromData(_dados);
            if (FPidSagenList.size() < kMaxSagenRegistros)
                FPidSagenList.push_back(report);
            // Progress is raised even when the cap dropped the report.
            raise<int, int>(Event_ProgressSagenRuning, report.FTotal, report.FCurrentIndex);
        }
        break;
    default:
        break;
    }
}

void TClass_Brisel::LimpaAckComando()
{
    // Both fields are cleared so that the next AguardaAckComando waits again.
    FAckComandoRecebido = false;
    FAckComandoRecebidoComandoRespondido.clear();
}

// Works the same way as the FEstado variant: it polls until an acknowledgement is recorded or
// until a read error, the timeout or a cancel.
bool TClass_Brisel::AguardaAckComando()
{
    const qint64 start = FClock.nowMs();
    bool ok = true;
    EsperaLink espera(FClock);
    while (!FAckComandoRecebido && FAckComandoRecebidoComandoRespondido.isEmpty()) {
        QString erro;
        LerConexao(erro);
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
        if (!FAckComandoRecebido && FAckComandoRecebidoComandoRespondido.isEmpty())
            espera.Dormir(kTimeoutAckComandoMs - (FClock.nowMs() - start) + 1);
    }
    // Neither event is raised when the wait ends with no acknowledged command.
    if (FAckComandoRecebidoComandoRespondido == QLatin1String("62"))
        raise(Event_EndLogV4);
    else if (FAckComandoRecebidoComandoRespondido == QLatin1String("65"))
        raise(Event_EndAutoSearch);
    return ok;
}

// Makes one non-blocking attempt; it is true only when the awaited code has already been
// acknowledged.
bool TClass_Brisel::AguardaAckComandoNew(const HexaString &_comandoAguardado)
{
    AddDebug(QStringLiteral("AguardaAckComandoNew"));
    if (FAckComandoRecebido && FAckComandoRecebidoComandoRespondido == _comandoAguardado)
        return true;
    QString erro;
    LerConexao(erro);
    Delay(1);
    return false;
}
