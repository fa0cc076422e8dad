// Arbitrary bytes as "dictionary.json". Aborts when a rule breaks: a load either succeeds
// or raises "Falha ao ler json: dictionary.json - ..." (nothing else escapes), and for what
// was loaded every lookup agrees with a walk of the list in file order (first item of a
// key wins, keys without regard to case, unknown keys unchanged).

#include "FuzzFailure.h"
#include "AppError.h"
#include "TClassDictionaryManager.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

FuzzFailure g_failure{"dictionary loader"};

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    g_failure.Fail(what, {}, qPrintable(detail));
}

// The lookup as a plain walk, the reference for the index.
QString Walk(const std::vector<TClassDictionaryItem> &lista, const QString &chave, TTipoIdioma idioma)
{
    for (const TClassDictionaryItem &item : lista) {
        if (item.FKey.toUpper() == chave.toUpper())
            return item.Texto(idioma);
    }
    return chave;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    static QTemporaryDir pasta;
    if (!pasta.isValid())
        fail("no temporary folder");
    {
        QFile f(pasta.filePath(QStringLiteral("dictionary.json")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fail("cannot write the input file");
    }

    TClassDictionaryManager dic;
    try {
        if (!dic.LoadDictionary(pasta.path()))
            fail("load returned false without an error");
    } catch (const AppError &e) {
        if (!e.message().startsWith(QStringLiteral("Falha ao ler json: dictionary.json - ")))
            fail("unexpected error text", e.message());
    }

    const std::vector<TClassDictionaryItem> &lista = dic.Lista();
    const size_t verificados = std::min<size_t>(lista.size(), 64);
    for (size_t i = 0; i < verificados; ++i) {
        const QString &chave = lista[i].FKey;
        for (const QString &forma : {chave, chave.toLower(), chave.toUpper()}) {
            if (dic.Traduz(forma) != Walk(lista, forma, dic.IdiomaApp()))
                fail("Traduz differs from the walk for", forma);
            for (int idioma = 0; idioma <= QtdIdiomas; ++idioma) {
                const auto t = static_cast<TTipoIdioma>(idioma);
                if (dic.TraduzByLanguage(forma, t) != Walk(lista, forma, t))
                    fail("TraduzByLanguage differs from the walk for", forma);
            }
        }
    }
    // A key no item has: the input's first bytes, decoded, with a marker appended.
    const QString sonda = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(std::min<size_t>(size, 12)))
                          + QStringLiteral("\u0001?");
    if (dic.Traduz(sonda) != Walk(lista, sonda, dic.IdiomaApp()))
        fail("unknown key not returned unchanged", sonda);
    return 0;
}
