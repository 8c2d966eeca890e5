#pragma once

#include "agent/CommandLineInfo.h"

// The agent's switches: "AutoStart" (Windows started it at log-on), "--type=VALUE", whose
// value lets an instance run beside another, and "NoUpdateCheck", with which the updater starts
// it again after an update that installed nothing.
class CMiruonCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const QString& parameter, bool isSwitch, bool isLast) override;

    // Whether `argument`, as it stands on the command line, is one of the switches above
    // after "/" or "-", read as ParseParam reads them. The agent opens no file: any other
    // argument is refused.
    static bool Takes(const QString& argument);

    int m_startedWithWindows = 0;
    QString m_type;
    bool m_noUpdateCheck = false;
};
