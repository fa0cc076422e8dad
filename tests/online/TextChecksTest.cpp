// Plates, taxpayer numbers and the small text helpers, as tables.

#include "QtPrinters.h"
#include "AppError.h"
#include "SystemInfo.h"
#include "TextChecks.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(TextChecksTest, VehiclePlate)
{
    const struct
    {
        const char *placa;
        // A null expectation marks a plate that must be rejected.
        const char *esperado; // null: rejected
    } casos[] = {
        {"abc1234", "ABC-1234"},  {"ABC1D23", "ABC-1D23"}, {"ABC-1234", "ABC-1234"},
        {"abc-1d23", "ABC-1d23"}, {"AB12345", nullptr}, // a digit among the letters
        {"ABC1DE2", nullptr}, // two digits only
        {"ABC123", nullptr}, // too short
        {"ABC12345", nullptr}, // eight without a hyphen: the last one would be lost
        {"AB-12345", nullptr}, // hyphen out of place
        {"-AB1234", nullptr}, // the hyphen is not a letter
        {"A C1234", nullptr},     {"ABC12.4", nullptr},    {"", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.placa);
        if (c.esperado) {
            // Rows show the hyphen inserted after the three letters, and an unhyphenated plate
            // uppercased whole. With a hyphen present, only the letters are uppercased ("abc-1d23"
            // gives "ABC-1d23").
            EXPECT_EQ(TextChecks::VehiclePlate(QString::fromUtf8(c.placa)), QString::fromUtf8(c.esperado));
        } else {
            try {
                TextChecks::VehiclePlate(QString::fromUtf8(c.placa));
                // Reached only when no exception was thrown. An exception of any other type
                // propagates and fails the test.
                ADD_FAILURE() << "accepted";
            } catch (const AppError &e) {
                // Every rejected form throws AppError with the same message.
                EXPECT_EQ(e.message(), QStringLiteral("Placa inválida. Verifique!"));
            }
        }
    }
}

// Each check takes bare digits of its own length (11 for CPF, 14 for CNPJ), so no row is valid as
// both. Punctuation, a letter, a missing digit and all-equal digits are rejected, even where the
// check digits would fit.
TEST(TextChecksTest, CpfAndCnpj)
{
    const struct
    {
        const char *numero;
        bool cpf;
        bool cnpj;
    } casos[] = {
        {"52998224725", true, false},
        {"11144477735", true, false},
        {"52998224724", false, false}, // second check digit wrong
        {"52998224715", false, false}, // first check digit wrong
        {"11111111111", false, false}, // all equal, digits fit the rule
        {"529.982.247-25", false, false},
        {"5299822472", false, false},
        {"11222333000181", false, true},
        {"11444777000161", false, true},
        {"11222333000182", false, false},
        {"11222333000171", false, false},
        {"00000000000000", false, false},
        {"1122233300018a", false, false},
        {"", false, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(TextChecks::IsValidCpf(QString::fromUtf8(c.numero)), c.cpf);
        EXPECT_EQ(TextChecks::IsValidCnpj(QString::fromUtf8(c.numero)), c.cnpj);
    }
}

TEST(TextChecksTest, FiltersAndBase64)
{
    EXPECT_EQ(TextChecks::DigitsOnly(QStringLiteral("529.982.247-25 ")), QStringLiteral("52998224725"));
    // Rows show spaces, lowercase letters, the hyphen and the accented letter dropped, with
    // digits, uppercase letters and the dot kept.
    EXPECT_EQ(TextChecks::PlateCharacters(QStringLiteral("  ab-12.CD é ")), QStringLiteral("12.CD"));
    EXPECT_EQ(TextChecks::Base64Encode(QStringLiteral("001234")), QStringLiteral("MDAxMjM0"));
    EXPECT_EQ(TextChecks::Base64Encode(QStringLiteral("12.CD")), QStringLiteral("MTIuQ0Q="));
    EXPECT_EQ(TextChecks::Base64Decode(QStringLiteral("MTIuQ0Q=")), QStringLiteral("12.CD"));
    // Input that is not valid Base64 decodes to an empty string.
    EXPECT_EQ(TextChecks::Base64Decode(QStringLiteral("não é")), QString());
}

TEST(SystemInfoTest, OsGeneration)
{
    // For version 6.3 the build decides the result: 22000 and up gives 10, 10000 to 21999 gives 9,
    // 9600 gives 8, and 9200 gives 0. Other rows map by version alone, and 10.0 and an empty
    // version give 0.
    const struct
    {
        const char *versao;
        int build;
        int geracao;
    } casos[] = {
        {"6.3", 22631, 10}, {"6.3", 22000, 10}, {"6.3", 21999, 9},  {"6.3", 10000, 9},
        {"6.3", 9600, 8},   {"6.3", 9200, 0},   {"6.2", 9200, 7},   {"6.1", 7601, 6},
        {"6.0", 6002, 5},   {"5.1", 2600, 4},   {"5.2", 3790, 4},   {"5.0", 2195, 3},
        {"4.9", 3000, 2},   {"4.1", 2222, 1},   {"10.0", 19045, 0}, {"", 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.versao) + " " + std::to_string(c.build));
        EXPECT_EQ(SystemInfo::OsGeneration(QString::fromUtf8(c.versao), c.build), c.geracao);
    }
}

TEST(SystemInfoTest, VersionsAndNames)
{
    static const QRegularExpression quatro(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    // The running executable's version must have four dot-separated numbers.
    EXPECT_TRUE(quatro.match(SystemInfo::FileVersion()).hasMatch()) << SystemInfo::FileVersion().toStdString();
    // Asking for the executable's own path matches the no-argument form. A file without version
    // information yields an empty string.
    EXPECT_EQ(SystemInfo::FileVersion(QCoreApplication::applicationFilePath()), SystemInfo::FileVersion());
    EXPECT_EQ(SystemInfo::FileVersion(QStringLiteral("/etc/hostname")), QString());
    EXPECT_FALSE(SystemInfo::OsName().isEmpty());
    // The machine running the tests must report generation 10.
    EXPECT_EQ(SystemInfo::CurrentOsGeneration(), 10);
}

} // namespace
