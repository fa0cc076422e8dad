#include "AppStart.h"
#include "Clock.h"
#include "OrvaDialogService.h"
#include "ScreenMetrics.h"
#include "TfrmSelecaoOrva6.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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

bool WantsScreenshot(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--screenshot") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir configDir;
    if (WantsScreenshot(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && configDir.isValid())
        UseOffscreenScreen(configDir);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orva 6"));

    AppCommandLine linha;
    QString erro;
    if (!AppStart::Parse(QApplication::arguments(), linha, erro)) {
        std::fprintf(stderr, "orva6: %s\n", qPrintable(erro));
        return 2;
    }

    OrvaDialogService dialogs;
    SetDialogService(&dialogs);

    AppObjects objetos(linha.settings, Clock::system());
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
        QTimer::singleShot(120000, &menu, [salva] { salva(3); });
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
    const int code = app.exec();
    SetDialogService(nullptr);
    return code;
}
