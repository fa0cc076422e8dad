// Arbitrary bytes through the session's receive path: loopback link, manual clock,
// blocks of varying size, with or without continuous reading, a pending command and
// silences long enough for the stray-head rule. Aborts when an invariant breaks.
//
// Input: byte 0 = flags (see kFlag*), byte 1 = block sizes (low 3 bits: largest block,
// high 5 bits: seed of the sizes), the rest = payload. In framed mode the payload is
// cut into frames with a correct checksum: a length byte, then that many bytes.

#include "FuzzFailure.h"
#include "DebugCapture.h"
#include "FrameBrisel.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "ReferenceSplitter.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr uint8_t kFlagContinuo = 0x01;
constexpr uint8_t kFlagComando = 0x02;
constexpr uint8_t kFlagSilencio = 0x04;
constexpr uint8_t kFlagFramed = 0x08;
constexpr uint8_t kFlagDebug = 0x10;

constexpr int kMaxBlock[8] = {1, 2, 3, 7, 16, 64, 255, 600};
// A longer wait only repeats the same polling; bounded so one input stays fast.
constexpr int kMaxWaitMs = 1000;

FuzzFailure g_failure{"receive path"};

[[noreturn]] void fail(const char *what, const QByteArray &detail = {})
{
    g_failure.Fail(what, detail);
}

// Exposes what the checks need and records every frame nobody waits for.
class FuzzSession : public TClass_Brisel
{
public:
    using TClass_Brisel::TClass_Brisel;

    std::vector<QByteArray> especiais;

    // Between reads the buffer holds nothing a split would still cut: empty, or an
    // incomplete head whose first byte is not 00.
    void CheckBuffer() const
    {
        const QByteArray b = HexaToBytes(GetBuffer());
        if (b.isEmpty())
            return;
        if (b[0] == 0)
            fail("buffer starts with 00", b);
        if (b.size() >= 4 && b.size() >= quint8(b[0]) + 3)
            fail("buffer head is complete but was not cut", b);
    }

    // After a silent split no complete checked frame is left anywhere in the buffer.
    void CheckSilentBuffer() const
    {
        CheckBuffer();
        const QByteArray b = HexaToBytes(GetBuffer());
        for (qsizetype q = 0; q < b.size(); ++q) {
            if (ReferenceSplitter::CompleteAt(b, q))
                fail("complete frame left in the buffer after silence", b);
        }
    }

protected:
    bool TrataFrameEspecial() override
    {
        const QByteArray f = GetListaFrames().FirstBytes();
        if (!ReferenceSplitter::Valid(f))
            fail("frame in the list fails its checksum", f);
        CheckBuffer();
        especiais.push_back(f);
        return TClass_Brisel::TrataFrameEspecial();
    }
};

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

struct Plan
{
    bool continuo, comando, silencio, framed, debug;
    QByteArray stream; // every byte injected, in order
    std::vector<QByteArray> blocks;
    std::vector<QByteArray> expected; // framed mode: the frames put in
};

Plan makePlan(const uint8_t *data, size_t size)
{
    Plan p{};
    const uint8_t flags = data[0];
    p.continuo = flags & kFlagContinuo;
    p.comando = flags & kFlagComando;
    p.silencio = flags & kFlagSilencio;
    p.framed = flags & kFlagFramed;
    p.debug = flags & kFlagDebug;
    const QByteArray payload(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    if (p.framed) {
        for (qsizetype i = 0; i < payload.size();) {
            const qsizetype len = qMin<qsizetype>(qMax(1, int(quint8(payload[i]))), payload.size() - i - 1);
            if (len < 1)
                break;
            const QByteArray f = frameOf(payload.mid(i + 1, len));
            p.expected.push_back(f);
            p.stream.append(f);
            i += 1 + len;
        }
    } else {
        p.stream = payload;
    }

    const int maxBlock = kMaxBlock[data[1] & 7];
    quint32 seed = (data[1] >> 3) * 2654435761u + 1;
    for (qsizetype pos = 0; pos < p.stream.size();) {
        seed = seed * 1664525u + 1013904223u;
        const qsizetype n = qMin<qsizetype>(1 + qsizetype((seed >> 8) % quint32(maxBlock)), p.stream.size() - pos);
        p.blocks.push_back(p.stream.mid(pos, n));
        pos += n;
    }
    return p;
}

// True when `frames` occur in `stream` in this order without overlapping.
bool inOrderIn(const std::vector<QByteArray> &frames, const QByteArray &stream)
{
    qsizetype from = 0;
    for (const QByteArray &f : frames) {
        const qsizetype at = stream.indexOf(f, from);
        if (at < 0)
            return false;
        from = at + f.size();
    }
    return true;
}

// Block gaps: past the silence limit in silence mode, a few milliseconds otherwise.
qint64 gapMs(const Plan &p, size_t i)
{
    return p.silencio ? TClass_Brisel::kSilencioCabecaMs + 1 + qint64(i % 97) : qint64(i % 3);
}

// Whether the pending command takes this frame as its reply.
bool answers(const QByteArray &f)
{
    return FrameCmdData(HexaFromBytes(f)).contains(QLatin1String("55 80"));
}

void run(const uint8_t *data, size_t size)
{
    const Plan plan = makePlan(data, size);
    std::optional<DebugCapture> capture;
    if (plan.debug)
        capture.emplace();

    ManualClock clock;
    auto t = std::make_unique<LoopbackTransport>(clock);
    LoopbackTransport *loop = t.get();
    t->Conectar(QStringLiteral("fuzz"));
    auto c = std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t));
    FuzzSession s(std::move(c), clock);
    if (plan.continuo) {
        // Continuous reading as a diagnosis reaches it: started, and its first live frame in.
        loop->Inject(HexaToBytes(BuildFrame(QStringLiteral("55"), QStringLiteral("31"))), 1);
        s.ComandoIniciaContinuo();
        loop->Inject(HexaToBytes(BuildFrame(QStringLiteral("35"), QStringLiteral("00 10 00 00 00 00 64"))));
        QString erro;
        s.FazerLeitura(erro);
        if (!s.GetEmContinuo() || !s.GetBuffer().isEmpty())
            fail("continuous reading not reached");
        s.especiais.clear();
    }

    // The oracle sees the same blocks and the same silences, except during a wait with
    // silences: there the polling decides when the silence rule runs.
    ReferenceSplitter model;
    std::vector<QByteArray> modelFrames;
    const bool modelled = !(plan.comando && plan.silencio);
    const auto sameBuffer = [&](const char *when) {
        const QByteArray b = HexaToBytes(s.GetBuffer());
        if (b != model.Bytes())
            fail(when, b + QByteArray(4, '\xEE') + model.Bytes());
    };

    QString erro;
    bool answered = false;
    QByteArray confirmed;

    if (plan.comando) {
        // All blocks queued with their due times; the wait pulls them in as the clock runs.
        std::vector<qint64> due;
        qint64 at = 0;
        for (size_t i = 0; i < plan.blocks.size(); ++i) {
            at += gapMs(plan, i);
            loop->Inject(plan.blocks[i], at);
            due.push_back(clock.nowMs() + at);
            model.Append(plan.blocks[i]);
            model.Split(false, modelFrames);
        }
        const int timeout = int(qMin<qint64>(at + 5, kMaxWaitMs));
        answered = s.EnviaAguarda(QStringLiteral("80"), {}, QStringLiteral("55 80"), timeout, erro);
        if (answered) {
            confirmed = HexaToBytes(s.GetFrameConfirmado());
            if (!ReferenceSplitter::Valid(confirmed))
                fail("confirmed reply fails its checksum", confirmed);
            if (!plan.stream.contains(confirmed))
                fail("confirmed reply is not in the received bytes", confirmed);
        }
        s.CheckBuffer();
        while (loop->PendingBlocks() > 0) {
            const qint64 next = due[due.size() - size_t(loop->PendingBlocks())];
            clock.advance(next - clock.nowMs());
            s.FazerLeitura(erro);
            s.CheckBuffer();
        }
    } else {
        for (size_t i = 0; i < plan.blocks.size(); ++i) {
            loop->Inject(plan.blocks[i]);
            s.FazerLeitura(erro);
            if (loop->PendingBlocks() != 0)
                fail("a due block was not read");
            s.CheckBuffer();
            model.Append(plan.blocks[i]);
            model.Split(false, modelFrames);
            sameBuffer("buffer differs from the reference after a block (session | EE EE EE EE | reference)");
            clock.advance(gapMs(plan, i));
            if (plan.silencio) {
                s.FazerLeitura(erro);
                s.CheckSilentBuffer();
                model.Split(true, modelFrames);
                sameBuffer("buffer differs from the reference after a silence (session | EE EE EE EE | reference)");
            }
        }
    }
    // The link falls silent at the end: what a stray head still hides comes out now.
    clock.advance(TClass_Brisel::kSilencioCabecaMs + 1);
    s.FazerLeitura(erro);
    s.CheckSilentBuffer();
    model.Split(true, modelFrames);
    // A handler may stop the dispatch after its frame; each turn still takes one.
    for (int turns = s.GetListaFrames().Count() + 1; turns > 0 && s.GetTemFramePraTratar(); --turns)
        s.TrataFrameEmLista();
    if (s.GetTemFramePraTratar())
        fail("frames left in the list after dispatch");
    s.CheckBuffer();

    for (const QByteArray &f : s.especiais) {
        if (!plan.stream.contains(f))
            fail("frame is not in the received bytes", f);
    }
    if (!plan.comando && !inOrderIn(s.especiais, plan.stream))
        fail("frames are not in the received bytes, in order");
    // Whole frames with nothing between them: every one comes out as it went in.
    if (plan.framed && !plan.silencio && modelFrames != plan.expected)
        fail("reference splitter: framed input not cut back into its frames");
    if (!modelled)
        return;
    sameBuffer("buffer differs from the reference at the end (session | EE EE EE EE | reference)");

    // The reply is the first frame that answers the command, taken out of the order;
    // every other frame goes to the dispatch in arrival order.
    std::vector<QByteArray> got = s.especiais;
    if (answered) {
        const auto first = std::find_if(modelFrames.begin(), modelFrames.end(), answers);
        if (first == modelFrames.end() || *first != confirmed)
            fail("the reply is not the first frame that answers the command", confirmed);
        got.insert(got.begin() + (first - modelFrames.begin()), confirmed);
    }
    if (got != modelFrames)
        fail("frames differ from the reference splitter's: lost, added or reordered");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    g_failure.Running(data, size);
    run(data, size);
    return 0;
}
