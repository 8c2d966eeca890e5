// Distance, area and polyline length of a 3-4-5 triangle: at the command line and in the
// reports the host reads.

#include <gtest/gtest.h>

#include "tests/cadeditor/EditorHarness.h"
#include "tests/cadeditor/ToolDriver.h"

using namespace harness;

TEST(cadMeasure, ATriangleOfThreeFourFive) {
    ToolDriver d;
    d.command(QStringLiteral("Polyline"));
    for (const char* p : {"0,0", "3,0", "3,4", "C"})
        d.type(QString::fromLatin1(p));
    ReportLog log(d.editor);

    struct Case {
        const char* command;
        std::vector<const char*> input;
        bool clickTriangle;
        const char* shown;
        double result;
    } cases[] = {
        {"Distance", {"0,0", "@3,4"}, false, "거리 = 5", 5.0},
        {"Area", {"0,0", "3,0", "3,4", ""}, false, "면적 = 6, 둘레 = 12", 6.0},
        {"Area", {"O"}, true, "면적 = 6, 둘레 = 12", 6.0},
        {"PolylineLength", {}, true, "길이 = 12", 12.0},
    };
    for (const Case& c : cases) {
        log.clear();
        d.command(QString::fromLatin1(c.command));
        for (const char* text : c.input)
            d.type(QString::fromLatin1(text));
        if (c.clickTriangle)
            d.click({1.5, 0});
        EXPECT_TRUE(d.idle()) << c.command;
        EXPECT_TRUE(d.history().contains(QString::fromUtf8(c.shown))) << c.command;
        const auto results = log.of(QStringLiteral("Measure"));
        ASSERT_EQ(results.size(), 1u) << c.command;
        EXPECT_EQ(results[0].command, QString::fromLatin1(c.command));
        EXPECT_DOUBLE_EQ(results[0].value.toDouble(), c.result) << c.command;
        // Not an on/off answer: the viewer's snap check marks stay as they are.
        for (const Result& r : log.all())
            EXPECT_TRUE(r.value != QLatin1String("on") && r.value != QLatin1String("off"));
    }
}
