/*
 * Decodes the middle part of a JWT as Base64URL, parses it as a JSON object and turns one integer
 * claim of seconds since the epoch into a UTC date. GetValueAsDatetime raises AppError on each
 * failure. TryGetValueAsDatetime turns those errors into no value, and Expirado builds on it for
 * the "exp" claim.
 */
#include "TClassJWTManager.h"

#include "AppError.h"
#include "TJsonLib.h"

namespace {

// Qt dates hold milliseconds in 64 bits; a claim beyond them is not a date.
constexpr qint64 kMaxSegundos = 9'000'000'000'000'000LL / 1000;

} // namespace

QDateTime TClassJWTManager::GetValueAsDatetime(const QString &_Token, const QString &_Claim)
{
    const QStringList partes = _Token.split(QLatin1Char('.'));
    if (partes.size() < 2)
        throw AppError(QStringLiteral("Invalid JWT Token"));

    QByteArray payload = partes.at(1).toLatin1();
    // No Base64 text has a length of 1 modulo 4; the decoder would drop the stray character.
    if (payload.size() % 4 == 1)
        throw AppError(QStringLiteral("Invalid JSON in token payload"));
    // Base64URL uses '-' and '_' where Base64 uses '+' and '/', and omits padding. Example: a
    // 22-character part (22 % 4 = 2) gets "==" and becomes 24 characters.
    payload.replace('-', '+').replace('_', '/');
    if (payload.size() % 4 == 2)
        payload += "==";
    else if (payload.size() % 4 == 3)
        payload += "=";
    // AbortOnBase64DecodingErrors makes any remaining invalid character fail the decode rather
    // than be skipped.
    const auto decodificado = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    // Only ASCII is Base64: anything else in the part is an error, not a '?'.
    bool ascii = true;
    for (const QChar c : partes.at(1))
        ascii = ascii && c.unicode() < 0x80;
    const std::optional<nlohmann::ordered_json> json =
        (decodificado && ascii) ? TJsonLib::Parse(*decodificado) : std::nullopt;
    if (!json || !json->is_object())
        throw AppError(QStringLiteral("Invalid JSON in token payload"));

    const auto it = json->find(_Claim.toStdString());
    const QString naoEncontrado = QStringLiteral("Expiration time (exp) not found in token payload");
    if (it == json->end())
        throw AppError(naoEncontrado);
    qint64 segundos = 0;
    // Unsigned values are checked before conversion because those above the qint64 range would not
    // fit; 2^63, for example, is rejected here.
    if (it->is_number_unsigned()) {
        const auto v = it->get<nlohmann::ordered_json::number_unsigned_t>();
        if (v > quint64(kMaxSegundos))
            throw AppError(naoEncontrado);
        segundos = qint64(v);
    } else if (it->is_number_integer()) {
        // Negative integers are accepted down to -kMaxSegundos, which covers dates before 1970.
        segundos = it->get<qint64>();
    } else {
        throw AppError(naoEncontrado);
    }
    if (segundos > kMaxSegundos || segundos < -kMaxSegundos)
        throw AppError(naoEncontrado);
    const QDateTime data = QDateTime::fromSecsSinceEpoch(segundos, Qt::UTC);
    // The validity test guards against the conversion still producing no usable date.
    if (!data.isValid())
        throw AppError(naoEncontrado);
    return data;
}

std::optional<QDateTime> TClassJWTManager::TryGetValueAsDatetime(const QString &_Token, const QString &_Claim) noexcept
{
    try {
        return GetValueAsDatetime(_Token, _Claim);
    } catch (...) {
        return std::nullopt;
    }
}

bool TClassJWTManager::Expirado(const QString &_Token, const QDateTime &_AgoraUtc) noexcept
{
    const std::optional<QDateTime> exp = TryGetValueAsDatetime(_Token, QStringLiteral("exp"));
    // An exp equal to _AgoraUtc is not yet expired; only a strictly earlier one is.
    return !exp || *exp < _AgoraUtc;
}
