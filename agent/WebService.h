#pragma once

#include <QString>

#include "support/Singleton.h"

class CSessionManager;

// The agent's requests to the service's web server, each through a fresh HTTP client.
class CWebService : public CSingleton<CWebService> {
    friend class CSingleton<CWebService>;

public:
    ~CWebService() override = default;

    // Percent-encoding of the text's UTF-8 bytes.
    QString UrlEncode(const QString& text) const;

    // Exchanges the member's mobile number and password for a desktop token, which lands in
    // `session`. A reply outside 200-299 (or none) counts as accepted; a reply that is not JSON,
    // or whose "ok" is not the boolean true, as refused.
    bool RequestDesktopToken(const QString& mobile, const QString& password,
                             CSessionManager& session) const;

    // Tells the server that the relayed message `id` reached the member.
    bool ReportReception(int id, const QString& mobile, bool confirm) const;

protected:
    CWebService() = default;
};

// The reply body as it may be logged: the value of "token" replaced by a mark, so the line
// shows that a token came without showing it.
QString MaskedReply(const std::string& body);
