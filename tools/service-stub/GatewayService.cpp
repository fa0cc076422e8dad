/*
 * Plays the security-gateway service behind one mutex. Handle splits the path and answers the
 * owner login, the login page and the identity calls; for POSTs it parses the JSON body before
 * choosing the certificate, signed-challenge or tracking answer. Between requests it keeps the
 * token of the last owner login, whether the login page has been opened, and a session counter.
 * The calls only succeed in order: an owner login comes first, since every /AuthGigya/v1/ and
 * /SGW/ path needs its token. Then the login page, which GetAuth and the certificate request
 * require; Logout clears it again.
 */
#include "GatewayService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace servicestub {

namespace {

const QByteArray kTestKey = "orva6-stand-in-gateway-key";

QByteArray Base64Url(const QByteArray &_Bytes)
{
    return _Bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// An unsigned JWT whose subject is the serial and which expires an hour after issue; the third
// segment is fixed text, so only the claims vary between tokens.
QByteArray NewToken(int _Serial)
{
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 3600;
    const QByteArray payload =
        QByteArray("{\"sub\":\"") + QByteArray::number(_Serial) + "\",\"exp\":" + QByteArray::number(exp) + "}";
    return Base64Url(R"({"alg":"none","typ":"JWT"})") + "." + Base64Url(payload) + "." + Base64Url("stand-in");
}

GatewayService::Answer Json(const nlohmann::ordered_json &_Value, int _Status = 200)
{
    return {_Status, QByteArray::fromStdString(_Value.dump()), "application/json"};
}

// Refusals are JSON strings, as the service writes its texts.
GatewayService::Answer Refusal(const char *_Text)
{
    // Converting to std::string makes the JSON a quoted string, so a refusal's body is e.g.
    // "Challenge inválido" with its quotes, under status 400.
    return Json(std::string(_Text), 400);
}

QByteArray Decode64(const QString &_Segment, bool &_Ok)
{
    // Uses the standard Base64 alphabet, not the URL-safe one; a segment with characters outside
    // it fails and sets _Ok false instead of yielding partial bytes.
    const auto r = QByteArray::fromBase64Encoding(_Segment.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    _Ok = bool(r);
    return r.decoded;
}

nlohmann::json Parse(const QByteArray &_Body, bool &_Ok)
{
    try {
        nlohmann::json j = nlohmann::json::parse(_Body.toStdString());
        // Valid JSON that is not an object, such as an array or a number, still counts as a
        // failure.
        _Ok = j.is_object();
        return j;
    } catch (const std::exception &) {
        _Ok = false;
        return {};
    }
}

std::string Member(const nlohmann::json &_J, const char *_Name)
{
    const auto it = _J.find(_Name);
    // A missing member and one that is not a string both come back empty, so the checks that use
    // this refuse them alike.
    return it != _J.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

QByteArray GatewayService::Sign(const QByteArray &_Challenge)
{
    return QMessageAuthenticationCode::hash(_Challenge, kTestKey, QCryptographicHash::Sha256).toHex().toUpper();
}

QByteArray GatewayService::Certificate(const QString &_SessionId)
{
    return QByteArray(kCertificatePrefix) + _SessionId.toLatin1();
}

bool GatewayService::TokenOk(const QByteArray &_Authorization) const
{
    // Before the first owner login FToken is empty and every header is refused; each new login
    // replaces it, so only the latest token passes.
    return !FToken.isEmpty() && _Authorization == "Bearer " + FToken;
}

GatewayService::Answer GatewayService::Handle(const QString &_Method, const QString &_Path,
                                              const QByteArray &_Authorization, const QByteArray &_Body)
{
    // One lock for the whole request: the token, the login flag and the session counter are read
    // and changed together.
    std::lock_guard lock(FMutex);
    const QStringList parts = _Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Owner login: AuthKest/v1/Auth/B(serial)/B(identifier)/B(stamp).
    if (_Method == QLatin1String("GET") && parts.size() == 6 && parts[0] == QLatin1String("AuthKest")
        && parts[2] == QLatin1String("Auth")) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const QByteArray serial = Decode64(parts[3], ok1);
        const QByteArray identifier = Decode64(parts[4], ok2);
        const QByteArray stamp = Decode64(parts[5], ok3);
        // The serial must be at least six decimal digits, and the stamp must be at least 35 bytes
        // longer than the serial, e.g. at least 41 bytes for serial 123456.
        bool digits = serial.size() >= 6;
        for (const char c : serial)
            digits = digits && c >= '0' && c <= '9';
        if (!ok1 || !ok2 || !ok3 || !digits || identifier.isEmpty() || stamp.size() < 21 + 14 + serial.size())
            return Refusal("Scanner não cadastrado");
        FToken = NewToken(serial.toInt());
        return Json({{"token", FToken.toStdString()}, {"authID", 4242}});
    }
    // The security web site's login page: opening it logs the workshop user in.
    if (_Method == QLatin1String("GET") && parts.size() == 7 && parts[0] == QLatin1String("Login")
        && parts[6] == QLatin1String("sgw")) {
        // This branch comes before the token check, so opening the page needs no token.
        FIdentityLoggedIn = true;
        return {200,
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Login SGW</title></head>"
                "<body><h1>Login SGW</h1><p>Security-gateway login stand-in: logged in.</p></body></html>",
                "text/html; charset=utf-8"};
    }
    // Only these two prefixes need the bearer token; the owner login and the login page above are
    // answered before this check.
    if (_Path.startsWith(QLatin1String("/AuthGigya/v1/")) || _Path.startsWith(QLatin1String("/SGW/"))) {
        if (!TokenOk(_Authorization))
            return {401, "token inválido", "text/plain"};
    }
    if (_Method == QLatin1String("GET") && _Path == QLatin1String("/AuthGigya/v1/GetAuth")) {
        // Until the login page has been opened the identity is unknown: 404 with an empty body.
        if (!FIdentityLoggedIn)
            return {404, "", "text/plain"};
        return Json({{"email", "oficina@example.com"},
                     {"lastName", "Teste"},
                     {"firstName", "Oficina"},
                     {"username", "oficina.teste"}});
    }
    if (_Method == QLatin1String("GET") && _Path == QLatin1String("/AuthGigya/v1/Logout")) {
        FIdentityLoggedIn = false;
        return Json("OK");
    }
    // Any other non-POST gets the default Answer: 404 with the text VAZIO.
    if (_Method != QLatin1String("POST"))
        return {};
    bool ok = false;
    const nlohmann::json body = Parse(_Body, ok);
    // A POST to any path, even one no branch below answers, is refused when its body is not a JSON
    // object.
    if (!ok)
        return Refusal("Requisição inválida");
    if (_Path == QLatin1String("/SGW/v2/Level3AuthDiagCert")) {
        if (!FIdentityLoggedIn)
            return Refusal("Usuário não autenticado");
        // An empty string counts as missing, as does a non-string value.
        for (const char *m : {"vin", "ecuCertStoreUuid", "ecuPolicyType", "ecuSn", "ecuCanId", "sgwSn"})
            if (Member(body, m).empty())
                return Refusal("Dados do veículo incompletos");
        // Session ids count from 1 for the life of the object: SGW-SESSION-1, SGW-SESSION-2 and so
        // on; the certificate goes out Base64-encoded.
        const QString session = QStringLiteral("SGW-SESSION-%1").arg(++FSessions);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return Json({{"sessionID", session.toStdString()},
                     {"certificate", Certificate(session).toBase64().toStdString()},
                     {"success", true},
                     {"iat", now},
                     {"nbf", now},
                     {"exp", now + 3600}});
    }
    if (_Path == QLatin1String("/SGW/v1/Level3SignedChallenge")) {
        bool decoded = false;
        // The challenge arrives Base64-encoded; Sign works on the decoded bytes.
        const QByteArray challenge = Decode64(QString::fromStdString(Member(body, "ecuChallenge")), decoded);
        if (Member(body, "sessionId").empty() || !decoded || challenge.isEmpty())
            return Refusal("Challenge inválido");
        // A JSON string with escaped slashes, as the real service writes it.
        QByteArray signed64 = Sign(challenge).toBase64();
        // nlohmann's dump leaves '/' unescaped, so the JSON string is built by hand: the Base64 of
        // the 64-character hex signature, with each '/' written as \/.
        signed64.replace("/", "\\/");
        return {200, "\"" + signed64 + "\"", "application/json"};
    }
    if (_Path == QLatin1String("/SGW/v1/TrackResponse")) {
        if (Member(body, "sessionId").empty())
            return Refusal("Sessão inválida");
        // Any non-empty sessionId is accepted, whether or not it was issued.
        return Json("OK");
    }
    // POSTs to other paths get the default 404.
    return {};
}

} // namespace servicestub
