/*
 * Runs ParseCommandLine on one argument list per row and compares the three fields it leaves in a
 * fresh CMiruonCommandLineInfo, so no row sees what another one set. The rows pin down the
 * matching: the letter case of AutoStart is ignored and extra letters after it are accepted, while
 * NoUpdateCheck has to match to its end, and neither counts without a leading slash or dash.
 */
#include "agent/MiruonCommandLineInfo.h"

#include <gtest/gtest.h>

#include "tests/common/TestEnvironment.h"

TEST(AgentCommandLine, SwitchesAsTheFrameworkHandsThemOver) {
    const struct {
        QStringList arguments;
        int startedWithWindows;
        QString type;
        // Defaulted so that the rows about other switches can leave it out and still check that
        // the flag stays off.
        bool noUpdateCheck = false;
    } cases[] = {
        {{QStringLiteral("/AutoStart")}, 1, QString()},
        {{QStringLiteral("-autostart")}, 1, QString()},
        {{QStringLiteral("/AUTOSTARTX")}, 1, QString()},
        {{QStringLiteral("AutoStart")}, 0, QString()},
        {{QStringLiteral("/Auto")}, 0, QString()},
        {{QStringLiteral("--type=x")}, 0, QStringLiteral("x")},
        {{QStringLiteral("/-type=x")}, 0, QStringLiteral("x")},
        {{QStringLiteral("-type=x")}, 0, QString()},
        {{QStringLiteral("--type=a=b")}, 0, QStringLiteral("b")},
        {{QStringLiteral("--type")}, 0, QString()},
        {{QStringLiteral("--Type=x")}, 0, QString()},
        {{QStringLiteral("file.dwg"), QStringLiteral("/AutoStart"),
          QStringLiteral("--type=renderer")},
         1,
         QStringLiteral("renderer")},
        {{QStringLiteral("/NoUpdateCheck")}, 0, QString(), true},
        {{QStringLiteral("-noupdatecheck"), QStringLiteral("/AutoStart")}, 1, QString(), true},
        {{QStringLiteral("NoUpdateCheck")}, 0, QString(), false},
        {{QStringLiteral("/NoUpdateCheckX")}, 0, QString(), false},
        {{QStringLiteral("/NoUpdate")}, 0, QString(), false},
    };
    // The joined arguments label a failure, since the rows carry no names.
    for (const auto& c : cases) {
        CMiruonCommandLineInfo info;
        ParseCommandLine(c.arguments, info);
        EXPECT_EQ(info.m_startedWithWindows, c.startedWithWindows)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(info.m_type, c.type) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(info.m_noUpdateCheck, c.noUpdateCheck) << c.arguments.join(u' ').toStdString();
    }
}
