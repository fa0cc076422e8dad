/*
 * Installs the dictionary and a menu model from the sample database process-wide in the
 * constructor and removes both in the destructor; the selection methods then set category, model
 * and system on that menu and load the chosen system's tables through the manager.
 */
#include "SampleDb.h"

#include "TClassDictionaryManager.h"
#include "TClassMnuManager.h"

#include <QFileInfo>

SampleDb::SampleDb(TMnuIdioma _idioma)
    : FIdioma(_idioma), FManager(std::make_unique<TClassMnuManager>(QStringLiteral(ORVA6_SAMPLE_DB_DIR "/")))
{
    auto dic = std::make_unique<TClassDictionaryManager>();
    dic->LoadDictionary(QFileInfo(QStringLiteral(ORVA6_DICTIONARY_FILE)).absolutePath() + QLatin1Char('/'));
    SetDictionaryManager(std::move(dic));
    FManager->PrepareMnuList();
    FManager->LoadFileM000();
    // ok() should be checked before any selection, as menu() dereferences the installed model.
    FOk = FManager->LoadMnuObjects(FIdioma) && MenuModel();
}

SampleDb::~SampleDb()
{
    // Clearing both globals here keeps this database's menu and dictionary from leaking into later
    // tests.
    SetMenuModel(nullptr);
    SetDictionaryManager(nullptr);
}

bool SampleDb::selectSystem(qint32 _modelo, qint32 _sistema)
{
    return selectSystem(_modelo, _sistema, TMontadoraCategoria::montOtto);
}

bool SampleDb::selectGeneric()
{
    TClassMenu &m = menu();
    if (!m.SetObdGenerico() || !m.SistemaSelecionadoInfo())
        return false;
    FManager->LoadSelectedSystem(FIdioma);
    return true;
}

bool SampleDb::selectSystem(qint32 _modelo, qint32 _sistema, TMontadoraCategoria _categoria)
{
    TClassMenu &m = menu();
    m.SetCategoriaSelecionada(_categoria);
    // Stops at the first step that fails, leaving earlier selections in place and loading no
    // tables.
    if (!m.SetInfoByModelID(_modelo) || !m.SetSistemaByID(_sistema) || !m.SistemaSelecionadoInfo())
        return false;
    FManager->LoadSelectedSystem(FIdioma);
    return true;
}
