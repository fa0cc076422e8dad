#include "StubOptions.h"

#include <QFileInfo>

namespace servicestub {

const char *ServiceName(Service _Service)
{
    switch (_Service) {
    case Service::Update: return "update";
    case Service::General: return "general";
    case Service::Auth: return "auth";
    case Service::Report: return "report";
    case Service::Sgw: return "sgw";
    }
    return "?";
}

std::optional<Service> ServiceByName(const QString &_Name)
{
    for (Service s : kServices)
        if (_Name == QLatin1String(ServiceName(s)))
            return s;
    return std::nullopt;
}

QString StubOptions::Usage()
{
    return QStringLiteral(
        "usage: service-stub [options]\n"
        "  content of the update server (any combination):\n"
        "    --root DIR          a folder laid out as the server (DIR/briselv6/...)\n"
        "    --mnu DIR           database folder, served as Oficial/SP<n>/mnu/<0..6>/ and Homolog/mnu/0/\n"
        "    --dictionary PATH   dictionary file or folder, served as Comuns/dicionarios/win/\n"
        "    --adapters DIR      Comuns/adaptadores/\n"
        "    --locations DIR     Comuns/localizacoes/\n"
        "    --sw-diag DIR       Oficial/SP<n>/sw_diag/ and Homolog/sw_diag/\n"
        "    --sp N              service pack announced by Oficial/spctrl.txt\n"
        "  answers and log:\n"
        "    --answers FILE      JSON rules: method + path -> status, body, delay (see README.md)\n"
        "    --log FILE          one JSON line per request; - for standard output\n"
        "  transport (127.0.0.1 only; port 0 picks a free port):\n"
        "    --update-port N (9000) --general-port N (9011) --auth-port N (9012)\n"
        "    --report-port N (9020) --sgw-port N (9021)\n"
        "    --cert FILE --key FILE   HTTPS on every port\n");
}

std::optional<StubOptions> StubOptions::Parse(const QStringList &_Args, QString &_Erro, bool &_Help)
{
    StubOptions o;
    _Help = false;
    for (int i = 0; i < _Args.size(); ++i) {
        const QString &a = _Args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            _Help = true;
            return o;
        }
        if (i + 1 >= _Args.size()) {
            _Erro = QStringLiteral("missing value or unknown option: ") + a;
            return std::nullopt;
        }
        const QString v = _Args[++i];
        bool ok = true;
        if (a == QLatin1String("--root")) o.root = v;
        else if (a == QLatin1String("--mnu")) o.mnu = v;
        else if (a == QLatin1String("--dictionary")) o.dictionary = v;
        else if (a == QLatin1String("--adapters")) o.adapters = v;
        else if (a == QLatin1String("--locations")) o.locations = v;
        else if (a == QLatin1String("--sw-diag")) o.swDiag = v;
        else if (a == QLatin1String("--sp")) { o.servicePack = v.toInt(&ok); ok = ok && o.servicePack >= 0; }
        else if (a == QLatin1String("--answers")) o.answers = v;
        else if (a == QLatin1String("--log")) o.log = v;
        else if (a == QLatin1String("--cert")) o.cert = v;
        else if (a == QLatin1String("--key")) o.key = v;
        else if (a.endsWith(QLatin1String("-port")) && ServiceByName(a.mid(2, a.size() - 7))) {
            int &p = o.port(*ServiceByName(a.mid(2, a.size() - 7)));
            p = v.toInt(&ok);
            ok = ok && p >= 0 && p <= 65535;
        } else {
            _Erro = QStringLiteral("unknown option: ") + a;
            return std::nullopt;
        }
        if (!ok) {
            _Erro = QStringLiteral("bad value for ") + a + QStringLiteral(": ") + v;
            return std::nullopt;
        }
    }
    if (o.cert.isEmpty() != o.key.isEmpty()) {
        _Erro = QStringLiteral("--cert and --key go together");
        return std::nullopt;
    }
    for (const QString *folder : {&o.root, &o.mnu, &o.adapters, &o.locations, &o.swDiag}) {
        if (!folder->isEmpty() && !QFileInfo(*folder).isDir()) {
            _Erro = QStringLiteral("no such folder: ") + *folder;
            return std::nullopt;
        }
    }
    if (!o.dictionary.isEmpty() && !QFileInfo::exists(o.dictionary)) {
        _Erro = QStringLiteral("no such file or folder: ") + o.dictionary;
        return std::nullopt;
    }
    return o;
}

} // namespace servicestub
