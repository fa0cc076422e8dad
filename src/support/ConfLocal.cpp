/*
 * Keeps one process-wide state (the store, the file name it came from and the homologation switch)
 * and lets every accessor reach it. LoadConfLocal fills that state at start-up, UsaConfLocal
 * installs a store directly, and EncerraConfLocal drops it. The read and write accessors pass
 * straight through to the store, or give their default while there is none. The two save paths
 * catch any exception and log it instead of passing it on, so a failed write only returns false.
 */
#include "ConfLocal.h"

#include "AppError.h"
#include "TClassSystemDebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The whole module state: store is null until LoadConfLocal or UsaConfLocal installs one, and null
// again after EncerraConfLocal.
struct Estado
{
    std::unique_ptr<TClass_JsonIni> store;
    QString fileName;
    bool homologacao = false;
};

Estado &estado()
{
    // A function-local static, built on first call, so the state exists whichever accessor runs
    // first.
    static Estado e;
    return e;
}

QString NomeArquivo(const QString &_Path)
{
    return QDir(_Path).filePath(ConfLocalNomes::Arquivo);
}

// The bad file is kept aside, not deleted: a technician's settings can still be recovered
// by hand. The next save writes a fresh "conf_locais.jsn" either way.
void GuardaArquivoInvalido(const QString &_FileName)
{
    // A missing file has nothing worth keeping, so a first start renames nothing.
    if (!QFileInfo::exists(_FileName))
        return;
    const QString destino = QFileInfo(_FileName).dir().filePath(ConfLocalNomes::ArquivoInvalido);
    // QFile::rename does not replace an existing file, so an older ".bad" copy is removed first.
    if (QFileInfo::exists(destino))
        QFile::remove(destino);
    if (!QFile::rename(_FileName, destino))
        AddDebug(QStringLiteral("LoadConfLocal - falha ao renomear ") + _FileName);
}

} // namespace

void LoadConfLocal(const QString &_PathFiles, const TEntregaConfLocal &_Entrega)
{
    Estado &e = estado();
    e.fileName = NomeArquivo(_PathFiles);
    // The old store is dropped before reading, so ConfLocal() gives null while LoadFromFile runs.
    e.store.reset();
    try {
        std::optional<TClass_JsonIni> lido = TClass_JsonIni::LoadFromFile(e.fileName);
        if (!lido)
            GuardaArquivoInvalido(e.fileName); // not JSON: no trace, as before
        // This line and the catch block both leave a store in place, so the code after the try can
        // dereference it.
        e.store = std::make_unique<TClass_JsonIni>(lido ? std::move(*lido) : TClass_JsonIni());
    } catch (const std::exception &ex) {
        GuardaArquivoInvalido(e.fileName);
        e.store = std::make_unique<TClass_JsonIni>();
        AddDebug(AppError::Texto(ex));
        SaveDebugFile(QStringLiteral("ConfLocaisErro"), true);
    }
    if (_Entrega)
        _Entrega(*e.store, e.fileName);
    // -1 marks the key as absent, so a missing "OEM" and a stored -1 both become 0, while a stored
    // 3 stays 3.
    if (e.store->ReadInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, -1) == -1)
        e.store->AddInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, 0);
    // Read after _Entrega, so any value the callback writes is the one kept.
    e.homologacao = e.store->ReadBoolean(ConfLocalNomes::AppConfig, ConfLocalNomes::Homolog, false);
}

TClass_JsonIni *ConfLocal()
{
    return estado().store.get();
}

QString ConfLocalFileName()
{
    return estado().fileName;
}

bool ConfLocalHomologacao()
{
    return estado().homologacao;
}

void ConfLocalAddString(const QString &_Categoria, const QString &_Chave, const QString &_Valor)
{
    if (TClass_JsonIni *store = ConfLocal())
        store->AddString(_Categoria, _Chave, _Valor);
}

void ConfLocalAddInteger(const QString &_Categoria, const QString &_Chave, qint32 _Valor)
{
    if (TClass_JsonIni *store = ConfLocal())
        store->AddInteger(_Categoria, _Chave, _Valor);
}

void ConfLocalAddBoolean(const QString &_Categoria, const QString &_Chave, bool _Valor)
{
    if (TClass_JsonIni *store = ConfLocal())
        store->AddBoolean(_Categoria, _Chave, _Valor);
}

QString ConfLocalReadString(const QString &_Categoria, const QString &_Chave, const QString &_Default)
{
    const TClass_JsonIni *store = ConfLocal();
    return store ? store->ReadString(_Categoria, _Chave, _Default) : _Default;
}

qint32 ConfLocalReadInteger(const QString &_Categoria, const QString &_Chave, qint32 _Default)
{
    const TClass_JsonIni *store = ConfLocal();
    return store ? store->ReadInteger(_Categoria, _Chave, _Default) : _Default;
}

bool ConfLocalReadBoolean(const QString &_Categoria, const QString &_Chave, bool _Default)
{
    const TClass_JsonIni *store = ConfLocal();
    return store ? store->ReadBoolean(_Categoria, _Chave, _Default) : _Default;
}

bool ConfLocalSave(const QString &_Path)
{
    const TClass_JsonIni *store = ConfLocal();
    if (!store)
        return false;
    try {
        // Writes into the folder given now, not to the file name kept at load time.
        store->SaveToFile(NomeArquivo(_Path));
        return true;
    } catch (const std::exception &ex) {
        AddDebug(QStringLiteral("ConfLocalSave - falha ao salvar: ") + AppError::Texto(ex));
        return false;
    }
}

bool ZeraConfLocalConexao(TClass_JsonIni *_JsonConfLocal, const QString &_Path)
{
    AddDebug(QStringLiteral("ZeraConfLocalConexao - limpar configurações locais"));
    if (!_JsonConfLocal)
        return false;
    // The five keys stay in the store with empty strings; they are not removed.
    for (const QString &chave : {ConfLocalNomes::PortaUsb, ConfLocalNomes::TipoConexao, ConfLocalNomes::DeviceName,
                                 ConfLocalNomes::NrSerie, ConfLocalNomes::Uuid})
        _JsonConfLocal->AddString(ConfLocalNomes::Equipamento, chave, QString());
    try {
        // Saves the store passed in, which need not be the one installed.
        _JsonConfLocal->SaveToFile(NomeArquivo(_Path));
        return true;
    } catch (const std::exception &ex) {
        AddDebug(QStringLiteral("ZeraConfLocalConexao - falha ao salvar: ") + AppError::Texto(ex));
        return false;
    }
}

void UsaConfLocal(std::unique_ptr<TClass_JsonIni> _Store, bool _Homologacao)
{
    Estado &e = estado();
    e.store = std::move(_Store);
    // No file stands behind an installed store, so ConfLocalFileName gives an empty name
    // afterwards.
    e.fileName.clear();
    e.homologacao = _Homologacao;
}

void EncerraConfLocal()
{
    // Nothing is written here; unsaved changes are lost unless ConfLocalSave ran before.
    UsaConfLocal(nullptr, false);
}
