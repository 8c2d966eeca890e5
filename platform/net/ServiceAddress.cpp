#include "platform/net/ServiceAddress.h"

#include <QRegularExpression>
#include <QUrl>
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

bool isLoopbackHost(const QString& host) {
    static const QRegularExpression ipv4Loopback(QStringLiteral("^127(\\.[0-9]{1,3}){3}$"));
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QStringLiteral("::1") || ipv4Loopback.match(host).hasMatch();
}

QString secretTransportProblem(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("the service address %1 is not a web address").arg(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return {};
    if (scheme == QStringLiteral("http") && isLoopbackHost(parsed.host()))
        return {};
    return QStringLiteral(
               "the service address %1 is not https, and plain http is used only "
               "on this machine")
        .arg(parsed.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery));
}

}  // namespace platform
