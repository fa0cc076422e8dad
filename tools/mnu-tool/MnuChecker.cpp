/*
 * Checks a directory of MNU files and returns the problems it finds as readable lines. run resets
 * all state, has the manager build its file lists, and then runs the checks in a fixed order that
 * later steps rely on. checkFiles records missing files so that tableByName skips them,
 * checkRelease sets the release that picks the adjustment register offset, and checkSystemTables
 * fills m_infoStart and m_lastVariant for checkTrees. Tables are read on demand through
 * tableByName, cached by file name, and passed to release once a check is done with them. A file
 * that fails to read is reported once and from then on treated as missing.
 */
#include "MnuChecker.h"

#include "AppError.h"
#include "TClassMnuManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

QString rec(const QString &file, qint64 i)
{
    return QStringLiteral("%1 record %2").arg(file).arg(i);
}

// The per-language tables whose copies must agree record for record in count.
constexpr TMnuTipo kLanguageTypes[] = {
    TMnuTipo::mnuSiglaSis,      TMnuTipo::mnuMsgUsuario,   TMnuTipo::mnuParametros,    TMnuTipo::mnuStatusParametros,
    TMnuTipo::mnuAjustes,       TMnuTipo::mnuAtuadores,    TMnuTipo::mnuComandoAjuste, TMnuTipo::mnuComandoAtuador,
    TMnuTipo::mnuMsgAdicFalhas, TMnuTipo::mnuStatusFalhas, TMnuTipo::mnuTitulosFalhas, TMnuTipo::mnuInfoSolicitada,
    TMnuTipo::mnuTipoInfoECU,
};

} // namespace

MnuChecker::MnuChecker(const QString &dir) : m_dir(dir)
{
}

MnuChecker::~MnuChecker() = default;

QStringList MnuChecker::run()
{
    // Every container is cleared so that a second run on the same object starts fresh; m_release
    // is not reset here and is only overwritten when M000.MNU yields a release.
    m_problems.clear();
    m_missing.clear();
    m_tables.clear();
    m_counts.clear();
    m_infoStart.clear();
    m_lastVariant.clear();
    m_fileCount = 0;
    // A new manager for each run; PrepareMnuList comes before any check because every check reads
    // the manager's lists or file names.
    m_manager = std::make_unique<TClassMnuManager>(m_dir);
    m_manager->PrepareMnuList();

    checkFiles();
    checkRelease();
    checkEveryTable();
    checkSystemTables();
    checkTrees();
    // Drops the cached tables and counts once all checks are done, so they are held only during a
    // run.
    m_tables.clear();
    m_counts.clear();
    return m_problems;
}

QString MnuChecker::fileName(TMnuTipo type, int language) const
{
    return m_manager->GetMnuFileName(TMnuIdioma(language), type);
}

void MnuChecker::checkFiles()
{
    // M000.MNU is added by hand because checkRelease reads it; a name that appears in several
    // descriptor lists is counted and checked only once after removeDuplicates.
    QStringList names{QStringLiteral("M000.MNU")};
    for (const auto &d : m_manager->ListOtto())
        names << d.FFileName;
    for (const auto &d : m_manager->ListDiesel())
        names << d.FFileName;
    for (const auto &d : m_manager->List())
        names << d.FFileName;
    for (const auto &d : m_manager->ListGenericWithLanguage())
        names << d.FFileName;
    for (const auto &d : m_manager->ListGeneric())
        names << d.FFileName;
    names.removeDuplicates();
    m_fileCount = int(names.size());
    for (const QString &n : names) {
        if (!QFileInfo(QDir(m_dir).filePath(n)).isFile()) {
            add(n + QStringLiteral(": missing"));
            // Recording the name in m_missing makes tableByName return nullptr for it later,
            // without a second report.
            m_missing.insert(n);
        }
    }
}

void MnuChecker::checkRelease()
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("M000.MNU")));
    if (m_missing.contains(QStringLiteral("M000.MNU")))
        return; // reported; the writer's default release decides the adjustment layout
    QByteArray first;
    // Only the first byte is read, because it holds the release: a byte of 115 gives m_release
    // 115, and since that is above 114 the adjustment register is read at offset 11.
    if (f.open(QIODevice::ReadOnly))
        first = f.read(1);
    // A failed open also leaves first empty, so empty and unreadable files get the same message.
    if (first.size() != 1)
        add(QStringLiteral("M000.MNU: empty or unreadable, no release"));
    else
        m_release = quint8(first.at(0));
}

const MnuTable *MnuChecker::tableByName(const QString &name, int size)
{
    // Also returns nullptr for an empty name: checkTrees passes empty names for the level and
    // language slots that no descriptor filled.
    if (name.isEmpty() || m_missing.contains(name))
        return nullptr;
    // Cached by file name, so a table used by several checks is read only once until it is
    // released.
    auto it = m_tables.constFind(name);
    if (it != m_tables.cend())
        return it->get();
    try {
        // size is the record size that the file's bytes are cut into.
        auto t = std::make_shared<const MnuTable>(MnuTable::readFile(QDir(m_dir).filePath(name)), size);
        m_tables.insert(name, t);
        return t.get();
    } catch (const std::exception &e) {
        add(name + QStringLiteral(": ") + AppError::Texto(e));
        // A file that fails to read is marked missing, so later lookups skip it and its error is
        // reported only once.
        m_missing.insert(name);
        return nullptr;
    }
}

qint64 MnuChecker::records(const QString &fileName, const MnuTable &t)
{
    // Caches each file's record count by name, because checkRunRef asks for it once per reference;
    // the cache lasts until run clears it.
    auto it = m_counts.find(fileName);
    if (it == m_counts.end())
        it = m_counts.insert(fileName, t.count());
    return *it;
}

const MnuTable *MnuChecker::table(TMnuTipo type, int language)
{
    return tableByName(fileName(type, language), recordSize(type));
}

// Short tails and end markers: the loader silently stops there.
void MnuChecker::checkEveryTable()
{
    auto look = [&](const QString &name, TMnuTipo type) {
        const MnuTable *t = tableByName(name, recordSize(type));
        if (!t)
            return;
        // Counts the bytes beyond the last whole record: for example, a 100-byte file of 12-byte
        // records leaves 4.
        const qint64 tail = t->bytes().size() % t->recordSize();
        if (tail != 0)
            add(QStringLiteral("%1: %2 bytes after the last whole record (%3-byte records)")
                    .arg(name)
                    .arg(tail)
                    .arg(t->recordSize()));
        // count stops at an end marker, while capacity counts whole records. With capacity 10 and
        // the marker at record 6, count is 6 and records 7 to 9, three of them, are never read.
        const qint64 n = t->count();
        if (n < t->capacity())
            add(QStringLiteral("%1: end marker; the %2 records after it are not read")
                    .arg(rec(name, n))
                    .arg(t->capacity() - n - 1));
        release(name);
    };
    for (const auto &d : m_manager->ListOtto())
        look(d.FFileName, d.FTipo);
    for (const auto &d : m_manager->ListDiesel())
        look(d.FFileName, d.FTipo);
    for (const auto &d : m_manager->List())
        look(d.FFileName, d.FTipo);
    for (const auto &d : m_manager->ListGenericWithLanguage())
        look(d.FFileName, d.FTipo);
    for (const auto &d : m_manager->ListGeneric())
        look(d.FFileName, d.FTipo);

    // Each language's copy is compared with language 0 by record count only (tree type -1);
    // language 0 is released only after all its copies, since t0 is used for each one.
    for (TMnuTipo type : kLanguageTypes) {
        const QString name0 = fileName(type, 0);
        const MnuTable *t0 = table(type, 0);
        if (!t0)
            continue;
        for (int lang = 1; lang < QtdMnuIdiomas; ++lang)
            if (const MnuTable *t = table(type, lang)) {
                checkLanguageCopy(name0, *t0, fileName(type, lang), *t, -1);
                release(fileName(type, lang));
            }
        release(name0);
    }
}

void MnuChecker::checkLanguageCopy(const QString &file0, const MnuTable &t0, const QString &file, const MnuTable &t,
                                   int treeType)
{
    const qint64 n0 = t0.count();
    const qint64 n = t.count();
    if (n != n0)
        add(QStringLiteral("%1: %2 records, %3 has %4").arg(file).arg(n).arg(file0).arg(n0));
    if (treeType < 0)
        return;
    // Links and IDs are the same in every language; only the names are translated.
    const bool assoc = treeType == int(TMnuTipo::mnuAssocModSis);
    // Only the records that both copies have are compared; a count mismatch has already been
    // reported above.
    for (qint64 i = 0; i < std::min(n, n0); ++i) {
        const MnuRecord a = t0.record(i);
        const MnuRecord b = t.record(i);
        // Offsets 0 and 4 are compared for every tree table; the third field compared is the
        // 16-bit one at 52 in the association table and the one at 30 in the other tables.
        const bool same =
            a.u32(0) == b.u32(0) && a.u32(4) == b.u32(4) && (assoc ? a.u16(52) == b.u16(52) : a.u16(30) == b.u16(30));
        if (!same)
            add(QStringLiteral("%1: links or ID differ from %2").arg(rec(file, i), file0));
    }
}

void MnuChecker::checkContiguity(TMnuTipo type, int keyOffset, const char *groupKind)
{
    // Uses the default language. lastOf keeps the last record seen for each key, so a key that
    // shows up again after another key has come between is caught.
    const MnuTable *t = table(type);
    if (!t)
        return;
    const QString name = fileName(type);
    QHash<quint16, qint64> lastOf;
    const qint64 n = t->count();
    for (qint64 i = 0; i < n; ++i) {
        const quint16 key = t->record(i).u16(keyOffset);
        // Only a change of key can start a new run. Example: keys 5, 5, 7, 5 change to 5 at record
        // 3, and key 5 was last seen at record 1, so that split is reported.
        if (i > 0 && t->record(i - 1).u16(keyOffset) != key) {
            const auto it = lastOf.constFind(key);
            if (it != lastOf.cend())
                add(QStringLiteral("%1: the run of %2 %3 is not contiguous (an earlier record of it is record %4)")
                        .arg(rec(name, i), QLatin1String(groupKind))
                        .arg(key)
                        .arg(*it));
        }
        lastOf[key] = i;
    }
}

void MnuChecker::checkRunRef(const QString &where, const QString &what, quint32 group, quint32 offset,
                             const RunTarget &target)
{
    const MnuTable *t = table(target.type);
    if (!t)
        return;
    const QString name = fileName(target.type);
    const qint64 size = t->bytes().size();
    const int r = t->recordSize();
    const QString head = QStringLiteral("%1: %2 offset %3").arg(where, what).arg(offset);
    // The tests run in this order: past the end, off a record boundary, at or past the record
    // count, then the first record's key, its owner and the record before it. Each failure stops
    // the remaining tests, so one bad offset gives one line.
    if (qint64(offset) > size) {
        add(QStringLiteral("%1 is past the end of %2 (%3 bytes)").arg(head, name).arg(size));
        return;
    }
    if (offset % r != 0) {
        add(QStringLiteral("%1 is not on a record boundary of %2 (%3-byte records)").arg(head, name).arg(r));
        return;
    }
    // Turns the byte offset into a record number: 120 with 40-byte records is record 3.
    const qint64 i = offset / r;
    // records counts only up to an end marker, so an offset that points after the marker also ends
    // up here.
    if (i >= records(name, *t)) {
        // The writer points an empty run at the end of its table.
        if (!target.allowEmpty || qint64(offset) != size)
            add(QStringLiteral("%1 points past the last record of %2").arg(head, name));
        return;
    }
    // Keys are 16-bit, so a group above 0xFFFF is compared only by its low half here; where owner
    // is set, the owner test checks the full 32-bit value at offset 0.
    const quint16 key = quint16(group);
    const MnuRecord first = t->record(i);
    if (first.u16(target.keyOffset) != key) {
        add(QStringLiteral("%1 starts a run of %2 in %3, not of %4")
                .arg(head)
                .arg(first.u16(target.keyOffset))
                .arg(rec(name, i))
                .arg(key));
        return;
    }
    if (target.owner && first.u32(0) != *target.owner) {
        add(QStringLiteral("%1 starts a run of group %2 in %3, not of group %4")
                .arg(head)
                .arg(first.u32(0))
                .arg(rec(name, i))
                .arg(*target.owner));
        return;
    }
    // The referenced record must start its run: if the record before it has the same key, the
    // offset skips part of that run.
    if (i > 0 && t->record(i - 1).u16(target.keyOffset) == key)
        add(QStringLiteral("%1 points inside a run of %2 (%3 is of it too)").arg(head).arg(key).arg(rec(name, i - 1)));
}

void MnuChecker::checkSystemTables()
{
    // The register: each system's byte offset of its first information record.
    const QString regName = fileName(TMnuTipo::mnuSistemaRegGrupos);
    if (const MnuTable *regs = table(TMnuTipo::mnuSistemaRegGrupos)) {
        const qint64 n = regs->count();
        for (qint64 i = 0; i < n; ++i) {
            const MnuRecord r = regs->record(i);
            const quint32 sys = r.u32(0);
            const quint32 off = r.u32(4);
            // Only a system's first register record sets its start; later duplicates are still
            // checked as references but leave m_infoStart unchanged. The byte offset is stored as
            // off / 62, a record number that checkTrees compares with information record numbers.
            if (!m_infoStart.contains(sys))
                m_infoStart.insert(sys, off / 62);
            RunTarget target{TMnuTipo::mnuInfoSistema, 0, false, std::nullopt};
            // System IDs in the information records are 16-bit, so a larger register ID can never
            // match and is reported instead of checked.
            if (sys > 0xFFFF)
                add(QStringLiteral("%1: system %2 does not fit the 16-bit system ID of %3")
                        .arg(rec(regName, i))
                        .arg(sys)
                        .arg(fileName(TMnuTipo::mnuInfoSistema)));
            else
                checkRunRef(rec(regName, i) + QStringLiteral(" (system %1)").arg(sys), QStringLiteral("information"),
                            sys, off, target);
        }
    }
    checkContiguity(TMnuTipo::mnuInfoSistema, 0, "system");

    const QString infoName = fileName(TMnuTipo::mnuInfoSistema);
    if (const MnuTable *infos = table(TMnuTipo::mnuInfoSistema)) {
        const qint64 n = infos->count();
        for (qint64 i = 0; i < n; ++i) {
            const MnuRecord r = infos->record(i);
            const quint16 sys = r.u16(0);
            const quint16 flx = r.u16(4);
            // Remembers the last information record of each system and model flx pair, with the
            // system in the high 16 bits: system 3 with flx 2 gives key 0x30002.
            m_lastVariant[(quint64(sys) << 16) | flx] = i;
            const QString where = rec(infoName, i) + QStringLiteral(" (system %1, model flx %2)").arg(sys).arg(flx);
            struct Field
            {
                const char *what;
                int idOffset;
                bool wideId;
                int regOffset;
                TMnuTipo type;
            };
            static const Field fields[] = {
                {"fault group", 6, false, 8, TMnuTipo::mnuFalhas},
                {"generic fault group", 12, false, 14, TMnuTipo::mnuFalhas},
                {"parameter group", 18, false, 20, TMnuTipo::mnuParamPorGrupo},
                {"visual-graph group", 24, false, 26, TMnuTipo::mnuVisualGraph},
                {"actuator group", 30, true, 34, TMnuTipo::mnuAssocGrupoAtuadores},
                {"adjustment group", 38, true, 42, TMnuTipo::mnuAssocGrupoAjustes},
                {"AI reference group", 56, false, 58, TMnuTipo::mnuValoresIA},
            };
            for (const Field &f : fields) {
                // Actuator and adjustment group IDs are 32-bit and the others are 16-bit; a zero
                // ID means the system has no such function.
                const quint32 group = f.wideId ? r.u32(f.idOffset) : r.u16(f.idOffset);
                if (group == 0)
                    continue; // no such function
                // allowEmpty lets a group that has no records point at the very end of its table;
                // for wide IDs, owner also makes checkRunRef compare the whole 32-bit ID at offset
                // 0.
                RunTarget target{f.type, 0, true, std::nullopt};
                if (f.wideId)
                    target.owner = group;
                checkRunRef(where, QStringLiteral("%1 %2").arg(QLatin1String(f.what)).arg(group), group,
                            r.u32(f.regOffset), target);
            }
        }
    }

    checkContiguity(TMnuTipo::mnuFalhas, 0, "fault group");
    checkContiguity(TMnuTipo::mnuParamPorGrupo, 0, "parameter group");
    checkContiguity(TMnuTipo::mnuVisualGraph, 0, "visual-graph group");
    checkContiguity(TMnuTipo::mnuAssocGrupoAtuadores, 0, "actuator group");
    checkContiguity(TMnuTipo::mnuAssocGrupoAjustes, 0, "adjustment group");
    checkContiguity(TMnuTipo::mnuValoresIA, 0, "AI reference group");

    checkStepRuns(TMnuTipo::mnuAssocGrupoAtuadores, 9, TMnuTipo::mnuParamPorAtuador);
    // The register offset of the adjustment records moves from 10 to 11 above release 114, so
    // checkRelease must have run before this.
    checkStepRuns(TMnuTipo::mnuAssocGrupoAjustes, m_release > 114 ? 11 : 10, TMnuTipo::mnuParamPorAjuste);

    checkRecordNumbers(TMnuTipo::mnuParamPorGrupo, 2, false, TMnuTipo::mnuParametros, "parameter");
    checkRecordNumbers(TMnuTipo::mnuVisualGraph, 2, false, TMnuTipo::mnuParametros, "parameter");
    checkRecordNumbers(TMnuTipo::mnuParamPorAtuador, 6, false, TMnuTipo::mnuParametros, "parameter");
    checkRecordNumbers(TMnuTipo::mnuParamPorAjuste, 6, false, TMnuTipo::mnuParametros, "parameter");
    checkRecordNumbers(TMnuTipo::mnuValoresIA, 2, false, TMnuTipo::mnuParametros, "parameter");
    // Fault records hold a 32-bit title number at offset 24; the other tables hold a 16-bit
    // parameter number at offset 2 or 6.
    checkRecordNumbers(TMnuTipo::mnuFalhas, 24, true, TMnuTipo::mnuTitulosFalhas, "title");
}

// Each actuator or adjustment of a group points at the run of its parameters, keyed by its ID.
void MnuChecker::checkStepRuns(TMnuTipo type, int regOffset, TMnuTipo runType)
{
    const MnuTable *t = table(type);
    if (!t)
        return;
    const QString name = fileName(type);
    const char *kind = type == TMnuTipo::mnuAssocGrupoAtuadores ? "actuator" : "adjustment";
    const qint64 n = t->count();
    for (qint64 i = 0; i < n; ++i) {
        const MnuRecord r = t->record(i);
        // Each record names its group and its item, and its parameters must be the run keyed by
        // that item at offset 4 and owned by the same group at offset 0.
        const quint32 group = r.u32(0);
        const quint16 item = r.u16(4);
        RunTarget target{runType, 4, true, group};
        checkRunRef(rec(name, i) + QStringLiteral(" (group %1, %2 %3)").arg(group).arg(QLatin1String(kind)).arg(item),
                    QStringLiteral("parameter run"), item, r.u32(regOffset), target);
    }
}

void MnuChecker::checkRecordNumbers(TMnuTipo type, int fieldOffset, bool wide, TMnuTipo target, const char *what)
{
    const MnuTable *t = table(type);
    if (!t)
        return;
    // The smallest copy decides: a number beyond it has no title in that language.
    qint64 limit = -1;
    QString limitName;
    for (int lang = 0; lang < QtdMnuIdiomas; ++lang) {
        const QString targetName = fileName(target, lang);
        if (m_missing.contains(targetName))
            continue;
        const QFileInfo info(QDir(m_dir).filePath(targetName));
        // The limit comes from file size in whole records, not from count, so records after an end
        // marker still count here. Example: copies of 500, 480 and 490 records give a limit of
        // 480, and a value of 480 is reported against the 480-record file.
        const qint64 records = info.size() / recordSize(target);
        if (limit < 0 || records < limit) {
            limit = records;
            limitName = targetName;
        }
    }
    // Every copy is missing, so there is nothing to compare against; the missing files were
    // already reported.
    if (limit < 0)
        return;
    const QString name = fileName(type);
    const qint64 n = t->count();
    for (qint64 i = 0; i < n; ++i) {
        const MnuRecord r = t->record(i);
        const quint32 v = wide ? r.u32(fieldOffset) : r.u16(fieldOffset);
        if (qint64(v) >= limit)
            add(QStringLiteral("%1: %2 %3 is out of range (%4 has %5 records)")
                    .arg(rec(name, i), QLatin1String(what))
                    .arg(v)
                    .arg(limitName)
                    .arg(limit));
    }
}

void MnuChecker::checkLevel(const QString &parentFile, const MnuTable &parents, const QString &childFile,
                            const MnuTable &children, const char *childKind)
{
    const qint64 nP = parents.count();
    const qint64 nC = children.count();
    const QLatin1String kind(childKind);
    for (qint64 k = 0; k < nP; ++k) {
        // A parent's field at offset 4 is the record number of its first child; a value equal to
        // the child count is allowed, because a childless parent at the end points there.
        const quint32 f = parents.record(k).u32(4);
        if (qint64(f) > nC)
            add(QStringLiteral("%1: first %2 %3 is out of range (%4 has %5 records)")
                    .arg(rec(parentFile, k), kind)
                    .arg(f)
                    .arg(childFile)
                    .arg(nC));
    }
    // The loader takes the children of a parent as the run that starts where the parent
    // points and holds the parent's number; anything else is lost or mixed up.
    std::vector<qint64> firstRun(size_t(nP), -1);
    quint32 previous = 0;
    for (qint64 i = 0; i < nC; ++i) {
        const quint32 a = children.record(i).u32(0);
        // A run is a stretch of children with the same parent number at offset 0; the first record
        // always starts a run.
        const bool startsRun = i == 0 || a != previous;
        previous = a;
        if (qint64(a) >= nP) {
            // An out-of-range parent is reported once per run, not once per record.
            if (startsRun)
                add(QStringLiteral("%1: parent %2 is out of range (%3 has %4 records)")
                        .arg(rec(childFile, i))
                        .arg(a)
                        .arg(parentFile)
                        .arg(nP));
            continue;
        }
        if (!startsRun)
            continue;
        // A second run for the same parent means its children are split; only the first run is
        // checked against the parent's pointer.
        if (firstRun[a] >= 0) {
            add(QStringLiteral("%1: the %2s of %3 are not contiguous (an earlier run starts at record %4)")
                    .arg(rec(childFile, i), kind, rec(parentFile, a))
                    .arg(firstRun[a]));
            continue;
        }
        firstRun[a] = i;
        const quint32 f = parents.record(a).u32(4);
        if (qint64(f) != i)
            add(QStringLiteral("%1: its parent %2 does not point back (its first %3 is %4)")
                    .arg(rec(childFile, i), rec(parentFile, a), kind)
                    .arg(f));
    }
    for (qint64 k = 0; k < nP; ++k) {
        if (firstRun[k] >= 0)
            continue;
        // A parent without children points one past the last record below it.
        const quint32 f = parents.record(k).u32(4);
        // Pointers past the child count were already reported in the first loop, and here f is
        // below nC, so children.record(f) is in range. Example: with 50 children, a childless
        // parent pointing at 20 is reported together with record 20's own parent.
        if (qint64(f) < nC)
            add(QStringLiteral("%1: has no %2 but points at %3, a %2 of record %4")
                    .arg(rec(parentFile, k), kind, rec(childFile, f))
                    .arg(children.record(f).u32(0)));
    }
}

void MnuChecker::checkTrees()
{
    const char *kinds[] = {"model group", "model", "system"};
    for (TMontadoraCategoria cat : {TMontadoraCategoria::montOtto, TMontadoraCategoria::montPesados}) {
        const auto &descritores =
            cat == TMontadoraCategoria::montOtto ? m_manager->ListOtto() : m_manager->ListDiesel();
        // Slots are indexed by language and by type 0 to 3, the four tree levels, each the parent
        // of the next; a slot that no descriptor fills stays empty.
        QString names[QtdMnuIdiomas][4];
        for (const auto &d : descritores)
            names[int(d.FIdioma)][int(d.FTipo)] = d.FFileName;
        const MnuTable *base[4] = {};
        for (int lang = 0; lang < QtdMnuIdiomas; ++lang) {
            const MnuTable *t[4];
            for (int type = 0; type < 4; ++type)
                t[type] = tableByName(names[lang][type], recordSize(TMnuTipo(type)));
            // Checked in every language, because each copy of a level must link to its own
            // language's copy of the next level.
            for (int level = 0; level < 3; ++level)
                if (t[level] && t[level + 1])
                    checkLevel(names[lang][level], *t[level], names[lang][level + 1], *t[level + 1], kinds[level]);
            if (lang == 0) {
                for (int type = 0; type < 4; ++type)
                    base[type] = t[type];
                // Every system of the tree must be selectable: an information record for its
                // ID and model flx at or after the register's start (as the application looks).
                if (const MnuTable *sys = t[3]) {
                    const qint64 n = sys->count();
                    for (qint64 i = 0; i < n; ++i) {
                        const MnuRecord r = sys->record(i);
                        const quint32 id = r.u32(4);
                        const quint16 flx = r.u16(52);
                        // Example: if the register start for system 7 is record 40 and its last
                        // information record with flx 1 is 38, there is none at or after 40, so
                        // the system is reported. IDs above 0xFFFF get -1 and are always reported.
                        const auto start = m_infoStart.constFind(id);
                        const qint64 last = id > 0xFFFF ? -1 : m_lastVariant.value((quint64(id) << 16) | flx, -1);
                        if (start == m_infoStart.cend() || last < *start)
                            add(QStringLiteral("%1: system %2 with model flx %3 has no information record in %4")
                                    .arg(rec(names[0][3], i))
                                    .arg(id)
                                    .arg(flx)
                                    .arg(fileName(TMnuTipo::mnuInfoSistema)));
                    }
                }
                // Language 0 is the base. base keeps pointers to its tables until every other
                // language has been compared, so they are released only after the language loop.
                continue;
            }
            for (int type = 0; type < 4; ++type) {
                if (t[type] && base[type])
                    checkLanguageCopy(names[0][type], *base[type], names[lang][type], *t[type], type);
                release(names[lang][type]);
            }
        }
        for (int type = 0; type < 4; ++type)
            release(names[0][type]);
    }
}
