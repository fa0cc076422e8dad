// Arbitrary bytes as one table file of a small valid database (the sample database),
// then the bulk load, the search index and the per-system load of every system reached:
// no crash, no read outside a file, no hang.
//
// Input: byte 0 picks the file among the database's files of language 0 and the generic
// ones (so every table type gets its turn), byte 1 how the bytes go in (replace the file,
// overwrite from an offset, append), the rest are the bytes.

#include "AppError.h"
#include "MnuWriter.h"
#include "SourceReader.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct BaseDatabase
{
    QTemporaryDir dir;
    std::map<QString, QByteArray> files; // the files a language-0 load may read
    QStringList names;
};

BaseDatabase &base()
{
    static BaseDatabase *db = [] {
        auto *b = new BaseDatabase;
        std::vector<std::string> errors;
        const auto source = mnutool::SourceReader::readFile(QStringLiteral(SAMPLE_DB_SOURCE), errors);
        if (!source || !b->dir.isValid()) {
            std::fprintf(stderr, "cannot read the sample source\n");
            std::abort();
        }
        mnutool::MnuWriter writer(*source);
        const auto result = writer.write(b->dir.path());
        if (!result.errors.empty()) {
            std::fprintf(stderr, "cannot write the sample database: %s\n", result.errors.front().c_str());
            std::abort();
        }
        // Only the files a language-0 load reads: language tables end in 0 before the
        // extension, generic ones serve every language. ORVA6_FUZZ_TABLES (name prefixes,
        // comma-separated) narrows a campaign to one family of tables.
        TClassMnuManager names(b->dir.path() + QLatin1Char('/'));
        names.PrepareMnuList();
        const QStringList prefixes =
            qEnvironmentVariable("ORVA6_FUZZ_TABLES").split(QLatin1Char(','), Qt::SkipEmptyParts);
        QDir d(b->dir.path());
        for (const QString &name : d.entryList(QDir::Files, QDir::Name)) {
            const QString stem = name.section(QLatin1Char('.'), 0, 0);
            if (!stem.endsWith(QLatin1Char('0')) && !names.FileIsGeneric(name))
                continue;
            if (!prefixes.isEmpty()
                && std::none_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return name.startsWith(p); }))
                continue;
            QFile f(d.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                b->files[name] = f.readAll();
            b->names << name;
        }
        if (b->names.isEmpty()) {
            std::fprintf(stderr, "no table file left to fuzz\n");
            std::abort();
        }
        // The untouched database must load and give search rows, or the target tests nothing.
        TClassMnuManager m(b->dir.path() + QLatin1Char('/'));
        m.PrepareMnuList();
        m.LoadFileM000();
        if (!m.LoadMnuObjects(TMnuIdioma::mnuPT) || !MenuModel()) {
            std::fprintf(stderr, "the sample database does not load\n");
            std::abort();
        }
        MenuModel()->LoadSearcValues(TMontadoraCategoria::montOtto);
        if (MenuModel()->FListaMontGrModSisOtto.empty()) {
            std::fprintf(stderr, "the sample database has no search rows\n");
            std::abort();
        }
        SetMenuModel(nullptr);
        return b;
    }();
    return *db;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Everything the application does with a database once it is loaded.
void exercise(TClassMnuManager &m)
{
    TClassMenu *menu = MenuModel();
    if (!menu)
        return;
    for (TMontadoraCategoria cat : {TMontadoraCategoria::montOtto, TMontadoraCategoria::montPesados}) {
        menu->LoadSearcValues(cat);
        const auto &rows =
            cat == TMontadoraCategoria::montOtto ? menu->FListaMontGrModSisOtto : menu->FListaMontGrModSisDiesel;
        // Bounded: a fuzzed tree can hold many rows; the first ones reach every code path.
        const size_t limit = std::min<size_t>(rows.size(), 64);
        for (size_t i = 0; i < limit; ++i) {
            const auto &row = rows[i];
            if (!row.FModelo || !row.FSistema)
                continue;
            menu->SetModeloSelecionado(row.FModelo);
            if (!menu->SetSistemaByID(qint32(row.FSistema->FID & 0x7FFFFFFF)))
                continue;
            try {
                m.LoadSelectedSystem(TMnuIdioma::mnuPT);
            } catch (const AppError &) {
                // A table the fuzzer emptied may be refused with a message: that is fine.
            }
            QString titulo, unidade;
            menu->GetParamInfo(qint64(i), titulo, unidade);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    BaseDatabase &db = base();
    const QString name = db.names.at(int(data[0]) % db.names.size());
    const QByteArray payload(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QByteArray content = db.files[name];
    switch (data[1] % 3) {
    case 0:
        content = payload;
        break;
    case 1: {
        const qsizetype at = content.isEmpty() ? 0 : qsizetype(data[1]) * 37 % content.size();
        content.replace(at, qMin(payload.size(), content.size() - at), payload);
        break;
    }
    default:
        content += payload;
        break;
    }
    const QString path = db.dir.filePath(name);
    writeFile(path, content);

    try {
        TClassMnuManager m(db.dir.path() + QLatin1Char('/'));
        m.PrepareMnuList();
        m.LoadFileM000();
        if (m.LoadMnuObjects(TMnuIdioma::mnuPT))
            exercise(m);
    } catch (const AppError &) {
        // Refused with a message: the application shows it and stops the load.
    }
    SetMenuModel(nullptr);
    writeFile(path, db.files[name]);
    return 0;
}
