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

// CRC-64/WE straight from its definition, one bit at a time: polynomial 0x42F0E1EBA9EA3693,
// most significant bit first, register and final XOR all ones. Slow and shares nothing with
// the tables of the code under test.
std::uint64_t BitByBitCrc(const unsigned char *data, std::size_t size)
{
    std::uint64_t reg = 0xFFFFFFFFFFFFFFFFull;
    for (std::size_t i = 0; i < size; ++i) {
        reg ^= std::uint64_t(data[i]) << 56;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000000000000000ull) ? (reg << 1) ^ 0x42F0E1EBA9EA3693ull : reg << 1;
    }
    return reg ^ 0xFFFFFFFFFFFFFFFFull;
}

struct MethodCase
{
    Crc64We::Method method;
    const char *name;
};

// Test names in CTest show the method, not the parameter's bytes.
void PrintTo(const MethodCase &c, std::ostream *os)
{
    *os << c.name;
}

class Crc64WeMethods : public ::testing::TestWithParam<MethodCase>
{};
// The faster methods, against the byte-wise one (itself checked against known answers).
class Crc64WeFastMethods : public ::testing::TestWithParam<MethodCase>
{};

const MethodCase kMethods[] = {{Crc64We::Method::Bytewise, "bytewise"},
                               {Crc64We::Method::Slicing16, "slicing16"},
                               {Crc64We::Method::Pclmul, "pclmul"},
                               {Crc64We::Method::Auto, "auto"}};

// Without carry-less multiplication Pclmul falls back and must still give these answers.
TEST_P(Crc64WeMethods, KnownAnswersAndTheBitByBitDefinition)
{
    const MethodCase c = GetParam();
    const QByteArray check("123456789");
    // The reference itself gives the published check value.
    ASSERT_EQ(BitByBitCrc(reinterpret_cast<const unsigned char *>(check.constData()), std::size_t(check.size())),
              0x62EC59E3F1A4F00Aull);
    EXPECT_EQ(Crc64We::Compute(check.constData(), std::size_t(check.size()), c.method), 0x62EC59E3F1A4F00Aull);
    EXPECT_EQ(Crc64We::Compute(nullptr, 0, c.method), 0u);
    EXPECT_EQ(Crc64We::Update(Crc64We::kInit, nullptr, 0, c.method), Crc64We::kInit);

    struct Input
    {
        const char *name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Input> inputs{
        {"one zero byte", {0x00}},
        {"one 0x80 byte", {0x80}},
        {"one 0xFF byte", {0xFF}},
        {"sixteen 0xFF bytes", std::vector<unsigned char>(16, 0xFF)},
        {"sixty-four zero bytes", std::vector<unsigned char>(64, 0x00)},
    };
    // Random bytes around the block sizes of the fast paths, and one long odd length.
    for (std::size_t n : {7u,   15u,  16u,  17u,  31u,  32u,   33u,   63u,   64u,   65u,   127u,
                          128u, 129u, 255u, 256u, 257u, 1000u, 4095u, 4096u, 4097u, 65537u})
        inputs.push_back({"random", RandomBytes(n, unsigned(n))});
    // Odd offsets into one buffer: the fast paths may not assume alignment.
    const auto padded = RandomBytes(600, 11);
    for (std::size_t offset : {1u, 3u, 7u, 13u})
        inputs.push_back({"unaligned", std::vector<unsigned char>(padded.begin() + long(offset), padded.end())});

    for (const Input &in : inputs) {
        const std::uint64_t expected = BitByBitCrc(in.bytes.data(), in.bytes.size());
        EXPECT_EQ(Crc64We::Compute(in.bytes.data(), in.bytes.size(), c.method), expected)
            << c.name << ", " << in.name << ", length " << in.bytes.size();
        EXPECT_EQ(Crc64We::Update(Crc64We::kInit, in.bytes.data(), in.bytes.size(), c.method) ^ Crc64We::kXorOut,
                  expected)
            << c.name << ", " << in.name << ", length " << in.bytes.size();
    }
}

TEST_P(Crc64WeFastMethods, MatchTheBytewiseTableOnEveryLengthAndOffset)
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
            ASSERT_EQ(Crc64We::Compute(p, n, c.method), expected)
                << c.name << " length " << n << " offset " << offsets[i];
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

INSTANTIATE_TEST_SUITE_P(All, Crc64WeMethods, ::testing::ValuesIn(kMethods),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(All, Crc64WeFastMethods, ::testing::ValuesIn(kMethods + 1, std::end(kMethods)),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Crc64We, CheckValueAndItsControlListText)
{
    const QByteArray check("123456789");
    EXPECT_EQ(Crc64We::Compute(check.constData(), check.size(), Crc64We::Method::Bytewise), 0x62EC59E3F1A4F00Aull);
    EXPECT_EQ(Crc64We::ToText(Crc64We::Compute(check.constData(), check.size())),
              QStringLiteral("7128171145767219210"));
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
