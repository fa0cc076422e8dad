#pragma once

#include "AppObjects.h"

#include <QString>
#include <QStringList>

// The application's command line, read before the window system starts so that --help,
// --version and a usage error work without a display.
struct AppCommandLine
{
    enum class Acao { Executa, Ajuda, Versao, Erro };

    Acao acao = Acao::Executa;
    AppSettings settings;
    QString screenshot; // after start-up, connect, save a picture of the main menu here and end
    bool reinicia = true; // a language change starts the program again (else exit status 4)
    QString texto; // the help, the version or the usage error to print
};

class AppStart
{
public:
    // Exit codes besides 0 (ok), 1 (failure) and 2 (usage error).
    static constexpr int kSaidaScreenshotSemConexao = 3;
    // A new start was asked for (language change) and --no-restart leaves it to the caller.
    static constexpr int kSaidaReinicio = 4;

    // The build's defaults: the user's documents folder and the local stand-in's addresses.
    static AppSettings DefaultSettings();
    static AppCommandLine Parse(const QStringList &_Args);
};
