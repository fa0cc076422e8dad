#include "AppObjects.h"

#include "TClassConnectionManager.h"
#include "TClassMnuManager.h"
#include "TClassUpdateManager.h"

AppObjects::AppObjects(AppSettings _Settings, Clock &_Clock)
    : settings(std::move(_Settings)), clock(_Clock), internet(settings.internetCheckUrl)
{
}

AppObjects::~AppObjects() = default;
