#include "MnuTable.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>

MnuTable::MnuTable(QByteArray _bytes, int _recordSize)
    : FBytes(std::move(_bytes)), FRecordSize(_recordSize > 0 ? _recordSize : 1)
{
}

qint64 MnuTable::capacity() const
{
    return FBytes.size() / FRecordSize;
}

qint64 MnuTable::count() const
{
    const qint64 n = capacity();
    qint64 i = 0;
    while (i < n && !record(i).isEndMarker())
        ++i;
    return i;
}

MnuRecord MnuTable::record(qint64 _i) const
{
    if (_i < 0 || _i >= capacity())
        return MnuRecord(nullptr, 0);
    return MnuRecord(FBytes.constData() + _i * FRecordSize, FRecordSize);
}

QByteArray MnuTable::readFile(const QString &_path)
{
    if (!QFileInfo(_path).isFile())
        throw AppError(QStringLiteral("Arquivo não encontrado: ") + _path);
    QFile f(_path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Falha ao ler arquivo: ") + _path);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Falha ao ler arquivo: ") + _path);
    return bytes;
}
