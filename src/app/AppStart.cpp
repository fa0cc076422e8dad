#include "AppStart.h"

#include "AppDefaults.h"
#include "OnlineEnderecos.h"
#include "SystemInfo.h"
#include "TClassPathManager.h"
#include "UpdateServer.h"

AppSettings AppStart::DefaultSettings()
{
    AppSettings s;
    s.documentsFolder = TClassPathManager::DocumentsFolder();
    s.updateServerRoot = QString::fromUtf8(UpdateServer::Root);
    s.internetCheckUrl = QString::fromUtf8(AppDefaults::InternetCheckUrl);
    s.storeUrl = QString::fromUtf8(OnlineEnderecos::LojaOnline);
    s.programVersion = SystemInfo::FileVersion();
    return s;
}

bool AppStart::Parse(const QStringList &_Args, AppCommandLine &_Linha, QString &_Erro)
{
    _Linha.settings = DefaultSettings();
    for (int i = 1; i < _Args.size(); ++i) {
        const QString &opcao = _Args[i];
        QString *destino = nullptr;
        if (opcao == QLatin1String("--documents"))
            destino = &_Linha.settings.documentsFolder;
        else if (opcao == QLatin1String("--update-server"))
            destino = &_Linha.settings.updateServerRoot;
        else if (opcao == QLatin1String("--internet-check"))
            destino = &_Linha.settings.internetCheckUrl;
        else if (opcao == QLatin1String("--store"))
            destino = &_Linha.settings.storeUrl;
        else if (opcao == QLatin1String("--scanner-port"))
            destino = &_Linha.settings.scannerPort;
        else if (opcao == QLatin1String("--screenshot"))
            destino = &_Linha.screenshot;
        if (!destino) {
            _Erro = QStringLiteral("unknown option: ") + opcao;
            return false;
        }
        if (i + 1 >= _Args.size() || _Args[i + 1].isEmpty()) {
            _Erro = QStringLiteral("missing value for ") + opcao;
            return false;
        }
        *destino = _Args[++i];
    }
    return true;
}
