#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Widget tests run on the offscreen platform with one 1280 x 800 screen, the application's
// design size, so that layouts and screenshots match a real workshop screen. A platform
// chosen from outside (other than plain "offscreen") is left alone.
int main(int argc, char **argv)
{
    QTemporaryDir configDir;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && configDir.isValid()) {
        const QString path = configDir.filePath(QStringLiteral("offscreen.json"));
        QFile config(path);
        if (config.open(QIODevice::WriteOnly)) {
            config.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
  "screens": [{"name": "Workshop", "x": 0, "y": 0, "width": 1280, "height": 800,
               "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
