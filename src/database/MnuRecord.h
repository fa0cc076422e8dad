#pragma once

#include <QString>
#include <QtEndian>
#include <QtGlobal>

// One fixed-size record of a database table, read straight from the file's bytes. Numbers
// are little-endian; a field that does not fit in the record reads as 0 or empty text, so a
// layout mistake can never read outside the record. Gives the same values as taking the
// record as hex text and reading it with the HexaString helpers.
class MnuRecord
{
public:
    MnuRecord(const char *_data, int _size) : FData(_data), FSize(_data ? _size : 0) {}

    int size() const { return FSize; }

    // Inline: the bulk load reads millions of fields.
    quint8 u8(int _offset) const { return fits(_offset, 1) ? quint8(FData[_offset]) : 0; }
    quint16 u16(int _offset) const { return fits(_offset, 2) ? qFromLittleEndian<quint16>(FData + _offset) : 0; }
    quint32 u32(int _offset) const { return fits(_offset, 4) ? qFromLittleEndian<quint32>(FData + _offset) : 0; }
    quint64 u64(int _offset) const { return fits(_offset, 8) ? qFromLittleEndian<quint64>(FData + _offset) : 0; }
    // f32 held as a double.
    double f32(int _offset) const;
    // ISO 8859-1 text up to the first zero byte or the end of the field, trimmed.
    QString text(int _offset, int _width) const;
    // The same without trimming (the title tables keep their blanks).
    QString rawText(int _offset, int _width) const;
    // text() appended to _destino, without a string of its own.
    void appendText(QString &_destino, int _offset, int _width) const;
    // The field's bytes, for comparing or hashing without decoding; null when it does not fit.
    const char *bytes(int _offset, int _width) const { return fits(_offset, _width) ? FData + _offset : nullptr; }

    // FF FF FF FF at the start ends a table. Records under four bytes carry no marker:
    // the test would read into the next record.
    bool isEndMarker() const
    {
        return FSize >= 4 && quint8(FData[0]) == 0xFF && quint8(FData[1]) == 0xFF && quint8(FData[2]) == 0xFF
               && quint8(FData[3]) == 0xFF;
    }

    // Leading and trailing blanks and control characters (codes up to 0x20) removed.
    static QString trimText(const QString &_text);

private:
    bool fits(int _offset, int _width) const { return _offset >= 0 && _width >= 0 && _offset <= FSize - _width; }
    const char *FData;
    int FSize;
};
