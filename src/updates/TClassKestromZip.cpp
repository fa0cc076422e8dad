/*
 * Unpacks a ZIP archive into a folder in two passes. Extract first walks every entry and keeps a
 * record of each. It refuses the whole archive on a bad name, a link or unknown type, an encrypted
 * entry, too many entries or too many announced bytes. Only then does it walk the archive again in
 * the same order. On this second walk it creates folders through CriaPastas and writes each file
 * through a QSaveFile, counting the bytes actually written. UnzipFileTo and ExtractAll are the
 * entry points, and the FOnInicio, FOnProgresso and FOnFim callbacks report progress.
 */
#include "TClassKestromZip.h"

#include "AppError.h"
#include "SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <vector>

namespace {

// The upper 16 bits of a ZIP entry's external attributes carry a Unix mode. These are the POSIX
// file-type mask and its values for a symbolic link, a regular file and a directory.
constexpr quint32 kTipoMascara = 0170000;
constexpr quint32 kTipoLink = 0120000;
constexpr quint32 kTipoArquivo = 0100000;
constexpr quint32 kTipoPasta = 0040000;

// Holds what the first pass keeps for the second: the path without its trailing slash, whether the
// entry is a folder, and whether any execute bit was set.
struct Entrada
{
    QString nome;
    bool pasta = false;
    bool executavel = false;
};

AppError Recusa(const QString &_Motivo, const QString &_Entrada)
{
    // The entry name is cut to 200 characters so the message stays bounded.
    return AppError(QStringLiteral("Arquivo ZIP recusado (") + _Motivo + QStringLiteral("): ") + _Entrada.left(200));
}

// No folder on the way to a target may be a link: it would carry the write out of the tree.
void CriaPastas(const QString &_Base, const QStringList &_Partes)
{
    // Walks down one level at a time, so a link at any level is caught before anything is created
    // under it.
    QString caminho = _Base;
    for (const QString &p : _Partes) {
        caminho += QLatin1Char('/') + p;
        const QFileInfo fi(caminho);
        if (fi.isSymLink())
            throw Recusa(QStringLiteral("pasta é um link"), caminho);
        if (!fi.exists() && !QDir().mkdir(caminho))
            throw AppError(QStringLiteral("Não foi possível criar o diretório de destino: ") + caminho);
        // Uses a fresh QFileInfo because fi was taken before mkdir. This also refuses a plain file
        // standing where a folder is needed.
        if (!QFileInfo(caminho).isDir())
            throw Recusa(QStringLiteral("não é uma pasta"), caminho);
    }
}

} // namespace

QString TClassKestromZip::EntryRejectReason(const QString &_Entry)
{
    if (_Entry.isEmpty())
        return QStringLiteral("nome vazio");
    if (_Entry.startsWith(QLatin1Char('/')) || _Entry.startsWith(QLatin1Char('\\')))
        return QStringLiteral("caminho absoluto");
    QString nome = _Entry;
    if (nome.endsWith(QLatin1Char('/')))
        nome.chop(1);
    // Every part must pass on its own, so "a/../b" is refused even though it would resolve inside
    // the destination.
    for (const QString &parte : nome.split(QLatin1Char('/'))) {
        if (parte == QLatin1String(".."))
            return QStringLiteral("contém ..");
        const QString motivo = SafeFileName::RejectReason(parte);
        if (!motivo.isEmpty())
            return motivo;
    }
    return {};
}

void TClassKestromZip::UnzipFileTo(const QString &_OriginFolder, const QString &_FileName,
                                   const QString &_DestinationFolder)
{
    QString origem = QDir::fromNativeSeparators(_OriginFolder);
    if (!origem.isEmpty() && !origem.endsWith(QLatin1Char('/')))
        origem += QLatin1Char('/');
    const QString arquivo = origem + _FileName;
    // The guard holds a reference to FOnFim and calls it from its destructor. The end callback
    // therefore runs on every exit, including the "not found" throw just below.
    struct Fim
    {
        const std::function<void()> &f;
        ~Fim()
        {
            if (f)
                f();
        }
    } fim{FOnFim};
    if (!QFileInfo(arquivo).isFile())
        throw AppError(QStringLiteral("O arquivo ZIP não foi encontrado: ") + _FileName);
    if (!QDir().mkpath(_DestinationFolder))
        throw AppError(QStringLiteral("Não foi possível criar o diretório de destino: ") + _DestinationFolder);
    Extract(arquivo, _DestinationFolder);
}

bool TClassKestromZip::ExtractAll(const QString &_Archive, const QString &_Folder, QString *_Erro)
{
    try {
        const QFileInfo fi(_Archive);
        // Splits the archive path back into the folder and name that UnzipFileTo expects. Any
        // std::exception becomes false plus its text.
        UnzipFileTo(fi.absolutePath(), fi.fileName(), _Folder);
        return true;
    } catch (const std::exception &e) {
        if (_Erro)
            *_Erro = AppError::Texto(e);
        return false;
    }
}

void TClassKestromZip::Extract(const QString &_Archive, const QString &_Destination)
{
    QuaZip zip(_Archive);
    if (!zip.open(QuaZip::mdUnzip))
        throw AppError(QStringLiteral("Arquivo ZIP inválido: ") + QFileInfo(_Archive).fileName());
    const int total = zip.getEntriesCount();
    // A negative count is QuaZip's error value.
    if (total < 0 || total > FLimites.maxEntries)
        throw Recusa(QStringLiteral("entradas demais"), QString::number(total));

    // Everything is checked before the first byte is written.
    std::vector<Entrada> entradas;
    qint64 anunciado = 0;
    for (bool mais = zip.goToFirstFile(); mais; mais = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            throw AppError(QStringLiteral("Arquivo ZIP inválido: ") + QFileInfo(_Archive).fileName());
        // Checked again for each entry in case the walk yields more entries than the count
        // announced.
        if (int(entradas.size()) >= FLimites.maxEntries)
            throw Recusa(QStringLiteral("entradas demais"), info.name);
        const QString motivo = EntryRejectReason(info.name);
        if (!motivo.isEmpty())
            throw Recusa(motivo, info.name);
        // Type 0 passes the checks below, because archives made without Unix attributes leave
        // these bits clear.
        const quint32 modo = info.externalAttr >> 16;
        const quint32 tipo = modo & kTipoMascara;
        if (tipo == kTipoLink || info.isSymbolicLink())
            throw Recusa(QStringLiteral("link simbólico"), info.name);
        if (tipo != 0 && tipo != kTipoArquivo && tipo != kTipoPasta)
            throw Recusa(QStringLiteral("tipo de entrada"), info.name);
        // Bit 0 of the ZIP general-purpose flags marks an encrypted entry.
        if (info.flags & 1)
            throw Recusa(QStringLiteral("entrada cifrada"), info.name);
        anunciado += qint64(info.uncompressedSize);
        // The single size is compared unsigned because a value above the qint64 range would turn
        // negative in anunciado. Example with the default 512 MiB cap: entries of 300 MiB and 250
        // MiB sum to 550 MiB, so the second entry is refused.
        if (info.uncompressedSize > quint64(FLimites.maxTotalBytes) || anunciado > FLimites.maxTotalBytes)
            throw Recusa(QStringLiteral("grande demais"), info.name);
        Entrada e;
        e.pasta = info.name.endsWith(QLatin1Char('/')) || tipo == kTipoPasta;
        e.nome = e.pasta && info.name.endsWith(QLatin1Char('/')) ? info.name.chopped(1) : info.name;
        e.executavel = (modo & 0111) != 0;
        entradas.push_back(e);
    }
    // goToNextFile returns false both at the end and on a read error; this check tells the two
    // apart.
    if (zip.getZipError() != 0)
        throw AppError(QStringLiteral("Arquivo ZIP inválido: ") + QFileInfo(_Archive).fileName());

    if (FOnInicio)
        FOnInicio(int(entradas.size()));
    const QString destino = QDir(_Destination).absolutePath();
    // The trailing slash makes the prefix test exact. With destination "/d", the target "/d2/x"
    // does not start with "/d/".
    const QString raiz = QDir::cleanPath(destino) + QLatin1Char('/');
    qint64 escritos = 0;
    int feitos = 0;
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    // The second walk moves in step with entradas. A shorter walk than the first means the archive
    // is broken.
    bool mais = zip.goToFirstFile();
    for (const Entrada &e : entradas) {
        if (!mais)
            throw AppError(QStringLiteral("Arquivo ZIP inválido: ") + QFileInfo(_Archive).fileName());
        QStringList partes = e.nome.split(QLatin1Char('/'));
        const QString alvo = QDir::cleanPath(destino + QLatin1Char('/') + e.nome);
        if (!alvo.startsWith(raiz))
            throw Recusa(QStringLiteral("fora da pasta de destino"), e.nome);
        if (e.pasta) {
            CriaPastas(destino, partes);
        } else {
            // The last part is the file itself, so only its parent folders are created.
            partes.removeLast();
            CriaPastas(destino, partes);
            if (QFileInfo(alvo).isSymLink() || QFileInfo(alvo).isDir())
                throw Recusa(QStringLiteral("destino não é um arquivo"), e.nome);
            QuaZipFile entrada(&zip);
            if (!entrada.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("Falha ao ler do arquivo ZIP: ") + e.nome);
            QSaveFile saida(alvo);
            // Without the direct-write fallback, the target is never opened in place when a
            // temporary file cannot be made. A failure therefore leaves the old file whole.
            saida.setDirectWriteFallback(false);
            if (!saida.open(QIODevice::WriteOnly))
                throw AppError(QStringLiteral("Falha ao gravar arquivo: ") + alvo);
            for (;;) {
                const qint64 n = entrada.read(bloco.data(), bloco.size());
                if (n < 0)
                    throw AppError(QStringLiteral("Falha ao ler do arquivo ZIP: ") + e.nome);
                if (n == 0)
                    break;
                escritos += n;
                // escritos runs across all entries, so headers that understate their sizes are
                // still stopped at the cap.
                if (escritos > FLimites.maxTotalBytes)
                    throw Recusa(QStringLiteral("grande demais"), e.nome);
                if (saida.write(bloco.constData(), n) != n)
                    throw AppError(QStringLiteral("Falha ao gravar arquivo: ") + alvo);
            }
            entrada.close();
            // A bad CRC shows only once the whole entry is read.
            if (entrada.getZipError() != 0)
                throw AppError(QStringLiteral("Falha ao ler do arquivo ZIP: ") + e.nome);
            if (!saida.commit())
                throw AppError(QStringLiteral("Falha ao gravar arquivo: ") + alvo);
            // Sets owner read/write and read for everyone else. Execute is added for all when the
            // archive marked the entry executable.
            QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            if (e.executavel)
                p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            QFile::setPermissions(alvo, p);
        }
        // Folders count as done too, which matches the total passed to FOnInicio.
        if (FOnProgresso)
            FOnProgresso(++feitos);
        mais = zip.goToNextFile();
    }
}
