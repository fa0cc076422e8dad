#pragma once

#include "MnuRecord.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

// A whole table file in memory seen as records of one size. The usable records end at the
// end marker or where fewer bytes remain than a record needs.
class MnuTable
{
public:
    MnuTable() = default;
    MnuTable(QByteArray _bytes, int _recordSize);

    int recordSize() const { return FRecordSize; }
    // Records that fit wholly in the file (the short tail ignored), end marker not applied.
    qint64 capacity() const { return FCapacity; }
    // Records before the end marker (for the bulk load, which reads a table whole); walks
    // the table on each call.
    qint64 count() const;
    // Record _i; an empty record when _i is not below capacity().
    MnuRecord record(qint64 _i) const
    {
        if (_i < 0 || _i >= FCapacity)
            return MnuRecord(nullptr, 0);
        return MnuRecord(FBytes.constData() + _i * FRecordSize, FRecordSize);
    }
    const QByteArray &bytes() const { return FBytes; }

    // Reads a whole file. Raises AppError "Arquivo não encontrado: " + path when it is
    // missing and "Falha ao ler arquivo: " + path when it cannot be read.
    static QByteArray readFile(const QString &_path);
    // The same file mapped into memory instead of copied (the large tables of the bulk load:
    // no second copy, and nothing left in the heap once the table is dropped). The mapping
    // lives as long as the table or a copy of it. Raises as readFile.
    static MnuTable mapFile(const QString &_path, int _recordSize);

private:
    QByteArray FBytes;
    int FRecordSize = 1;
    qint64 FCapacity = 0; // kept: record() is called once per record of the bulk load
    std::shared_ptr<QFile> FArquivoMapeado; // owns the mapping FBytes points into, if any
};
