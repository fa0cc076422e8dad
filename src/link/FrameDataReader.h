#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bounds-checked reads of the data bytes of a scanner frame: the scanner is not trusted,
// so a missing byte gives nothing instead of a read past the end.
class FrameDataReader
{
public:
    explicit FrameDataReader(QByteArray data) : m_data(std::move(data)) {}

    qsizetype size() const { return m_data.size(); }
    bool has(qsizetype count) const { return m_data.size() >= count; }
    const QByteArray &bytes() const { return m_data; }

    // d[k], or 0 when missing.
    int byte(qsizetype k) const { return k >= 0 && k < m_data.size() ? quint8(m_data[k]) : 0; }
    // d[k] * 256 + d[k + 1], or 0 when either byte is missing.
    int word(qsizetype k) const { return has(k + 2) && k >= 0 ? byte(k) * 256 + byte(k + 1) : 0; }
    // Big-endian IEEE single at d[k..k+3].
    std::optional<double> realBE(qsizetype k) const;
    // The bytes from d[k] up to the first 00 (or the end), as ISO 8859-1 text.
    QString textFrom(qsizetype k) const;
    // Bytes k .. first 00 at or after k (exclusive), or to the end.
    QByteArray untilZero(qsizetype k) const;

private:
    QByteArray m_data;
};
