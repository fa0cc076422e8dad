// Arbitrary frames, each with a correct checksum, through the handling of the frames the
// scanner sends on its own: from any combination of the session's state flags, with or
// without a command waiting for its reply, and with event handlers that re-enter the
// session (reset, nested waits, dispatch, reads). Aborts when an invariant breaks.
//
// Input: kControlBytes control bytes (missing ones count as 0; c[i] below), then frames:
// a length byte, then that many bytes of command and data (at least the command byte);
// the harness adds the length and checksum bytes.

#include "FuzzFailure.h"
#include "DebugCapture.h"
#include "FrameBrisel.h"
#include "LoopbackTransport.h"
#include "VocabularioBrisel.h"
#include "ManualClock.h"
#include "TClassSendAndWaitInfo.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"

#include <QByteArray>

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// c[0]: initial state flags.
constexpr uint8_t kEmContinuo = 0x01;
constexpr uint8_t kContinuoSolicitado = 0x02;
constexpr uint8_t kReconectando = 0x04;
constexpr uint8_t kRecebeu0x41 = 0x08;
constexpr uint8_t kEmAtuador = 0x10;
constexpr uint8_t kEmAjuste = 0x20;
// Both this flag and kUltimaMensagem make Configura feed one 0x52 frame, so a scanner message is
// already remembered when the checked run starts.
constexpr uint8_t kAguardando = 0x40;
constexpr uint8_t kUltimaMensagem = 0x80;
// c[1]: bits 0-1 protocol state (mod 3), then these; bits 3-4 pick the pending command.
constexpr uint8_t kComando = 0x04;
constexpr uint8_t kPeerResponde = 0x20; // the peer answers the handlers' commands
constexpr uint8_t kSagenCheio = 0x40; // AI-diagnosis lists start near their cap
constexpr uint8_t kDebug = 0x80;
// c[2], c[3]: the 0x5A and ack-62 counters (bit 7: 255 - low 3 bits, else low 2 bits).
// c[4], c[5]: the events that run handler A and B; c[6]: their actions (low, high nibble).
// c[7]: gap between frames in ms (low nibble), the wait's time-out (high nibble).
// c[8]: link faults and delivery.
constexpr uint8_t kFalhaEscrita = 0x01;
// Arms FailNextRead once, just before the frames after the leading ones are queued, so the first
// read of them fails.
constexpr uint8_t kFalhaLeitura = 0x02;
constexpr uint8_t kUmBloco = 0x04; // all frames after the leading ones in one block
// c[8] bits 4-7: frames delivered before the command is sent.
constexpr size_t kControlBytes = 9;

// The session caps each AI-diagnosis list here.
constexpr size_t kMaxSagen = 1024;
// Handlers re-enter the session at most this often per input: each may wait seconds of
// manual time.
constexpr int kMaxAcoes = 4;

// The pending command: a reply by pattern, by command byte, the liveness probe, a reset.
constexpr const TDefComando *kComandos[4] = {&Cmd::SolicitaFalhas, &Cmd::Informacao, &Cmd::ConexaoAtiva, &Cmd::Reset};

FuzzFailure g_failure{"unsolicited frame"};

// Every check in this file ends through here, with the offending frame or bytes as detail.
[[noreturn]] void fail(const char *what, const QByteArray &detail = {})
{
    g_failure.Fail(what, detail);
}

// One value per session event the harness subscribes to; kEventos counts them, sizes
// Estado::eventos, and c[4] and c[5] are taken modulo it to pick the events that run the handlers.
enum Ev {
    evConectado,
    evConnectionError,
    evConnectionErrorWithMessage,
    evDesconectado,
    evBytesEnviados,
    evDebugStatus,
    evPerdaComunicacao,
    evListaLida,
    evEmContinuo,
    evStartLeitura,
    evFileBytesReceived,
    evInfoUCE,
    evCodigoUCELido,
    evProtocoloAtivo,
    evProtocoloInativo,
    evProtocoloInativoGen,
    evFalhaCarga,
    evSgwChallengeRequested,
    evDadosFalhasRecebidos,
    evFalhaRecebida,
    evFalhasApagadas,
    evParamDisp,
    evFimPids,
    evDadosPidsRecebidos,
    evAtuadorAjusteFinalizado,
    evAtuadorAjusteInvalido,
    evFuncaoIndisp,
    evMostraMsgUsuario,
    evMostraStatusUsuario,
    evMostraStatusSinalizacao,
    evMostraMsgTemporizada,
    evFechaMsg,
    evEntradaDados,
    evEntradaDadosNew,
    evStopKeepAlive,
    evStartKeepAlive,
    evEndLogV4,
    evEndAutoSearch,
    evProgressSagenRuning,
    kEventos
};

// Command bytes whose frame may raise each event; empty: no frame raises it.
const std::bitset<256> &origens(Ev e)
{
    // Built once, on first use. Events left with an empty set (connection, errors, debug, list
    // read, start of reading, end of log or search) fail in evento's default case whenever they
    // are raised.
    static const auto tabela = [] {
        std::vector<std::bitset<256>> t(kEventos);
        // Marks each listed command byte in the event's set; 0x4A appears under both keep-alive
        // events.
        const auto set = [&](Ev ev, std::initializer_list<int> cmds) {
            for (int c : cmds)
                t[ev].set(size_t(c));
        };
        set(evFileBytesReceived, {0xC4});
        set(evInfoUCE, {0x15});
        set(evCodigoUCELido, {0x14});
        set(evProtocoloAtivo, {0x40});
        set(evProtocoloInativo, {0x41});
        set(evProtocoloInativoGen, {0x3D});
        set(evFalhaCarga, {0x5A});
        set(evSgwChallengeRequested, {0x68});
        set(evDadosFalhasRecebidos, {0x16, 0x17, 0x32, 0x34, 0x36});
        set(evFalhaRecebida, {0x37});
        set(evFalhasApagadas, {0x38});
        set(evParamDisp, {0x1E});
        set(evFimPids, {0x39});
        set(evDadosPidsRecebidos, {0x35});
        set(evAtuadorAjusteFinalizado, {0x43, 0x45});
        set(evAtuadorAjusteInvalido, {0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC});
        set(evFuncaoIndisp, {0x3E});
        set(evMostraMsgUsuario, {0x52, 0x57, 0x58});
        set(evMostraStatusUsuario, {0x46, 0x47});
        set(evMostraStatusSinalizacao, {0x4F});
        set(evMostraMsgTemporizada, {0x53});
        set(evFechaMsg, {0x54});
        set(evEntradaDados, {0x56});
        set(evEntradaDadosNew, {0x59});
        set(evStopKeepAlive, {0x4A});
        set(evStartKeepAlive, {0x4A});
        set(evProgressSagenRuning, {0x66});
        return t;
    }();
    return tabela[size_t(e)];
}

// Commands the session handles and keeps dispatching behind; any other one stops it.
bool conhecido(int cmd)
{
    // Holds 0x00 and 0x55 as well. TrataFrameEspecial requires the base handler's result to equal
    // membership here, so this set and the session's handling have to list the same commands.
    static const auto tabela = [] {
        std::bitset<256> t;
        for (int c : {0x00, 0x04, 0x42, 0x44, 0xB1, 0xB9, 0xBB, 0xCC, 0xF3, 0xF8, 0x50, 0x51, 0x14, 0x15, 0x16,
                      0x17, 0x32, 0x34, 0x36, 0x1E, 0x35, 0x37, 0x38, 0x39, 0x3D, 0x3E, 0x40, 0x41, 0x43, 0x45,
                      0x46, 0x47, 0x4A, 0x4F, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x66, 0x68,
                      0xC4, 0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF})
            t.set(size_t(c));
        return t;
    }();
    return tabela.test(size_t(cmd));
}

// Commands the scanner repeats until acknowledged.
bool pedeAck(int cmd)
{
    // A command with no FrameEspontaneo entry gets a null pointer and counts as not asking for an
    // acknowledgement.
    const TDefFrameEspontaneo *f = FrameEspontaneo(quint8(cmd));
    return f && f->pedeAck;
}

// The length byte counts command and data; the checksum from FrameChecksumValue follows, high byte
// first. For example, body 5A gives 01 5A, then the two checksum bytes.
QByteArray frameOf(const QByteArray &body)
{
    QByteArray f;
    f.append(char(quint8(body.size())));
    f.append(body);
    const quint16 chk = FrameChecksumValue(f);
    f.append(char(chk >> 8));
    f.append(char(chk & 0xFF));
    return f;
}

// Skips the length and command bytes. LEN counts the command as well, so the data is LEN - 1
// bytes: frame 03 52 AA BB plus checksum gives AA BB.
QByteArray dataOf(const QByteArray &frame)
{
    return frame.mid(2, quint8(frame[0]) - 1);
}

// Big-endian 16-bit value at offset k, or 0 when fewer than two bytes remain there. For d = 00 07
// 00 0C, wordAt(d, 2) is 12.
int wordAt(const QByteArray &d, int k)
{
    return d.size() >= k + 2 ? quint8(d[k]) * 256 + quint8(d[k + 1]) : 0;
}

class FuzzSession;

// What is being handled right now: an unsolicited frame, or a handler's re-entry.
struct Contexto
{
    // True for a handler's re-entry; cmd then stays -1 and frame stays empty, otherwise they hold
    // the unsolicited frame being handled.
    bool acao = false;
    int cmd = -1;
    QByteArray frame;
};

// Shared by the session, the event subscriptions and the loopback's write hook; every event, write
// and state change is judged against the innermost context in pilha.
struct Estado
{
    FuzzSession *s = nullptr;
    LoopbackTransport *loop = nullptr;
    bool falhaEscrita = false;
    bool peerResponde = false;
    bool recebeu0x41Inicial = false;
    bool fim = false; // the session is being destroyed: nothing more to check

    // The back is the innermost context: a frame handling pushed by TrataFrameEspecial or a
    // re-entry pushed by executaAcao.
    std::vector<Contexto> pilha;
    // One budget for both handlers over the whole input, so at most kMaxAcoes re-entries happen
    // however many events match.
    int acoesRestantes = kMaxAcoes;
    int acoesFeitas = 0;
    // Hold kEventos, matching no event, until run sets them from c[4] and c[5].
    Ev eventoAcao[2] = {kEventos, kEventos};
    // 0 means no action; 1 to 8 select a case of executaAcao.
    int acao[2] = {0, 0};

    // Times each event was raised, indexed by Ev; TrataFrameEspecial compares a snapshot with it
    // to count what one frame raised.
    std::vector<int> eventos = std::vector<int>(kEventos, 0);
    long long chamadas = 0; // TrataFrameEspecial calls
    // Result of the latest TrataFrameEspecial; checaLista accepts frames left in the list only
    // when it is false.
    bool ultimoResultado = true;
    int reinicios5A = 0; // IniciaNovoDiagnostico calls by the handlers
    // Frames in the order they reached the checked handling; compared with the input frames at the
    // end of run.
    std::vector<QByteArray> tratados;
    std::vector<QByteArray> escritos;

    // Last observed values, for the checks that span calls.
    quint8 ultimo5A = 0;
    // Value of reinicios5A at the last observation, so observa accepts a drop in the 0x5A counter
    // only after a handler started a new diagnosis.
    int ultimoReinicio5A = 0;
    quint8 ultimoAck62 = 0;
    bool ultimoEmContinuo = false;
    bool ultimoEmAtuador = false;
    bool ultimoEmAjuste = false;
    bool ultimoReconectando = false;

    void observa();
    void evento(Ev e, std::initializer_list<int> words = {}, std::initializer_list<int> bytes = {});
    void escrito(const QByteArray &bytes);
    void executaAcao(int acao);
};

// The session with every unsolicited frame checked.
class FuzzSession : public TClass_Brisel
{
public:
    FuzzSession(std::unique_ptr<TClass_BriselConexao> c, Clock &clock, Estado &e)
        : TClass_Brisel(std::move(c), clock), m_e(e)
    {
    }

    // The starting state the control bytes ask for, reached as in a diagnosis: the
    // scanner's answers to the session's commands and its own frames (unchecked, before
    // anything is observed). States no frame sequence reaches come out as the nearest one.
    void Configura(const uint8_t *c, const std::vector<QByteArray> &frames, LoopbackTransport &loop)
    {
        // While set, TrataFrameEspecial hands every frame straight to the base handling, so setup
        // frames are neither recorded nor checked.
        m_configurando = true;
        QString erro;
        const auto recebe = [&](const QByteArray &bytes) {
            loop.Inject(bytes);
            FazerLeitura(erro);
        };
        // The reply is queued 3 ms of manual time ahead, so the command sent next finds it while
        // it waits.
        const auto responde = [&](const char *resposta) { loop.Inject(frameOf(HexaToBytes(resposta)), 3); };
        const auto corpo = [](const char *hexa) { return frameOf(HexaToBytes(hexa)); };

        // Live data on means it was asked for.
        if (c[0] & (kEmContinuo | kContinuoSolicitado)) {
            responde("55 31");
            ComandoIniciaContinuo();
            if (c[0] & kEmContinuo)
                recebe(corpo("35 00 10 00 00 00 00 64"));
        }
        // The reply to ResetDiagnostico's command is queued before the call.
        if (c[0] & kReconectando) {
            responde("00");
            ResetDiagnostico();
        }
        if (c[0] & kRecebeu0x41)
            recebe(corpo("41"));
        // Value 3 folds to 0: states 0 and 3 feed no protocol frame, 1 feeds 0x40, 2 feeds 0x3D.
        switch ((c[1] & 3) % 3) {
        case 1:
            recebe(corpo("40"));
            break;
        case 2:
            recebe(corpo("3D"));
            break;
        default:
            break;
        }
        if (c[0] & kEmAtuador) {
            responde("55 21");
            IniciaAtuador(1);
        }
        if (c[0] & kEmAjuste) {
            responde("55 28");
            IniciaAjuste(1);
        }
        // The message of the first 0x52 frame: a repeat takes the "already shown" path.
        QByteArray mensagem = HexaToBytes(QStringLiteral("00 07 00 0C 00 01 00 02"));
        if (c[0] & kUltimaMensagem) {
            for (const QByteArray &f : frames) {
                // f[1] is the command byte. At least 8 data bytes are needed, the same bound
                // TrataFrameEspecial uses for its 0x52 checks.
                if (quint8(f[1]) == 0x52 && dataOf(f).size() >= 8) {
                    mensagem = dataOf(f);
                    break;
                }
            }
        }
        // With kUltimaMensagem the remembered message equals the input's first long 0x52 frame, so
        // that frame later takes the "already shown" path; otherwise the fixed message is used.
        if (c[0] & (kUltimaMensagem | kAguardando))
            recebe(frameOf(QByteArray(1, '\x52') + mensagem));

        // With bit 7 set the count is 255 minus the low three bits (0x83 gives 252), close to the
        // counters' saturation at 255; otherwise it is the low two bits (0x07 gives 3).
        const auto contador = [](uint8_t b) { return int(b & 0x80 ? 255 - (b & 7) : b & 3); };
        QByteArray bloco;
        // All 0x5A and ack-62 frames arrive together in a single block and a single read.
        for (int i = contador(c[2]); i > 0; --i)
            bloco.append(corpo("5A"));
        for (int i = contador(c[3]); i > 0; --i)
            bloco.append(corpo("55 62"));
        if (!bloco.isEmpty())
            recebe(bloco);
        if (c[1] & kSagenCheio) {
            // Fault records numbered 0..255 over and over, full solution lists for the first
            // four, full parameter list.
            const int n = int(kMaxSagen - 2);
            bloco.clear();
            for (int i = 0; i < n; ++i) {
                QByteArray b = HexaToBytes(QStringLiteral("66 01 00 01"));
                b.append(char(i & 0xFF));
                bloco.append(frameOf(b));
            }
            recebe(bloco);
            for (int dtc = 0; dtc < 4; ++dtc) {
                bloco.clear();
                for (int i = 0; i < n; ++i) {
                    QByteArray b = HexaToBytes(QStringLiteral("66 01 01"));
                    b.append(char(dtc));
                    b.append(char(1));
                    b.append(char(i & 0xFF));
                    bloco.append(frameOf(b));
                }
                recebe(bloco);
            }
            bloco.clear();
            for (int i = 0; i < n; ++i)
                bloco.append(corpo("66 03 00 00 01 00 01 00 01 00"));
            recebe(bloco);
        }
        // The states every input reaches whatever else it asks for.
        if (((c[0] & kEmContinuo) && !GetEmContinuo()) || ((c[0] & kEmAtuador) && !GetEmAtuador())
            || ((c[0] & kEmAjuste) && !GetEmAjuste())
            || ((c[1] & kSagenCheio) && GetPidSagenList().size() != kMaxSagen - 2))
            fail("starting state not reached");
        m_configurando = false;
    }

    // observa calls this, so the caps are checked after every event, handled frame, action and
    // read.
    void CheckSagen() const
    {
        if (GetDtcSagenList().size() > kMaxSagen || GetPidSagenList().size() > kMaxSagen)
            fail("AI-diagnosis list grew past its cap");
        for (const V1_Dtc_SagenClass &d : GetDtcSagenList()) {
            if (d.FSolutionList.size() > kMaxSagen)
                fail("AI-diagnosis solution list grew past its cap");
        }
    }

protected:
    bool TrataFrameEspecial() override;

private:
    // In run, Estado is declared before the session, and the session is reset before run returns,
    // so this reference outlives the session.
    Estado &m_e;
    bool m_configurando = false;
};

// Compares the session's counters and flags with the last observed values and then stores them;
// because it runs around every frame, action, event and read, each change is judged against the
// context on top of the stack.
void Estado::observa()
{
    const quint8 q5A = s->GetQtd5ARecebidos();
    // The counter is a quint8, so a drop shows a wrap unless reinicios5A moved since the last
    // observation.
    if (q5A < ultimo5A && reinicios5A == ultimoReinicio5A)
        fail("0x5A counter decreased (wrapped?) without a new diagnosis");
    ultimo5A = q5A;
    ultimoReinicio5A = reinicios5A;
    if (s->GetQtdAck62Recebido() < ultimoAck62)
        fail("ack-62 counter decreased (wrapped?)");
    ultimoAck62 = s->GetQtdAck62Recebido();

    // Continuous reading only switches on while a 0x35 frame is handled after a start.
    if (s->GetEmContinuo() && !ultimoEmContinuo) {
        // The switch must happen while the top context is a frame handling whose command is 0x35;
        // re-entries and top-level reads do not count.
        if (pilha.empty() || pilha.back().acao || pilha.back().cmd != 0x35)
            fail("continuous reading switched on outside the handling of a 0x35 frame");
        if (!s->GetContinuoSolicitado())
            fail("continuous reading switched on without being requested", pilha.back().frame);
        if (s->GetHeader35() != HexaRange(HexaFromBytes(pilha.back().frame), 0, 3))
            fail("live-data header is not the head of the frame that switched reading on", pilha.back().frame);
    }
    ultimoEmContinuo = s->GetEmContinuo();
    // Only the session's own commands (never called here) set these.
    if ((s->GetEmAtuador() && !ultimoEmAtuador) || (s->GetEmAjuste() && !ultimoEmAjuste))
        fail("actuator or adjustment switched on by a scanner frame");
    if (s->GetReconectando() && !ultimoReconectando)
        fail("reconnecting switched on by a scanner frame");
    ultimoEmAtuador = s->GetEmAtuador();
    ultimoEmAjuste = s->GetEmAjuste();
    ultimoReconectando = s->GetReconectando();
    s->CheckSagen();
}

// Ignored once fim is set. Otherwise it checks the event's context and argument ranges, then runs
// a matching handler action if the budget allows.
void Estado::evento(Ev e, std::initializer_list<int> words, std::initializer_list<int> bytes)
{
    if (fim)
        return;
    observa();
    ++eventos[size_t(e)];
    // words carry ids and other values that must fit 16 bits; bytes carry single-byte fields.
    for (int w : words) {
        if (w < 0 || w > 0xFFFF)
            fail("event raised with an id outside 0..65535");
    }
    for (int b : bytes) {
        if (b < 0 || b > 0xFF)
            fail("event raised with a one-byte value outside 0..255");
    }
    const Contexto *topo = pilha.empty() ? nullptr : &pilha.back();
    const bool emFrame = topo && !topo->acao;
    switch (e) {
    case evBytesEnviados:
        break;
    // A communication loss may come from an unknown command or a handler's re-entry, but not while
    // a known command's frame is handled directly.
    case evPerdaComunicacao:
        if (emFrame && conhecido(topo->cmd))
            fail("communication loss raised for a frame the session knows", topo->frame);
        break;
    // Raised only inside a handler action, as case 6 starts continuous reading from one.
    case evEmContinuo:
        if (!topo || !topo->acao)
            fail("EmContinuo raised without a start of continuous reading");
        break;
    // Every other event must be raised while a frame is on top of the stack, and its command must
    // be one of the event's origins.
    default:
        if (origens(e).none())
            fail("event raised that nothing in this run can raise");
        if (!emFrame || !origens(e).test(size_t(topo->cmd)))
            fail("event raised outside the handling of a frame whose command raises it",
                 topo ? topo->frame : QByteArray());
        break;
    }

    if (acoesRestantes <= 0)
        return;
    // Both handlers can fire for the same event, each using one unit of the budget; the return
    // below, taken inside a re-entry, skips the second handler as well.
    for (int i = 0; i < 2; ++i) {
        // No re-entry from inside a re-entry: keeps the nesting bounded.
        if (eventoAcao[i] != e || acao[i] == 0)
            continue;
        bool dentroDeAcao = false;
        for (const Contexto &c : pilha)
            dentroDeAcao = dentroDeAcao || c.acao;
        if (dentroDeAcao || acoesRestantes <= 0)
            return;
        --acoesRestantes;
        executaAcao(acao[i]);
    }
}

// Pushes a re-entry context so the writes and events of the call are judged as the handler's.
// observa runs before the pop, with that context still on top.
void Estado::executaAcao(int a)
{
    ++acoesFeitas;
    pilha.push_back(Contexto{true, -1, {}});
    QString erro;
    switch (a) {
    case 1:
        s->Reset();
        break;
    case 2:
        s->ConexaoAtiva();
        break;
    case 3:
        // Waits 300 ms of manual time for a 0x69 reply; with peerResponde set, escrito queues one.
        s->EnviaAguarda(QStringLiteral("69"), {}, QStringLiteral("69"), 300, erro);
        break;
    case 4:
        s->TrataFrameEmLista();
        break;
    case 5:
        s->FazerLeitura(erro);
        break;
    case 6:
        if (s->GetContinuoSolicitado())
            s->ComandoFinalizaContinuo();
        else
            s->ComandoIniciaContinuo();
        break;
    case 7:
        // Counted before the call, so observa accepts the 0x5A counter dropping as a result.
        ++reinicios5A;
        s->IniciaNovoDiagnostico();
        s->AguardaAckComandoNew(QStringLiteral("62"));
        break;
    case 8:
        s->DiagnosticoAtivo();
        break;
    default:
        break;
    }
    observa();
    pilha.pop_back();
}

// Installed only after Configura, so the writes made during setup are neither recorded nor
// checked.
void Estado::escrito(const QByteArray &f)
{
    if (fim)
        return;
    escritos.push_back(f);
    if (!FrameBytesValid(f))
        fail("session wrote a frame with a bad length or checksum", f);
    const Contexto *topo = pilha.empty() ? nullptr : &pilha.back();
    const int cmd = quint8(f[1]);
    // An acknowledgement is five bytes: length, 55, the acknowledged command, and two checksum
    // bytes. It must belong to the frame on top of the stack, and that frame's command must ask
    // for one.
    if (cmd == 0x55) {
        if (f.size() != 5)
            fail("acknowledgement is not exactly one data byte", f);
        if (!topo || topo->acao || topo->cmd != quint8(f[2]) || !pedeAck(topo->cmd))
            fail("acknowledgement written for a frame that does not ask for one, or not the one handled", f);
    } else if (topo && !topo->acao) {
        fail("session sent a command while handling an unsolicited frame", f);
    }

    // Only commands written by a re-entry get a scanner reply, queued 3 ms ahead.
    if (!peerResponde || !topo || !topo->acao)
        return;
    // The scanner side for the handlers' commands.
    static const struct
    {
        int cmd;
        const char *resposta;
    } kRespostas[] = {{0x74, "55 74"}, {0x80, "55 80"}, {0x31, "55 31"},
                      {0x32, "55 32"}, {0xDA, "55 DA"}, {0x69, "69 00 00 00 2A"}};
    for (const auto &r : kRespostas) {
        if (r.cmd == cmd)
            loop->Inject(frameOf(HexaToBytes(r.resposta)), 3);
    }
}

bool FuzzSession::TrataFrameEspecial()
{
    if (m_configurando)
        return TClass_Brisel::TrataFrameEspecial();
    // The list's first frame is the one the base handling is about to process.
    const QByteArray f = GetListaFrames().FirstBytes();
    const int cmd = quint8(f[1]);
    const QByteArray data = dataOf(f);
    if (!FrameBytesValid(f))
        fail("frame in the list fails its checksum", f);
    // A frame the pending command waits for must have been taken by the wait, not passed to the
    // unsolicited handling.
    if (GetSendAndWaitList().GetInfoByWaitedData(HexaFromBytes(f)))
        fail("a reply went to the unsolicited handling while its command waited", f);
    // No frame may be dispatched while the first pending wait expects 55 74.
    if (GetSendAndWaitList().FirstWaited() == QLatin1String("55 74"))
        fail("a frame was handled while a reset was in progress", f);

    m_e.observa();
    m_e.tratados.push_back(f);
    // Snapshots taken before the base call; after it, they show what this frame alone changed,
    // written or raised.
    const long long chamadas = ++m_e.chamadas;
    const int acoes = m_e.acoesFeitas;
    const size_t escritos = m_e.escritos.size();
    const std::vector<int> eventos = m_e.eventos;
    const quint8 q5A = GetQtd5ARecebidos();
    const quint8 q62 = GetQtdAck62Recebido();
    const TTypeStatusProtocolo protocolo = GetProtocoloAtivo();
    const bool recebeu41 = GetRecebeu0x41();
    const HexaString ultimaMensagem = GetUltimaMensagem();
    // An acknowledgement is expected only when the link is connected, writes do not fail, and the
    // command asks for one.
    const bool ackEsperado = GetConectado() && !m_e.falhaEscrita && pedeAck(cmd);

    m_e.pilha.push_back(Contexto{false, cmd, f});
    const bool r = TClass_Brisel::TrataFrameEspecial();
    m_e.observa();
    m_e.pilha.pop_back();
    m_e.ultimoResultado = r;

    // The base result tells whether the dispatch may go on, and it must match conhecido for every
    // command byte.
    if (r != conhecido(cmd))
        fail(r ? "unknown command did not stop the dispatch" : "dispatch stopped on a known command", f);
    if (!r && m_e.eventos[evPerdaComunicacao] == eventos[evPerdaComunicacao])
        fail("unknown command without a communication loss", f);

    // Counts acknowledgements of this command written during the call, nested calls included.
    int acks = 0;
    for (size_t i = escritos; i < m_e.escritos.size(); ++i)
        acks += quint8(m_e.escritos[i][1]) == 0x55 && quint8(m_e.escritos[i][2]) == cmd;
    // Nested frames or handlers may have changed everything: only exact checks when
    // nothing else ran inside this call.
    const bool limpo = m_e.chamadas == chamadas && m_e.acoesFeitas == acoes;
    // This bound holds even with nested activity: the frame asking for an acknowledgement gets at
    // least one.
    if (ackEsperado && acks < 1)
        fail("frame that asks for an acknowledgement was not acknowledged", f);
    if (!limpo)
        return r;
    // In a clean call the only write allowed is the one expected acknowledgement.
    if (acks != (ackEsperado ? 1 : 0) || m_e.escritos.size() - escritos != size_t(acks))
        fail("wrong number of frames written for one unsolicited frame", f);

    const auto raised = [&](Ev e) { return m_e.eventos[e] - eventos[e]; };
    // The counter saturates: 3 becomes 4 on a 0x5A frame, while 255 stays 255.
    const quint8 esperado5A = cmd == 0x5A && q5A < 255 ? q5A + 1 : q5A;
    if (GetQtd5ARecebidos() != esperado5A)
        fail("0x5A counter is not the previous count plus one (saturating at 255)", f);
    // The load-failure event comes with a 0x5A frame only when the counter ends above 1: the first
    // 0x5A after a fresh count of 0 raises nothing, the second raises it.
    if (raised(evFalhaCarga) != (cmd == 0x5A && GetQtd5ARecebidos() > 1 ? 1 : 0))
        fail("load failure raised without a repeated 0x5A, or not raised with one", f);
    // The ack-62 frame is 55 with the single data byte 62.
    const bool ack62 = cmd == 0x55 && data == QByteArray(1, '\x62');
    if (GetQtdAck62Recebido() != (ack62 && q62 < 255 ? q62 + 1 : q62))
        fail("ack-62 counter is not the previous count plus one (saturating at 255)", f);
    if (ack62 && (!GetAckComandoRecebido() || GetAckComandoRecebidoComandoRespondido() != QLatin1String("62")))
        fail("ack of 62 not recorded", f);

    // 0x40 makes the protocol active, 0x3D and 0x41 make it inactive, and every other command
    // leaves the state as it was.
    const TTypeStatusProtocolo esperado = cmd == 0x40                  ? TTypeStatusProtocolo::protAtivo
                                          : cmd == 0x3D || cmd == 0x41 ? TTypeStatusProtocolo::protInativo
                                                                       : protocolo;
    if (GetProtocoloAtivo() != esperado)
        fail("protocol state does not follow 0x40 / 0x3D / 0x41", f);
    // The protocol-inactive event fires only for the first 0x41 since the program loaded.
    if (raised(evProtocoloInativo) != (cmd == 0x41 && !recebeu41 ? 1 : 0))
        fail("protocol-inactive event not raised exactly once per program load", f);

    // Messages are compared as hex text of the data bytes, the same form GetUltimaMensagem
    // returns.
    if (cmd == 0x52 && data.size() >= 8) {
        const HexaString msg = HexaFromBytes(data);
        const bool repetida = msg == ultimaMensagem;
        if (raised(evMostraMsgUsuario) != (repetida ? 0 : 1))
            fail(repetida ? "repeated scanner message shown again" : "new scanner message not shown", f);
        if (GetUltimaMensagem() != msg)
            fail("scanner message not remembered", f);
        // The buttons are the words at data offsets 4 and 6: the setup message 00 07 00 0C 00 01
        // 00 02 has 1 and 2, so it waits for an answer.
        if (!repetida && GetAguardandoRespostaUsuario() != (wordAt(data, 4) > 0 || wordAt(data, 6) > 0))
            fail("waiting-for-answer flag does not match the message's buttons", f);
    }
    // A 0x54 frame must clear both the waiting flag and the remembered message.
    if (cmd == 0x54 && (GetAguardandoRespostaUsuario() || !GetUltimaMensagem().isEmpty()))
        fail("closed scanner message still waits for an answer", f);
    return r;
}

struct Plano
{
    // Zero-initialised, so control bytes a short input lacks count as 0.
    uint8_t c[kControlBytes] = {};
    std::vector<QByteArray> frames;
};

Plano fazPlano(const uint8_t *data, size_t size)
{
    Plano p;
    for (size_t i = 0; i < kControlBytes && i < size; ++i)
        p.c[i] = data[i];
    // An input shorter than kControlBytes leaves an empty payload and no frames.
    const size_t inicio = qMin(size, kControlBytes);
    const QByteArray payload(reinterpret_cast<const char *>(data + inicio), qsizetype(size - inicio));
    for (qsizetype i = 0; i < payload.size();) {
        // A length byte of 0 counts as 1, and the length is clipped to the bytes left: payload 05
        // AA BB gives len 2 and the body AA BB. A lone trailing length byte gives 0 and ends the
        // loop.
        const qsizetype len = qMin<qsizetype>(qMax(1, int(quint8(payload[i]))), payload.size() - i - 1);
        if (len < 1)
            break;
        p.frames.push_back(frameOf(payload.mid(i + 1, len)));
        i += 1 + len;
    }
    return p;
}

void run(const uint8_t *data, size_t size)
{
    const Plano plano = fazPlano(data, size);
    const uint8_t *c = plano.c;
    std::optional<DebugCapture> capture;
    if (c[1] & kDebug)
        capture.emplace();

    ManualClock clock;
    Estado e;
    auto t = std::make_unique<LoopbackTransport>(clock);
    LoopbackTransport *loop = t.get();
    t->Conectar(QStringLiteral("fuzz"));
    auto conexao = std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t));
    // The session owns the connection, and the connection owns the transport; loop stays a raw
    // pointer for injecting bytes.
    auto sessao = std::make_unique<FuzzSession>(std::move(conexao), clock, e);
    FuzzSession &s = *sessao;
    e.s = &s;
    e.loop = loop;
    e.falhaEscrita = c[8] & kFalhaEscrita;
    e.peerResponde = c[1] & kPeerResponde;
    e.eventoAcao[0] = Ev(c[4] % kEventos);
    e.eventoAcao[1] = Ev(c[5] % kEventos);
    // A nibble of 0 to 15 maps to action 0 to 8: 9 gives 0, 15 gives 6.
    e.acao[0] = (c[6] & 0x0F) % 9;
    e.acao[1] = (c[6] >> 4) % 9;
    // Setup runs before the write hook and the write failures are installed, so it always writes
    // normally and nothing it writes is checked.
    s.Configura(c, plano.frames, *loop);
    loop->onWrite = [&e](const QByteArray &bytes) { e.escrito(bytes); };
    // The baselines are taken after setup, so observa compares against the configured state.
    e.recebeu0x41Inicial = s.GetRecebeu0x41();
    e.ultimo5A = s.GetQtd5ARecebidos();
    e.ultimoAck62 = s.GetQtdAck62Recebido();
    e.ultimoEmContinuo = s.GetEmContinuo();
    e.ultimoEmAtuador = s.GetEmAtuador();
    e.ultimoEmAjuste = s.GetEmAjuste();
    e.ultimoReconectando = s.GetReconectando();
    loop->FailWrites(e.falhaEscrita);

    std::vector<EventToken> tokens;
    tokens.push_back(s.Event_Conectado.Subscribe([&e] { e.evento(evConectado); }));
    tokens.push_back(s.Event_ConnectionError.Subscribe([&e] { e.evento(evConnectionError); }));
    tokens.push_back(s.Event_ConnectionErrorWithMessage.Subscribe(
        [&e](const QString &) { e.evento(evConnectionErrorWithMessage); }));
    tokens.push_back(s.Event_Desconectado.Subscribe([&e] { e.evento(evDesconectado); }));
    tokens.push_back(s.Event_BytesEnviados.Subscribe([&e](const QString &) { e.evento(evBytesEnviados); }));
    tokens.push_back(s.Event_DebugStatus.Subscribe([&e](const QString &) { e.evento(evDebugStatus); }));
    tokens.push_back(s.Event_PerdaComunicacao.Subscribe([&e] { e.evento(evPerdaComunicacao); }));
    tokens.push_back(s.Event_ListaLida.Subscribe([&e] { e.evento(evListaLida); }));
    tokens.push_back(s.Event_EmContinuo.Subscribe([&e] { e.evento(evEmContinuo); }));
    tokens.push_back(s.Event_StartLeitura.Subscribe([&e] { e.evento(evStartLeitura); }));
    // Checks that an event's payload equals the handled frame's data, or the whole frame when
    // inteiro is set; events raised under a re-entry are not compared.
    const auto dadosDoFrame = [&e](const HexaString &v, bool inteiro) {
        if (!e.pilha.empty() && !e.pilha.back().acao) {
            const QByteArray &f = e.pilha.back().frame;
            if (v != HexaFromBytes(inteiro ? f : dataOf(f)))
                fail("event carries other bytes than the frame's", f);
        }
    };
    tokens.push_back(s.Event_FileBytesReceived.Subscribe([&e, dadosDoFrame](const HexaString &v) {
        e.evento(evFileBytesReceived);
        dadosDoFrame(v, false);
    }));
    tokens.push_back(s.Event_InfoUCE.Subscribe([&e](int id, const QString &) { e.evento(evInfoUCE, {id}); }));
    tokens.push_back(s.Event_CodigoUCELido.Subscribe([&e](const QString &) { e.evento(evCodigoUCELido); }));
    tokens.push_back(s.Event_ProtocoloAtivo.Subscribe([&e] { e.evento(evProtocoloAtivo); }));
    tokens.push_back(s.Event_ProtocoloInativo.Subscribe([&e] { e.evento(evProtocoloInativo); }));
    tokens.push_back(s.Event_ProtocoloInativoGen.Subscribe([&e] { e.evento(evProtocoloInativoGen); }));
    tokens.push_back(s.Event_FalhaCarga.Subscribe([&e] { e.evento(evFalhaCarga); }));
    tokens.push_back(
        s.Event_SgwChallengeRequested.Subscribe([&e](const QString &) { e.evento(evSgwChallengeRequested); }));
    tokens.push_back(s.Event_DadosFalhasRecebidos.Subscribe([&e, dadosDoFrame](quint8 cmd, const HexaString &v) {
        e.evento(evDadosFalhasRecebidos);
        // The command byte the event carries must be that of the frame being handled.
        if (e.pilha.back().cmd != cmd)
            fail("fault data raised with another command byte than the frame's", e.pilha.back().frame);
        dadosDoFrame(v, false);
    }));
    tokens.push_back(s.Event_FalhaRecebida.Subscribe([&e] { e.evento(evFalhaRecebida); }));
    tokens.push_back(s.Event_FalhasApagadas.Subscribe([&e] { e.evento(evFalhasApagadas); }));
    tokens.push_back(s.Event_ParamDisp.Subscribe([&e, dadosDoFrame](const HexaString &v) {
        e.evento(evParamDisp);
        dadosDoFrame(v, true);
    }));
    tokens.push_back(s.Event_FimPids.Subscribe([&e] { e.evento(evFimPids); }));
    tokens.push_back(s.Event_DadosPidsRecebidos.Subscribe([&e, dadosDoFrame](const HexaString &v) {
        e.evento(evDadosPidsRecebidos);
        dadosDoFrame(v, false);
    }));
    tokens.push_back(s.Event_AtuadorAjusteFinalizado.Subscribe([&e] { e.evento(evAtuadorAjusteFinalizado); }));
    tokens.push_back(s.Event_AtuadorAjusteInvalido.Subscribe([&e] { e.evento(evAtuadorAjusteInvalido); }));
    tokens.push_back(s.Event_FuncaoIndisp.Subscribe([&e] { e.evento(evFuncaoIndisp); }));
    tokens.push_back(s.Event_MostraMsgUsuario.Subscribe([&e](int t, int b1, int b2, const QString &) {
        e.evento(evMostraMsgUsuario, {t, b1, b2});
    }));
    tokens.push_back(s.Event_MostraStatusUsuario.Subscribe([&e](int t) { e.evento(evMostraStatusUsuario, {t}); }));
    tokens.push_back(
        s.Event_MostraStatusSinalizacao.Subscribe([&e](int t) { e.evento(evMostraStatusSinalizacao, {t}); }));
    tokens.push_back(s.Event_MostraMsgTemporizada.Subscribe([&e](int t, int tempo) {
        e.evento(evMostraMsgTemporizada, {t, tempo});
    }));
    tokens.push_back(s.Event_FechaMsg.Subscribe([&e] { e.evento(evFechaMsg); }));
    tokens.push_back(s.Event_EntradaDados.Subscribe([&e](int t, int q) { e.evento(evEntradaDados, {t}, {q}); }));
    tokens.push_back(
        s.Event_EntradaDadosNew.Subscribe([&e](int tipo, int sub, int t, int q, int dec, const HexaString &) {
            e.evento(evEntradaDadosNew, {t}, {tipo, sub, q, dec});
        }));
    tokens.push_back(s.Event_StopKeepAlive.Subscribe([&e] { e.evento(evStopKeepAlive); }));
    tokens.push_back(s.Event_StartKeepAlive.Subscribe([&e] { e.evento(evStartKeepAlive); }));
    tokens.push_back(s.Event_EndLogV4.Subscribe([&e] { e.evento(evEndLogV4); }));
    tokens.push_back(s.Event_EndAutoSearch.Subscribe([&e] { e.evento(evEndAutoSearch); }));
    tokens.push_back(s.Event_ProgressSagenRuning.Subscribe([&e](int total, int value) {
        e.evento(evProgressSagenRuning, {total, value});
    }));

    // Gap of 0 to 15 ms and time-out of 5 to 230 ms: c[7] = 0x3A gives a gap of 10 and a time-out
    // of 50.
    const qint64 gap = c[7] & 0x0F;
    const int timeout = 5 + 15 * (c[7] >> 4);
    // Up to 15 frames are delivered, and read one by one, before any command is sent.
    const size_t iniciais = qMin(plano.frames.size(), size_t(c[8] >> 4));
    QString erro;

    // Frames left in the list after a dispatch with nothing pending: only behind an
    // unknown command, which stopped it.
    const auto checaLista = [&] {
        if (s.GetTemFramePraTratar() && s.GetSendAndWaitList().Count() == 0 && e.ultimoResultado)
            fail("dispatch left frames in the list without an unknown command stopping it");
    };
    // observa runs before each read, so changes left by a previous call are judged at top level,
    // with an empty stack.
    const auto le = [&] {
        e.observa();
        s.FazerLeitura(erro);
        checaLista();
    };

    // Some frames arrive before anything is sent.
    for (size_t i = 0; i < iniciais; ++i) {
        loop->Inject(plano.frames[i]);
        le();
        clock.advance(gap);
    }

    // The rest arrive spaced by the gap, while the command (if any) waits; the first read
    // of them may fail.
    if (c[8] & kFalhaLeitura)
        loop->FailNextRead();
    // due is the manual time by which every queued block is delivered; in block mode the single
    // block arrives after one gap.
    qint64 due = 0;
    if (c[8] & kUmBloco) {
        QByteArray bloco;
        for (size_t i = iniciais; i < plano.frames.size(); ++i)
            bloco.append(plano.frames[i]);
        if (!bloco.isEmpty())
            loop->Inject(bloco, gap);
        due = gap;
    } else {
        // Frames are spaced cumulatively: the k-th frame after the leading ones is due (k + 1)
        // gaps from now.
        for (size_t i = iniciais; i < plano.frames.size(); ++i) {
            due += gap;
            loop->Inject(plano.frames[i], due);
        }
    }

    // Bits 3 and 4 choose the command: c[1] = 0x14 selects ConexaoAtiva, and its bit 2 also sets
    // kComando.
    const TDefComando &comando = *kComandos[(c[1] >> 3) & 3];
    const bool comComando = c[1] & kComando;
    bool respondido = false;
    if (comComando) {
        respondido = s.EnviaAguarda(comando.Codigo(), {}, comando.Padrao(), timeout, erro);
        // Whether answered or timed out, the wait must leave the pending list empty.
        if (s.GetSendAndWaitList().Count() != 0)
            fail("an entry stayed in the pending list after its wait ended");
        checaLista();
    }
    // Reads and advances 1 ms per turn until every block is taken; due + 100000 turns bounds the
    // loop.
    for (qint64 guard = 0; loop->PendingBlocks() > 0; ++guard) {
        if (guard > due + 100000)
            fail("blocks never read");
        le();
        clock.advance(1);
    }

    // The last dispatch: each turn takes at least the frame that stopped the one before.
    clock.advance(TClass_Brisel::kSilencioCabecaMs + 1);
    le();
    // At most the list's count plus one turns; each must shrink the list, checked below.
    for (int turns = s.GetListaFrames().Count() + 1; turns > 0 && s.GetTemFramePraTratar(); --turns) {
        const int antes = s.GetListaFrames().Count();
        s.TrataFrameEmLista();
        checaLista();
        if (s.GetListaFrames().Count() >= antes)
            fail("dispatch made no progress");
    }
    if (s.GetTemFramePraTratar())
        fail("frames left in the list after the final dispatch");
    if (s.GetSendAndWaitList().Count() != 0)
        fail("pending list not empty once every wait has ended");
    e.observa();
    // When setup already received 0x41, the event must not fire during the run at all; otherwise
    // it may fire at most once.
    if (e.recebeu0x41Inicial ? e.eventos[evProtocoloInativo] != 0 : e.eventos[evProtocoloInativo] > 1)
        fail("protocol-inactive event raised more than once per program load");

    // Without handlers re-entering, every frame is handled exactly once, in order, except
    // the reply the command took (the first frame it accepts, once pending).
    const bool reset = comComando && comando.codigo == TComandoBrisel::cbReset;
    // A handler re-entry or a reset command leaves the exact order of handled frames unchecked.
    if (e.acoesFeitas == 0 && !reset) {
        std::vector<QByteArray> esperados(plano.frames.begin(), plano.frames.end());
        if (respondido) {
            // Applies the same acceptance rule as a pending wait, starting at the first frame sent
            // after the leading ones.
            TClassSendAndWaitInfo info;
            info.FWaitedData = comando.Padrao();
            size_t i = iniciais;
            while (i < esperados.size() && !info.Aceita(FrameCmdData(HexaFromBytes(esperados[i]))))
                ++i;
            if (i == esperados.size() || HexaFromBytes(esperados[i]) != s.GetFrameConfirmado())
                fail("the reply is not the first frame that answers the command", HexaToBytes(s.GetFrameConfirmado()));
            esperados.erase(esperados.begin() + qsizetype(i));
        }
        if (e.tratados != esperados)
            fail("frames handled differ from the frames received: lost, repeated or reordered");
    }

    // The session's destructor still writes and raises events.
    e.fim = true;
    // Destroying the session while fim is set keeps its final writes and events from being
    // checked.
    sessao.reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input is recorded first, so the failure report can include it.
    g_failure.Running(data, size);
    run(data, size);
    return 0;
}
