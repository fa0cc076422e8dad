#include "TOrva6Plus_ControllerTuvora.h"

#include "AppError.h"
#include "RestReply.h"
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
        if (nome.startsWith(QLatin1Char('f')) && nome.mid(1) == alvo)
            nome = nome.mid(1);
        if (nome == alvo)
            return &*it;
    }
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
    return m && m->is_number_integer() ? m->get<qint64>() : 0;
}

} // namespace

TOrva6Plus_ControllerTuvora::TOrva6Plus_ControllerTuvora(TClass_RestLib &_Rest, QString _Servidor)
    : FRest(_Rest), FServidor(std::move(_Servidor))
{
    tmrControl.setSingleShot(true);
    tmrControl.setInterval(kIntervaloPasso);
    connect(&tmrControl, &QTimer::timeout, this, [this] { Executa(); });
}

void TOrva6Plus_ControllerTuvora::GetInfoTuvoraByNrSerie(quint32 _NrSerie, std::function<void()> _FimLogin)
{
    FNrSerie = _NrSerie;
    FNrSerieB64 = TextChecks::Base64Encode(QString::number(_NrSerie));
    FFimLogin = std::move(_FimLogin);
    FLogin.reset();
    FEmpresa.reset();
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

void TOrva6Plus_ControllerTuvora::Executa()
{
    const QString token = FLogin ? FLogin->FTOKEN : QString();
    switch (FPasso) {
    case psLogin: {
        const QString r = FRest.GetResponseAsObjStr(FServidor, QStringLiteral("Authenticate/v1/GetToken/") + FNrSerieB64);
        if (r == RestReply::Erro || r == RestReply::Vazio) {
            AddDebug(QStringLiteral("Falha no login do Tuvora para nr serie: ") + QString::number(FNrSerie));
            Proximo(psFim);
            return;
        }
        const std::optional<TOrva6Plus_AuthenticateHelper> login = LeLogin(r);
        if (!login) {
            AddDebug(QStringLiteral("Exceção ao obter Authentication: resposta ilegível"));
            Proximo(psFim);
            return;
        }
        bool ok = false;
        const quint32 doLogin = TextChecks::Base64Decode(login->FEQUIP_NRSERIE).toUInt(&ok);
        if (!ok || doLogin != FNrSerie) {
            AddDebug(QStringLiteral("Nr de série do Authentication inválido. Bs: ") + QString::number(FNrSerie)
                     + QStringLiteral(" Aut: ") + QString::number(ok ? doLogin : 0));
            // Nothing more to fetch for another scanner's login: the caller still hears the end.
            Proximo(psFim);
            return;
        }
        FLogin = login;
        Proximo(psEmpresa);
        return;
    }
    case psEmpresa: {
        const QString r = FRest.GetResponseAsObjStr(FServidor, QStringLiteral("Empresa/GetByNrSerie/") + FNrSerieB64, token);
        if (r != RestReply::Erro && r != RestReply::Vazio) {
            std::optional<ordered_json> j = TJsonLib::Parse(r.toUtf8());
            if (j && j->is_object())
                FEmpresa = TOrva6Plus_Empresa{std::move(*j), std::nullopt, std::nullopt};
            else
                AddDebug(QStringLiteral("Exceção ao obter Empresa: resposta ilegível"));
        }
        Proximo(psTelefones);
        return;
    }
    case psTelefones: {
        const ordered_json lista =
            FRest.GetResponseAsJsonArray(FServidor, QStringLiteral("Empresa/GetTelsByNrSerie/") + FNrSerieB64, token);
        if (FEmpresa && lista.is_array() && !lista.empty())
            FEmpresa->FTelefones = lista;
        Proximo(psEndereco);
        return;
    }
    case psEndereco: {
        const QString r =
            FRest.GetResponseAsObjStr(FServidor, QStringLiteral("Empresa/GetEnderecoByNrSerie/") + FNrSerieB64, token);
        if (FEmpresa && r != RestReply::Erro && r != RestReply::Vazio) {
            std::optional<ordered_json> j = TJsonLib::Parse(r.toUtf8());
            if (j && j->is_object())
                FEmpresa->FEndereco = std::move(*j);
            else
                AddDebug(QStringLiteral("Exceção ao obter endereço da Empresa: resposta ilegível"));
        }
        Proximo(psFim);
        return;
    }
    case psFim: {
        FPasso = 0;
        std::function<void()> fim = std::move(FFimLogin);
        FFimLogin = nullptr;
        if (fim)
            fim();
        return;
    }
    default:
        FPasso = 0;
        return;
    }
}
