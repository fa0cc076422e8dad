/*
 * Serves the portal's AI and report endpoints: each request runs on a worker through FChamadas,
 * and its result comes back through a completion callback. PedeToken queues its callers in
 * FEsperandoToken, and FimLogin hands one token to all of them. PedeTextoIa skips asking when the
 * key matches the last one asked, and shares a request that is still running through
 * FEsperandoTexto; otherwise it gets a token first and then the text, which FimTexto keeps and
 * hands out. A caller's receiver is watched through a QPointer, so the answer is skipped when the
 * receiver has been deleted.
 */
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
    // For example, a reply of "abc" in quotes, with surrounding spaces, gives abc; an unquoted
    // reply, or a lone quote, gives empty and so counts as no token or key.
    const QString t = _Resposta.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return {};
}

QString AiService::Login(const HttpOptions &_Opcoes, const QString &_Servidor)
{
    try {
        // A fresh client built from copied options, so the worker touches nothing shared; any
        // exception yields an empty token, which callers treat as a failed login.
        TClass_RestLib rest;
        rest.SetOpcoes(_Opcoes);
        const ordered_json corpo = {{"value", "NONE"}};
        const QString token = SemAspas(rest.POSTNETObject(_Servidor, corpo, QStringLiteral("Auth/v1/Login")));
        AddDebug(QStringLiteral("Token de IA: ") + (token.isEmpty() ? QStringLiteral("(nenhum)") : SecretText::Mascara(token)));
        return token;
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("BriselKestFirebirdNetCore_Login - Falha ao fazer login. Exception: ")
                 + AppError::Texto(e));
        return {};
    }
}

AiService::Espera AiService::Esperando(QObject *_Receptor, TFimTexto _Fim)
{
    // FComReceptor records whether a receiver was given at all, since a null QPointer cannot tell
    // "never given" apart from "deleted".
    return Espera{_Receptor != nullptr, QPointer<QObject>(_Receptor), std::move(_Fim)};
}

void AiService::Entrega(const Espera &_Espera, const QString &_Texto)
{
    // The callback runs only when it is set and either no receiver was given or that receiver
    // still exists.
    if (_Espera.FFim && (!_Espera.FComReceptor || _Espera.FReceptor))
        _Espera.FFim(_Texto);
}

void AiService::PedeToken(QObject *_Receptor, TFimTexto _Fim)
{
    // A token whose expiry cannot be read is kept: only a known past expiry asks again.
    if (!FToken.isEmpty() && !FPedindoToken) {
        const std::optional<QDateTime> exp = TClassJWTManager::TryGetValueAsDatetime(FToken, QStringLiteral("exp"));
        // A token whose exp is earlier than the current UTC time is dropped so that a login
        // follows; this check is skipped while a token request is out.
        if (exp && *exp < QDateTime::currentDateTimeUtc()) {
            AddDebug(QStringLiteral("Token de IA expirado: novo login"));
            FToken.clear();
        }
    }
    FEsperandoToken.push_back(Esperando(_Receptor, std::move(_Fim)));
    if (FPedindoToken)
        return;
    // Even a held, unexpired token goes through FimLogin on a later turn, like the answer to a
    // login.
    if (!FToken.isEmpty()) {
        // Always later, never inside the caller's own call: one way for every answer.
        FPedindoToken = true;
        FChamadas.Later([this, t = FToken] { FimLogin(t); });
        return;
    }
    FPedindoToken = true;
    // The worker gets copies of the options and server, the only state it reads.
    FChamadas.Run<QString>([opcoes = FRest.GetOpcoes(), servidor = FPortalAuthIa] { return Login(opcoes, servidor); },
                           [this](QString _T) { FimLogin(_T); });
}

void AiService::FimLogin(const QString &_Token)
{
    FPedindoToken = false;
    FToken = _Token;
    // A receiver may ask again from its answer: the list is taken first.
    std::vector<Espera> esperando = std::move(FEsperandoToken);
    FEsperandoToken.clear();
    for (const Espera &e : esperando)
        Entrega(e, _Token);
}

void AiService::PedeTextoIa(const QString &_Chave, QObject *_Receptor,
                            std::function<void(const QString &, bool)> _Fim)
{
    QPointer<QObject> receptor(_Receptor);
    const bool comReceptor = _Receptor != nullptr;
    auto entrega = [receptor, comReceptor, fim = std::move(_Fim)](const QString &_Texto, bool _Perguntou) {
        if (fim && (!comReceptor || receptor))
            fim(_Texto, _Perguntou);
    };
    // The same key as the last one asked.
    if (!ChaveNova(_Chave)) {
        // The same key still being asked: its answer, when it comes. Otherwise the kept text
        // at once.
        if (const auto pedido = FEsperandoTexto.find(_Chave); pedido != FEsperandoTexto.end())
            pedido->second.push_back([entrega](const QString &_Texto) { entrega(_Texto, false); });
        else
            entrega(FUltimoTexto, false);
        return;
    }
    // The key is remembered before the answer: a failure is not asked again for it.
    Lembra(_Chave, {});
    // The empty entry marks the key as in flight, so a repeat call queues for the real answer
    // instead of getting the empty kept text at once.
    FEsperandoTexto[_Chave];
    PedeToken(nullptr, [this, _Chave, entrega](const QString &_Token) {
        // A failed login finishes the key with empty text. Because the key stays remembered, an
        // identical later call gets that empty text at once, without asking again.
        if (_Token.isEmpty()) {
            FimTexto(_Chave, {});
            entrega({}, true);
            return;
        }
        FChamadas.Run<QString>(
            [opcoes = FRest.GetOpcoes(), servidor = FPortalAuthIa, _Chave, _Token] {
                try {
                    TClass_RestLib rest;
                    rest.SetOpcoes(opcoes);
                    return ValorDaResposta(
                        rest.GetNETResponseAsObjStr(servidor, QStringLiteral("Ai/v5/K/") + _Chave, TimeoutTextoIa, _Token));
                } catch (const std::exception &e) {
                    AddDebug(QStringLiteral("Excecao ao ler chaves: ") + AppError::Texto(e));
                    return QString();
                }
            },
            [this, _Chave, entrega](QString _Texto) {
                // The text is kept before delivery, so it is stored even when this caller's
                // receiver has gone.
                FimTexto(_Chave, _Texto);
                entrega(_Texto, true);
            });
    });
}

void AiService::FimTexto(const QString &_Chave, const QString &_Texto)
{
    // A later key asked meanwhile keeps its own place; the callers of this one get its text.
    if (FUltimaChave == _Chave)
        Lembra(_Chave, _Texto);
    const auto pedido = FEsperandoTexto.find(_Chave);
    if (pedido == FEsperandoTexto.end())
        return;
    // The entry is erased before the callbacks run, so a caller that asks the same key again from
    // its callback finds the key finished.
    const std::vector<TFimTexto> esperando = std::move(pedido->second);
    FEsperandoTexto.erase(pedido);
    for (const TFimTexto &f : esperando)
        f(_Texto);
}

QString AiService::ValorDaResposta(const QString &_Resposta)
{
    if (_Resposta == RestReply::Erro || _Resposta == RestReply::Vazio)
        return {};
    const std::optional<ordered_json> j = TJsonLib::Parse(_Resposta.toUtf8());
    if (!j || !j->is_object())
        return {};
    // The member name is compared ignoring case, and the first matching member that is a string
    // wins: {"Value":"x"} gives x, while {"value":5} gives empty.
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

QString AiService::ChaveTexto(int _Idioma, quint32 _Serie, quint32 _Sistema, quint32 _Modelo,
                              const QStringList &_Titulos, const QStringList &_Codigos, const QStringList &_Parametros)
{
    // For example, empty titles encode "-1", and codes A and B encode "A&B"; only the language
    // stays a plain number.
    const auto b = [](const QString &_T) { return TextChecks::Base64Encode(_T); };
    const auto lista = [&b](const QStringList &_L) {
        return b(_L.isEmpty() ? QStringLiteral("-1") : _L.join(QLatin1Char('&')));
    };
    return QString::number(_Idioma) + QLatin1Char('/') + b(QString::number(_Serie)) + QLatin1Char('/')
           + b(QString::number(_Sistema)) + QLatin1Char('/') + b(QString::number(_Modelo)) + QLatin1Char('/')
           + lista(_Titulos) + QLatin1Char('/') + lista(_Codigos) + QLatin1Char('/') + lista(_Parametros);
}

void AiService::CriaRelatorio(const ReportInfos &_Relatorio, QObject *_Receptor, TFimTexto _Fim)
{
    const Espera espera = Esperando(_Receptor, std::move(_Fim));
    FChamadas.Run<QString>(
        [opcoes = FRest.GetOpcoes(), servidor = FPortalReport, corpo = _Relatorio.ToJson()] {
            try {
                TClass_RestLib rest;
                rest.SetOpcoes(opcoes);
                return SemAspas(rest.POSTNETObject(servidor, corpo, QStringLiteral("Report/v1/CreateReport")));
            } catch (const std::exception &e) {
                AddDebug(QStringLiteral("BriselKestFirebirdNetCore_Login - Falha ao fazer login. Exception: ")
                         + AppError::Texto(e));
                return QString();
            }
        },
        [espera](QString _Chave) { Entrega(espera, _Chave); });
}

QString AiService::UrlRelatorio(const QString &_Chave) const
{
    // The base URL ends in "/", so appending the path forms the full address.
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
    // Same layout as ChaveTexto, but with a single title and code in place of the three lists, and
    // no "-1" placeholder.
    return QString::number(_Idioma) + QLatin1Char('/') + b(QString::number(_Serie)) + QLatin1Char('/')
           + b(QString::number(_Sistema)) + QLatin1Char('/') + b(QString::number(_Modelo)) + QLatin1Char('/')
           + b(QString::number(_Titulo)) + QLatin1Char('/') + b(_Codigo);
}
