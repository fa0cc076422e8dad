#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// An error raised with one of the program's fixed Portuguese messages ("Dicionário não
// localizado.", "Arquivo não encotrado: ..."). Callers log message() as it is.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &_Message) : std::runtime_error(_Message.toStdString()), FMessage(_Message) {}
    const QString &message() const { return FMessage; }

    // The text of any exception, for the log lines and error texts that quote it.
    static QString Texto(const std::exception &_E)
    {
        if (const auto *erro = dynamic_cast<const AppError *>(&_E))
            return erro->message();
        return QString::fromUtf8(_E.what());
    }

private:
    QString FMessage;
};
