/*
 * Simulates the scanner's end of a framed serial protocol for testing the PC side. Bytes from the
 * link go into a FrameCodec; each complete frame is recorded and dispatched through a map from
 * command byte to handler. A handler returns a Response of reply frames and unasked frames. Every
 * outgoing frame then passes through Emit, which applies the FaultPlan's counters (close, drop,
 * corrupt, duplicate, stray bytes, coalescing). Transmit then times the writes on the link, and
 * Reserve keeps paced writes from overlapping. Timing comes from the injected Clock in
 * milliseconds, scaled to microseconds for the link.
 */
#include "ScannerSimulator.h"

#include "Crc64We.h"

#include "Clock.h"
#include "SimLink.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

// Packs 0..99 as two decimal digits in one byte, tens in the high nibble: 37 gives (3<<4)|7 =
// 0x37.
quint8 bcd(int v)
{
    return quint8(((v / 10) << 4) | (v % 10));
}

// Keeps only the low `bytes` bytes, most significant first: 0x1234 with 2 gives 12 34, and
// 0x01020304 with 2 also gives 03 04.
QByteArray bigEndian(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// Appends the terminator the protocol expects after text fields.
QByteArray latin1z(const QString &text)
{
    return text.toLatin1() + '\0';
}

// Two upper-case hex digits, zero padded: 10 gives "0A".
QString hexByte(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

ScannerSimulator::ScannerSimulator(ScannerProfile profile, std::unique_ptr<SimLink> link, Clock &clock)
    : m_profile(std::move(profile)), m_link(std::move(link)), m_clock(clock), m_lastReceiveMs(clock.nowMs())
{
    // Both callbacks capture `this`, which is why the destructor clears them.
    m_link->onReceive = [this](const QByteArray &bytes) { Receive(bytes); };
    m_link->onIdle = [this] { Poll(); };
    InstallHandlers();
}

ScannerSimulator::~ScannerSimulator()
{
    // m_link is destroyed after this body runs, so clearing the callbacks first keeps the link
    // from calling into a half-destroyed simulator.
    m_link->onReceive = nullptr;
    m_link->onIdle = nullptr;
}

ScannerSimulator::Response ScannerSimulator::Reply(quint8 cmd, const QByteArray &data)
{
    // A single reply frame and no unasked frames.
    return {{FrameCodec::Build(cmd, data)}, {}};
}

ScannerSimulator::Response ScannerSimulator::Ack(quint8 cmd)
{
    // The acknowledgement's one data byte names the command being acknowledged.
    return Reply(kAck, QByteArray(1, char(cmd)));
}

void ScannerSimulator::SetHandler(quint8 cmd, Handler handler)
{
    // An empty std::function means removal, so Handles() turns false for that command.
    if (handler)
        m_handlers[cmd] = std::move(handler);
    else
        m_handlers.erase(cmd);
}

void ScannerSimulator::InstallHandlers()
{
    // Builds a handler that only acknowledges `cmd`, ignoring its data.
    const auto ack = [](quint8 cmd) { return [cmd](const QByteArray &) { return Ack(cmd); }; };
    // Assigning the whole map drops any handler added with SetHandler, which is how ResetHandlers
    // restores the defaults.
    m_handlers = {
        {ByteComando(TComandoBrisel::cbInformacao), [this](const QByteArray &) { return Identification(); }},
        {ByteComando(TComandoBrisel::cbNrSerie),
         [this](const QByteArray &) { return Reply(0x69, bigEndian(m_profile.serial(), 4)); }},
        {ByteComando(TComandoBrisel::cbCanFD),
         [this](const QByteArray &) { return Reply(0x67, QByteArray(1, char(m_profile.canFd() ? 1 : 0))); }},
        {ByteComando(TComandoBrisel::cbVersaoFLX),
         [this](const QByteArray &) { return Reply(0x0F, latin1z(m_profile.packageVersion())); }},
        {ByteComando(TComandoBrisel::cbQtdDiagnosticos),
         [this](const QByteArray &) { return Reply(0xBE, bigEndian(m_profile.diagnostics(), 4)); }},
        {ByteComando(TComandoBrisel::cbCodigoUCE), [this](const QByteArray &data) { return EcuIdentification(data); }},
        {ByteComando(TComandoBrisel::cbReset), ack(ByteComando(TComandoBrisel::cbReset))},
        // A hard reset is never answered.
        {ByteComando(TComandoBrisel::cbHardReset), [](const QByteArray &) { return Response{}; }},
        {ByteComando(TComandoBrisel::cbConexaoAtiva), ack(ByteComando(TComandoBrisel::cbConexaoAtiva))},
        {ByteComando(TComandoBrisel::cbDiagnosticoAtivo), ack(ByteComando(TComandoBrisel::cbDiagnosticoAtivo))},
        {ByteComando(TComandoBrisel::cbResetDiagnostico), [this](const QByteArray &) { return DiagnosisReset(); }},
        {ByteComando(TComandoBrisel::cbCarregaPrograma), [this](const QByteArray &data) { return LoadProgram(data); }},
        {ByteComando(TComandoBrisel::cbTamanhoArquivo), [this](const QByteArray &data) { return FileSize(data); }},
        {ByteComando(TComandoBrisel::cbArquivo), [this](const QByteArray &data) { return FileStream(data); }},
        {ByteComando(TComandoBrisel::cbParteArquivo), [this](const QByteArray &data) { return FilePart(data); }},
    };
}

// Builds the identification reply field by field in a fixed order. The dates are packed in BCD,
// and the scanner clock is the profile's fixed time when set, otherwise the wall clock at the
// moment of the call.
ScannerSimulator::Response ScannerSimulator::Identification() const
{
    const ScannerProfile &p = m_profile;
    QByteArray d;
    d.append(char(p.firmwareMajor()));
    d.append(char(p.firmwareMinor()));
    d.append(char(p.model()));
    d.append(bigEndian(p.servicePack(), 2));
    d.append(char(p.language()));
    // Two zero bytes between the language and the identifier.
    d.append(2, '\0');
    // The identifier goes last digit pair first.
    QByteArray id = p.identifierBytes();
    std::reverse(id.begin(), id.end());
    d.append(id);
    const QDate db = p.databaseDate();
    d.append(char(bcd(db.year() % 100)));
    d.append(char(bcd(db.month())));
    d.append(char(bcd(db.day())));
    // One zero byte separates the database date from the clock.
    d.append('\0');
    const QDateTime now = p.fixedClock().value_or(QDateTime::currentDateTime());
    for (int v : {now.date().year() % 100, now.date().month(), now.date().day(), now.time().hour(), now.time().minute(),
                  now.time().second()})
        d.append(char(bcd(v)));
    return Reply(0x72, d);
}

ScannerSimulator::Response ScannerSimulator::EcuIdentification(const QByteArray &data)
{
    // Any length other than two still gets an acknowledgement, so the PC is not left waiting; only
    // the follow-up frame is withheld.
    if (data.size() != 2) {
        Trace(QStringLiteral("# command 14 takes 2 data bytes, got %1: acknowledged only").arg(data.size()));
        return Ack(0x14);
    }
    Response r = Ack(0x14);
    // The follow-up echoes the two request bytes, then the zero-terminated ECU code, and goes
    // after the acknowledgement.
    r.unsolicited << FrameCodec::Build(0x14, data + latin1z(m_profile.ecuCode()));
    return r;
}

ScannerSimulator::Response ScannerSimulator::DiagnosisReset()
{
    // The next frame Handle sees decides whether the PC acknowledged the ready frame (command 00,
    // no data) sent here.
    m_readyAck = ReadyAck::Awaiting;
    return Reply(0x00, {});
}

// ---- files ------------------------------------------------------------------------

namespace {

// The zero-terminated name at `from`; empty when there is no terminator.
QString fileName(const QByteArray &data, qsizetype from)
{
    // Without a terminator the name is empty, which every caller treats as "no file".
    const qsizetype end = data.indexOf('\0', from);
    return end < 0 ? QString() : QString::fromLatin1(data.mid(from, end - from));
}

quint32 uint32LE(const QByteArray &data, qsizetype at)
{
    quint32 v = 0;
    // Reads four bytes with the lowest address least significant; the caller must ensure `at + 3`
    // is in range.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(data[at + i]);
    return v;
}

QByteArray littleEndian(quint64 v, int bytes)
{
    QByteArray out;
    // Least significant byte first: 300 with 4 gives 2C 01 00 00.
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

} // namespace

ScannerSimulator::Response ScannerSimulator::LoadProgram(const QByteArray &data)
{
    // The system id (2 bytes), then the program's name; 0x5A says there is no such program.
    const QString program = data.size() > 2 ? fileName(data, 2) : QString();
    // An empty name never looks up the store.
    const bool held = !program.isEmpty() && m_files.Find(program);
    if (!held)
        Trace(QStringLiteral("# no program \"%1\": refused").arg(program));
    // The ready or refusal frame is queued before the acknowledgement is returned, so it goes
    // through Emit first. The minimum of 1 ms makes it due after the acknowledgement, which is
    // sent with no extra delay, so the PC sees the acknowledgement first even when the delay is
    // set to 0.
    SendUnsolicited(held ? 0x00 : 0x5A, {}, std::max(programReadyDelayMs, 1));
    return Ack(0xB3);
}

ScannerSimulator::Response ScannerSimulator::FileSize(const QByteArray &data)
{
    // Two reserved bytes, then the name. A file the scanner does not hold has the size 0.
    const QString name = data.size() >= 3 ? fileName(data, 2) : QString();
    const QByteArray *file = name.isEmpty() ? nullptr : m_files.Find(name);
    if (!file)
        Trace(QStringLiteral("# no file \"%1\": size 0").arg(name));
    // The size goes as 4 bytes little-endian; a missing file answers 0 rather than refusing.
    return Reply(0xC0, littleEndian(file ? quint64(file->size()) : 0, 4));
}

ScannerSimulator::Response ScannerSimulator::FileStream(const QByteArray &data)
{
    // The whole request data is the name, starting at offset 0.
    const QString name = fileName(data, 0);
    const QByteArray *file = name.isEmpty() ? nullptr : m_files.Find(name);
    if (!file) {
        Trace(QStringLiteral("# no file \"%1\" to stream").arg(name));
        // Neither an empty response nor a missing file produces a reply; a present file is
        // answered only through the unasked piece frames below.
        return {};
    }
    // The address takes 4 of a frame's data bytes.
    const int size = std::clamp(filePieceBytes, 1, FrameCodec::kMaxData - 4);
    std::vector<int> order;
    // Piece numbers 0..n-1: a 300-byte file in 128-byte pieces gives pieces 0, 1 and 2, at offsets
    // 0, 128 and 256.
    for (qsizetype at = 0, n = 0; at < file->size(); at += size, ++n)
        order.push_back(int(n));
    // A stop-after of 2 keeps only pieces 0 and 1.
    if (m_faults.pieceStopAfter && int(order.size()) > *m_faults.pieceStopAfter)
        order.resize(size_t(*m_faults.pieceStopAfter));
    if (m_faults.pieceReorder) {
        // Swaps neighbours pairwise: 0,1,2 becomes 1,0,2, and an odd last piece stays in place.
        for (size_t i = 0; i + 1 < order.size(); i += 2)
            std::swap(order[i], order[i + 1]);
    }
    qint64 delay = 0;
    for (int n : order) {
        // A lost piece consumes no time slot, so the next piece takes its place in the schedule.
        if (m_faults.pieceLose.count(n)) {
            Trace(QStringLiteral("# piece %1 of \"%2\" lost").arg(n).arg(name));
            continue;
        }
        // The offset comes from the piece number, not the position in `order`, so reordered pieces
        // still carry their true address.
        const qsizetype at = qsizetype(n) * size;
        const QByteArray piece = littleEndian(quint64(at), 4) + file->mid(at, size);
        const int copies = m_faults.pieceDuplicate.count(n) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            // Each copy is scheduled one gap later than the previous one; SendUnsolicited also
            // adds the plan's global delay.
            SendUnsolicited(0xC4, piece, delay);
            delay += filePieceGapMs;
        }
        if (const auto pause = m_faults.piecePauses.find(n); pause != m_faults.piecePauses.end()) {
            Trace(QStringLiteral("# stream of \"%1\" pauses %2 ms after piece %3").arg(name).arg(pause->second).arg(n));
            delay += pause->second;
        }
    }
    return {};
}

ScannerSimulator::Response ScannerSimulator::FilePart(const QByteArray &data)
{
    // The refusal is a frame of 16 bytes: FF for the position and count, 00 for the CRC.
    const Response refusal{{FrameCodec::Build(0xBF, QByteArray(8, char(0xFF)) + QByteArray(8, '\0'))}, {}};
    // Request layout: position (4 bytes LE), count (4 bytes LE), then the zero-terminated name at
    // offset 8.
    const QString name = data.size() >= 9 ? fileName(data, 8) : QString();
    const QByteArray *file = name.isEmpty() ? nullptr : m_files.Find(name);
    if (!file) {
        Trace(QStringLiteral("# partial read of no file \"%1\": refused").arg(name));
        return refusal;
    }
    const quint32 pos = uint32LE(data, 0);
    const quint32 count = uint32LE(data, 4);
    // The sum is taken in 64 bits so that a large position cannot wrap. For a 100-byte file,
    // position 90 with count 20 ends at 110 and is refused.
    if (count == 0 || count > kMaxPartBytes || quint64(pos) + count > quint64(file->size())) {
        Trace(QStringLiteral("# partial read %1+%2 of \"%3\" (%4 bytes): refused")
                  .arg(pos)
                  .arg(count)
                  .arg(name)
                  .arg(file->size()));
        return refusal;
    }
    // Fault counters are used up one request at a time, and only by requests that are otherwise
    // valid.
    if (m_faults.partRefuse > 0) {
        --m_faults.partRefuse;
        Trace(QStringLiteral("# partial read refused (fault)"));
        return refusal;
    }
    const QByteArray part = file->mid(pos, count);
    quint64 crc = Crc64We::Compute(part.constData(), std::size_t(part.size()));
    if (m_faults.partBadCrc > 0) {
        --m_faults.partBadCrc;
        // Inverting every bit guarantees the CRC no longer matches the part.
        crc = ~crc;
        Trace(QStringLiteral("# partial read with a wrong CRC (fault)"));
    }
    // Position and count are echoed little-endian, but the CRC is written most significant byte
    // first.
    QByteArray trailer = littleEndian(pos, 4) + littleEndian(count, 4);
    for (int i = 7; i >= 0; --i)
        trailer.append(char((crc >> (8 * i)) & 0xFF));
    // The part goes raw, its trailer framed: the PC counts bytes until both are in.
    return {{part + FrameCodec::Build(0xBF, trailer)}, {}};
}

// ---- receiving ----------------------------------------------------------------------

void ScannerSimulator::Receive(const QByteArray &bytes)
{
    // The silence is measured before this chunk is appended, so a stale partial frame is flushed
    // as garbage rather than joined to new bytes.
    const qint64 now = m_clock.nowMs();
    if (!m_codec.IsEmpty() && now - m_lastReceiveMs >= kSilenceMs)
        Drain(true);
    m_lastReceiveMs = now;
    m_codec.Append(bytes);
    Drain(false);
}

void ScannerSimulator::Poll()
{
    // Catches the same silence when no new bytes arrive at all; the ticker stops once the link is
    // closed.
    if (!m_codec.IsEmpty() && m_clock.nowMs() - m_lastReceiveMs >= kSilenceMs)
        Drain(true);
    if (m_ticker && !m_closed)
        m_ticker();
}

void ScannerSimulator::Drain(bool silent)
{
    // Each frame is handled as soon as it is cut, so a handler's output is queued before the next
    // frame is parsed.
    while (const auto frame = m_codec.Next(silent)) {
        // Reports any garbage that preceded this frame before the frame itself is traced.
        TraceSkipped();
        Handle(*frame);
    }
    // A run of garbage still growing is reported once it ends.
    if (m_codec.IsEmpty())
        TraceSkipped();
}

void ScannerSimulator::TraceSkipped()
{
    // Taking the skipped bytes clears them in the codec, so each run is reported only once.
    const QByteArray skipped = m_codec.TakeSkipped();
    if (!skipped.isEmpty())
        Trace(QStringLiteral("# garbage skipped: ") + FrameCodec::Hex(skipped));
}

void ScannerSimulator::Handle(const QByteArray &frame)
{
    Trace(QStringLiteral("< ") + FrameCodec::Hex(frame));
    m_received << frame;
    // Byte 0 is the length, counting the command byte plus data, and byte 1 is the command. A
    // length of 3 therefore yields two data bytes starting at offset 2.
    const quint8 cmd = quint8(frame[1]);
    const QByteArray data = frame.mid(2, quint8(frame[0]) - 1);

    // The state is decided by whatever frame comes next, before any dispatch, and it leaves
    // Awaiting after exactly one frame.
    if (m_readyAck == ReadyAck::Awaiting) {
        const bool acked = cmd == kAck && data == QByteArray(1, '\0');
        m_readyAck = acked ? ReadyAck::Received : ReadyAck::Missed;
        Trace(acked ? QStringLiteral("# ready frame acknowledged")
                    : QStringLiteral("# ready frame not acknowledged: another frame came first"));
    }
    // Acknowledgements from the PC are stored and never dispatched, even if a handler is installed
    // for 0x55.
    if (cmd == kAck) {
        m_acks << frame;
        return;
    }
    const auto it = m_handlers.find(cmd);
    if (it == m_handlers.end()) {
        m_unknown << cmd;
        Trace(QStringLiteral("# unknown command %1: no reply").arg(hexByte(cmd)));
        return;
    }
    try {
        // Passing the command as the cause lets drop rules aimed at one command match its replies.
        Send(it->second(data), cmd);
    } catch (const std::exception &e) {
        // A handler that cannot build its answer costs that answer, not the simulator.
        Trace(QStringLiteral("# command %1 not answered: %2").arg(hexByte(cmd), QString::fromUtf8(e.what())));
    }
}

// ---- sending ------------------------------------------------------------------------

void ScannerSimulator::SendUnsolicited(const QString &bytesHex, qint64 delayMs)
{
    // Spaces are removed first, so "02 55" and "0255" are read the same way.
    const QString digits = QString(bytesHex).remove(QLatin1Char(' '));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    // An odd digit count or a non-hex character throws before anything is queued.
    if (!hex.match(digits).hasMatch())
        throw std::invalid_argument("SendUnsolicited: not bytes in hex: " + bytesHex.toStdString());
    // The bytes are sent as given, with no framing or checksum added, and the negative delays are
    // clamped to 0.
    Emit(QByteArray::fromHex(digits.toLatin1()), std::nullopt, m_faults.delayMs + std::max<qint64>(delayMs, 0),
         nullptr);
}

void ScannerSimulator::SendUnsolicited(quint8 cmd, const QByteArray &data, qint64 delayMs)
{
    Emit(FrameCodec::Build(cmd, data), std::nullopt, m_faults.delayMs + std::max<qint64>(delayMs, 0), nullptr);
}

void ScannerSimulator::Send(const Response &r, std::optional<quint8> cause)
{
    QByteArray batch;
    // When coalescing, every frame of this response is collected and written in a single Transmit
    // at the end.
    QByteArray *const collect = m_faults.coalesce ? &batch : nullptr;
    // Replies go before unasked frames.
    for (const QList<QByteArray> *frames : {&r.replies, &r.unsolicited}) {
        for (const QByteArray &frame : *frames) {
            // A false return means the link just closed, and the remaining frames of this list are
            // skipped.
            if (!Emit(frame, cause, m_faults.delayMs, collect))
                break;
        }
    }
    if (!batch.isEmpty())
        Transmit(batch, m_faults.delayMs);
}

bool ScannerSimulator::Emit(const QByteArray &frame, std::optional<quint8> cause, qint64 delayMs, QByteArray *batch)
{
    if (m_closed)
        return false;
    // The limit counts frames that have gone through Emit; dropped frames are not counted.
    if (m_faults.closeAfter && m_sent >= *m_faults.closeAfter) {
        // What is batched so far still goes, then the line drops.
        if (batch && !batch->isEmpty()) {
            Transmit(*batch, delayMs);
            batch->clear();
        }
        m_closed = true;
        Trace(QStringLiteral("# link closed after %1 replies").arg(m_sent));
        // Close is reserved like a zero-length write, so it falls after any paced write still
        // running, plus the requested delay.
        m_link->Close(Reserve(NowUs() + delayMs * 1000, 0) - NowUs());
        return false;
    }
    if (m_faults.drop > 0 && (!m_faults.dropCommand || m_faults.dropCommand == cause)) {
        --m_faults.drop;
        Trace(QStringLiteral("# dropped ") + FrameCodec::Hex(frame));
        // Returning true means a dropped frame does not stop the rest of the response.
        return true;
    }
    QByteArray out = frame;
    QString note;
    if (m_faults.corrupt > 0 && !out.isEmpty()) {
        --m_faults.corrupt;
        // Inverting the last byte, the checksum, makes the frame fail validation while keeping its
        // length.
        out.back() = char(~quint8(out.back()));
        note = QStringLiteral(" (checksum corrupted)");
    }
    const int copies = m_faults.duplicate > 0 ? 2 : 1;
    if (copies == 2)
        --m_faults.duplicate;
    const QString when = delayMs > 0 ? QStringLiteral(" (in %1 ms)").arg(delayMs) : QString();
    for (int copy = 0; copy < copies; ++copy) {
        if (!m_faults.stray.isEmpty())
            Trace(QStringLiteral("> ") + FrameCodec::Hex(m_faults.stray) + QStringLiteral(" (stray)") + when);
        Trace(QStringLiteral("> ") + FrameCodec::Hex(out) + note
              + (copy > 0 ? QStringLiteral(" (duplicate)") : QString()) + when);
        // Stray bytes are prepended to every copy, so a duplicated frame carries them twice.
        const QByteArray bytes = m_faults.stray + out;
        if (batch)
            batch->append(bytes);
        else
            Transmit(bytes, delayMs);
    }
    // A duplicated frame still counts once toward the close limit.
    ++m_sent;
    return true;
}

void ScannerSimulator::Transmit(const QByteArray &bytes, qint64 delayMs)
{
    const qint64 now = NowUs();
    if (m_faults.pace) {
        // Byte n (from 1) has fully arrived n byte times after the start.
        const auto byteEnd = [](qint64 n) { return n * FaultPlan::kBitsPerByte * 1000000 / FaultPlan::kBaud; };
        // The whole frame is reserved as one interval, so another frame's bytes cannot fall inside
        // it.
        const qint64 start = Reserve(now + delayMs * 1000, byteEnd(bytes.size()));
        for (qsizetype i = 0; i < bytes.size(); ++i)
            m_link->Write(bytes.sliced(i, 1), start + byteEnd(i + 1) - now);
        return;
    }
    // A zero-length reservation only moves past a paced write that is in progress; it does not
    // block later ones.
    const qint64 start = Reserve(now + delayMs * 1000, 0);
    if (m_faults.split) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            m_link->Write(bytes.sliced(i, 1), start - now);
    } else {
        m_link->Write(bytes, start - now);
    }
}

qint64 ScannerSimulator::Reserve(qint64 wantUs, qint64 durationUs)
{
    // Intervals that have already ended are discarded first, so the list holds only current and
    // future writes.
    std::erase_if(m_busy, [now = NowUs()](const auto &b) { return b.second <= now; });
    qint64 start = wantUs;
    for (const auto &[from, to] : m_busy) {
        // With [1000,3000) busy, a want of 2000 for 500 overlaps and moves to 3000. For a zero
        // duration the test reduces to from < start < to, so a start exactly at `from` stays put.
        if (start < to && start + durationUs > from)
            start = to;
    }
    if (durationUs > 0) {
        // Inserting with upper_bound keeps m_busy sorted by start, which the single pass above
        // relies on.
        const auto pos = std::upper_bound(m_busy.begin(), m_busy.end(), std::pair(start, start + durationUs));
        m_busy.insert(pos, {start, start + durationUs});
    }
    return start;
}

qint64 ScannerSimulator::NowUs() const
{
    // The clock's resolution is milliseconds; this only changes the unit.
    return m_clock.nowMs() * 1000;
}

void ScannerSimulator::Trace(const QString &line) const
{
    if (onTrace)
        onTrace(line);
}
