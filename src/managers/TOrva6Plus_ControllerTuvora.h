#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class TClass_RestLib;

// The workshop that owns the scanner, from the workshop-assistant web service: after a
// connection it logs in with the scanner's serial number and fetches the company, its phones
// and its address, one request per 10 ms step on the UI thread. Every failure is only logged;
// the end event always comes, also after a refused or unreadable login.
class TOrva6Plus_ControllerTuvora : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervaloPasso = 10;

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

    // Starts the steps for _NrSerie (a run still going is dropped) and calls _FimLogin at the end.
    void GetInfoTuvoraByNrSerie(quint32 _NrSerie, std::function<void()> _FimLogin);
    bool GetAuthenticated() const { return FLogin.has_value(); }
    bool Rodando() const { return FPasso != 0; }
    const std::optional<TOrva6Plus_AuthenticateHelper> &Login() const { return FLogin; }
    const std::optional<TOrva6Plus_Empresa> &Empresa() const { return FEmpresa; }

    // The login answer; members matched without regard to case or a leading F.
    static std::optional<TOrva6Plus_AuthenticateHelper> LeLogin(const QString &_Json);

private:
    void Executa();
    void Proximo(int _Passo);

    TClass_RestLib &FRest;
    QString FServidor;
    QTimer tmrControl;
    int FPasso = 0;
    quint32 FNrSerie = 0;
    QString FNrSerieB64;
    std::function<void()> FFimLogin;
    std::optional<TOrva6Plus_AuthenticateHelper> FLogin;
    std::optional<TOrva6Plus_Empresa> FEmpresa;
};
