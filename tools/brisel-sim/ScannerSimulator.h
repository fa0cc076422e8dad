#pragma once

#include "VocabularioBrisel.h"
#include "FaultPlan.h"
#include "FrameCodec.h"
#include "ScannerFiles.h"
#include "ScannerProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class SimLink;

// The byte of a command of the protocol's vocabulary.
constexpr quint8 ByteComando(TComandoBrisel _c)
{
    return quint8(_c);
}

// The scanner's side of the framed protocol. Cuts the PC's bytes into frames, answers
// each command through a table from command byte to handler, and sends the answers
// through the fault rules to its link. Acknowledgements from the PC (CMD 55) are recorded
// and never answered; commands without a handler get no reply.
class ScannerSimulator
{
public:
    // What a handler sends: its replies, then frames that follow them unasked.
    struct Response
    {
        QList<QByteArray> replies;
        QList<QByteArray> unsolicited;
    };
    using Handler = std::function<Response(const QByteArray &data)>;

    // Whether the PC acknowledged the ready frame that ends a diagnosis reset.
    enum class ReadyAck { NotSent, Awaiting, Received, Missed };

    static constexpr quint8 kAck = 0x55;
    // The PC writes a frame at once: bytes left incomplete this long are garbage.
    static constexpr qint64 kSilenceMs = 200;

    ScannerSimulator(ScannerProfile profile, std::unique_ptr<SimLink> link, Clock &clock);
    ~ScannerSimulator();
    ScannerSimulator(const ScannerSimulator &) = delete;
    ScannerSimulator &operator=(const ScannerSimulator &) = delete;

    // Replaces the handler of `cmd`; an empty one removes it.
    void SetHandler(quint8 cmd, Handler handler);
    // Whether `cmd` has a handler (commands without one get no reply).
    bool Handles(quint8 cmd) const { return m_handlers.count(cmd) > 0; }
    // Back to the identification commands only.
    void ResetHandlers() { InstallHandlers(); }
    // Runs on every Poll: whatever the scanner sends on its own time.
    void SetTicker(std::function<void()> ticker) { m_ticker = std::move(ticker); }
    void SetFaults(const FaultPlan &plan) { m_faults = plan; }
    // The rules with what is left of their counts.
    const FaultPlan &Faults() const { return m_faults; }
    const ScannerProfile &Profile() const { return m_profile; }
    // The files read with C0 (size), C4 (streamed in pieces) and BF (one part with a CRC).
    ScannerFiles &Files() { return m_files; }
    const ScannerFiles &Files() const { return m_files; }

    // A streamed read sends pieces of this many bytes, one every filePieceGapMs.
    int filePieceBytes = 128;
    int filePieceGapMs = 2;
    // Without a vehicle, a program load (B3) is accepted when its program file is among the
    // files, the ready frame following this long after the acknowledgement.
    int programReadyDelayMs = 300;
    // A partial read asks for at most this many bytes; more is a bad request.
    static constexpr quint32 kMaxPartBytes = 1024 * 1024;
    SimLink &Link() { return *m_link; }

    // Bytes from the PC (the link calls this).
    void Receive(const QByteArray &bytes);
    // Called while the link is idle, so that garbage in front of a frame gives way after
    // a silence even when no more bytes come.
    void Poll();

    // Sends a frame nobody asked for, `delayMs` from now, through the fault rules. The
    // text form is sent as given, well formed or not ("02 55 80 FF 29").
    void SendUnsolicited(const QString &bytesHex, qint64 delayMs = 0);
    void SendUnsolicited(quint8 cmd, const QByteArray &data, qint64 delayMs = 0);

    const QList<QByteArray> &ReceivedFrames() const { return m_received; }
    // The PC's acknowledgement frames, in arrival order.
    const QList<QByteArray> &AcksReceived() const { return m_acks; }
    const QList<quint8> &UnknownCommands() const { return m_unknown; }
    ReadyAck ReadyAckState() const { return m_readyAck; }
    bool LinkClosed() const { return m_closed; }

    // One line per frame received ("< ...") or sent ("> ..."), and "# ..." notes.
    std::function<void(const QString &)> onTrace;

    // Frame builders for handlers.
    static Response Reply(quint8 cmd, const QByteArray &data);
    static Response Ack(quint8 cmd);

private:
    void InstallHandlers();
    Response Identification() const;
    Response EcuIdentification(const QByteArray &data);
    Response DiagnosisReset();
    Response LoadProgram(const QByteArray &data);
    Response FileSize(const QByteArray &data);
    Response FileStream(const QByteArray &data);
    Response FilePart(const QByteArray &data);

    void Drain(bool silent);
    void Handle(const QByteArray &frame);
    void Send(const Response &r, std::optional<quint8> cause);
    // Puts one frame through the fault rules; false once the link is closed.
    bool Emit(const QByteArray &frame, std::optional<quint8> cause, qint64 delayMs, QByteArray *batch);
    void Transmit(const QByteArray &bytes, qint64 delayMs);
    // The first start at or after `wantUs` where `durationUs` of line time is free.
    qint64 Reserve(qint64 wantUs, qint64 durationUs);
    qint64 NowUs() const;
    void Trace(const QString &line) const;
    void TraceSkipped();

    ScannerProfile m_profile;
    ScannerFiles m_files;
    std::unique_ptr<SimLink> m_link;
    Clock &m_clock;
    std::map<quint8, Handler> m_handlers;
    std::function<void()> m_ticker;
    FaultPlan m_faults;
    FrameCodec m_codec;
    qint64 m_lastReceiveMs = 0;
    // Paced writes on the line, [start, end) in microseconds by start: a write that
    // would overlap one waits for its end, so bytes of two frames never interleave.
    std::vector<std::pair<qint64, qint64>> m_busy;
    int m_sent = 0;
    bool m_closed = false;
    ReadyAck m_readyAck = ReadyAck::NotSent;
    QList<QByteArray> m_received;
    QList<QByteArray> m_acks;
    QList<quint8> m_unknown;
};
