/*
 * Views a byte buffer as fixed-size records. The buffer is either read from a file or backed by a
 * read-only memory map, which a shared QFile keeps alive for every copy of the table.
 */
#include "MnuTable.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>

// A record size of zero or less becomes 1, so the division never divides by zero. The division
// also drops a short tail: 130 bytes at 64 per record give a capacity of 2.
MnuTable::MnuTable(QByteArray _bytes, int _recordSize)
    : FBytes(std::move(_bytes)), FRecordSize(_recordSize > 0 ? _recordSize : 1), FCapacity(FBytes.size() / FRecordSize)
{
}

qint64 MnuTable::count() const
{
    const qint64 n = capacity();
    qint64 i = 0;
    while (i < n && !record(i).isEndMarker())
        ++i;
    return i;
}

QByteArray MnuTable::readFile(const QString &_path)
{
    if (!QFileInfo(_path).isFile())
        throw AppError(QStringLiteral("Arquivo não encontrado: ") + _path);
    QFile f(_path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Falha ao ler arquivo: ") + _path);
    QByteArray bytes = f.readAll();
    // readAll alone does not report a failed read, so the device error is checked after it.
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Falha ao ler arquivo: ") + _path);
    return bytes;
}

MnuTable MnuTable::mapFile(const QString &_path, int _recordSize)
{
    if (!QFileInfo(_path).isFile())
        throw AppError(QStringLiteral("Arquivo não encontrado: ") + _path);
    auto arquivo = std::make_shared<QFile>(_path);
    if (!arquivo->open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Falha ao ler arquivo: ") + _path);
    const qint64 tamanho = arquivo->size();
    // An empty file becomes an empty table without being mapped.
    if (tamanho == 0)
        return MnuTable(QByteArray(), _recordSize);
    uchar *dados = arquivo->map(0, tamanho);
    if (!dados) // a file system without mappings: read it as before
        return MnuTable(readFile(_path), _recordSize);
    // fromRawData copies nothing, so FBytes points into the mapping, which stays valid while
    // FArquivoMapeado holds the file.
    MnuTable tabela(QByteArray::fromRawData(reinterpret_cast<const char *>(dados), qsizetype(tamanho)), _recordSize);
    tabela.FArquivoMapeado = std::move(arquivo);
    return tabela;
}
