#include "viewer/ServiceAddress.h"

#include <QtGlobal>

namespace {

QString variableOr(const char* name, const char* builtIn) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

}  // namespace

QString ServiceBaseUrl() {
    QString base = variableOr("MIRUON_SERVICE_BASE_URL", MRCAD_SERVICE_BASE_URL);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString HomePageUrl() {
    if (qEnvironmentVariableIsEmpty("MIRUON_HOME_PAGE_URL") &&
        !qEnvironmentVariableIsEmpty("MIRUON_SERVICE_BASE_URL"))
        return ServiceBaseUrl() + u'/';
    return variableOr("MIRUON_HOME_PAGE_URL", MRCAD_HOME_PAGE_URL);
}

QString HelpPageUrl() {
    return ServiceBaseUrl() + QStringLiteral("/guide/menual05");
}
