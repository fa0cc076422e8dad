#pragma once

#include "EventSlot.h"
#include "TClass_FileBytesReceivedManager.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Clock;
class TClass_Brisel;

// Reads one file stored on the scanner: the size (C0), the streamed pieces (C4) assembled by
// address, then every missing range fetched as a part with its CRC (BF), until the file is
// complete. Bounded in time and in part reads.
//
// Driven in steps, so that a screen runs it from its step timer and stays responsive; Read()
// runs the steps to the end for a console. The session must outlive the reader.
class ScannerFileReader
{
public:
    struct Limits
    {
        // The stream is taken as over only after more than this without a new piece: the
        // scanner pauses between pieces while it reads its card.
        qint64 quietMs = 3000;
        // The whole read gives up after this long.
        qint64 deadlineMs = 120000;
        // Failed part reads in a row before giving up.
        int maxFailedParts = 5;
        // A larger part is fetched in several reads.
        quint32 maxPartBytes = 4096;
        // Every file the scanner writes starts with an 8-byte header: a smaller size is no file.
        quint64 minFileBytes = 8;
        // A size the scanner announces above this is not believed.
        quint64 maxFileBytes = 16 * 1024 * 1024;
    };

    enum class State { Idle, Streaming, Fetching, Done, Failed };

    ScannerFileReader(TClass_Brisel &session, Clock &clock, Limits limits);
    ScannerFileReader(TClass_Brisel &session, Clock &clock) : ScannerFileReader(session, clock, Limits{}) {}

    // Asks for the size and the stream. False, with the reason in Error(), when the file
    // cannot be read.
    bool Start(const QString &name);
    // One piece of work: a read of the link while the stream comes, then one part read per
    // call. Gives the state after it.
    State Step();
    // Start() and Step() until the end: the file's bytes, or nothing with the reason in `error`.
    std::optional<QByteArray> Read(const QString &name, QString &error);

    State GetState() const { return m_state; }
    QString Error() const { return m_error; }
    // The whole file once Done.
    const QByteArray &Bytes() const { return m_buffer; }
    quint64 FileSize() const { return m_manager.FileSize(); }
    // For progress: how many of the file's bytes are in.
    quint64 BytesHeld() const;

    // What the last read took, for reports and tests.
    int PiecesReceived() const { return m_pieces; }
    int PartReads() const { return m_partReads; }
    int FailedPartReads() const { return m_failedParts; }

private:
    void OnPiece(const QByteArray &data);
    void StepStream();
    void StepPart();
    State Fail(const QString &error);

    TClass_Brisel &m_session;
    Clock &m_clock;
    Limits m_limits;
    QString m_name;
    State m_state = State::Idle;
    QString m_error;
    TClass_FileBytesReceivedManager m_manager;
    QByteArray m_buffer;
    EventToken m_piecesToken;
    qint64 m_startMs = 0;
    qint64 m_lastPieceMs = 0;
    int m_pieces = 0;
    int m_partReads = 0;
    int m_failedParts = 0;
    int m_failedInRow = 0;
};
