#include "platform/net/ServiceAddress.h"

#include <QtGlobal>

namespace platform {

namespace {

QString fromEnvironmentOr(const char* variable, const char* builtIn) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

}  // namespace

QString serviceBaseUrl(const char* builtIn) {
    QString base = fromEnvironmentOr("MIRUON_SERVICE_BASE_URL", builtIn);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString homePageUrl(const char* builtInBase, const char* builtInHome) {
    if (qEnvironmentVariableIsEmpty("MIRUON_HOME_PAGE_URL") &&
        !qEnvironmentVariableIsEmpty("MIRUON_SERVICE_BASE_URL"))
        return serviceBaseUrl(builtInBase) + u'/';
    return fromEnvironmentOr("MIRUON_HOME_PAGE_URL", builtInHome);
}

}  // namespace platform
