#pragma once

// Helpers shared by the mnu-tool tests: run the writer into memory, read records back as hex.

#include "MnuWriter.h"
#include "SourceReader.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace mnutest {

struct Produced
{
    std::map<QString, QByteArray> files;
    std::vector<std::string> errors;
};

inline Produced produce(const mnutool::MnuSource &source)
{
    Produced p;
    mnutool::MnuWriter writer(source);
    p.errors = writer.produce([&](const QString &name, const QByteArray &content) { p.files[name] = content; });
    return p;
}

inline mnutool::MnuSource parseOrFail(const std::string &json)
{
    std::vector<std::string> errors;
    auto source = mnutool::SourceReader::parse(json, errors);
    EXPECT_TRUE(source.has_value()) << (errors.empty() ? std::string() : errors.front());
    return source.value_or(mnutool::MnuSource{});
}

// Record `index` of `size` bytes as upper-case hex, bytes separated by blanks; empty when absent.
inline QString record(const QByteArray &file, int index, int size)
{
    if (qsizetype(index + 1) * size > file.size())
        return {};
    return QString::fromLatin1(file.mid(qsizetype(index) * size, size).toHex(' ').toUpper());
}

// A text field as the hex of its ISO 8859-1 bytes padded with zero bytes to `width`.
inline QString text(const QString &s, int width)
{
    QByteArray bytes = s.toLatin1();
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

inline QString zeros(int count)
{
    return QString::fromLatin1(QByteArray(count, '\0').toHex(' ').toUpper());
}

} // namespace mnutest
