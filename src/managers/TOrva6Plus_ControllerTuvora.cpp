/*
 * Runs a chain of web-service requests for one scanner serial number: login, company, phones,
 * address, then the end callback. Each step is stored in FPasso and started by the single-shot
 * tmrControl, whose timeout calls Executa. Executa hands the request to Pede, which runs it on a
 * worker and applies the answer through the matching Aplica method. Each Aplica method picks the
 * next step through Proximo. FRodada and FPasso are captured with every request, so answers that
 * arrive after a run has ended or restarted are dropped. tmrLimite bounds the whole run and ends
 * it through Termina.
 */
#include "TOrva6Plus_ControllerTuvora.h"

#include "AppError.h"
#include "RestReply.h"
#include "SecretText.h"
#include "TClassSystemDebug.h"
#include "TClass_RestLib.h"
#include "TJsonLib.h"
#include "TextChecks.h"

using nlohmann::ordered_json;

namespace {

// The member whose name, without a leading F, matches _Nome in any case.
const ordered_json *Membro(const ordered_json &_Objeto, const char *_Nome)
{
    const QString alvo = QString::fromLatin1(_Nome).toLower();
    for (auto it = _Objeto.begin(); it != _Objeto.end(); ++it) {
        QString nome = QString::fromStdString(it.key()).toLower();
        // A key such as "FTOKEN" lowers to "ftoken", and its tail "token" matches; a plain "token"
        // matches too. The first match in the object's order wins.
        if (nome.startsWith(QLatin1Char('f')) && nome.mid(1) == alvo)
            nome = nome.mid(1);
        if (nome == alvo)
            return &*it;
    }
    // A missing member gives null, which Texto and Inteiro turn into an empty string or 0.
    return nullptr;
}

QString Texto(const ordered_json &_Objeto, const char *_Nome)
{
    const ordered_json *m = Membro(_Objeto, _Nome);
    return m && m->is_string() ? QString::fromStdString(m->get<std::string>()) : QString();
}

qint64 Inteiro(const ordered_json &_Objeto, const char *_Nome)
{
    const ordered_json *m = Membro(_Objeto, _Nome);
    // Only an integer counts: a float or a numeric string such as "12" also gives 0.
    return m && m->is_number_integer() ? m->get<qint64>() : 0;
}

} // namespace

TOrva6Plus_ControllerTuvora::TOrva6Plus_ControllerTuvora(TClass_RestLib &_Rest, QString _Servidor)
    : FRest(_Rest), FServidor(std::move(_Servidor))
{
    tmrControl.setSingleShot(true);
    tmrControl.setInterval(kIntervaloPasso);
    // Each step runs from the event loop, so an Aplica method returns before the next request
    // starts.
    connect(&tmrControl, &QTimer::timeout, this, [this] { Executa(); });
    tmrLimite.setSingleShot(true);
    tmrLimite.setInterval(kLimiteTotalMs);
    connect(&tmrLimite, &QTimer::timeout, this, [this] {
        AddDebug(QStringLiteral("Tuvora: tempo esgotado no passo ") + QString::number(FPasso));
        Termina();
    });
}

void TOrva6Plus_ControllerTuvora::GetInfoTuvoraByNrSerie(quint32 _NrSerie, std::function<void()> _FimLogin)
{
    // Bumping the run counter makes every answer still due for an earlier run fail the check in
    // Pede.
    ++FRodada;
    FNrSerie = _NrSerie;
    // The serial goes into the URL as the Base64 of its decimal text.
    FNrSerieB64 = TextChecks::Base64Encode(QString::number(_NrSerie));
    // Replacing the callback means an earlier run's end event is never called.
    FFimLogin = std::move(_FimLogin);
    FLogin.reset();
    FEmpresa.reset();
    tmrLimite.start();
    Proximo(psLogin);
}

std::optional<TOrva6Plus_ControllerTuvora::TOrva6Plus_AuthenticateHelper>
TOrva6Plus_ControllerTuvora::LeLogin(const QString &_Json)
{
    const std::optional<ordered_json> j = TJsonLib::Parse(_Json.toUtf8());
    if (!j || !j->is_object())
        return std::nullopt;
    TOrva6Plus_AuthenticateHelper r;
    r.FTOKEN = Texto(*j, "token");
    r.FEMPRESA_ID = Inteiro(*j, "empresa_id");
    r.FEQUIP_NRSERIE = Texto(*j, "equip_nrserie");
    r.FUSUARIO_ID = Inteiro(*j, "usuario_id");
    return r;
}

void TOrva6Plus_ControllerTuvora::Proximo(int _Passo)
{
    FPasso = _Passo;
    tmrControl.start();
}

void TOrva6Plus_ControllerTuvora::Pede(std::function<QString(TClass_RestLib &)> _Pedido,
                                       std::function<void(const QString &)> _Aplica)
{
    // The worker gets its own client with the same options: nothing of this object is shared.
    const HttpOptions opcoes = FRest.GetOpcoes();
    // Captured now and compared when the answer lands, because by then a new run or step may have
    // begun.
    const quint64 rodada = FRodada;
    const int passo = FPasso;
    FChamadas.Run<QString>(
        [opcoes, pedido = std::move(_Pedido)]() {
            TClass_RestLib rest;
            rest.SetOpcoes(opcoes);
            return pedido(rest);
        },
        [this, rodada, passo, aplica = std::move(_Aplica)](QString _Resposta) {
            if (rodada != FRodada || passo != FPasso)
                return;
            aplica(_Resposta);
        });
}

void TOrva6Plus_ControllerTuvora::Executa()
{
    // The worker lambdas get copies, so they never read members from another thread; before login
    // the token is empty.
    const QString servidor = FServidor;
    const QString serie = FNrSerieB64;
    const QString token = FLogin ? FLogin->FTOKEN : QString();
    switch (FPasso) {
    case psLogin:
        Pede(
            [servidor, serie](TClass_RestLib &_R) {
                return _R.GetResponseAsObjStr(servidor, QStringLiteral("Authenticate/v1/GetToken/") + serie);
            },
            [this](const QString &_R) { AplicaLogin(_R); });
        return;
    case psEmpresa:
        Pede(
            [servidor, serie, token](TClass_RestLib &_R) {
                return _R.GetResponseAsObjStr(servidor, QStringLiteral("Empresa/GetByNrSerie/") + serie, token);
            },
            [this](const QString &_R) { AplicaEmpresa(_R); });
        return;
    case psTelefones:
        Pede(
            [servidor, serie, token](TClass_RestLib &_R) {
                return _R.GetResponseAsString(servidor, QStringLiteral("Empresa/GetTelsByNrSerie/") + serie,
                                              kTimeoutPedido, token);
            },
            [this](const QString &_R) { AplicaTelefones(_R); });
        return;
    case psEndereco:
        Pede(
            [servidor, serie, token](TClass_RestLib &_R) {
                return _R.GetResponseAsObjStr(servidor, QStringLiteral("Empresa/GetEnderecoByNrSerie/") + serie, token);
            },
            [this](const QString &_R) { AplicaEndereco(_R); });
        return;
    case psFim:
        Termina();
        return;
    default:
        FPasso = 0;
        return;
    }
}

void TOrva6Plus_ControllerTuvora::AplicaLogin(const QString &_Resposta)
{
    if (_Resposta == RestReply::Erro || _Resposta == RestReply::Vazio) {
        AddDebug(QStringLiteral("Falha no login do Tuvora para nr serie: ") + QString::number(FNrSerie));
        Proximo(psFim);
        return;
    }
    const std::optional<TOrva6Plus_AuthenticateHelper> login = LeLogin(_Resposta);
    if (!login) {
        AddDebug(QStringLiteral("Exceção ao obter Authentication: resposta ilegível"));
        Proximo(psFim);
        return;
    }
    bool ok = false;
    // The login must name the same scanner. For a serial of 123456, equip_nrserie must decode to
    // text that parses as 123456; undecodable or non-numeric text leaves ok false.
    const quint32 doLogin = TextChecks::Base64Decode(login->FEQUIP_NRSERIE).toUInt(&ok);
    if (!ok || doLogin != FNrSerie) {
        AddDebug(QStringLiteral("Nr de série do Authentication inválido. Bs: ") + QString::number(FNrSerie)
                 + QStringLiteral(" Aut: ") + QString::number(ok ? doLogin : 0));
        // Nothing more to fetch for another scanner's login: the caller still hears the end.
        Proximo(psFim);
        return;
    }
    FLogin = login;
    AddDebug(QStringLiteral("Tuvora: login ") + SecretText::Mascara(login->FTOKEN));
    Proximo(psEmpresa);
}

void TOrva6Plus_ControllerTuvora::AplicaEmpresa(const QString &_Resposta)
{
    // An empty, failed or unreadable company answer leaves FEmpresa empty, so the phone and
    // address answers that follow are not stored.
    if (_Resposta != RestReply::Erro && _Resposta != RestReply::Vazio) {
        std::optional<ordered_json> j = TJsonLib::Parse(_Resposta.toUtf8());
        if (j && j->is_object())
            FEmpresa = TOrva6Plus_Empresa{std::move(*j), std::nullopt, std::nullopt};
        else
            AddDebug(QStringLiteral("Exceção ao obter Empresa: resposta ilegível"));
    }
    Proximo(psTelefones);
}

void TOrva6Plus_ControllerTuvora::AplicaTelefones(const QString &_Resposta)
{
    const ordered_json lista = RestReply::AsJsonArray(_Resposta);
    // An empty or non-array list leaves FTelefones unset rather than holding an empty list.
    if (FEmpresa && lista.is_array() && !lista.empty())
        FEmpresa->FTelefones = lista;
    Proximo(psEndereco);
}

void TOrva6Plus_ControllerTuvora::AplicaEndereco(const QString &_Resposta)
{
    if (FEmpresa && _Resposta != RestReply::Erro && _Resposta != RestReply::Vazio) {
        std::optional<ordered_json> j = TJsonLib::Parse(_Resposta.toUtf8());
        if (j && j->is_object())
            FEmpresa->FEndereco = std::move(*j);
        else
            AddDebug(QStringLiteral("Exceção ao obter endereço da Empresa: resposta ilegível"));
    }
    Proximo(psFim);
}

void TOrva6Plus_ControllerTuvora::Termina()
{
    tmrControl.stop();
    tmrLimite.stop();
    // A request still running belongs to a run that has ended: its answer is dropped.
    ++FRodada;
    FPasso = 0;
    // The callback is moved out before it is called, so a callback that starts a new run keeps
    // that run's own end callback.
    std::function<void()> fim = std::move(FFimLogin);
    FFimLogin = nullptr;
    if (fim)
        fim();
}
