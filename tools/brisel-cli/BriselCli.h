#pragma once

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

private:
    int usage(int code);
    int ports();
    int withScanner(const QString &port, const QString &command);
    void printInfo(TClass_Brisel &session);

    std::ostream &m_out;
    std::ostream &m_err;
    Clock &m_clock;
};
