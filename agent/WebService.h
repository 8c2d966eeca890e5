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
    // `session`. Accepted only when the reply is JSON whose "ok" is the boolean true. The
    // password goes only over https, or over plain http to this machine. A service that cannot
    // be reached, stays silent past the time limit or answers outside 200-299, a reply that
    // cannot be used (not JSON, too large, nested too deep) and a password that may not be sent
    // are failures of the service, not refusals: they leave the apology in the session's last
    // message, which is empty otherwise, and all but the reply that is not JSON a WARN line.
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
