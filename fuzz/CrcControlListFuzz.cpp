// Arbitrary bytes as a control list ("FileCrcControl.json"). Aborts when an entry could name
// a file outside its folder, when a CRC is not the decimal text of a 64-bit value, when a
// refused list still added entries, or when the list does not read back the same after
// being written again. Loading the bytes from a file gives what parsing them gives.

#include "FuzzFailure.h"
#include "AppError.h"
#include "SafeFileName.h"
#include "TClassFileCrcControlManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

FuzzFailure g_failure{"control list"};

[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    g_failure.Fail(what, detail.toUtf8());
}

// The path the update would write for _Fn: it must be a direct child of _Folder.
void checkStaysInFolder(const QString &_Folder, const QString &_Fn)
{
    const QString joined = QDir::cleanPath(_Folder + QLatin1Char('/') + _Fn);
    const QString prefix = QDir::cleanPath(_Folder) + QLatin1Char('/');
    if (!joined.startsWith(prefix) || joined.mid(prefix.size()).contains(QLatin1Char('/'))
        || joined.mid(prefix.size()) != _Fn)
        fail("entry leaves its folder", _Fn);
    if (_Fn.contains(QLatin1Char('\\')) || _Fn.contains(QLatin1Char(':')) || _Fn.contains(QLatin1String("..")))
        fail("entry holds a separator, drive or ..", _Fn);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_failure.Running(data, size);
    static QTemporaryDir pasta;
    if (!pasta.isValid())
        fail("no temporary folder");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    std::vector<TClassFileCrcControlValue> lista;
    lista.push_back({QStringLiteral("1"), QStringLiteral("before.MNU"), -1});
    const QString erro = TClassFileCrcControlManager::Parse(bytes, lista);
    if (!erro.isEmpty() && lista.size() != 1)
        fail("refused list added entries");
    if (erro.isEmpty() && lista.front().FFn != QLatin1String("before.MNU"))
        fail("earlier entries changed");
    for (const TClassFileCrcControlValue &v : lista) {
        if (!SafeFileName::IsSafe(v.FFn))
            fail("unsafe name accepted", v.FFn);
        checkStaysInFolder(pasta.path(), v.FFn);
        bool ok = false;
        const quint64 crc = v.FCrc.toULongLong(&ok);
        if (!ok || QString::number(crc) != v.FCrc)
            fail("crc is not the decimal text of a 64-bit value", v.FCrc);
        if (v.FSize < -1)
            fail("negative size");
    }

    // Written again, the accepted entries read back unchanged.
    std::vector<TClassFileCrcControlValue> relida;
    if (!TClassFileCrcControlManager::Parse(TClassFileCrcControlManager::ToJson(lista), relida).isEmpty()
        || relida.size() != lista.size())
        fail("written list does not read back");
    for (std::size_t i = 0; i < lista.size(); ++i)
        if (relida[i].FFn != lista[i].FFn || relida[i].FCrc != lista[i].FCrc || relida[i].FSize != lista[i].FSize)
            fail("written list reads back different", lista[i].FFn);

    // From a file: the same entries, or the refusal as an AppError with the list's name.
    QFile f(pasta.filePath(QStringLiteral("FileCrcControl.json")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fail("cannot write the input file");
    f.close();
    TClassFileCrcControlManager m(pasta.path() + QLatin1Char('/'), QStringLiteral("FileCrcControl.json"));
    try {
        m.LoadCrcFileContent();
        if (!erro.isEmpty() || m.Lista().size() + 1 != lista.size())
            fail("file load differs from parsing");
    } catch (const AppError &e) {
        if (erro.isEmpty() || !e.message().startsWith(QLatin1String("Falha ao ler json: FileCrcControl.json - ")))
            fail("file load refused differently", e.message());
    }
    return 0;
}
