#pragma once

#include <QString>

#include <stdexcept>

// An error raised with one of the link's fixed messages ("Não conectado", ...).
class LinkError : public std::runtime_error
{
public:
    explicit LinkError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The text of any exception, for the log lines that quote it.
QString ExceptionText(const std::exception &e);
