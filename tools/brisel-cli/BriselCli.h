#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

class Clock;
class TClass_Brisel;
class TClass_BriselConexao;

// The scanner console: one command per run, answers on standard output, errors on
// standard error, the result in the exit status.
class BriselCli
{
public:
    // 0, 1 and 2 as every tool; 3 and up are the console's own. A command stopped by a
    // signal (Ctrl-C, SIGTERM) ends with 128 + the signal's number, after ending cleanly.
    enum ExitCode {
        Ok = 0,
        OtherError = 1,
        UsageError = 2,
        PortError = 3,
        NoAnswer = 4,
        NoDatabase = 5,
        LoadFailed = 6,
        LinkLost = 7,
        BadRecording = 8,
    };
    static constexpr int kSignalExitBase = 128;

    // What live and faults load: the system on the scanner at `port`, of `model` when given,
    // from the database folder `database` (empty: the application's).
    struct DiagnosisArgs
    {
        QString port;
        quint32 system = 0;
        std::optional<quint32> model;
        QString database;
    };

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
    // Opens `port` and probes the scanner as the other port commands do: Ok, PortError or
    // NoAnswer (with the message written).
    int probePort(const QString &port);
    int live(const DiagnosisArgs &args, const QList<quint16> &params, const QString &csvFile, qint64 seconds);
    int faults(const DiagnosisArgs &args, bool erase);
    int exportRecording(const QString &recording, const QString &csvFile, bool spreadsheet, const QString &locale);

    std::ostream &m_out;
    std::ostream &m_err;
    Clock &m_clock;
    ConnectionFactory m_connection;
};
