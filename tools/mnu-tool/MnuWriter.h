#pragma once

#include "MnuSource.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace mnutool {

// Turns a source into the complete set of ".MNU" files: computes every record number, byte
// offset and run, and refuses what the files cannot hold as the source says it.
class MnuWriter
{
public:
    using Sink = std::function<void(const QString &fileName, const QByteArray &content)>;

    struct Result
    {
        std::vector<std::string> errors; // when not empty nothing was written
        int files = 0;
        qint64 bytes = 0;
    };

    // The writer keeps a reference: the source must outlive it.
    explicit MnuWriter(const MnuSource &source);
    explicit MnuWriter(MnuSource &&) = delete;

    // Hands every file to `sink`, one at a time; returns the problems found. When problems are
    // returned the files handed over must not be used.
    std::vector<std::string> produce(const Sink &sink);

    // Writes every file into `dir` (created when missing). Each file goes to a temporary name
    // in the same folder; all are renamed into place only when the whole source was written.
    Result write(const QString &dir);

    // The name of the file of a table type (0..31) for a category and language.
    static QString fileName(int type, int category, int language);
    static int recordSize(int type, int release);

private:
    const MnuSource &m_source;
};

} // namespace mnutool
