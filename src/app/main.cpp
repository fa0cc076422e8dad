#include "AppStart.h"
#include "HttpExchange.h"
#include "Clock.h"
#include "CloudWorkshopAssistant.h"
#include "ConfLocal.h"
#include "OrvaDialogService.h"
#include "PortalFaultReportSender.h"
#include "ScreenMetrics.h"
#include "ShellOpen.h"
#include "TClassDictionaryManager.h"
#include "TClassSgwManager.h"
#include "TClassUpdateManager.h"
#include "TClassSystemDebug.h"
#include "TfrmSelecaoOrva6.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// A picture without a display: the offscreen platform with one workshop-size screen.
void UseOffscreenScreen(QTemporaryDir &_Dir)
{
    const QString path = _Dir.filePath(QStringLiteral("offscreen.json"));
    QFile config(path);
    if (config.open(QIODevice::WriteOnly)) {
        config.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
  "screens": [{"name": "Workshop", "x": 0, "y": 0, "width": 1280, "height": 800,
               "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    }
}

int Executa(int &argc, char **argv, const AppCommandLine &linha)
{
    QTemporaryDir configDir;
    if (!linha.screenshot.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && configDir.isValid())
        UseOffscreenScreen(configDir);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orva 6"));

    OrvaDialogService dialogs;
    SetDialogService(&dialogs);

    AppObjects objetos(linha.settings, Clock::system());
    // The language index the AI services read ("0" in homologation).
    auto idiomaIa = [&objetos] {
        return objetos.homologacao || !DictionaryManager() ? 0 : int(DictionaryManager()->IdiomaApp());
    };
    objetos.relatorio = std::make_shared<PortalFaultReportSender>(
        objetos.ai, *objetos.connectionManager,
        [&objetos, idiomaIa] {
            return PortalFaultReportSender::Contexto{idiomaIa(), int(objetos.updateManager->SP()),
                                                     objetos.settings.programVersion};
        },
        [](const QString &_Url) { return ShellOpen::Open(_Url); });
    objetos.assistente = std::make_shared<CloudWorkshopAssistant>(objetos.ai, *objetos.connectionManager, idiomaIa);
    objetos.sgwManager->SetAbrePagina([](const QString &_Url) { return ShellOpen::Open(_Url); });
    TfrmSelecaoOrva6 menu(objetos);
    menu.FEventQuit = [](int _Code) { QCoreApplication::exit(_Code); };

    QTimer espera;
    if (!linha.screenshot.isEmpty()) {
        const QString arquivo = linha.screenshot;
        auto salva = [&menu, arquivo](int _Code) {
            const bool ok = menu.grab().save(arquivo);
            std::fprintf(stderr, "orva6: %s %s\n", ok ? "saved" : "could not save", qPrintable(arquivo));
            QCoreApplication::exit(ok ? _Code : 1);
        };
        // Start-up, then the connection; a failure leaves its message on screen: give up
        // after two minutes with the picture of what is shown.
        QTimer::singleShot(120000, &menu, [salva] { salva(AppStart::kSaidaScreenshotSemConexao); });
        espera.setInterval(100);
        QObject::connect(&espera, &QTimer::timeout, &menu, [&menu, &espera, salva] {
            if (!menu.StartupDone())
                return;
            espera.stop();
            menu.ConnectOnly([salva] { QTimer::singleShot(300, [salva] { salva(0); }); });
        });
        espera.start();
    }

    menu.setGeometry(ScreenMetrics::Geometry());
    menu.showFullScreen();
    int code = app.exec();
    // Requests still out (a cloud text may wait minutes) must not hold the exit.
    HttpExchange::AbortAll();
    SetDialogService(nullptr);
    static_assert(TfrmSelecaoOrva6::kSaidaReinicio == AppStart::kSaidaReinicio);
    if (code == AppStart::kSaidaReinicio && linha.reinicia) {
        // A new language applies from a fresh start: the same program with the same
        // arguments, once this one has saved everything and let go of the scanner.
        const QStringList args = QCoreApplication::arguments().mid(1);
        if (QProcess::startDetached(QCoreApplication::applicationFilePath(), args)) {
            code = 0;
        } else {
            std::fprintf(stderr, "orva6: could not start %s again\n",
                         qPrintable(QCoreApplication::applicationFilePath()));
            code = 1;
        }
    }
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    // The command line first: --help, --version and usage errors need no window system.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const AppCommandLine linha = AppStart::Parse(args);
    switch (linha.acao) {
    case AppCommandLine::Acao::Ajuda:
    case AppCommandLine::Acao::Versao:
        std::fputs(qPrintable(linha.texto), stdout);
        return 0;
    case AppCommandLine::Acao::Erro:
        std::fprintf(stderr, "orva6: %s\nTry 'orva6 --help'.\n", qPrintable(linha.texto));
        return 2;
    case AppCommandLine::Acao::Executa:
        break;
    }

    // Process-wide state lives until every object using it is gone.
    const int code = Executa(argc, argv, linha);
    EncerraConfLocal();
    EncerraDebug();
    return code;
}
