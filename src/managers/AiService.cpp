#include "AiService.h"

#include "AppError.h"
#include "RestReply.h"
#include "SecretText.h"
#include "TClassJWTManager.h"
#include "TClassSystemDebug.h"
#include "TClass_RestLib.h"
#include "TJsonLib.h"
#include "TextChecks.h"

#include <QDateTime>

using nlohmann::ordered_json;

AiService::AiService(TClass_RestLib &_Rest, QString _PortalAuthIa, QString _PortalReport)
    : FRest(_Rest), FPortalAuthIa(std::move(_PortalAuthIa)), FPortalReport(std::move(_PortalReport))
{
}

QString AiService::SemAspas(const QString &_Resposta)
{
    const QString t = _Resposta.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return {};
}

QString AiService::Login()
{
    try {
        const ordered_json corpo = {{"value", "NONE"}};
        const QString token = SemAspas(FRest.POSTNETObject(FPortalAuthIa, corpo, QStringLiteral("Auth/v1/Login")));
        AddDebug(QStringLiteral("Token de IA: ") + (token.isEmpty() ? QStringLiteral("(nenhum)") : SecretText::Mascara(token)));
        return token;
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("BriselKestFirebirdNetCore_Login - Falha ao fazer login. Exception: ")
                 + AppError::Texto(e));
        return {};
    }
}

QString AiService::Token()
{
    // A token whose expiry cannot be read is kept: only a known past expiry asks again.
    if (!FToken.isEmpty()) {
        const std::optional<QDateTime> exp = TClassJWTManager::TryGetValueAsDatetime(FToken, QStringLiteral("exp"));
        if (exp && *exp < QDateTime::currentDateTimeUtc()) {
            AddDebug(QStringLiteral("Token de IA expirado: novo login"));
            FToken.clear();
        }
    }
    if (FToken.isEmpty())
        FToken = Login();
    return FToken;
}

QString AiService::TextoIa(const QString &_Chave)
{
    const QString token = Token();
    if (token.isEmpty())
        return {};
    try {
        const QString r = FRest.GetNETResponseAsObjStr(FPortalAuthIa, QStringLiteral("Ai/v5/K/") + _Chave,
                                                       TimeoutTextoIa, token);
        return ValorDaResposta(r);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Excecao ao ler chaves: ") + AppError::Texto(e));
        return {};
    }
}

QString AiService::ValorDaResposta(const QString &_Resposta)
{
    if (_Resposta == RestReply::Erro || _Resposta == RestReply::Vazio)
        return {};
    const std::optional<ordered_json> j = TJsonLib::Parse(_Resposta.toUtf8());
    if (!j || !j->is_object())
        return {};
    for (auto it = j->begin(); it != j->end(); ++it)
        if (QString::fromStdString(it.key()).compare(QLatin1String("value"), Qt::CaseInsensitive) == 0
            && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    return {};
}

void AiService::Lembra(const QString &_Chave, const QString &_Texto)
{
    FChavePedida = true;
    FUltimaChave = _Chave;
    FUltimoTexto = _Texto;
}

QString AiService::UrlTextoIa(const QString &_Chave) const
{
    return FPortalAuthIa + QStringLiteral("Ai/v5/K/") + _Chave;
}

QString AiService::ChaveTexto(int _Idioma, quint32 _Serie, quint32 _Sistema, quint32 _Modelo,
                              const QStringList &_Titulos, const QStringList &_Codigos, const QStringList &_Parametros)
{
    const auto b = [](const QString &_T) { return TextChecks::Base64Encode(_T); };
    const auto lista = [&b](const QStringList &_L) {
        return b(_L.isEmpty() ? QStringLiteral("-1") : _L.join(QLatin1Char('&')));
    };
    return QString::number(_Idioma) + QLatin1Char('/') + b(QString::number(_Serie)) + QLatin1Char('/')
           + b(QString::number(_Sistema)) + QLatin1Char('/') + b(QString::number(_Modelo)) + QLatin1Char('/')
           + lista(_Titulos) + QLatin1Char('/') + lista(_Codigos) + QLatin1Char('/') + lista(_Parametros);
}

QString AiService::TextoIaDaChave(const QString &_Chave, bool *_Perguntou)
{
    const bool pergunta = !FChavePedida || _Chave != FUltimaChave;
    if (_Perguntou)
        *_Perguntou = pergunta;
    if (pergunta)
        Lembra(_Chave, TextoIa(_Chave));
    return FUltimoTexto;
}

QString AiService::CriaRelatorio(const ReportInfos &_Relatorio)
{
    try {
        return SemAspas(FRest.POSTNETObject(FPortalReport, _Relatorio.ToJson(), QStringLiteral("Report/v1/CreateReport")));
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("BriselKestFirebirdNetCore_Login - Falha ao fazer login. Exception: ")
                 + AppError::Texto(e));
        return {};
    }
}

QString AiService::UrlRelatorio(const QString &_Chave) const
{
    return FPortalReport + QStringLiteral("Report/v1/GetReport/") + _Chave;
}

QString AiService::UrlExplicacao(const QString &_Chave) const
{
    return FPortalAuthIa + QStringLiteral("Ai/v1/K/Dtc/") + _Chave;
}

QString AiService::ChaveFalha(int _Idioma, quint32 _Serie, quint32 _Sistema, quint32 _Modelo, quint32 _Titulo,
                              const QString &_Codigo)
{
    const auto b = [](const QString &_T) { return TextChecks::Base64Encode(_T); };
    return QString::number(_Idioma) + QLatin1Char('/') + b(QString::number(_Serie)) + QLatin1Char('/')
           + b(QString::number(_Sistema)) + QLatin1Char('/') + b(QString::number(_Modelo)) + QLatin1Char('/')
           + b(QString::number(_Titulo)) + QLatin1Char('/') + b(_Codigo);
}
