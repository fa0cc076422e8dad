#pragma once

#include "BackgroundCalls.h"
#include "HttpOptions.h"
#include "ReportInfos.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class TClass_RestLib;

// The portal's AI and report services and the AI state of the run: the service token, the
// last cloud-text key and the last text. One per process (AppObjects keeps it).
//
// Every request runs off the UI thread; its answer comes back on the UI thread, once per
// call, to a receiver that may be gone by then (a closed screen): then it is dropped.
class AiService
{
public:
    static constexpr int TimeoutTextoIa = 120000;
    using TFimTexto = std::function<void(const QString &)>;

    // _PortalAuthIa and _PortalReport: base URLs ending in "/".
    AiService(TClass_RestLib &_Rest, QString _PortalAuthIa, QString _PortalReport);

    // The held token to _Fim, logging in first when there is none or the held one has expired
    // (empty when the login failed). Requests made while a login runs share it. A null
    // _Receptor means no receiver that can go.
    void PedeToken(QObject *_Receptor, TFimTexto _Fim);
    bool TemToken() const { return !FToken.isEmpty(); }
    TClass_RestLib &Rest() { return FRest; }

    // The cloud text of a request key to _Fim (empty for every failure), asking the service
    // only when the key changed since the last call: an unchanged key answers at once the
    // text kept then, with _Perguntou false. The key is remembered when asked, the text when it comes
    // (also when the receiver has gone).
    void PedeTextoIa(const QString &_Chave, QObject *_Receptor,
                     std::function<void(const QString &_Texto, bool _Perguntou)> _Fim);
    const QString &UltimoTexto() const { return FUltimoTexto; }
    // True when _Chave was not the last key asked (or none was asked yet).
    bool ChaveNova(const QString &_Chave) const { return !FChavePedida || _Chave != FUltimaChave; }
    // The key asked and the text it gave (empty for a failure), for the next visit.
    void Lembra(const QString &_Chave, const QString &_Texto);
    // The text in the "value" member of a normalised reply; empty for "ERRO", "VAZIO" or any
    // other reply.
    static QString ValorDaResposta(const QString &_Resposta);

    // Posts the report; _Fim gets the report's key, or empty when the service gave none
    // (refused, unreachable or a reply without a key).
    void CriaRelatorio(const ReportInfos &_Relatorio, QObject *_Receptor, TFimTexto _Fim);

    QString UrlRelatorio(const QString &_Chave) const;
    // Where the workshop assistant's explanation of a fault is asked.
    QString UrlExplicacao(const QString &_Chave) const;

    // Language index, then Base64 of the serial, system, model, fault title and fault code,
    // all joined by "/".
    static QString ChaveFalha(int _Idioma, quint32 _Serie, quint32 _Sistema, quint32 _Modelo, quint32 _Titulo,
                              const QString &_Codigo);
    // The cloud-text key: language index, then Base64 of the serial, system and model, and of
    // the fault titles, the fault codes and the out-of-range parameters, each list joined by
    // "&" ("-1" when empty).
    static QString ChaveTexto(int _Idioma, quint32 _Serie, quint32 _Sistema, quint32 _Modelo,
                              const QStringList &_Titulos, const QStringList &_Codigos, const QStringList &_Parametros);
    // A reply that is a JSON string without its quotes (its first and last characters).
    static QString SemAspas(const QString &_Resposta);

private:
    struct Espera
    {
        bool FComReceptor = false;
        QPointer<QObject> FReceptor;
        TFimTexto FFim;
    };
    // Runs on a worker: its own client, nothing of this object.
    static QString Login(const HttpOptions &_Opcoes, const QString &_Servidor);
    static Espera Esperando(QObject *_Receptor, TFimTexto _Fim);
    static void Entrega(const Espera &_Espera, const QString &_Texto);
    void FimTexto(const QString &_Chave, const QString &_Texto);
    void FimLogin(const QString &_Token);

    TClass_RestLib &FRest;
    QString FPortalAuthIa;
    QString FPortalReport;
    QString FToken;
    bool FChavePedida = false;
    QString FUltimaChave;
    QString FUltimoTexto;
    // A token request is out (a login, or the held token on its way).
    bool FPedindoToken = false;
    std::vector<Espera> FEsperandoToken;
    // Cloud texts still being asked, with the callers that asked the same key meanwhile.
    std::map<QString, std::vector<TFimTexto>> FEsperandoTexto;
    // Last: its running requests end before the rest goes.
    BackgroundCalls FChamadas;
};
