// The drawing commands driven as a member drives them, the results read back by ezdxf.

#include <gtest/gtest.h>

#include "tests/cadeditor/ToolDriver.h"

using namespace harness;
using cad::Point2;

namespace {

constexpr double kExact = 1e-9;

void expectPoint(const QJsonValue& value, Point2 expected, const char* what = "") {
    const Point2 p = point(value);
    EXPECT_NEAR(p.x, expected.x, kExact) << what;
    EXPECT_NEAR(p.y, expected.y, kExact) << what;
}

}  // namespace

TEST(cadDrawTools, RectangleFromTwoTypedCorners) {
    ToolDriver d;
    d.command(QStringLiteral("Rectangle"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("첫 번째 구석점"))) << d.prompt().toStdString();
    d.type(QStringLiteral("10,20"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("다른 구석점"))) << d.prompt().toStdString();
    d.type(QStringLiteral("@30,15"));
    EXPECT_TRUE(d.idle());
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 1);
    const QJsonObject r = e[0].toObject();
    EXPECT_EQ(r["type"].toString(), QStringLiteral("LWPOLYLINE"));
    EXPECT_TRUE(r["closed"].toBool());
    const QJsonArray pts = r["points"].toArray();
    ASSERT_EQ(pts.size(), 4);
    const Point2 expected[] = {{10, 20}, {40, 20}, {40, 35}, {10, 35}};
    for (int i = 0; i < 4; ++i)
        expectPoint(pts[i], expected[i]);
}
