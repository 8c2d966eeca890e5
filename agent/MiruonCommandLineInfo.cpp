/*
 * Turns the agent's own switches into fields, then hands every parameter to the base as well, so
 * that a plain one still becomes m_strFileName.
 */
#include "agent/MiruonCommandLineInfo.h"

#include "support/AgentInstance.h"

void CMiruonCommandLineInfo::ParseParam(const QString& parameter, bool isSwitch, bool isLast) {
    static const QString kAutoStart = QStringLiteral("AutoStart");
    if (isSwitch &&
        parameter.left(kAutoStart.size()).compare(kAutoStart, Qt::CaseInsensitive) == 0) {
        m_startedWithWindows = 1;
    } else if (isSwitch && parameter.startsWith(QStringLiteral("-type"))) {
        // One dash is already cut off: "--type=a=b" arrives as "-type=a=b" and gives "b". Without
        // an equals sign m_type keeps its value.
        const qsizetype equals = parameter.lastIndexOf(u'=');
        if (equals >= 0)
            m_type = parameter.mid(equals + 1);
    } else if (isSwitch && parameter.compare(kNoUpdateCheckSwitch, Qt::CaseInsensitive) == 0) {
        m_noUpdateCheck = true;
    }
    CCommandLineInfo::ParseParam(parameter, isSwitch, isLast);
}
