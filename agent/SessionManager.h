#pragma once

#include <QString>

#include "support/Singleton.h"

// The record of the last sign-in reply. Nothing in the agent reads it back; the token is kept
// for the member's session and never logged.
class CSessionManager : public CSingleton<CSessionManager> {
    friend class CSingleton<CSessionManager>;

public:
    ~CSessionManager() override = default;

    QString m_lastMessage;
    QString m_token;

protected:
    CSessionManager() = default;
};
