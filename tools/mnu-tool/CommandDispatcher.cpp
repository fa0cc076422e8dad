/*
 * Dispatches mnu-tool sub-commands in two parser stages. run parses only the tool's own --help and
 * --version, finds the registered command whose name equals the first positional argument, and
 * passes the remaining arguments to runCommand. runCommand builds a fresh parser from that
 * Command's options and arguments, checks how many arguments were given, and calls the handler. A
 * UsageError thrown by the handler becomes a message followed by the command's usage line.
 * Commands are searched in the order add registered them.
 */
#include "CommandDispatcher.h"

#include "ToolCommandLine.h"

namespace mnutool {

namespace {

const QString kTool = QStringLiteral("mnu-tool");

// This text ends both the tool's help and each command's help.
const char kExitStatus[] =
    "Exit status: 0 success; 1 failure (a refused source, a folder that is not a database folder,\n"
    "a failed load, an inconsistency found, a file that cannot be read or written); 2 a usage\n"
    "error (unknown command or option, missing or bad value, wrong number of arguments).\n";

// _Text in lines of at most 80 columns, each indented by _Indent spaces.
QString wrapped(const QString &text, int indent)
{
    const QString pad(indent, QLatin1Char(' '));
    QString result, line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Greedy wrap: a word moves to a new line when the indent, the line so far, a space and
        // the word would pass 80 columns. For example, indent 6 plus a 70-column line plus 1 plus
        // a 5-letter word gives 82, so the line is flushed. A word longer than 80 columns still
        // gets a line of its own, and empty text gives an empty result.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > 80) {
            result += pad + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        result += pad + line + QLatin1Char('\n');
    return result;
}

void declare(QCommandLineParser &parser, const CommandDispatcher::Command &c)
{
    // chopped(1) drops the final newline that wrapped always adds to non-empty text.
    parser.setApplicationDescription(wrapped(c.description, 0).chopped(1));
    parser.addOption(ToolCommandLine::HelpOption());
    parser.addOptions(c.options);
    for (qsizetype i = 0; i < c.arguments.size(); ++i) {
        const auto &a = c.arguments[i];
        // Only the last argument gets the "..." suffix, and only when lastRepeats is set.
        const bool repeats = c.lastRepeats && i == c.arguments.size() - 1;
        parser.addPositionalArgument(a.name, a.help, repeats ? a.name + QStringLiteral("...") : a.name);
    }
}

} // namespace

void CommandDispatcher::add(Command command)
{
    m_commands.push_back(std::move(command));
}

QString CommandDispatcher::help() const
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes \".MNU\" vehicle databases from JSON sources and inspects them with the\napplication's loader."));
    parser.addOptions({ToolCommandLine::HelpOption(), ToolCommandLine::VersionOption()});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("One of the commands below; mnu-tool COMMAND --help describes it."));
    QString commands = QStringLiteral("Commands:\n");
    for (const auto &c : m_commands)
        commands += QStringLiteral("  mnu-tool %1\n").arg(c.synopsis) + wrapped(c.description, 6);
    return ToolCommandLine::HelpText(parser, kTool, commands + QLatin1Char('\n') + QString::fromLatin1(kExitStatus));
}

qint64 CommandDispatcher::number(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 min,
                                 qint64 max, const QString &what)
{
    const QString text = parser.value(option);
    bool ok = false;
    // toLongLong fails on empty, non-numeric or overflowing text, and both bounds are inclusive.
    // For example, "--lang 7" checked against 0..6 throws "--lang: expected …, got "7"", using the
    // option's first name.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        throw UsageError(QStringLiteral("--%1: expected %2, got \"%3\"").arg(option.names().constFirst(), what, text));
    return value;
}

int CommandDispatcher::run(const QStringList &args, QTextStream &out, QTextStream &err) const
{
    QCommandLineParser parser;
    // Everything after the command's name is the command's.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption helpOption = ToolCommandLine::HelpOption();
    const QCommandLineOption versionOption = ToolCommandLine::VersionOption();
    parser.addOptions({helpOption, versionOption});
    const auto refuse = [&](const QString &message) {
        err << kTool << ": " << message << "\n(mnu-tool --help lists the commands)\n";
        return ToolCommandLine::kUsageError;
    };
    // QCommandLineParser treats the first entry as the program name, so the tool name is put in
    // front.
    if (!parser.parse(QStringList{kTool} + args))
        return refuse(parser.errorText());
    if (parser.isSet(helpOption)) {
        out << help();
        return ToolCommandLine::kOk;
    }
    if (parser.isSet(versionOption)) {
        out << ToolCommandLine::VersionText(kTool, QStringLiteral(ORVA6_VERSION));
        return ToolCommandLine::kOk;
    }
    const QStringList rest = parser.positionalArguments();
    if (rest.isEmpty())
        return refuse(QStringLiteral("no command given"));
    // Names must match exactly, and the first registered match wins.
    for (const auto &c : m_commands)
        if (c.name == rest.first())
            return runCommand(c, rest.mid(1), out, err);
    return refuse(QStringLiteral("unknown command \"%1\"").arg(rest.first()));
}

int CommandDispatcher::runCommand(const Command &c, const QStringList &args, QTextStream &out, QTextStream &err) const
{
    // "mnu-tool NAME" serves as the program name in this command's errors and help.
    const QString name = kTool + QLatin1Char(' ') + c.name;
    QCommandLineParser parser;
    declare(parser, c);
    const auto refuse = [&](const QString &message) {
        err << name << ": " << message << "\nusage: mnu-tool " << c.synopsis << "\n";
        return ToolCommandLine::kUsageError;
    };
    if (!parser.parse(QStringList{name} + args))
        return refuse(parser.errorText());
    // The help option is looked up by name, because the option object added by declare is a
    // temporary.
    if (parser.isSet(QStringLiteral("help"))) {
        out << ToolCommandLine::HelpText(parser, name, QString::fromLatin1(kExitStatus));
        return ToolCommandLine::kOk;
    }
    const QStringList given = parser.positionalArguments();
    // For example, a command that declares DIR and gets no argument is refused with "missing DIR".
    // Extra arguments are refused unless lastRepeats is set, so "crc" still needs at least one
    // FILE.
    if (given.size() < c.arguments.size())
        return refuse(QStringLiteral("missing %1").arg(c.arguments[given.size()].name));
    if (given.size() > c.arguments.size() && !c.lastRepeats)
        return refuse(QStringLiteral("unexpected argument \"%1\"").arg(given[c.arguments.size()]));
    try {
        return c.handler(parser, out, err);
    } catch (const UsageError &e) {
        return refuse(e.message());
    }
}

} // namespace mnutool
