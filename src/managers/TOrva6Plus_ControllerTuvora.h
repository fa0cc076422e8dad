#pragma once

#include "BackgroundCalls.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class TClass_RestLib;

// The workshop that owns the scanner, from the workshop-assistant web service: after a
// connection it logs in with the scanner's serial number and fetches the company, its phones
// and its address, one step at a time. Each request runs off the UI thread and its answer is
// applied on it before the next step starts. Every failure is only logged; the end event
// always comes once, also after a refused or unreadable login or when the whole takes longer
// than kLimiteTotalMs (answers arriving after that are dropped).
class TOrva6Plus_ControllerTuvora : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervaloPasso = 10;
    static constexpr int kTimeoutPedido = 10000;
    // Four requests of kTimeoutPedido each, with room for a slow connection.
    static constexpr int kLimiteTotalMs = 50000;

    struct TOrva6Plus_AuthenticateHelper
    {
        QString FTOKEN;
        qint64 FEMPRESA_ID = 0;
        QString FEQUIP_NRSERIE;
        qint64 FUSUARIO_ID = 0;
    };
    // The company as the service sent it (member names as it spells them), with the phone
    // list and the address once fetched.
    struct TOrva6Plus_Empresa
    {
        nlohmann::ordered_json FDados;
        std::optional<nlohmann::ordered_json> FTelefones;
        std::optional<nlohmann::ordered_json> FEndereco;
    };
    enum Passo { psLogin = 1, psEmpresa = 2, psTelefones = 3, psEndereco = 4, psFim = 5 };

    // _Servidor: the service's base URL, ending in "tuvoradiagapi/".
    TOrva6Plus_ControllerTuvora(TClass_RestLib &_Rest, QString _Servidor);

    // Starts the steps for _NrSerie (a run still going is dropped without its end event) and
    // calls _FimLogin at the end, on the UI thread.
    void GetInfoTuvoraByNrSerie(quint32 _NrSerie, std::function<void()> _FimLogin);
    // The bound on the whole run (tests shorten it).
    void SetLimiteTotal(int _Ms) { tmrLimite.setInterval(_Ms); }
    bool GetAuthenticated() const { return FLogin.has_value(); }
    bool Rodando() const { return FPasso != 0; }
    int Passo() const { return FPasso; }
    const std::optional<TOrva6Plus_AuthenticateHelper> &Login() const { return FLogin; }
    const std::optional<TOrva6Plus_Empresa> &Empresa() const { return FEmpresa; }

    // The login answer; members matched without regard to case or a leading F.
    static std::optional<TOrva6Plus_AuthenticateHelper> LeLogin(const QString &_Json);

private:
    void Executa();
    void Proximo(int _Passo);
    // Runs _Pedido off the UI thread and _Aplica on it, unless the run has changed by then.
    void Pede(std::function<QString(TClass_RestLib &)> _Pedido, std::function<void(const QString &)> _Aplica);
    void AplicaLogin(const QString &_Resposta);
    void AplicaEmpresa(const QString &_Resposta);
    void AplicaTelefones(const QString &_Resposta);
    void AplicaEndereco(const QString &_Resposta);
    void Termina();

    TClass_RestLib &FRest;
    QString FServidor;
    QTimer tmrControl;
    QTimer tmrLimite;
    int FPasso = 0;
    // Counts the runs: an answer for an earlier run is dropped.
    quint64 FRodada = 0;
    quint32 FNrSerie = 0;
    QString FNrSerieB64;
    std::function<void()> FFimLogin;
    std::optional<TOrva6Plus_AuthenticateHelper> FLogin;
    std::optional<TOrva6Plus_Empresa> FEmpresa;
    // Last: its running requests end before the rest goes.
    BackgroundCalls FChamadas;
};
