// Arbitrary bytes as "conf_locais.jsn" through the start-up load. Aborts when a recovery
// rule breaks: there is always a store afterwards; a file that makes a store stays and is
// read as it is written back; any other file becomes "conf_locais.jsn.bad" byte for byte
// and the store is empty but for "OEM" 0. Names in a loaded store are upper-case, not
// empty and unique, and every read of every key returns.

#include "FuzzFailure.h"
#include "ConfLocal.h"
#include "TClass_JsonIni.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

FuzzFailure g_failure{"configuration loader"};

[[noreturn]] void fail(const char *what)
{
    g_failure.Fail(what);
}

QByteArray le(const QString &nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        fail("cannot read back a file");
    return f.readAll();
}

void escreve(const QString &nome, const QByteArray &bytes)
{
    QFile f(nome);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("cannot write the input file");
}

void verificaNomes(const TClass_JsonIni &store)
{
    QSet<QString> categorias;
    for (const TClass_Categoria &c : store.Categorias()) {
        if (c.Identificador().isEmpty() || c.Identificador() != TClass_JsonIni::NormalizaNome(c.Identificador()))
            fail("category name empty or not upper-case");
        if (categorias.contains(c.Identificador()))
            fail("category name repeated");
        categorias.insert(c.Identificador());
        QSet<QString> chaves;
        for (const TClass_Chave &k : c.Chaves().Itens()) {
            if (k.Identificador().isEmpty() || k.Identificador() != TClass_JsonIni::NormalizaNome(k.Identificador()))
                fail("key name empty or not upper-case");
            if (chaves.contains(k.Identificador()))
                fail("key name repeated");
            chaves.insert(k.Identificador());
            store.ReadString(c.Identificador(), k.Identificador(), QString());
            store.ReadInteger(c.Identificador(), k.Identificador(), 0);
            store.ReadUInt64(c.Identificador(), k.Identificador(), 0);
            store.ReadBoolean(c.Identificador(), k.Identificador(), false);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    static QTemporaryDir pasta;
    if (!pasta.isValid())
        fail("no temporary folder");
    const QString arquivo = pasta.filePath(ConfLocalNomes::Arquivo);
    const QString invalido = pasta.filePath(ConfLocalNomes::ArquivoInvalido);
    const QString copia = pasta.filePath(QStringLiteral("copia.jsn"));
    QFile::remove(invalido);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    escreve(arquivo, bytes);

    LoadConfLocal(pasta.path());
    const TClass_JsonIni *store = ConfLocal();
    if (!store)
        fail("no store after loading");
    verificaNomes(*store);

    if (QFile::exists(arquivo)) {
        if (QFile::exists(invalido))
            fail("file kept and also set aside");
        // What the file holds, plus "OEM" when it had none, is the store.
        std::optional<TClass_JsonIni> direto = TClass_JsonIni::LoadFromFile(arquivo);
        if (!direto)
            fail("kept file does not load");
        if (direto->ReadInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, -1) == -1)
            direto->AddInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, 0);
        if (!(*direto == *store))
            fail("store differs from the file");
        store->SaveToFile(copia);
        const std::optional<TClass_JsonIni> relido = TClass_JsonIni::LoadFromFile(copia);
        if (!relido || !(*relido == *store))
            fail("saved store does not read back the same");
    } else {
        if (le(invalido) != bytes)
            fail("bad file not kept byte for byte");
        TClass_JsonIni vazio;
        vazio.AddInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, 0);
        if (!(*store == vazio))
            fail("store after recovery is not empty");
    }
    return 0;
}
