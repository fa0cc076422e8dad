/*
 * Opens a web address or a local file with the desktop's default handler; it logs and returns
 * false on an invalid target or a failed open.
 */
#include "ShellOpen.h"

#include "TClassSystemDebug.h"

#include <QDesktopServices>

QUrl ShellOpen::Alvo(const QString &_UrlOuArquivo)
{
    if (_UrlOuArquivo.isEmpty())
        return {};
    const QString minusculo = _UrlOuArquivo.left(8).toLower();
    if (minusculo.startsWith(QLatin1String("http://")) || minusculo.startsWith(QLatin1String("https://")))
        return QUrl(_UrlOuArquivo, QUrl::TolerantMode);
    return QUrl::fromLocalFile(_UrlOuArquivo);
}

bool ShellOpen::Open(const QString &_UrlOuArquivo)
{
    const QUrl alvo = Alvo(_UrlOuArquivo);
    if (!alvo.isValid()) {
        AddDebug(QStringLiteral("Open - endereço inválido: ") + _UrlOuArquivo);
        return false;
    }
    if (!QDesktopServices::openUrl(alvo)) {
        AddDebug(QStringLiteral("Open - falha ao abrir: ") + _UrlOuArquivo);
        return false;
    }
    return true;
}
