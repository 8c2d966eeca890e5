/*
 * Runs SetupCommandLine::parse on a table of argument lists and compares the four flags and the
 * presence of an error with each row. The rows show that a switch needs its slash but may be in
 * any case, and that an unknown one such as /D=/opt is an error. Some depend on others:
 * /RemoveSettings is refused without /Uninstall, /ReplacePublisher together with it.
 */
#include <gtest/gtest.h>

#include "setup/SetupCommandLine.h"

namespace {

TEST(SetupCommandLine, TakesTheInstallersSwitchesInAnyCase) {
    const struct {
        QStringList arguments;
        bool silent, uninstall, removeSettings, error;
        bool replacePublisher = false;
    } cases[] = {
        {{}, false, false, false, false},
        {{QStringLiteral("/S")}, true, false, false, false},
        {{QStringLiteral("/s")}, true, false, false, false},
        {{QStringLiteral("/UNINSTALL"), QStringLiteral("/S")}, true, true, false, false},
        {{QStringLiteral("/Uninstall"), QStringLiteral("/RemoveSettings")},
         false,
         true,
         true,
         false},
        {{QStringLiteral("/RemoveSettings")}, false, false, true, true},
        {{QStringLiteral("/D=/opt")}, false, false, false, true},
        {{QStringLiteral("S")}, false, false, false, true},
        {{QStringLiteral("/S"), QStringLiteral("/replacepublisher")},
         true,
         false,
         false,
         false,
         true},
        {{QStringLiteral("/Uninstall"), QStringLiteral("/ReplacePublisher")},
         false,
         true,
         false,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const auto line = setup::SetupCommandLine::parse(c.arguments);
        EXPECT_EQ(line.silent, c.silent);
        EXPECT_EQ(line.uninstall, c.uninstall);
        EXPECT_EQ(line.removeSettings, c.removeSettings);
        // Flags are compared on rows with an error too: /RemoveSettings alone gives both
        // removeSettings and an error. The wording is left open.
        EXPECT_EQ(!line.error.isEmpty(), c.error);
        EXPECT_EQ(line.replacePublisher, c.replacePublisher);
    }
}

}  // namespace
