#pragma once

#include <QString>
#include <QStringList>

// The framework's command-line record: the program's parameters are handed to ParseParam one by
// one, a switch ("/" or "-" first) without its switch character.
class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;

    virtual void ParseParam(const QString& parameter, bool isSwitch, bool isLast);

    // The first parameter that is not a switch.
    QString m_strFileName;
};

// Feeds `arguments` (without the program's own name) to `info`.
void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info);
