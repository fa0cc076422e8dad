/*
 * Registers the crc and crc-list commands and implements them. crc computes each named file's
 * CRC-64/WE and prints "VALUE NAME" for each file it can read, reporting the others on err.
 * crc-list has TClassFileCrcControlManager compute the folder's list and saves it as JSON under
 * kListName inside that folder.
 */
#include "CrcCommands.h"

#include "Crc64We.h"
#include "TClassFileCrcControlManager.h"

#include <QDir>
#include <QSaveFile>

namespace mnutool {

namespace {
const QString kListName = QStringLiteral("FileCrcControl.json");
}

void CrcCommands::addTo(CommandDispatcher &dispatcher)
{
    dispatcher.add({QStringLiteral("crc"),
                    QStringLiteral("crc FILE..."),
                    QStringLiteral("Prints the CRC-64/WE (decimal) and the name of each file, one a line."),
                    {},
                    {{QStringLiteral("FILE"), QStringLiteral("A file to read.")}},
                    true,
                    &CrcCommands::crc});
    dispatcher.add({QStringLiteral("crc-list"),
                    QStringLiteral("crc-list DIR"),
                    QStringLiteral("Writes the folder's %1 with the program's own CRC code.").arg(kListName),
                    {},
                    {{QStringLiteral("DIR"), QStringLiteral("The folder to list.")}},
                    false,
                    &CrcCommands::crcList});
}

int CrcCommands::crc(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    // A failing file sets the exit status to 1, but the files after it are still processed.
    int rc = 0;
    for (const QString &file : parser.positionalArguments()) {
        QString why;
        const std::optional<std::uint64_t> value = Crc64We::ComputeFile(file, &why);
        if (!value) {
            err << "mnu-tool crc: \"" << file << "\": " << why << "\n";
            rc = 1;
            continue;
        }
        out << Crc64We::ToText(*value) << " " << file << "\n";
    }
    return rc;
}

int CrcCommands::crcList(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QDir dir(parser.positionalArguments().at(0));
    if (!dir.exists()) {
        err << "mnu-tool crc-list: no such folder \"" << parser.positionalArguments().at(0) << "\"\n";
        return 1;
    }
    QString why;
    const auto list = TClassFileCrcControlManager::ComputeFolder(dir.path(), kListName, &why);
    // A failure is signalled by a non-empty reason, not by the returned list.
    if (!why.isEmpty()) {
        err << "mnu-tool crc-list: " << why << "\n";
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing list in place.
    QSaveFile file(dir.filePath(kListName));
    if (!file.open(QIODevice::WriteOnly) || file.write(TClassFileCrcControlManager::ToJson(list)) < 0
        || !file.commit()) {
        err << "mnu-tool crc-list: cannot write \"" << file.fileName() << "\": " << file.errorString() << "\n";
        return 1;
    }
    // The count is the number of entries in the computed list.
    out << "wrote " << list.size() << " entries into " << dir.filePath(kListName) << "\n";
    return 0;
}

} // namespace mnutool
