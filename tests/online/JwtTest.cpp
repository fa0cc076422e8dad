// Reading claims out of JSON web tokens: padding, URL-safe alphabet, the three errors, and
// an unreadable token counting as expired.

#include "QtPrinters.h"
#include "AppError.h"
#include "TClassJWTManager.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Wraps a payload between a fixed header segment and a fixed signature segment. The payload is
// base64url-encoded with its trailing '=' dropped, as tokens carry it, so only the payload varies.
QString Token(const QByteArray &payload)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
           + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + QStringLiteral(".c2lnbmF0dXJl");
}

// Returns the AppError message, or "<sem erro>" when nothing was thrown, so every error case
// compares as a plain string.
QString Erro(const QString &token, const QString &claim = QStringLiteral("exp"))
{
    try {
        TClassJWTManager::GetValueAsDatetime(token, claim);
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("<sem erro>");
}

TEST(JwtTest, ClaimIsReadWhateverThePadding)
{
    const struct
    {
        QByteArray payload;
        qint64 segundos;
    } casos[] = {
        {R"({"exp":1})", 1}, // no padding needed
        {R"({"exp":12})", 12}, // two "=" restored
        {R"({"exp":123})", 123}, // one "=" restored
        {"{\"exp\":1700000000,\"n\":\"\xc3\xbf\xc3\xbf\xc3\xbf>\"}", 1700000000}, // "-" and "_"
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.payload.toStdString());
        const QDateTime d = TClassJWTManager::GetValueAsDatetime(Token(c.payload), QStringLiteral("exp"));
        EXPECT_EQ(d, QDateTime::fromSecsSinceEpoch(c.segundos, Qt::UTC));
        // The result is in UTC, not local time.
        EXPECT_EQ(d.timeSpec(), Qt::UTC);
    }
    // Confirms that the fourth payload really encodes to both URL-safe characters, so that
    // alphabet is exercised.
    EXPECT_TRUE(Token(casos[3].payload).contains(QLatin1Char('-'))
                && Token(casos[3].payload).contains(QLatin1Char('_')));
    // Any named claim can be read, not only exp.
    EXPECT_EQ(TClassJWTManager::GetValueAsDatetime(Token(R"({"exp":1,"iat":1700000000})"), QStringLiteral("iat")),
              QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
}

TEST(JwtTest, ErrorsCarryTheFixedMessages)
{
    const QString semToken = QStringLiteral("Invalid JWT Token");
    const QString semJson = QStringLiteral("Invalid JSON in token payload");
    // The message names exp even when another claim is asked for, as the nbf check at the end
    // shows.
    const QString semClaim = QStringLiteral("Expiration time (exp) not found in token payload");
    const struct
    {
        QString token;
        QString esperado;
    } casos[] = {
        {QStringLiteral("semponto"), semToken},
        {QString(), semToken},
        {QStringLiteral("a.!!!"), semJson},
        {QStringLiteral("a."), semJson},
        {QStringLiteral("a.eyJleHAiOjF9a"), semJson}, // length 1 modulo 4
        {QStringLiteral("a.ZXhw"), semJson}, // "exp": not JSON
        {Token("[1,2]"), semJson}, // JSON but not an object
        {Token(R"({"iat":1})"), semClaim},
        {Token(R"({"exp":"1700000000"})"), semClaim},
        {Token(R"({"exp":1.5})"), semClaim},
        {Token(R"({"exp":null})"), semClaim},
        {Token(R"({"exp":99999999999999999999})"), semClaim},
        {Token(R"({"exp":9223372036854775807})"), semClaim},
    };
    // A claim that is a string, a fraction, null, or too large for seconds counts as not found.
    // TryGetValueAsDatetime yields a false value, instead of throwing, for every bad token.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.token.toStdString());
        EXPECT_EQ(Erro(c.token), c.esperado);
        EXPECT_FALSE(TClassJWTManager::TryGetValueAsDatetime(c.token, QStringLiteral("exp")));
    }
    EXPECT_EQ(Erro(Token(R"({"exp":1})"), QStringLiteral("nbf")), semClaim);
}

TEST(JwtTest, UnreadableTokenCountsAsExpired)
{
    const QDateTime agora(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    const qint64 s = agora.toSecsSinceEpoch();
    // An exp equal to now is not expired; one second earlier is. A token with no exp, garbage, or
    // an empty string counts as expired.
    EXPECT_FALSE(TClassJWTManager::Expirado(Token(QByteArray(R"({"exp":)") + QByteArray::number(s + 60) + "}"), agora));
    EXPECT_FALSE(TClassJWTManager::Expirado(Token(QByteArray(R"({"exp":)") + QByteArray::number(s) + "}"), agora));
    EXPECT_TRUE(TClassJWTManager::Expirado(Token(QByteArray(R"({"exp":)") + QByteArray::number(s - 1) + "}"), agora));
    EXPECT_TRUE(TClassJWTManager::Expirado(Token(R"({"sub":"x"})"), agora));
    EXPECT_TRUE(TClassJWTManager::Expirado(QStringLiteral("garbage"), agora));
    EXPECT_TRUE(TClassJWTManager::Expirado(QString(), agora));
}

} // namespace
