#pragma once

#include "MnuTable.h"
#include "TMnuTipo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TClassMnuManager;

// Looks for every inconsistency between the files of a database folder that would make the
// application read something other than what was meant: missing files, short tails, end
// markers in mid-table, record numbers and byte offsets out of range or off a record
// boundary, runs that are not contiguous or that an offset enters in the middle, tree links
// that do not point back, language copies that disagree. File names and record sizes come
// from the application's loader. Each problem is one line naming the file and the record.
class MnuChecker
{
public:
    explicit MnuChecker(const QString &dir);
    ~MnuChecker();

    QStringList run();
    // Files looked at by the last run().
    int fileCount() const { return m_fileCount; }

private:
    // How an offset field must find its run.
    struct RunTarget
    {
        TMnuTipo type;
        int keyOffset; // the 16-bit key the loader compares
        bool allowEmpty = true; // an offset equal to the file size is an empty run
        std::optional<quint32> owner; // the u32 at byte 0 of the run's first record must equal this
    };

    const MnuTable *table(TMnuTipo type, int language = 0);
    const MnuTable *tableByName(const QString &fileName, int recordSize);
    // Records before the end marker of a loaded table (count() walks the table each time).
    qint64 records(const QString &fileName, const MnuTable &t);
    void release(const QString &fileName)
    {
        m_tables.remove(fileName);
        m_counts.remove(fileName);
    }

    void checkFiles();
    void checkRelease();
    void checkEveryTable();
    void checkSystemTables();
    void checkTrees();
    void checkLevel(const QString &parentFile, const MnuTable &parents, const QString &childFile,
                    const MnuTable &children, const char *childKind);
    void checkLanguageCopy(const QString &file0, const MnuTable &t0, const QString &file, const MnuTable &t,
                           int treeType);
    void checkContiguity(TMnuTipo type, int keyOffset, const char *groupKind);
    void checkRunRef(const QString &where, const QString &what, quint32 group, quint32 offset, const RunTarget &target);
    void checkStepRuns(TMnuTipo type, int regOffset, TMnuTipo runType);
    void checkRecordNumbers(TMnuTipo type, int fieldOffset, bool wide, TMnuTipo target, const char *what);

    QString fileName(TMnuTipo type, int language = 0) const;
    int recordSize(TMnuTipo type) const { return MnuRecordSize(type, m_release); }
    void add(const QString &line) { m_problems << line; }

    QString m_dir;
    std::unique_ptr<TClassMnuManager> m_manager;
    int m_release = 115;
    int m_fileCount = 0;
    QSet<QString> m_missing;
    QHash<QString, std::shared_ptr<const MnuTable>> m_tables;
    QHash<QString, qint64> m_counts;
    // What the application's system selection looks at: the first register record of each
    // system (its start in M9010) and the last information record of each (system, model flx).
    QHash<quint32, qint64> m_infoStart;
    QHash<quint64, qint64> m_lastVariant;
    QStringList m_problems;
};
