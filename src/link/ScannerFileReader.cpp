/*
 * Reads one scanner file into a buffer sized by the announced length. Start checks that size
 * against the limits, subscribes OnPiece to the session's piece event and asks for the streamed C4
 * transfer. Step then reads the session, which passes pieces to OnPiece, until pieces stop for
 * quietMs; after that it asks for each missing range with BF part reads. The read is Done once the
 * manager reports the file complete.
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

quint64 ScannerFileReader::BytesHeld() const
{
    // The manager's byte count is capped at the file size.
    return std::min(m_manager.BytesCount(), m_manager.FileSize());
}

ScannerFileReader::State ScannerFileReader::Fail(const QString &error)
{
    m_error = error;
    m_state = State::Failed;
    // Dropping the subscription stops OnPiece from hearing more pieces for a read that has ended.
    m_piecesToken.Reset();
    AddDebug(QStringLiteral("Leitura do arquivo ") + m_name + QStringLiteral(" falhou: ") + error);
    return m_state;
}

void ScannerFileReader::OnPiece(const QByteArray &data)
{
    if (m_state != State::Streaming && m_state != State::Fetching)
        return;
    // Four address bytes and at least one data byte.
    if (data.size() < 5)
        return;
    quint64 address = 0;
    // The address is little-endian, data[0] least significant: 10 00 00 00 gives 16.
    for (int i = 3; i >= 0; --i)
        address = (address << 8) | quint8(data[i]);
    const QByteArray bytes = data.mid(4);
    // The address comes from the scanner: a piece outside the announced size must not write
    // past the buffer.
    if (address >= quint64(m_buffer.size()) || quint64(bytes.size()) > quint64(m_buffer.size()) - address) {
        AddDebug(QStringLiteral("Peça fora do arquivo - Pos: ") + QString::number(address) + QStringLiteral(" - Qtd: ")
                 + QString::number(bytes.size()));
        return;
    }
    // The time is taken even for a repeated piece, so a scanner still sending keeps the read in
    // Streaming.
    m_lastPieceMs = m_clock.nowMs();
    if (m_manager.GetByAddress(address))
        return;
    // The buffer is written only when the manager accepts the piece, so both hold the same ranges.
    if (m_manager.AddInPos(address, TClass_FileBytesReceived(address, HexaFromBytes(bytes)))) {
        std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + qsizetype(address));
        ++m_pieces;
    }
}

bool ScannerFileReader::Start(const QString &name)
{
    m_name = name;
    m_error.clear();
    m_state = State::Idle;
    // Every field a previous read set is reset, so one reader can run reads in turn.
    m_manager = TClass_FileBytesReceivedManager();
    m_buffer.clear();
    m_pieces = m_partReads = m_failedParts = m_failedInRow = 0;
    m_startMs = m_clock.nowMs();

    const qint64 size = m_session.RequestFileSize(name);
    if (size <= 0) {
        Fail(QStringLiteral("the scanner reports no file \"%1\" (no size)").arg(name));
        return false;
    }
    if (quint64(size) < m_limits.minFileBytes) {
        Fail(QStringLiteral("the scanner announces %1 bytes for \"%2\"; a scanner file has at least %3")
                 .arg(size)
                 .arg(name)
                 .arg(m_limits.minFileBytes));
        return false;
    }
    if (quint64(size) > m_limits.maxFileBytes) {
        Fail(QStringLiteral("the scanner announces %1 bytes for \"%2\"; at most %3 are read")
                 .arg(size)
                 .arg(name)
                 .arg(m_limits.maxFileBytes));
        return false;
    }
    m_manager.SetFileSize(quint64(size));
    m_buffer = QByteArray(qsizetype(size), '\0');

    // Heard for this read only, next to whoever else listens.
    m_piecesToken =
        m_session.Event_FileBytesReceived.Subscribe([this](const HexaString &data) { OnPiece(HexaToBytes(data)); });
    m_state = State::Streaming;
    if (!m_session.RequestFileBytesC4(name)) {
        Fail(QStringLiteral("cannot ask for \"%1\"").arg(name));
        return false;
    }
    m_lastPieceMs = m_clock.nowMs();
    return true;
}

ScannerFileReader::State ScannerFileReader::Step()
{
    if (m_state != State::Streaming && m_state != State::Fetching)
        return m_state;
    // A scanner that repeats pieces for ever must not hold the read for ever.
    if (m_clock.nowMs() - m_startMs > m_limits.deadlineMs)
        return Fail(QStringLiteral("\"%1\" is still incomplete after %2 ms").arg(m_name).arg(m_limits.deadlineMs));
    if (!m_session.GetConectado())
        return Fail(QStringLiteral("the connection was lost"));
    if (m_state == State::Streaming)
        StepStream();
    else
        StepPart();
    // Completion is checked after either step, so the piece or part that fills the last hole ends
    // the read in the same call.
    if (m_state != State::Failed && m_manager.FileComplete()) {
        AddDebug(QStringLiteral("Arquivo recebido com sucesso: ") + m_name);
        m_piecesToken.Reset();
        m_state = State::Done;
    }
    return m_state;
}

void ScannerFileReader::StepStream()
{
    QString erro;
    m_session.FazerLeitura(erro);
    if (m_manager.FileComplete())
        return;
    // Once pieces have stopped for longer than quietMs, the remaining holes are asked for one part
    // at a time.
    if (m_clock.nowMs() - m_lastPieceMs > m_limits.quietMs) {
        AddDebug(QStringLiteral("Parou de mandar o C4 - completar o arquivo: ") + m_name);
        m_state = State::Fetching;
    }
}

void ScannerFileReader::StepPart()
{
    quint64 pos = 0;
    quint64 count = 0;
    m_manager.GetBuraco(pos, count);
    // Position 0 is a range like any other: only a count of 0 means nothing is missing.
    if (count == 0 || pos >= quint64(m_buffer.size())) {
        Fail(QStringLiteral("\"%1\": the received pieces overlap; no missing range to ask for").arg(m_name));
        return;
    }
    // Example: a hole of 3000 bytes at 1000 with maxPartBytes 512 asks for bytes 1000 to 1511;
    // later Steps ask for the rest.
    count = std::min<quint64>({count, m_limits.maxPartBytes, quint64(m_buffer.size()) - pos});
    ++m_partReads;
    if (!m_session.RequestFileBytesBF(m_name, quint32(pos), quint32(count))) {
        ++m_failedParts;
        // A failed part read is tried again on the next Step; the read fails once maxFailedParts
        // attempts in a row have failed.
        if (++m_failedInRow >= m_limits.maxFailedParts)
            Fail(QStringLiteral("\"%1\": %2 part reads in a row failed (bytes %3 to %4)")
                     .arg(m_name)
                     .arg(m_failedInRow)
                     .arg(pos)
                     .arg(pos + count - 1));
        return;
    }
    const QByteArray part = HexaToBytes(m_session.GetPartialFileBytesReceived());
    if (quint64(part.size()) != count) {
        Fail(QStringLiteral("\"%1\": a part of %2 bytes came for %3 asked").arg(m_name).arg(part.size()).arg(count));
        return;
    }
    m_failedInRow = 0;
    // Stream pieces that came with the answer are already placed; one may start where the part
    // does. The part's bytes are checked, so they go to the buffer either way.
    m_manager.AddInPos(pos, TClass_FileBytesReceived(pos, HexaFromBytes(part)));
    std::copy(part.begin(), part.end(), m_buffer.begin() + qsizetype(pos));
}

std::optional<QByteArray> ScannerFileReader::Read(const QString &name, QString &error)
{
    if (Start(name)) {
        // Step's result ends the loop on Done and m_state on Failed; the clock sleeps 1 ms between
        // steps.
        while (Step() != State::Done && m_state != State::Failed)
            m_clock.sleepMs(1);
    }
    error = m_error;
    // On success error is empty, because Start cleared it and Fail never ran.
    if (m_state != State::Done)
        return std::nullopt;
    return m_buffer;
}
