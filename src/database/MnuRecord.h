#pragma once

#include <QString>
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

    quint8 u8(int _offset) const;
    quint16 u16(int _offset) const;
    quint32 u32(int _offset) const;
    quint64 u64(int _offset) const;
    // f32 held as a double.
    double f32(int _offset) const;
    // ISO 8859-1 text up to the first zero byte or the end of the field, trimmed.
    QString text(int _offset, int _width) const;
    // The same without trimming (the title tables keep their blanks).
    QString rawText(int _offset, int _width) const;

    // FF FF FF FF at the start ends a table. Records under four bytes carry no marker:
    // the test would read into the next record.
    bool isEndMarker() const;

    // Leading and trailing blanks and control characters (codes up to 0x20) removed.
    static QString trimText(const QString &_text);

private:
    bool fits(int _offset, int _width) const
    {
        return _offset >= 0 && _width >= 0 && _offset <= FSize - _width;
    }
    quint64 littleEndian(int _offset, int _width) const;

    const char *FData;
    int FSize;
};
