#pragma once

#include <QString>

#include "support/Singleton.h"

// The record of the last sign-in: the token of the member's session, never logged, and the
// apology of an attempt whose reply could not be used (empty otherwise), which the login window
// shows in place of the wrong-password box.
class CSessionManager : public CSingleton<CSessionManager> {
    friend class CSingleton<CSessionManager>;

public:
    ~CSessionManager() override = default;

    QString m_lastMessage;
    QString m_token;

protected:
    CSessionManager() = default;
};
