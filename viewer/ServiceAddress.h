#pragma once

#include <QString>

// The web service's two addresses, the build settings ServiceBaseUrl and HomePageUrl read as
// the agent reads them: built in, and for development and tests overridden by the environment
// variables MIRUON_SERVICE_BASE_URL and MIRUON_HOME_PAGE_URL (a server named alone serves the
// home page too). The viewer links nothing of the agent's support library, so it reads them
// itself.
QString ServiceBaseUrl();
QString HomePageUrl();

// The viewer's help page on the service: ServiceBaseUrl() + "/guide/menual05".
QString HelpPageUrl();
