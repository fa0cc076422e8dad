// Arbitrary bytes as a JSON web token, or (first byte odd) as the payload of one. Aborts when
// the reader raises anything but its three fixed errors, gives an invalid date, or when the
// expiry test disagrees with the reader.

#include "AppError.h"
#include "FuzzFailure.h"
#include "TClassJWTManager.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace {

FuzzFailure g_failure{"jwt reader"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    if (size == 0)
        return 0;
    const QByteArray resto(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString token =
        (data[0] & 1)
            ? QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
                  + QString::fromLatin1(resto.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                  + QStringLiteral(".c2ln")
            : QString::fromUtf8(resto);
    const QString claim = (data[0] & 2) ? QStringLiteral("iat") : QStringLiteral("exp");

    std::optional<QDateTime> lido;
    try {
        lido = TClassJWTManager::GetValueAsDatetime(token, claim);
        if (!lido->isValid() || lido->timeSpec() != Qt::UTC)
            g_failure.Fail("invalid date returned");
    } catch (const AppError &e) {
        if (e.message() != QLatin1String("Invalid JWT Token")
            && e.message() != QLatin1String("Invalid JSON in token payload")
            && e.message() != QLatin1String("Expiration time (exp) not found in token payload"))
            g_failure.Fail("unexpected message", e.message().toUtf8());
    } catch (const std::exception &e) {
        g_failure.Fail("foreign exception", {}, e.what());
    }
    if (TClassJWTManager::TryGetValueAsDatetime(token, claim) != lido)
        g_failure.Fail("TryGetValueAsDatetime disagrees");
    if (claim == QLatin1String("exp")) {
        const QDateTime agora = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        if (TClassJWTManager::Expirado(token, agora) != (!lido || *lido < agora))
            g_failure.Fail("Expirado disagrees with the claim");
    }
    return 0;
}
