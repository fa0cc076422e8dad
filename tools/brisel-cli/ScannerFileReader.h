#pragma once

#include "TClass_FileBytesReceivedManager.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Clock;
class TClass_Brisel;

// Reads one file stored on the scanner as the result screens do: the size (C0), the
// streamed pieces (C4) assembled by address, then every missing range fetched as a part
// with its CRC (BF), until the file is complete. Bounded in time and in part reads.
class ScannerFileReader
{
public:
    struct Limits
    {
        // The stream is taken as over after this long without a new piece.
        qint64 quietMs = 1000;
        // The whole read gives up after this long.
        qint64 deadlineMs = 120000;
        // Failed part reads in a row before giving up.
        int maxFailedParts = 5;
        // A larger part is fetched in several reads.
        quint32 maxPartBytes = 4096;
        // A size the scanner announces above this is not believed.
        quint64 maxFileBytes = 16 * 1024 * 1024;
    };

    ScannerFileReader(TClass_Brisel &session, Clock &clock, Limits limits);
    ScannerFileReader(TClass_Brisel &session, Clock &clock) : ScannerFileReader(session, clock, Limits{}) {}

    // The file's bytes; nothing, with the reason in `error`, when it cannot be read whole.
    std::optional<QByteArray> Read(const QString &name, QString &error);

    // What the last read took, for reports and tests.
    int PiecesReceived() const { return m_pieces; }
    int PartReads() const { return m_partReads; }
    int FailedPartReads() const { return m_failedParts; }

private:
    void OnPiece(const QByteArray &data);
    bool FetchMissing(const QString &name, qint64 start, QString &error);

    TClass_Brisel &m_session;
    Clock &m_clock;
    Limits m_limits;
    TClass_FileBytesReceivedManager m_manager;
    QByteArray m_buffer;
    qint64 m_lastPieceMs = 0;
    int m_pieces = 0;
    int m_partReads = 0;
    int m_failedParts = 0;
};
