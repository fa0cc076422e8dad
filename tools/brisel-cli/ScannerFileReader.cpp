/*
 * Reads one scanner file into a zero-filled buffer of the announced size. Read asks for the size,
 * subscribes OnPiece to the session's streamed pieces and polls the session until the file is
 * complete or the stream goes quiet. FetchMissing then requests each remaining hole as a part. The
 * piece manager and the buffer are shared state that each Read resets: the manager tracks which
 * ranges are held, and the buffer holds their bytes. The deadline covers both phases, measured
 * from the same start.
 */
#include "ScannerFileReader.h"

#include "Clock.h"
#include "HexaString.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <algorithm>

ScannerFileReader::ScannerFileReader(TClass_Brisel &session, Clock &clock, Limits limits)
    : m_session(session), m_clock(clock), m_limits(limits)
{
}

void ScannerFileReader::OnPiece(const QByteArray &data)
{
    // A piece needs four address bytes and at least one data byte.
    if (data.size() < 5)
        return;
    quint64 address = 0;
    // The address is little-endian: leading bytes 10 20 00 00 give 0x2010.
    for (int i = 3; i >= 0; --i)
        address = (address << 8) | quint8(data[i]);
    const QByteArray bytes = data.mid(4);
    // A piece outside the announced size is not the file's: it must not write past the buffer.
    if (address >= quint64(m_buffer.size()) || quint64(bytes.size()) > quint64(m_buffer.size()) - address) {
        AddDebug(QStringLiteral("Peça fora do arquivo - Pos: ") + QString::number(address) + QStringLiteral(" - Qtd: ")
                 + QString::number(bytes.size()));
        return;
    }
    // Any in-range piece, even a repeat, restarts the quiet timer, so only the deadline stops
    // endless repeats.
    m_lastPieceMs = m_clock.nowMs();
    // A piece at an address already held is dropped.
    if (m_manager.GetByAddress(address))
        return;
    if (m_manager.AddInPos(address, TClass_FileBytesReceived(address, HexaFromBytes(bytes)))) {
        // Bytes are copied only when the manager accepts the piece, so the buffer and the manager
        // agree.
        std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + qsizetype(address));
        ++m_pieces;
    }
}

std::optional<QByteArray> ScannerFileReader::Read(const QString &name, QString &error)
{
    error.clear();
    // Counters and manager start fresh, so the statistics describe this read only.
    m_manager = TClass_FileBytesReceivedManager();
    m_pieces = m_partReads = m_failedParts = 0;
    const qint64 start = m_clock.nowMs();

    const qint64 size = m_session.RequestFileSize(name);
    if (size <= 0) {
        error = QStringLiteral("the scanner reports no file \"%1\" (no size)").arg(name);
        return std::nullopt;
    }
    if (quint64(size) > m_limits.maxFileBytes) {
        error = QStringLiteral("the scanner announces %1 bytes for \"%2\"; at most %3 are read")
                    .arg(size)
                    .arg(name)
                    .arg(m_limits.maxFileBytes);
        return std::nullopt;
    }
    m_manager.SetFileSize(quint64(size));
    m_buffer = QByteArray(qsizetype(size), '\0');

    // Heard for this read only, next to whoever else listens.
    const EventToken pieces =
        m_session.Event_FileBytesReceived.Subscribe([this](const HexaString &data) { OnPiece(HexaToBytes(data)); });
    if (!m_session.RequestFileBytesC4(name)) {
        error = QStringLiteral("cannot ask for \"%1\"").arg(name);
        return std::nullopt;
    }
    // The quiet window starts once the stream is requested.
    m_lastPieceMs = m_clock.nowMs();
    // Each pass polls the session and sleeps 1 ms on the clock. The loop ends when the file is
    // complete or no piece has come for longer than quietMs.
    while (!m_manager.FileComplete() && m_clock.nowMs() - m_lastPieceMs <= m_limits.quietMs) {
        // A scanner that repeats pieces for ever must not hold the read for ever.
        if (m_clock.nowMs() - start > m_limits.deadlineMs) {
            error = QStringLiteral("\"%1\" is still incomplete after %2 ms").arg(name).arg(m_limits.deadlineMs);
            return std::nullopt;
        }
        if (!m_session.GetConectado()) {
            error = QStringLiteral("the connection was lost");
            return std::nullopt;
        }
        QString erro;
        m_session.FazerLeitura(erro);
        m_clock.sleepMs(1);
    }
    // Holes remain only after the stream went quiet; they are then fetched by part.
    if (!m_manager.FileComplete() && !FetchMissing(name, start, error))
        return std::nullopt;
    return m_buffer;
}

bool ScannerFileReader::FetchMissing(const QString &name, qint64 start, QString &error)
{
    // Counts consecutive failures only; a part that arrives resets it.
    int failedInRow = 0;
    while (!m_manager.FileComplete()) {
        if (m_clock.nowMs() - start > m_limits.deadlineMs) {
            error = QStringLiteral("\"%1\" is still incomplete after %2 ms").arg(name).arg(m_limits.deadlineMs);
            return false;
        }
        quint64 pos = 0;
        quint64 count = 0;
        m_manager.GetBuraco(pos, count);
        // Incomplete yet with no hole means the pieces cannot be fitted into one file.
        if (count == 0 || pos >= quint64(m_buffer.size())) {
            error = QStringLiteral("\"%1\": the received pieces overlap; no missing range to ask for").arg(name);
            return false;
        }
        // For a hole of 10000 bytes at 8000 in a 20000-byte file, min(10000, 4096, 12000) gives
        // 4096; the rest of the hole is asked for in later passes.
        count = std::min<quint64>({count, m_limits.maxPartBytes, quint64(m_buffer.size()) - pos});
        ++m_partReads;
        if (!m_session.RequestFileBytesBF(name, quint32(pos), quint32(count))) {
            ++m_failedParts;
            if (++failedInRow >= m_limits.maxFailedParts) {
                error = QStringLiteral("\"%1\": %2 part reads in a row failed (bytes %3 to %4)")
                            .arg(name)
                            .arg(failedInRow)
                            .arg(pos)
                            .arg(pos + count - 1);
                return false;
            }
            // Nothing was added, so the next pass asks for the same hole again.
            continue;
        }
        const QByteArray part = HexaToBytes(m_session.GetPartialFileBytesReceived());
        // A part must match the asked length exactly, or it could not be placed.
        if (quint64(part.size()) != count) {
            error =
                QStringLiteral("\"%1\": a part of %2 bytes came for %3 asked").arg(name).arg(part.size()).arg(count);
            return false;
        }
        failedInRow = 0;
        if (!m_manager.AddInPos(pos, TClass_FileBytesReceived(pos, HexaFromBytes(part)))) {
            error = QStringLiteral("\"%1\": the part at %2 cannot be placed among the pieces").arg(name).arg(pos);
            return false;
        }
        std::copy(part.begin(), part.end(), m_buffer.begin() + qsizetype(pos));
    }
    return true;
}
