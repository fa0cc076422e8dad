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
    FOk = FManager->LoadMnuObjects(FIdioma) && MenuModel();
}

SampleDb::~SampleDb()
{
    SetMenuModel(nullptr);
    SetDictionaryManager(nullptr);
}

bool SampleDb::selectSystem(qint32 _modelo, qint32 _sistema)
{
    TClassMenu &m = menu();
    m.SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
    if (!m.SetInfoByModelID(_modelo) || !m.SetSistemaByID(_sistema) || !m.SistemaSelecionadoInfo())
        return false;
    FManager->LoadSelectedSystem(FIdioma);
    return true;
}
