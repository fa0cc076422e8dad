#include "Crc64We.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<unsigned char> RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<unsigned char> v(n);
    for (auto &b : v)
        b = static_cast<unsigned char>(gen());
    return v;
}

// The lengths worth checking: every one up to 4 KiB (all tails and block splits of the fast
// paths), then a spread with odd steps up to 1 MiB.
std::vector<std::size_t> Lengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 4096; ++n)
        lengths.push_back(n);
    for (std::size_t n = 4097; n < (1u << 20); n += 4093 + (n % 7) * 131)
        lengths.push_back(n);
    lengths.push_back((1u << 20) - 1);
    lengths.push_back(1u << 20);
    return lengths;
}

struct MethodCase {
    Crc64We::Method method;
    const char *name;
};

// Test names in CTest show the method, not the parameter's bytes.
void PrintTo(const MethodCase &c, std::ostream *os)
{
    *os << c.name;
}

class Crc64WeMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(Crc64WeMethods, MatchTheBytewiseTableOnEveryLengthAndOffset)
{
    const MethodCase c = GetParam();
    if (c.method == Crc64We::Method::Pclmul && !Crc64We::PclmulAvailable())
        GTEST_SKIP() << "no carry-less multiplication on this processor";
    constexpr std::size_t kMaxOffset = 15;
    const auto data = RandomBytes((1u << 20) + kMaxOffset + 1, 42);
    const std::vector<std::size_t> offsets{0, 1, 3, 7, 8, 13, kMaxOffset};
    for (std::size_t n : Lengths()) {
        // Every offset for the short lengths, three for the long ones to keep the run short.
        for (std::size_t i = 0; i < (n <= 4096 ? offsets.size() : 3); ++i) {
            const unsigned char *p = data.data() + offsets[i];
            const std::uint64_t expected = Crc64We::Compute(p, n, Crc64We::Method::Bytewise);
            ASSERT_EQ(Crc64We::Compute(p, n, c.method), expected) << c.name << " length " << n << " offset " << offsets[i];
        }
    }
}

TEST_P(Crc64WeMethods, StreamInPiecesGivesTheSameCrcAsOneBuffer)
{
    const MethodCase c = GetParam();
    const auto data = RandomBytes(300000, 7);
    const std::uint64_t whole = Crc64We::Compute(data.data(), data.size(), Crc64We::Method::Bytewise);
    std::mt19937 gen(3);
    for (int round = 0; round < 20; ++round) {
        std::uint64_t reg = Crc64We::kInit;
        std::size_t pos = 0;
        while (pos < data.size()) {
            const std::size_t piece = std::min<std::size_t>(data.size() - pos, gen() % 5000);
            reg = Crc64We::Update(reg, data.data() + pos, piece, c.method);
            pos += piece;
        }
        ASSERT_EQ(reg ^ Crc64We::kXorOut, whole) << c.name << " round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(All, Crc64WeMethods,
                         ::testing::Values(MethodCase{Crc64We::Method::Bytewise, "bytewise"},
                                           MethodCase{Crc64We::Method::Slicing16, "slicing16"},
                                           MethodCase{Crc64We::Method::Pclmul, "pclmul"},
                                           MethodCase{Crc64We::Method::Auto, "auto"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Crc64We, CheckValueAndItsControlListText)
{
    const QByteArray check("123456789");
    EXPECT_EQ(Crc64We::Compute(check.constData(), check.size(), Crc64We::Method::Bytewise), 0x62EC59E3F1A4F00Aull);
    EXPECT_EQ(Crc64We::ToText(Crc64We::Compute(check.constData(), check.size())), QStringLiteral("7128171145767219210"));
    // The empty input leaves the register as it started: all ones, XORed to zero.
    EXPECT_EQ(Crc64We::ToText(Crc64We::Compute(nullptr, 0)), QStringLiteral("0"));
}

TEST(Crc64We, FileReadInBlocksMatchesTheBufferAndAMissingFileHasNoCrc)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Longer than two read blocks with a ragged end.
    const auto data = RandomBytes(static_cast<std::size_t>(2 * Crc64We::kFileBlock + 12345), 9);
    const QString path = dir.filePath(QStringLiteral("M0110.MNU"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(reinterpret_cast<const char *>(data.data()), qint64(data.size())), qint64(data.size()));
    f.close();
    const auto crc = Crc64We::ComputeFile(path);
    ASSERT_TRUE(crc.has_value());
    EXPECT_EQ(*crc, Crc64We::Compute(data.data(), data.size(), Crc64We::Method::Bytewise));
    EXPECT_EQ(Crc64We::FileCrcText(path), Crc64We::ToText(*crc));

    QString error;
    EXPECT_FALSE(Crc64We::ComputeFile(dir.filePath(QStringLiteral("absent")), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(Crc64We::FileCrcText(dir.filePath(QStringLiteral("absent"))).isEmpty());
}

} // namespace
