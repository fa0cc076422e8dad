/*
 * Downloads update files over HTTP into a working file and moves them into place only after
 * checks. GetFile validates the target name and prepares the folder. It then asks GetFileSize, a
 * HEAD request, for the announced length. Next it streams the GET body into the working file,
 * updating the atomic counters that BytesTotal, BytesRecebidos and Percentual read. Finally it
 * syncs, checks the size and renames. Failures after the transfer delete the working file, so the
 * old target stays untouched.
 */
#include "TClassHttpLib.h"

#include "HttpExchange.h"
#include "TClassSystemDebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Data on disk before the rename, so that a crash right after it cannot leave an empty
// target in place of the old file.
bool Sincroniza(QFile &_Arquivo)
{
    if (!_Arquivo.flush())
        return false;
#ifdef Q_OS_UNIX
    // fsync on the descriptor pushes the flushed data from the kernel to disk; on other systems
    // only Qt's buffer is flushed.
    return ::fsync(_Arquivo.handle()) == 0;
#else
    return true;
#endif
}

} // namespace

TClassHttpLib::TClassHttpLib() = default;

TClassHttpLib::TClassHttpLib(Limites _Limites) : FLimites(std::move(_Limites))
{
}

TClassHttpLib::~TClassHttpLib() = default;

int TClassHttpLib::Percentual() const
{
    const qint64 total = FTotal.load();
    // Example: 512 of 2048 bytes gives 25, and with no total known yet the result is 0.
    return total > 0 ? int(FRecebidos.load() * 100 / total) : 0;
}

QString TClassHttpLib::NomeTrabalho(const QString &_Destino)
{
    // Only the last dot counts, and a dot at index 0 is not an extension: "a.tar.gz" becomes
    // "a.tar_new.gz", ".cfg" becomes ".cfg_new", and "x" becomes "x_new".
    const qsizetype ponto = _Destino.lastIndexOf(QLatin1Char('.'));
    if (ponto <= 0)
        return _Destino + QStringLiteral("_new");
    return _Destino.left(ponto) + QStringLiteral("_new") + _Destino.mid(ponto);
}

bool TClassHttpLib::NomeSeguro(const QString &_Nome)
{
    if (_Nome.isEmpty() || _Nome == QLatin1String(".") || _Nome == QLatin1String(".."))
        return false;
    // Refusing ':' also excludes drive-relative names such as "C:x".
    if (_Nome.contains(QLatin1Char('/')) || _Nome.contains(QLatin1Char('\\')) || _Nome.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : _Nome) {
        // Control characters below 0x20 are refused as well.
        if (c.unicode() < 0x20)
            return false;
    }
    return true;
}

qint64 TClassHttpLib::GetFileSize(const QString &_FTPFolder, const QString &_FileName)
{
    HttpOptions opcoes;
    opcoes.connectTimeoutMs = FLimites.connectTimeoutMs;
    // The HEAD uses the configured limits but never waits more than 60 s per read or 120 s
    // overall.
    opcoes.readTimeoutMs = qMin<qint64>(FLimites.readTimeoutMs, 60000);
    opcoes.deadlineMs = qMin<qint64>(FLimites.deadlineMs, 120000);
    opcoes.extraCaFile = FLimites.extraCaFile;
    const HttpReply r = HttpExchange(opcoes).Head(_FTPFolder + _FileName);
    // A missing Content-Length, reported as a negative size, reads as 0, the same as a failure.
    if (!r.Sucesso() || r.tamanhoAnunciado < 0)
        return 0;
    return r.tamanhoAnunciado;
}

bool TClassHttpLib::GetFile(const QString &_FTPFolder, const QString &_DestFolder, const QString &_FileNameDestino,
                            const QString &_FileNameOrigem)
{
    const QString destino = _FileNameDestino.isEmpty() ? _FileNameOrigem : _FileNameDestino;
    if (!NomeSeguro(destino)) {
        AddDebug(QStringLiteral("GetFile - nome de arquivo recusado: ") + destino);
        return false;
    }
    const QString trabalho = NomeTrabalho(destino);
    QDir pasta(_DestFolder);
    if (!pasta.exists()) {
        AddDebug(QStringLiteral("Diretorio não existia: ") + _DestFolder);
        QDir().mkpath(_DestFolder);
        if (!pasta.exists()) {
            AddDebug(QStringLiteral("Não conseguiu criar diretorio: ") + _DestFolder);
            return false;
        }
    }
    const QString caminhoTrabalho = pasta.filePath(trabalho);
    const QString caminhoDestino = pasta.filePath(destino);
    // A working file left by an earlier attempt is removed first. If the removal fails, the
    // Truncate open below still empties it.
    if (QFileInfo::exists(caminhoTrabalho)) {
        AddDebug(QStringLiteral("Arquivo já existia (apagando): ") + _DestFolder + trabalho);
        if (!QFile::remove(caminhoTrabalho))
            AddDebug(QStringLiteral("Arquivo já existia (não conseguiu apagar): ") + _DestFolder + trabalho);
    }

    // The counters are reset before the HEAD, so Percentual reads 0 instead of the previous
    // transfer's figures.
    FTotal = 0;
    FRecebidos = 0;
    const qint64 anunciado = GetFileSize(_FTPFolder, _FileNameOrigem);
    if (anunciado <= 0)
        AddDebug(QStringLiteral("falha ao obter tamanho do arquivo"));
    FTotal = anunciado;

    QFile arquivo(caminhoTrabalho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        AddDebug(QStringLiteral("GetFile - não conseguiu criar arquivo: ") + caminhoTrabalho);
        return false;
    }

    HttpOptions opcoes;
    opcoes.connectTimeoutMs = FLimites.connectTimeoutMs;
    opcoes.readTimeoutMs = FLimites.readTimeoutMs;
    opcoes.deadlineMs = FLimites.deadlineMs;
    // Example: a HEAD announcing 10 000 000 bytes caps the body at 10 000 000 + margemBytes; with
    // no size announced, the cap is maxSemTamanhoBytes.
    opcoes.maxBodyBytes = anunciado > 0 ? anunciado + FLimites.margemBytes : FLimites.maxSemTamanhoBytes;
    opcoes.extraCaFile = FLimites.extraCaFile;

    bool gravou = true;
    const auto grava = [&](const char *dados, size_t n) {
        // gravou keeps the outcome of the latest write and also gates the sync below.
        gravou = arquivo.write(dados, qint64(n)) == qint64(n);
        return gravou;
    };
    const auto progresso = [&](qint64 recebidos, qint64 total) {
        FRecebidos = recebidos;
        // A positive total reported during the GET replaces the HEAD's figure.
        if (total > 0)
            FTotal = total;
        // With no callback set, the transfer always continues.
        return !FProgresso || FProgresso(recebidos, FTotal.load());
    };
    const QString url = _FTPFolder + _FileNameOrigem;
    const HttpReply r = HttpExchange(opcoes).Get(url, {}, grava, progresso);
    // The sync needs the open handle, so it runs before the close.
    const bool sincronizado = gravou && Sincroniza(arquivo);
    arquivo.close();

    const auto desiste = [&](const QString &_Motivo) {
        AddDebug(QStringLiteral("GetFile - ") + url + QStringLiteral(": ") + _Motivo);
        QFile::remove(caminhoTrabalho);
        return false;
    };
    if (!r.completa)
        return desiste(r.erro);
    if (!r.Sucesso())
        return desiste(QStringLiteral("status ") + QString::number(r.status));
    if (!sincronizado)
        return desiste(QStringLiteral("falha ao gravar ") + caminhoTrabalho);

    // Without a Content-Length on the GET itself, the size the HEAD announced is the check.
    const qint64 obtido = QFileInfo(caminhoTrabalho).size();
    const qint64 esperado = r.tamanhoAnunciado >= 0 ? r.tamanhoAnunciado : anunciado;
    // Example: a GET without Content-Length after a HEAD that said 5000, with 4990 bytes on disk,
    // fails with "tamanho 4990 em vez de 5000"; an unknown size on both skips the check.
    if (esperado > 0 && obtido != esperado)
        return desiste(QStringLiteral("tamanho %1 em vez de %2").arg(obtido).arg(esperado));
    if (!QFileInfo::exists(caminhoTrabalho)) {
        AddDebug(QStringLiteral("arquivo não encontrado"));
        return false;
    }
    FRecebidos = obtido;
    if (FTotal.load() <= 0)
        FTotal = obtido;
    // This last progress call can still cancel after the file is complete but before it replaces
    // the target.
    if (FProgresso && !FProgresso(obtido, FTotal.load()))
        return desiste(QStringLiteral("cancelado"));

    // One rename replaces the old file: there is never a moment without a good copy.
    std::error_code ec;
    // UTF-16 paths keep non-ASCII names intact, and the error_code overload reports a failure
    // instead of throwing.
    std::filesystem::rename(caminhoTrabalho.toStdU16String(), caminhoDestino.toStdU16String(), ec);
    if (ec) {
        AddDebug(QStringLiteral("falha ao copiar"));
        QFile::remove(caminhoTrabalho);
        return false;
    }
    return true;
}
