#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// What the product's command-line tools share, so that they behave alike: the exit codes
// every tool uses (3 and up are each tool's own), the help and version options, and the
// help text of a QCommandLineParser under the tool's name.
namespace ToolCommandLine {

inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// -h, --help
QCommandLineOption HelpOption();
// --version (no short form: -v means verbose to too many people)
QCommandLineOption VersionOption();

// The parser's help text with its usage line naming _Program ("mnu-tool dump") instead of
// the path the process was started with, followed by _Epilogue.
QString HelpText(const QCommandLineParser &_Parser, const QString &_Program, const QString &_Epilogue = {});

// "NAME VERSION\n", the answer to --version.
QString VersionText(const QString &_Program, const QString &_Version);

} // namespace ToolCommandLine
