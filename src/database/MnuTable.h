#pragma once

#include "MnuRecord.h"

#include <QByteArray>
#include <QString>

// A whole table file in memory seen as records of one size. The usable records end at the
// end marker or where fewer bytes remain than a record needs.
class MnuTable
{
public:
    MnuTable() = default;
    MnuTable(QByteArray _bytes, int _recordSize);

    int recordSize() const { return FRecordSize; }
    // Records that fit wholly in the file (the short tail ignored), end marker not applied.
    qint64 capacity() const;
    // Records before the end marker (for the bulk load, which reads a table whole); walks
    // the table on each call.
    qint64 count() const;
    // Record _i, which must be below capacity().
    MnuRecord record(qint64 _i) const;
    const QByteArray &bytes() const { return FBytes; }

    // Reads a whole file. Raises AppError "Arquivo não encontrado: " + path when it is
    // missing and "Falha ao ler arquivo: " + path when it cannot be read.
    static QByteArray readFile(const QString &_path);

private:
    QByteArray FBytes;
    int FRecordSize = 1;
};
