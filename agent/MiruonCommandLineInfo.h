#pragma once

#include "agent/CommandLineInfo.h"

// The agent's switches: "AutoStart" (Windows started it at log-on), "--type=VALUE", whose
// value lets an instance run beside another, and "NoUpdateCheck", with which the updater starts
// it again after an update that installed nothing.
class CMiruonCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const QString& parameter, bool isSwitch, bool isLast) override;

    int m_startedWithWindows = 0;
    QString m_type;
    bool m_noUpdateCheck = false;
};
