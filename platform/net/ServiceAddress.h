#pragma once

#include <QString>

namespace platform {

// The web service's base address and home page as every program of the suite reads them: the
// built-in address unless MIRUON_SERVICE_BASE_URL or MIRUON_HOME_PAGE_URL names another for
// development and tests. A server named alone by MIRUON_SERVICE_BASE_URL serves the home page
// too, so trying a program against it never leaves the machine.
QString serviceBaseUrl(const char* builtIn);
QString homePageUrl(const char* builtInBase, const char* builtInHome);

// Whether `host` names this machine: "localhost", 127.x.x.x or ::1.
bool isLoopbackHost(const QString& host);

// Whether a secret (a password, a token) may travel to `url`: over https, or over plain http
// to this machine only. Empty when it may; otherwise why not, in words for a log line.
QString secretTransportProblem(const QString& url);

}  // namespace platform
