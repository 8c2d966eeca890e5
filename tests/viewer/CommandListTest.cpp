#include <gtest/gtest.h>

#include "tests/common/TestEnvironment.h"
#include "viewer/CommandList.h"

TEST(CommandList, PutsEveryCommandOnItsOwnLineAndItsSwitchValueBehindIt) {
    const QString nl = QStringLiteral("\r\n    ");
    const auto cmd = [](const char* text) {
        return QStringLiteral("<command text=\"%1\"/>").arg(QLatin1String(text));
    };
    const struct {
        QString list;
        QString body;
    } cases[] = {
        {QStringLiteral("HideInterface, off, Commandline, off"),
         nl + cmd("HideInterface") + cmd("off") + nl + cmd("Commandline") + cmd("off")},
        {QStringLiteral("Blackbackground, on"), nl + cmd("Blackbackground") + cmd("on")},
        {QStringLiteral("Midpoint,on"), nl + cmd("Midpoint") + cmd("on")},
        {QStringLiteral("Endpoint, ON"), nl + cmd("Endpoint") + nl + cmd("ON")},
        {QStringLiteral("A,true,B,false"),
         nl + cmd("A") + cmd("true") + nl + cmd("B") + cmd("false")},
        {QStringLiteral("Explorer, off "), nl + cmd("Explorer") + cmd("off")},
        {QStringLiteral("Zoom In,,Save"), nl + cmd("Zoom") + nl + cmd("In") + nl + cmd("Save")},
        {QStringLiteral("Selectall"), nl + cmd("Selectall")},
        {QString(), QString()},
        {QStringLiteral(" , "), QString()},
        {QStringLiteral("a\"b<c"), nl + QStringLiteral("<command text=\"a&quot;b&lt;c\"/>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandListText(c.list), c.body) << c.list.toStdString();
}
