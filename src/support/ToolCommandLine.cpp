/*
 * Builds the shared help and version options and formats their answers. HelpText rewrites the
 * parser's usage line and appends an epilogue, and VersionText builds the one-line version reply.
 */
#include "ToolCommandLine.h"

#include <QCoreApplication>

namespace ToolCommandLine {

QCommandLineOption HelpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
}

QCommandLineOption VersionOption()
{
    return QCommandLineOption(QStringLiteral("version"), QStringLiteral("Shows the version."));
}

QString HelpText(const QCommandLineParser &_Parser, const QString &_Program, const QString &_Epilogue)
{
    QString text = _Parser.helpText();
    // QCommandLineParser names the program as the process was started (a build path, or a
    // test binary when a tool runs in process).
    const QString started = QCoreApplication::instance() && !QCoreApplication::arguments().isEmpty()
                                ? QCoreApplication::arguments().constFirst()
                                : QStringLiteral("<executable_name>");
    // Example: "Usage: /build/bin/mnu [options]" becomes "Usage: mnu-tool dump [options]". Text
    // that does not start with this prefix is left unchanged.
    const QString prefix = QStringLiteral("Usage: ") + started;
    if (text.startsWith(prefix))
        text.replace(0, prefix.size(), QStringLiteral("Usage: ") + _Program);
    if (!_Epilogue.isEmpty())
        text += QLatin1Char('\n') + _Epilogue;
    // Adds a final newline when missing, so callers can print the text as it is.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

QString VersionText(const QString &_Program, const QString &_Version)
{
    return _Program + QLatin1Char(' ') + _Version + QLatin1Char('\n');
}

} // namespace ToolCommandLine
