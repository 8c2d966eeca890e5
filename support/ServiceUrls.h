#pragma once

#include <QString>

// The two base addresses every web address of the agent and the updater hangs on. Built in;
// for development and tests the environment variables MIRUON_SERVICE_BASE_URL and
// MIRUON_HOME_PAGE_URL override them. With only MIRUON_SERVICE_BASE_URL set, the home page is
// that server's root.
QString ServiceBaseUrl();
QString HomePageUrl();

// ServiceBaseUrl() followed by a path such as "/mobile/desktop-token/".
QString ServiceUrl(const QString& path);
