#include "support/ServiceUrls.h"

#include <QtGlobal>

namespace {

QString fromEnvironmentOr(const char* variable, const char* builtIn) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

}  // namespace

QString ServiceBaseUrl() {
    QString base = fromEnvironmentOr("MIRUON_SERVICE_BASE_URL", ORVELLE_SERVICE_BASE_URL);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString HomePageUrl() {
    // A development server named alone serves the home page too, so trying the agent against
    // it never leaves the machine.
    if (qEnvironmentVariableIsEmpty("MIRUON_HOME_PAGE_URL") &&
        !qEnvironmentVariableIsEmpty("MIRUON_SERVICE_BASE_URL")) {
        return ServiceBaseUrl() + u'/';
    }
    return fromEnvironmentOr("MIRUON_HOME_PAGE_URL", ORVELLE_HOME_PAGE_URL);
}

QString ServiceUrl(const QString& path) {
    return ServiceBaseUrl() + path;
}
