/*
 * Fills a fixed-size, zero-initialised byte record field by field at offsets the caller gives,
 * writing integers least significant byte first, floats as their 32-bit IEEE bit pattern and text
 * as ISO 8859-1. Each put that can fail checks its value first. On failure it adds a message
 * naming the item and field to the shared ErrorList. Integers and floats then store 0, while text
 * leaves its zero bytes in place, so the layout holds and later puts still run. finish() makes one
 * last check on the whole record and hands back the bytes.
 */
#include "RecordBuilder.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace mnutool {

// The record starts as size zero bytes. These also pad short texts and stand in for any field that
// failed its check.
RecordBuilder::RecordBuilder(int size, std::string item, ErrorList &errors)
    : m_bytes(size, '\0'), m_item(std::move(item)), m_errors(errors)
{
}

void RecordBuilder::unsignedField(int offset, int width, std::int64_t value, const char *field)
{
    // This is the largest value that fits width bytes: width 2 gives (1 << 16) - 1 = 65535. Width
    // 8 would shift by 64, so it takes UINT64_MAX directly.
    const std::uint64_t max = width >= 8 ? UINT64_MAX : (std::uint64_t{1} << (8 * width)) - 1;
    if (value < 0 || static_cast<std::uint64_t>(value) > max) {
        m_errors.add(m_item + ": " + field + " " + std::to_string(value) + " is out of range 0.."
                     + std::to_string(max));
        value = 0;
    }
    auto v = static_cast<std::uint64_t>(value);
    // Bytes are stored little-endian: 300 in a 2-byte field stores 0x2C, then 0x01.
    for (int i = 0; i < width; ++i)
        m_bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void RecordBuilder::u8(int offset, std::int64_t value, const char *field)
{
    unsignedField(offset, 1, value, field);
}

void RecordBuilder::u16(int offset, std::int64_t value, const char *field)
{
    unsignedField(offset, 2, value, field);
}

void RecordBuilder::u32(int offset, std::int64_t value, const char *field)
{
    unsignedField(offset, 4, value, field);
}

// A u64 field takes the full unsigned range, so there is nothing to check.
void RecordBuilder::u64(int offset, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        m_bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void RecordBuilder::f32(int offset, double value, const char *field)
{
    // A finite double above FLT_MAX, such as 1e39, would turn into infinity as a float, so it is
    // refused like NaN.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        std::ostringstream s;
        s << m_item << ": " << field << " " << value << " is not a finite 32-bit number";
        m_errors.add(s.str());
        value = 0;
    }
    const auto f = static_cast<float>(value);
    std::uint32_t bits = 0;
    // memcpy moves the float's bit pattern into an integer without breaking aliasing rules. The
    // integer is then stored least significant byte first, as u32 does.
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void RecordBuilder::raw(int offset, const std::uint8_t *bytes, int count)
{
    std::memcpy(m_bytes.data() + offset, bytes, count);
}

std::string RecordBuilder::fieldName(const char *field, const char *language) const
{
    std::string name = field;
    if (language)
        name += std::string(" (") + language + ")";
    return name;
}

// Decodes one UTF-8 sequence at a time from its lead byte (1 to 4 bytes) and accepts only code
// points up to U+00FF, each of which is one ISO 8859-1 byte. For example, C3 A9 gives (0x03 << 6)
// | 0x29 = 0xE9, kept as one byte, while E2 82 AC gives U+20AC and fails.
bool RecordBuilder::toLatin1(const std::string &utf8, std::string &latin1, std::string &why)
{
    latin1.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            why = "invalid UTF-8";
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must lie inside the string.
        if (extra > 0 && i + extra >= utf8.size()) {
            why = "invalid UTF-8";
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) {
                why = "invalid UTF-8";
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        i += extra + 1;
        if (cp > 0xFF) {
            std::ostringstream s;
            s << "the character U+" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << cp
              << " outside ISO 8859-1";
            why = s.str();
            return false;
        }
        latin1.push_back(static_cast<char>(cp));
    }
    return true;
}

namespace {
bool isControl(unsigned char c)
{
    // This covers the C0 controls, DEL and the C1 range 0x80..0x9F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}
bool isBlankOrControl(unsigned char c)
{
    return c == ' ' || isControl(c);
}
} // namespace

void RecordBuilder::text(int offset, int width, const std::string &utf8, const char *field, const char *language,
                         Trim trim)
{
    const std::string name = fieldName(field, language);
    std::string latin1;
    std::string why;
    // Checks run in the order encoding, control characters, outer blanks, length. The first
    // failure reports and returns, leaving the field as zero bytes.
    if (!toLatin1(utf8, latin1, why)) {
        m_errors.add(m_item + ": " + name + " \"" + utf8 + "\" has " + why);
        return;
    }
    for (unsigned char c : latin1) {
        if (isControl(c)) {
            m_errors.add(m_item + ": " + name + " \"" + utf8 + "\" has a control character");
            return;
        }
    }
    // The loader trims these fields: blanks at either end would not come back.
    if (trim == Trim::Trimmed && !latin1.empty()
        && (isBlankOrControl(latin1.front()) || isBlankOrControl(latin1.back()))) {
        m_errors.add(m_item + ": " + name + " \"" + utf8 + "\" begins or ends with a blank");
        return;
    }
    // The width counts ISO 8859-1 bytes, so "é" takes one byte here though it takes two in UTF-8.
    // A shorter text keeps the zero bytes after it.
    if (static_cast<int>(latin1.size()) > width) {
        m_errors.add(m_item + ": " + name + " \"" + utf8 + "\" is " + std::to_string(latin1.size())
                     + " bytes, longer than its " + std::to_string(width) + "-byte field");
        return;
    }
    std::memcpy(m_bytes.data() + offset, latin1.data(), latin1.size());
}

const QByteArray &RecordBuilder::finish()
{
    // This only reports; the bytes are returned either way.
    if (m_bytes.size() >= 4 && static_cast<unsigned char>(m_bytes[0]) == 0xFF
        && static_cast<unsigned char>(m_bytes[1]) == 0xFF && static_cast<unsigned char>(m_bytes[2]) == 0xFF
        && static_cast<unsigned char>(m_bytes[3]) == 0xFF)
        m_errors.add(m_item + ": the record would begin FF FF FF FF and end its table");
    return m_bytes;
}

} // namespace mnutool
