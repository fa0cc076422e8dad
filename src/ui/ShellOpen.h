#pragma once

#include <QString>
#include <QUrl>

// Hands a web address or a file to the system: the default browser or the program that
// opens that kind of file. Kept apart from the online library because it needs Qt Gui.
class ShellOpen
{
public:
    // http(s) addresses as they are, anything else as a local file. Invalid for an empty text.
    static QUrl Alvo(const QString &_UrlOuArquivo);
    // False when the system could not open it.
    static bool Open(const QString &_UrlOuArquivo);
};
