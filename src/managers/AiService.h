#pragma once

#include "ReportInfos.h"

#include <QString>
#include <QStringList>

class TClass_RestLib;

// The portal's AI and report services and the AI state of the run: the service token, the
// last cloud-text key and the last text. One per process (AppObjects keeps it).
class AiService
{
public:
    static constexpr int TimeoutTextoIa = 120000;

    // _PortalAuthIa and _PortalReport: base URLs ending in "/".
    AiService(TClass_RestLib &_Rest, QString _PortalAuthIa, QString _PortalReport);

    // The held token, logging in first when there is none or the held one has expired; empty
    // when the login failed.
    QString Token();
    bool TemToken() const { return !FToken.isEmpty(); }
    TClass_RestLib &Rest() { return FRest; }

    // The cloud AI text for a request key; empty for every failure.
    QString TextoIa(const QString &_Chave);
    // The text of the last cloud request, asking the service only when the key changed since
    // the last call (an unchanged key answers the text kept then, empty after a failure).
    QString TextoIaDaChave(const QString &_Chave, bool *_Perguntou = nullptr);
    const QString &UltimoTexto() const { return FUltimoTexto; }
    // True when _Chave was not the last key asked (or none was asked yet).
    bool ChaveNova(const QString &_Chave) const { return !FChavePedida || _Chave != FUltimaChave; }
    // The key asked and the text it gave (empty for a failure), for the next visit.
    void Lembra(const QString &_Chave, const QString &_Texto);
    // Where the cloud text of a key is asked.
    QString UrlTextoIa(const QString &_Chave) const;
    // The text in the "value" member of a normalised reply; empty for "ERRO", "VAZIO" or any
    // other reply.
    static QString ValorDaResposta(const QString &_Resposta);

    // Posts the report; the report's key, or empty when the service gave none (refused,
    // unreachable or a reply without a key).
    QString CriaRelatorio(const ReportInfos &_Relatorio);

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
    QString Login();

    TClass_RestLib &FRest;
    QString FPortalAuthIa;
    QString FPortalReport;
    QString FToken;
    bool FChavePedida = false;
    QString FUltimaChave;
    QString FUltimoTexto;
};
