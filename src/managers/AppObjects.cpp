#include "AppObjects.h"

#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassHttpLib.h"
#include "TClassMnuManager.h"
#include "TClassPathManager.h"
#include "TClassSgwManager.h"
#include "TClassUpdateManager.h"
#include "TOrva6Plus_ControllerTuvora.h"

AppObjects::AppObjects(AppSettings _Settings, Clock &_Clock)
    : settings(std::move(_Settings)), clock(_Clock), internet(settings.internetCheckUrl),
      http(std::make_unique<TClassHttpLib>()), updateManager(std::make_unique<TClassUpdateManager>())
{
    SetDictionaryManager(std::make_unique<TClassDictionaryManager>());
    // Texts for what is shown before the dictionary is downloaded (a first start).
    DictionaryManager()->LoadDictionaryInterno();

    TClassPathManager &paths = updateManager->PathManager();
    paths.SetLocalPaths(settings.documentsFolder);
    paths.SetServerRoot(settings.updateServerRoot);
    updateManager->SetHttpLib(http.get());

    connectionManager = std::make_unique<TClassConnectionManager>(paths.PathFiles(), clock);
    connectionManager->SetPortasExtras(settings.extraPorts);
    // The program reports each accepted connection to the portal; tools and tests do not.
    connectionManager->SetRelatorioPortal(
        [this](int _servicePack, int _qtdDiagnosticos, quint32 _nrSerie, const QString &_firmware) {
            // The portal's business: the connection goes on without waiting for its answer.
            chamadas.Run<int>(
                [opcoes = rest.GetOpcoes(), servidor = settings.portalGeral, _servicePack, _qtdDiagnosticos, _nrSerie,
                 _firmware] {
                    TClass_RestLib r;
                    r.SetOpcoes(opcoes);
                    return TClassConnectionManager::EnviaRelatorioPortal(r, servidor, _servicePack, _qtdDiagnosticos,
                                                                        _nrSerie, _firmware);
                },
                [](int) {});
        });

    if (!settings.tuvora.isEmpty()) {
        tuvora = std::make_unique<TOrva6Plus_ControllerTuvora>(rest, settings.tuvora);
        connectionManager->SetLoginTuvora([this](quint32 _nrSerie, std::function<void()> _fim) {
            tuvora->GetInfoTuvoraByNrSerie(_nrSerie, std::move(_fim));
        });
    }

    mnuManager = std::make_unique<TClassMnuManager>(paths.PathMnu());
    sgwManager =
        std::make_unique<TClassSgwManager>(rest, settings.portalSgw, settings.siteSgw, TClassSgwManager::TAbrePagina{});
}

AppObjects::~AppObjects()
{
    // The connection manager outlives the controller: it must not start a login on it then.
    if (connectionManager)
        connectionManager->SetLoginTuvora({});
}
