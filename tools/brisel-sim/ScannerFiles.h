#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>

// The files stored on the simulated scanner, by name. Names match without regard to letter
// case, as on the scanner's card.
class ScannerFiles
{
public:
    // Larger files are refused: nothing the PC reads from a scanner comes near this.
    static constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kHeaderBytes = 8;

    // Adds or replaces a file. Throws ConfigError for a name that could leave a folder
    // or is not one byte per character, or for a file that is too large.
    void Add(const QString &name, const QByteArray &bytes);
    // The file's bytes, or nullptr.
    const QByteArray *Find(const QString &name) const;
    QStringList Names() const;
    bool IsEmpty() const { return m_files.empty(); }

    // Adds every regular file of `dir` (not its subfolders). Throws ConfigError.
    void LoadFolder(const QString &dir);

    // A record file as the scanner writes it: an 8-byte header (the length of what follows,
    // 4 bytes least significant first; the number of records, 2 bytes; the layout version,
    // 2 bytes), the JSON text laid out with line feeds and tabs, and a zero byte.
    static QByteArray RecordFile(const nlohmann::ordered_json &body);

    static bool ValidName(const QString &name);

private:
    // Upper-case name -> (name as given, bytes).
    std::map<QString, std::pair<QString, QByteArray>> m_files;
};
