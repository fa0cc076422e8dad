// `mnu-tool crc` and `mnu-tool crc-list` as a user runs them, checked against a bit-at-a-time
// CRC-64/WE written here from the algorithm's definition.

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace {

// Works MSB first, one bit at a time. The register starts as all ones and each byte is XORed into
// its top eight bits. On each shift the polynomial is XORed in when the bit shifted out was set.
// The final register is inverted, with no reflection of input or output.
quint64 BitwiseCrc64We(const QByteArray &data)
{
    quint64 reg = ~0ull;
    for (const char c : data) {
        reg ^= quint64(quint8(c)) << 56;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & (1ull << 63)) ? (reg << 1) ^ 0x42F0E1EBA9EA3693ull : reg << 1;
    }
    return ~reg;
}

ToolRun MnuTool(const QStringList &args)
{
    // The executable path comes from the MNU_TOOL_EXE macro.
    return RunTool(QStringLiteral(MNU_TOOL_EXE), args);
}

class MnuCrcCommand : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Random files of awkward sizes (empty, one byte, around the tool's block sizes).
    std::map<QString, QByteArray> WriteRandomFiles(const QString &folder)
    {
        // A fixed seed gives the same files on every run.
        std::mt19937 gen(2024);
        std::map<QString, QByteArray> files;
        const std::vector<int> sizes{0, 1, 9, 15, 16, 17, 255, 256, 4097, 65536 + 3, (1 << 20) + 77};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            QByteArray bytes(sizes[i], Qt::Uninitialized);
            for (char &c : bytes)
                c = char(gen());
            // The files are named M100.MNU to M110.MNU, one per size. The map keeps them sorted by
            // name, which is the order the crc-list test expects.
            const QString name = QStringLiteral("M%1.MNU").arg(100 + i);
            QFile f(QDir(folder).filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            files[name] = bytes;
        }
        return files;
    }

    QTemporaryDir dir;
};

TEST_F(MnuCrcCommand, PrintsTheDecimalCrcAndNameOfEachFileOnePerLine)
{
    const auto files = WriteRandomFiles(dir.path());
    QStringList args{QStringLiteral("crc")};
    QStringList expected;
    for (const auto &[name, bytes] : files) {
        args << dir.filePath(name);
        // Each expected line is the unsigned CRC in decimal, a space, and the path exactly as
        // passed. Lines follow the argument order.
        expected << QString::number(BitwiseCrc64We(bytes)) + QLatin1Char(' ') + dir.filePath(name);
    }
    const ToolRun r = MnuTool(args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(MnuCrcCommand, UnreadableFileFailsTheRunButTheOthersArePrinted)
{
    QFile f(dir.filePath(QStringLiteral("check.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("123456789");
    f.close();
    const ToolRun r = MnuTool({QStringLiteral("crc"), dir.filePath(QStringLiteral("absent")), f.fileName()});
    EXPECT_EQ(r.code, 1);
    // The readable file's line is still printed, even though the missing file before it failed the
    // run.
    EXPECT_EQ(r.out, QStringLiteral("7128171145767219210 ") + f.fileName() + QLatin1Char('\n'));
    EXPECT_TRUE(r.err.contains(dir.filePath(QStringLiteral("absent")))) << r.err.toStdString();
    // Calling with no file arguments is a usage error (exit code 2), distinct from exit code 1 for
    // an unreadable file.
    EXPECT_EQ(MnuTool({QStringLiteral("crc")}).code, 2);
}

TEST_F(MnuCrcCommand, CrcListWritesEveryFileOfTheFolderInNameOrderWithoutItself)
{
    auto files = WriteRandomFiles(dir.path());
    // An old list in the folder is replaced, never listed.
    QFile old(dir.filePath(QStringLiteral("FileCrcControl.json")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[{\"fn\":\"stale\",\"crc\":\"1\"}]");
    old.close();

    const ToolRun r = MnuTool({QStringLiteral("crc-list"), dir.path()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile list(dir.filePath(QStringLiteral("FileCrcControl.json")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The entries are compared in order against the name-sorted map. Because the sizes must be
    // equal, the list cannot include FileCrcControl.json itself or the stale entry.
    const auto doc = nlohmann::json::parse(list.readAll().toStdString());
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), files.size());
    auto it = files.begin();
    for (const auto &entry : doc) {
        EXPECT_EQ(QString::fromStdString(entry.at("fn").get<std::string>()), it->first);
        // The CRC is stored as a decimal string, while the size is stored as a JSON number.
        EXPECT_EQ(entry.at("crc").get<std::string>(), std::to_string(BitwiseCrc64We(it->second)));
        EXPECT_EQ(entry.at("size").get<qint64>(), it->second.size());
        ++it;
    }
    // A folder that does not exist makes crc-list exit with code 1.
    EXPECT_EQ(MnuTool({QStringLiteral("crc-list"), dir.filePath(QStringLiteral("absent"))}).code, 1);
}

} // namespace
