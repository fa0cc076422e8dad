#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <memory>

class Clock;
class TClass_Brisel;
class TClass_BriselConexao;

// The scanner console: one command per run, answers on standard output, errors on
// standard error, the result in the exit status.
class BriselCli
{
public:
    // 0, 1 and 2 as every tool; 3 to 5 are the console's own.
    enum ExitCode { Ok = 0, OtherError = 1, UsageError = 2, PortError = 3, NoAnswer = 4, BadRecording = 5 };

    // The connection a port command opens its session on (a serial one unless a test
    // gives an in-process scanner).
    using ConnectionFactory = std::function<std::unique_ptr<TClass_BriselConexao>()>;

    BriselCli(std::ostream &out, std::ostream &err, Clock &clock, ConnectionFactory connection = {});

    int run(const QStringList &args);
    // The --help text.
    static QString Help();

    // Reads the information block (asking twice); false when the scanner gives none.
    static bool ReadInfo(TClass_Brisel &session);
    // The scanner's identification as the `info` command prints it, name and value; the
    // block read by ReadInfo serves for the next few seconds.
    static QList<QPair<QString, QString>> InfoLines(TClass_Brisel &session);

private:
    int usageError(const QString &message);
    int ports();
    int withScanner(const QString &port, const QString &command, const QString &argument, const QString &outFile);
    int readFile(TClass_Brisel &session, const QString &name, const QString &outFile);
    int loadProgram(TClass_Brisel &session, const QString &systemId);
    int connect(const QString &remembered, const QString &dataDir);
    int exportRecording(const QString &recording, const QString &csvFile, bool spreadsheet, const QString &locale);

    std::ostream &m_out;
    std::ostream &m_err;
    Clock &m_clock;
    ConnectionFactory m_connection;
};
