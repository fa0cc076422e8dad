#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

#include <iosfwd>

class Clock;
class TClass_Brisel;

// The scanner console: one command per run, answers on standard output, errors on
// standard error, the result in the exit status.
class BriselCli
{
public:
    enum ExitCode { Ok = 0, OtherError = 1, PortError = 2, NoAnswer = 3 };

    BriselCli(std::ostream &out, std::ostream &err, Clock &clock);

    int run(const QStringList &args);

    // Reads the information block (asking twice); false when the scanner gives none.
    static bool ReadInfo(TClass_Brisel &session);
    // The scanner's identification as the `info` command prints it, name and value; the
    // block read by ReadInfo serves for the next few seconds.
    static QList<QPair<QString, QString>> InfoLines(TClass_Brisel &session);

private:
    int usage(int code);
    int ports();
    int withScanner(const QString &port, const QString &command, const QString &argument, const QString &outFile);
    int readFile(TClass_Brisel &session, const QString &name, const QString &outFile);
    int loadProgram(TClass_Brisel &session, const QString &systemId);
    int connect(const QString &remembered, const QString &dataDir);

    std::ostream &m_out;
    std::ostream &m_err;
    Clock &m_clock;
};
