/*
 * Matches the agent's switches with three predicates that Takes and ParseParam share, so both read
 * a switch alike; Takes drops the leading "/" or "-" first, ParseParam gets it already split off.
 */
#include "agent/MiruonCommandLineInfo.h"

#include "support/AgentInstance.h"

namespace {

const QString kAutoStart = QStringLiteral("AutoStart");

bool IsAutoStart(const QString& parameter) {
    return parameter.left(kAutoStart.size()).compare(kAutoStart, Qt::CaseInsensitive) == 0;
}

bool IsType(const QString& parameter) {
    // The second dash of "--type=VALUE" is still there, since only one character is dropped;
    // unlike the other two switches, case counts here.
    return parameter.startsWith(QStringLiteral("-type"));
}

bool IsNoUpdateCheck(const QString& parameter) {
    return parameter.compare(kNoUpdateCheckSwitch, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool CMiruonCommandLineInfo::Takes(const QString& argument) {
    if (!argument.startsWith(u'/') && !argument.startsWith(u'-'))
        return false;
    const QString parameter = argument.mid(1);
    return IsAutoStart(parameter) || IsType(parameter) || IsNoUpdateCheck(parameter);
}

void CMiruonCommandLineInfo::ParseParam(const QString& parameter, bool isSwitch, bool isLast) {
    if (isSwitch && IsAutoStart(parameter)) {
        m_startedWithWindows = 1;
    } else if (isSwitch && IsType(parameter)) {
        // The value starts after the last "=": "-type=a=b" gives "b", and without "=" m_type stays
        // as it was.
        const qsizetype equals = parameter.lastIndexOf(u'=');
        if (equals >= 0)
            m_type = parameter.mid(equals + 1);
    } else if (isSwitch && IsNoUpdateCheck(parameter)) {
        m_noUpdateCheck = true;
    }
    CCommandLineInfo::ParseParam(parameter, isSwitch, isLast);
}
