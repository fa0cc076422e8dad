#include "ScreensTestSupport.h"

#include "CommonDialogs.h"
#include "OrvaDialogService.h"
#include "ScreenMetrics.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClass_JsonIni.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

void UseLanguage(TTipoIdioma _Idioma)
{
    // The dictionary keeps a pointer to its store: it must outlive every dictionary.
    static TClass_JsonIni store;
    store.AddString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QStringLiteral("PT"));
    store.AddInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA_APP"), int(_Idioma));
    auto dic = std::make_unique<TClassDictionaryManager>();
    dic->SetConfLocal(&store, QStringLiteral("conf_locais.jsn"));
    dic->LoadDictionary(QFileInfo(QStringLiteral(ORVA6_DICTIONARY_FILE)).absolutePath() + QLatin1Char('/'));
    SetDictionaryManager(std::move(dic));
}

void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TClassMenu *InstallMenuWithMessages(const std::vector<std::pair<int, QString>> &_Mensagens)
{
    auto menu = std::make_unique<TClassMenu>();
    for (const auto &[id, texto] : _Mensagens) {
        TClassMsgUsuario m;
        m.Update(quint16(id), texto);
        menu->FListaMsgUsuario.push_back(m);
    }
    TClassMenu *raw = menu.get();
    SetMenuModel(std::move(menu));
    return raw;
}

DialogTest::DialogTest() = default;
DialogTest::~DialogTest() = default;

void DialogTest::SetUp()
{
    dialogs = std::make_unique<OrvaDialogService>();
    SetDialogService(dialogs.get());
    ScreenMetrics::SetGeometry({});
    UseLanguage(TTipoIdioma::Portugues);
    SetMenuModel(nullptr);
    CommonDialogs::CloseAll();
    Settle();
}

void DialogTest::TearDown()
{
    CommonDialogs::CloseAll();
    Settle();
    SetMenuModel(nullptr);
    dialogs.reset();
}
