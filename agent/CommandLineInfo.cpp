/*
 * Tells switches from plain parameters and passes each to the virtual ParseParam, so that a
 * derived record can read its own switches while the base keeps the first plain parameter.
 */
#include "agent/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const QString& parameter, bool isSwitch, bool) {
    if (!isSwitch && m_strFileName.isEmpty())
        m_strFileName = parameter;
}

void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool isSwitch = argument.startsWith(u'/') || argument.startsWith(u'-');
        info.ParseParam(isSwitch ? argument.mid(1) : argument, isSwitch, i + 1 == arguments.size());
    }
}
