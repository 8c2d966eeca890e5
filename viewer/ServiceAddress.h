#pragma once

#include <QString>

// The web service's two addresses from the build settings ServiceBaseUrl and HomePageUrl, read
// as every program reads them (platform/net/ServiceAddress.h). The viewer links nothing of the
// agent's support library, so it has these with its own build settings.
QString ServiceBaseUrl();
QString HomePageUrl();

// The viewer's help page on the service: ServiceBaseUrl() + "/guide/menual05".
QString HelpPageUrl();
