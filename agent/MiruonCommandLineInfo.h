#pragma once

#include "agent/CommandLineInfo.h"

// The agent's switches: "AutoStart" (Windows started it at log-on) and "--type=VALUE", whose
// value lets an instance run beside another.
class CMiruonCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const QString& parameter, bool isSwitch, bool isLast) override;

    int m_startedWithWindows = 0;
    QString m_type;
};
