#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace servicestub {

// The five services the stand-in plays, each on its own port of 127.0.0.1.
enum class Service { Update, General, Auth, Report, Sgw };
inline constexpr std::array<Service, 5> kServices{Service::Update, Service::General, Service::Auth, Service::Report,
                                                  Service::Sgw};
// "update", "general", "auth", "report", "sgw".
const char *ServiceName(Service _Service);
std::optional<Service> ServiceByName(const QString &_Name);

// The command line. Ports 0 mean "any free port"; the chosen ones are printed at start.
struct StubOptions
{
    QString root; // a folder laid out as the update server (holds briselv6/...)
    QString mnu; // database folder, served as every language's mnu folder
    QString dictionary; // dictionary file or folder, served as Comuns/dicionarios/win/
    QString adapters; // Comuns/adaptadores/
    QString locations; // Comuns/localizacoes/
    QString swDiag; // Oficial/SP<n>/sw_diag/ and Homolog/sw_diag/
    QString programPackages; // Orva6/files/exe/: the program's and the updater's descriptors and packages
    int servicePack = -1; // -1: the highest Oficial/SP<n> under root, else 1
    QString answers; // JSON rules for the answers (read again when it changes)
    QString log; // request log file; "-" for standard output
    QString cert; // with key: HTTPS on every port
    QString key;
    std::array<int, 5> ports{9000, 9011, 9012, 9020, 9021};

    int &port(Service _Service) { return ports[static_cast<std::size_t>(_Service)]; }
    int port(Service _Service) const { return ports[static_cast<std::size_t>(_Service)]; }

    // What a command line asks for.
    struct CommandLine
    {
        enum class Action { Run, Help, Version, UsageError };
        Action action = Action::Run;
        QString error; // what is wrong, for UsageError
    };
    // _Arguments as in main, the program first; the options are filled for Action::Run.
    static CommandLine Parse(const QStringList &_Arguments, StubOptions &_Options);
    // The --help text.
    static QString Usage();
};

} // namespace servicestub
