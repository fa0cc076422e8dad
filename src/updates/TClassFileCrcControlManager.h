#pragma once

#include "TClassFileCrcControlValue.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One control list ("FileCrcControl.json") of a local folder: a JSON array of objects with
// "fn" (a plain file name) and "crc" (CRC-64/WE as unsigned decimal text), optionally "size".
// Member names are matched without regard to case. An entry whose name could leave the folder
// or whose CRC is not such a number is left out with a line in the debug log, so every entry
// of FLista is safe to join to FPath.
class TClassFileCrcControlManager
{
public:
    // Larger lists are refused unread.
    static constexpr qint64 kMaxListBytes = qint64(64) << 20;

    TClassFileCrcControlManager(QString _path, QString _fileName);

    // Appends every usable entry of FPath + FFileName to FLista. Raises AppError
    // "Arquivo não encontrado: " + FFileName when the file is missing, and
    // "Falha ao ler json: " + FFileName + " - " + the reason when it cannot be read, is not an
    // array, or an element is not an object (FLista is then left as it was). Returns true.
    bool LoadCrcFileContent();

    // The entry named exactly _fileName, or null (also for an empty name).
    const TClassFileCrcControlValue *GetInfoCrc(const QString &_fileName) const;

    // The entries of a list's bytes, appended to _Lista. Empty on success, else the reason
    // (then nothing is appended).
    static QString Parse(const QByteArray &_Bytes, std::vector<TClassFileCrcControlValue> &_Lista);
    // The list's text for _Lista, in its order: "fn", "crc" and, when known, "size".
    static QByteArray ToJson(const std::vector<TClassFileCrcControlValue> &_Lista);
    // The list of a folder as the server publishes it: every regular file with a safe name,
    // sorted by name, without the control list itself. _Erro names a file that could not be read.
    static std::vector<TClassFileCrcControlValue> ComputeFolder(const QString &_Folder, const QString &_ListName,
                                                                QString *_Erro = nullptr);
    // True when _Crc is how a list writes a CRC: decimal digits, no leading zero, within 64 bits.
    static bool IsCrcText(const QString &_Crc);

    const QString &Path() const { return FPath; }
    const QString &FileName() const { return FFileName; }
    const std::vector<TClassFileCrcControlValue> &Lista() const { return FLista; }

private:
    QString FPath;
    QString FFileName;
    std::vector<TClassFileCrcControlValue> FLista;
};
