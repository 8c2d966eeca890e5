#include "support/ServiceUrls.h"

#include "platform/net/ServiceAddress.h"

QString ServiceBaseUrl() {
    return platform::serviceBaseUrl(ORVELLE_SERVICE_BASE_URL);
}

QString HomePageUrl() {
    return platform::homePageUrl(ORVELLE_SERVICE_BASE_URL, ORVELLE_HOME_PAGE_URL);
}

QString ServiceUrl(const QString& path) {
    return ServiceBaseUrl() + path;
}
