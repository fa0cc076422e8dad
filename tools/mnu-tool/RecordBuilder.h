#pragma once

#include "ErrorList.h"

#include <QByteArray>

#include <cstdint>
#include <string>

namespace mnutool {

// One fixed-size record. Every put checks that the value survives the field unchanged and
// otherwise reports the item and field; the record is still filled so that layout work can go on.
class RecordBuilder
{
public:
    enum class Trim { Trimmed, Untrimmed };

    RecordBuilder(int size, std::string item, ErrorList &errors);

    void u8(int offset, std::int64_t value, const char *field);
    void u16(int offset, std::int64_t value, const char *field);
    void u32(int offset, std::int64_t value, const char *field);
    void u64(int offset, std::uint64_t value);
    void f32(int offset, double value, const char *field);
    void raw(int offset, const std::uint8_t *bytes, int count);
    // UTF-8 text stored as ISO 8859-1; `language` is named in messages when not empty.
    void text(int offset, int width, const std::string &utf8, const char *field, const char *language = nullptr,
              Trim trim = Trim::Trimmed);

    // The record; reports a record that would read as the end marker of its table.
    const QByteArray &finish();

    // UTF-8 to ISO 8859-1; false (with the offending character in `why`) when not possible.
    static bool toLatin1(const std::string &utf8, std::string &latin1, std::string &why);

private:
    void unsignedField(int offset, int width, std::int64_t value, const char *field);
    std::string fieldName(const char *field, const char *language) const;

    QByteArray m_bytes;
    std::string m_item;
    ErrorList &m_errors;
};

} // namespace mnutool
