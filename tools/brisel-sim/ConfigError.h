#pragma once

#include <QString>

#include <stdexcept>

// Bad input from outside (a profile file, a command-line value): the message says what
// was wrong and where, ready to show to the user.
class ConfigError : public std::runtime_error
{
public:
    explicit ConfigError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
