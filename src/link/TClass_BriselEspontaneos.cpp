/*
 * Handles the frames the scanner sends without being asked. The constructor fills a table that
 * maps each command byte to a handler. Trata takes the first frame from the nucleo's list and
 * removes it. It sends an acknowledgement when the vocabulary asks for one, then skips the frame
 * if it is shorter than the vocabulary minimum. Otherwise it calls the handler with a Frame view
 * over the frame, its data and a reader. Handlers write the shared TEstadoSessaoBrisel and raise
 * the TClass_Brisel events; 0x55 goes through TrataAck and 0x66 to the Sagen handler.
 */
#include "TClass_BriselEspontaneos.h"

#include "FrameBrisel.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_BriselNucleo.h"
#include "TClass_BriselSagen.h"
#include "VocabularioBrisel.h"

namespace {

// Calls the event only when something is attached to it. type_identity_t keeps Args from being
// deduced from the call arguments, so the explicit list (or the event's own type) decides the
// conversions.
template <typename... Args>
void raise(const EventSlot<Args...> &event, std::type_identity_t<Args>... args)
{
    if (event)
        event(args...);
}

// Data bytes a frame needs before its fields can be read.
int minimoDados(int cmd)
{
    // A command the vocabulary does not define needs 0 bytes, so the length check passes and the
    // table lookup decides what happens to it.
    const TDefFrameEspontaneo *f = FrameEspontaneo(quint8(cmd));
    return f ? f->dadosMin : 0;
}

} // namespace

TClass_BriselEspontaneos::TClass_BriselEspontaneos(TClass_BriselNucleo &_nucleo, TEstadoSessaoBrisel &_estado,
                                                   TClass_BriselSagen &_sagen, TClass_Brisel &_eventos)
    : FNucleo(_nucleo), FEstado(_estado), FSagen(_sagen), FEventos(_eventos)
{
    MontaTabela();
}

// A code registered twice keeps the handler given last, since each call overwrites the map entry.
void TClass_BriselEspontaneos::Registra(std::initializer_list<quint8> _codigos, const Handler &_handler)
{
    for (const quint8 c : _codigos)
        FTabela[c] = _handler;
}

void TClass_BriselEspontaneos::MontaTabela()
{
    TEstadoSessaoBrisel &e = FEstado;
    TClass_Brisel &ev = FEventos;

    // Known, and nothing to do beyond the acknowledgement.
    Registra({0x00, 0x04, 0x42, 0x44, 0xB1, 0xB9, 0xBB, 0xCC, 0xF3, 0xF8, 0x50, 0x51}, [](const Frame &) {});
    // The UCE code is the data from offset 2 up to the first zero byte. GetUCE polls FDadosUCE for
    // it, so setting the field is what ends that wait.
    Registra({0x14}, [&e, &ev](const Frame &f) {
        e.FDadosUCE = HexaFromBytes(f.d.untilZero(2));
        raise<const QString &>(ev.Event_CodigoUCELido, HexaToText(e.FDadosUCE));
    });
    Registra({0x15},
             [&ev](const Frame &f) { raise<int, const QString &>(ev.Event_InfoUCE, f.d.word(0), f.d.textFrom(2)); });
    // During continuous reading these fault frames are dropped without an event. FFalhaRespondida
    // records that the scanner answered.
    Registra({0x16, 0x17, 0x32, 0x34, 0x36}, [&e, &ev](const Frame &f) {
        if (!e.FEmContinuo) {
            e.FFalhaRespondida = true;
            raise<quint8, const HexaString &>(ev.Event_DadosFalhasRecebidos, f.cmd, f.HexData());
        }
    });
    Registra({0x1E}, [&ev](const Frame &f) { raise<const HexaString &>(ev.Event_ParamDisp, f.frame); });
    // The first 0x35 accepted after a request keeps the frame's head in FHeader35 and marks
    // continuous reading as on. Every accepted 0x35, first or later, clears FReconectando.
    Registra({0x35}, [&e, &ev](const Frame &f) {
        if (!e.FEmContinuo) {
            // After a stop, frames still in flight must not switch reading back on.
            if (!e.FContinuoSolicitado) {
                AddDebug(QStringLiteral("TrataFrameEspecial - 0x35 sem contínuo solicitado - ") + f.frame);
                return;
            }
            AddDebug(QStringLiteral("Identificando primeiro frame do contínuo - FEmContinuo:= true"));
            e.FHeader35 = HexaRange(f.frame, 0, 3);
            e.FEmContinuo = true;
        }
        e.FReconectando = false;
        raise<const HexaString &>(ev.Event_DadosPidsRecebidos, f.HexData());
    });
    Registra({0x37}, [&ev](const Frame &) { raise(ev.Event_FalhaRecebida); });
    Registra({0x38}, [&ev](const Frame &) { raise(ev.Event_FalhasApagadas); });
    Registra({0x39}, [&ev](const Frame &) { raise(ev.Event_FimPids); });
    Registra({0x3D}, [&e, &ev](const Frame &) {
        e.FProtocoloAtivo = TTypeStatusProtocolo::protInativo;
        raise(ev.Event_ProtocoloInativoGen);
    });
    Registra({0x3E}, [&ev](const Frame &) { raise(ev.Event_FuncaoIndisp); });
    Registra({0x40}, [&e, &ev](const Frame &) {
        e.FProtocoloAtivo = TTypeStatusProtocolo::protAtivo;
        raise(ev.Event_ProtocoloAtivo);
        if (e.FReconectando && !e.FEmContinuo)
            e.FReconectando = false;
    });
    // The inactive state is written on every 0x41, but the event fires only on the first one while
    // FRecebeu0x41 stays set.
    Registra({0x41}, [&e, &ev](const Frame &) {
        e.FProtocoloAtivo = TTypeStatusProtocolo::protInativo;
        if (!e.FRecebeu0x41) {
            e.FRecebeu0x41 = true;
            raise(ev.Event_ProtocoloInativo);
        }
    });
    Registra({0x43, 0x45}, [&e, &ev](const Frame &) {
        e.FEmAtuador = false;
        e.FEmAjuste = false;
        raise(ev.Event_AtuadorAjusteFinalizado);
    });
    Registra({0x46, 0x47}, [&ev](const Frame &f) { raise<int>(ev.Event_MostraStatusUsuario, f.d.word(4)); });
    // Only data of exactly one byte is understood: 00 stops and 01 starts the keep-alive. Any
    // other data is dropped silently.
    Registra({0x4A}, [&ev](const Frame &f) {
        if (f.data == QByteArray(1, '\x00'))
            raise(ev.Event_StopKeepAlive);
        else if (f.data == QByteArray(1, '\x01'))
            raise(ev.Event_StartKeepAlive);
    });
    Registra({0x4F}, [&ev](const Frame &f) { raise<int>(ev.Event_MostraStatusSinalizacao, f.d.word(2)); });
    Registra({0x52}, [&e, &ev](const Frame &f) {
        // A repeated message is only acknowledged. A message without buttons needs no
        // answer and replaces any earlier one, so it clears the waiting flag too:
        // otherwise a message the scanner dropped would block the screens for good.
        if (f.HexData() != e.FUltimaMensagem) {
            e.FUltimaMensagem = f.HexData();
            // A message waits for the user when the word at offset 4 or the word at offset 6 is
            // non-zero. With both zero it needs no answer.
            e.FAguardandoRespostaUsuario = f.d.word(4) > 0 || f.d.word(6) > 0;
            raise<int, int, int, const QString &>(ev.Event_MostraMsgUsuario, f.d.word(2), f.d.word(4), f.d.word(6),
                                                  QString());
        }
    });
    Registra({0x53},
             [&ev](const Frame &f) { raise<int, int>(ev.Event_MostraMsgTemporizada, f.d.word(2), f.d.word(4)); });
    Registra({0x54}, [&e, &ev](const Frame &) {
        // The scanner closed its message: it no longer waits for an answer.
        e.FUltimaMensagem.clear();
        e.FAguardandoRespostaUsuario = false;
        raise(ev.Event_FechaMsg);
    });
    Registra({0x55}, [this](const Frame &f) { TrataAck(f.HexData()); });
    Registra({0x56}, [&ev](const Frame &f) { raise<int, int>(ev.Event_EntradaDados, f.d.word(2), f.d.byte(4)); });
    Registra({0x57, 0x58}, [&ev](const Frame &f) {
        raise<int, int, int, const QString &>(ev.Event_MostraMsgUsuario, f.d.word(2), f.d.word(4), f.d.word(6),
                                              f.d.textFrom(8));
    });
    Registra({0x59}, [&ev](const Frame &f) {
        // Byte 6 flags whether a preset value follows. When it is 0 the event gets an empty value
        // and the bytes from offset 7 are not read.
        const HexaString preValue = f.d.byte(6) == 0 ? HexaString() : HexaFromBytes(f.d.untilZero(7));
        raise<int, int, int, int, int, const HexaString &>(ev.Event_EntradaDadosNew, f.d.byte(0), f.d.byte(1),
                                                           f.d.word(2), f.d.byte(4), f.d.byte(5), preValue);
    });
    // The counter stops at 255 so it cannot wrap. The first 0x5A is tolerated; the second and
    // every later one raise Event_FalhaCarga.
    Registra({0x5A}, [&e, &ev](const Frame &) {
        if (e.FQtd5ARecebidos < 255)
            ++e.FQtd5ARecebidos;
        if (e.FQtd5ARecebidos > 1)
            raise(ev.Event_FalhaCarga);
    });
    Registra({0x66}, [this](const Frame &f) { FSagen.TrataFrame(f.frame, f.data); });
    Registra({0x68}, [&ev](const Frame &f) {
        if (f.d.byte(0) == 0x07)
            raise<const QString &>(ev.Event_SgwChallengeRequested, f.d.textFrom(3));
    });
    Registra({0xC4}, [&ev](const Frame &f) { raise<const HexaString &>(ev.Event_FileBytesReceived, f.HexData()); });
    Registra({0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC},
             [&ev](const Frame &) { raise(ev.Event_AtuadorAjusteInvalido); });
    Registra({0xFD, 0xFE}, [&e](const Frame &) {
        AddDebug(QStringLiteral("TrataFrameEspecial - carro inválido - ") + e.FModeloFLX);
    });
    Registra({0xFF}, [](const Frame &) { AddDebug(QStringLiteral("TrataFrameEspecial - not ack")); });
}

// The frame is removed before anything else, so a handler that throws or a frame that is too short
// never stays at the head of the list. Byte 0 counts the command byte plus the data, so len 3
// gives data = mid(2, 2), that is, two bytes. A len below 2 gives empty data.
bool TClass_BriselEspontaneos::Trata()
{
    TTypeListaFrame &lista = FNucleo.ListaFrames();
    const QByteArray bytes = lista.FirstBytes();
    lista.ApagarPrimeiroFrame(true);
    const TTypeFrameBrisel frame = HexaFromBytes(bytes);
    const int cmd = quint8(bytes.at(1));
    const int len = quint8(bytes.at(0));
    const QByteArray data = len >= 2 ? bytes.mid(2, len - 1) : QByteArray();
    const FrameDataReader d(data);

    try {
        // The acknowledgement goes out whatever the frame holds: the scanner repeats an
        // unacknowledged frame.
        if (const TDefFrameEspontaneo *f = FrameEspontaneo(quint8(cmd)); f && f->pedeAck)
            FNucleo.RespondeAck(HexaFromIntBE(quint64(cmd), 2));
        // A short frame is skipped but still returns true, so the dispatch moves on to the frame
        // behind it.
        if (!d.has(minimoDados(cmd))) {
            AddDebug(QStringLiteral("TrataFrameEspecial - frame curto - ") + frame);
            return true;
        }
        const auto it = FTabela.find(quint8(cmd));
        // An unknown command counts as a lost link. Returning false stops TrataFrameEmLista from
        // handling anything else for now.
        if (it == FTabela.end()) {
            AddDebug(QStringLiteral("TrataFrameEspecial - Comando não aguardado - ") + frame);
            FNucleo.RaisePerdaComunicacao();
            return false;
        }
        it->second(Frame{frame, quint8(cmd), data, d});
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("TrataFrameEspecial - erro geral - ") + frame + QStringLiteral(" Ex.: ")
                 + ExceptionText(e));
        FNucleo.RaisePerdaComunicacao();
    }
    return true;
}

// Receives the hex data of a 0x55 frame. 62 and 65 record which command was acknowledged and set
// FAckComandoRecebido, and only 62 is counted (capped at 255). 31 confirms that continuous reading
// started. Any other value is ignored.
void TClass_BriselEspontaneos::TrataAck(const HexaString &_dados)
{
    if (_dados == QLatin1String("62")) {
        if (FEstado.FQtdAck62Recebido < 255)
            ++FEstado.FQtdAck62Recebido;
        FEstado.FAckComandoRecebidoComandoRespondido = _dados;
        FEstado.FAckComandoRecebido = true;
        AddDebug(QStringLiteral("Recebido Ack do 0x62"));
    } else if (_dados == QLatin1String("65")) {
        FEstado.FAckComandoRecebidoComandoRespondido = _dados;
        FEstado.FAckComandoRecebido = true;
        AddDebug(QStringLiteral("Recebido Ack do 0x65"));
    } else if (_dados == QLatin1String("31")) {
        FEstado.FRecebeuAckIniciaContinuo = true;
    }
}
