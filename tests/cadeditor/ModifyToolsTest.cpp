// The modify commands and dimensions driven as a member drives them, the results read back by
// ezdxf with their exact geometry.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/cadeditor/ToolDriver.h"

using namespace harness;
using cad::Point2;

namespace {

constexpr double kExact = 1e-9;

void drawLine(ToolDriver& d, const QString& from, const QString& to) {
    d.command(QStringLiteral("Line"));
    d.type(from);
    d.type(to);
    d.key(Qt::Key_Return);
}

QJsonObject ofType(const QJsonArray& entities, const QString& type, int nth = 0) {
    for (const QJsonValue& v : entities)
        if (v.toObject()["type"].toString() == type && nth-- == 0)
            return v.toObject();
    ADD_FAILURE() << "no " << type.toStdString() << " #" << nth;
    return {};
}

}  // namespace

TEST(cadModifyTools, TrimALineAtACircle) {
    ToolDriver d;
    drawLine(d, QStringLiteral("-20,0"), QStringLiteral("20,0"));
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("5"));
    d.command(QStringLiteral("Trim"));
    d.key(Qt::Key_Return);  // every object is a cutting edge
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("자를 객체"))) << d.prompt().toStdString();
    d.click({3, 0});  // the part inside the circle
    d.key(Qt::Key_Return);
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 3);
    expectPoint(ofType(e, "LINE", 0)["start"], -20, 0);
    expectPoint(ofType(e, "LINE", 0)["end"], -5, 0);
    expectPoint(ofType(e, "LINE", 1)["start"], 5, 0);
    expectPoint(ofType(e, "LINE", 1)["end"], 20, 0);
    EXPECT_EQ(ofType(e, "CIRCLE")["radius"].toDouble(), 5.0);
}

TEST(cadModifyTools, FilletOfRadiusFiveBetweenLinesAtRightAngles) {
    ToolDriver d;
    drawLine(d, QStringLiteral("-5,0"), QStringLiteral("20,0"));
    drawLine(d, QStringLiteral("0,-5"), QStringLiteral("0,20"));
    d.command(QStringLiteral("Fillet"));
    d.type(QStringLiteral("R"));
    d.type(QStringLiteral("5"));
    d.click({12, 0});
    d.click({0, 12});
    EXPECT_TRUE(d.idle());
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 3);
    expectPoint(ofType(e, "LINE", 0)["start"], 5, 0);
    expectPoint(ofType(e, "LINE", 0)["end"], 20, 0);
    expectPoint(ofType(e, "LINE", 1)["start"], 0, 5);
    expectPoint(ofType(e, "LINE", 1)["end"], 0, 20);
    const QJsonObject arc = ofType(e, "ARC");
    expectPoint(arc["center"], 5, 5);
    EXPECT_NEAR(arc["radius"].toDouble(), 5, kExact);
    EXPECT_NEAR(arc["start_angle"].toDouble(), 180, kExact);
    EXPECT_NEAR(arc["end_angle"].toDouble(), 270, kExact);
}

TEST(cadModifyTools, RotateByAPolarPointRelativeToTheBase) {
    ToolDriver d;
    drawLine(d, QStringLiteral("2,1"), QStringLiteral("12,1"));
    d.command(QStringLiteral("Selectall, Rotate"));
    d.type(QStringLiteral("2,1"));
    d.type(QStringLiteral("@4<30"));
    const QJsonObject line = ofType(d.entities(), "LINE");
    expectPoint(line["start"], 2, 1);
    expectPoint(line["end"], 2 + 10 * std::cos(cad::kPi / 6), 1 + 10 * std::sin(cad::kPi / 6));
}

TEST(cadModifyTools, LinearDimensionStoredWithItsBlock) {
    ToolDriver d;
    d.command(QStringLiteral("Dimension"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("30,10"));
    d.type(QStringLiteral("15,-8"));  // below both points: a horizontal dimension
    const QJsonObject dim = ofType(d.entities(), "DIMENSION");
    EXPECT_EQ(dim["dimtype"].toInt(), 0);
    expectPoint(dim["defpoint2"], 0, 0);
    expectPoint(dim["defpoint3"], 30, 10);
    expectPoint(dim["defpoint"], 30, -8);
    EXPECT_NEAR(dim["measurement"].toDouble(), 30, kExact);
    QStringList kinds;
    for (const QJsonValue& v : dim["block"].toArray())
        kinds << v.toObject()["type"].toString();
    EXPECT_EQ(kinds.count(QStringLiteral("LINE")), 3) << kinds.join(' ').toStdString();
    EXPECT_EQ(kinds.count(QStringLiteral("SOLID")), 2);
    ASSERT_EQ(kinds.count(QStringLiteral("MTEXT")), 1);
    EXPECT_EQ(ofType(dim["block"].toArray(), "MTEXT")["text"].toString(), QStringLiteral("30"));
}

TEST(cadModifyTools, MirrorOfATextKeepsItReadable) {
    ToolDriver d;
    fixtures::Drawing drawing;
    drawing.entities =
        fixtures::groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2.5"}, {1, "ABC"}});
    d.load(drawing);
    d.command(QStringLiteral("Selectall, Mirror"));
    d.type(QStringLiteral("10,-5"));
    d.type(QStringLiteral("10,5"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("지우"))) << d.prompt().toStdString();
    d.type(QStringLiteral("Y"));
    const QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 1);
    const QJsonObject text = e[0].toObject();
    EXPECT_EQ(text["text"].toString(), QStringLiteral("ABC"));
    EXPECT_NEAR(text["rotation"].toDouble(), 0, kExact);
    // Its box mirrored: it now ends where it began, mirrored.
    EXPECT_EQ(text["halign"].toInt(), 2);
    expectPoint(text["align_point"], 20, 0);
}
