#include "viewer/ServiceAddress.h"

#include "platform/net/ServiceAddress.h"

QString ServiceBaseUrl() {
    return platform::serviceBaseUrl(MRCAD_SERVICE_BASE_URL);
}

QString HomePageUrl() {
    return platform::homePageUrl(MRCAD_SERVICE_BASE_URL, MRCAD_HOME_PAGE_URL);
}

QString HelpPageUrl() {
    return ServiceBaseUrl() + QStringLiteral("/guide/menual05");
}
