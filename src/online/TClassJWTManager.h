#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads date claims out of a JSON web token. The signature is not checked: the program only
// reads its own tokens' expiry to decide when to log in again.
class TClassJWTManager
{
public:
    // The claim as a UTC date and time. Raises AppError "Invalid JWT Token" (no "."),
    // "Invalid JSON in token payload" (payload not Base64URL of a JSON object) or
    // "Expiration time (exp) not found in token payload" (claim missing, not an integer, or
    // beyond the dates the program can represent).
    static QDateTime GetValueAsDatetime(const QString &_Token, const QString &_Claim);
    // The same without exceptions: no value for any of those errors.
    static std::optional<QDateTime> TryGetValueAsDatetime(const QString &_Token, const QString &_Claim) noexcept;
    // True unless the token has a readable "exp" not earlier than _AgoraUtc: a token that
    // cannot be read counts as expired.
    static bool Expirado(const QString &_Token, const QDateTime &_AgoraUtc) noexcept;
};
