// The drawing commands driven as a member drives them, the results read back by ezdxf.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "cadeditor/document/Curves.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/geometry/Measures.h"
#include "cadeditor/panels/TableDialog.h"
#include "cadeditor/panels/TextEditorDialog.h"
#include "tests/cadeditor/ToolDriver.h"
#include "tests/common/TestEnvironment.h"

using namespace harness;
using cad::Point2;

TEST(cadDrawTools, RectangleFromTwoTypedCorners) {
    ToolDriver d;
    d.command(QStringLiteral("Rectangle"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("첫 번째 구석점"))) << d.prompt().toStdString();
    d.type(QStringLiteral("10,20"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("다른 구석점"))) << d.prompt().toStdString();
    // The @ makes the entry relative to the previous point: 10,20 plus 30,15 gives the opposite
    // corner 40,35. The expected corners run counter-clockwise from the first one typed.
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
        expectPoint(pts[i], expected[i].x, expected[i].y);
}

namespace {

QJsonObject only(ToolDriver& d) {
    // A wrong count is recorded but doesn't stop the test. The last entity is still returned, or
    // an empty object if there is none.
    const QJsonArray e = d.entities();
    EXPECT_EQ(e.size(), 1);
    return e.isEmpty() ? QJsonObject() : e.last().toObject();
}

}  // namespace

TEST(cadDrawTools, CurvesFromTypedPoints) {
    // One command with the entries typed into it in order. An empty entry stands for Enter, which
    // ends commands that accept any number of points; check then looks at the entity read back.
    struct Case {
        const char* command;
        std::vector<const char*> input;
        const char* type;
        std::function<void(const QJsonObject&)> check;
    };
    const std::vector<Case> cases = {
        {"Circle",
         {"5,5", "D", "6"},
         "CIRCLE",
         [](const QJsonObject& e) {
             // D switches the entry from radius to diameter, so 6 gives a radius of 3.
             expectPoint(e["center"], 5, 5);
             EXPECT_NEAR(e["radius"].toDouble(), 3, 1e-9);
         }},
        // Through (0,0), (5,5) and (10,0), clockwise: DXF keeps it counter-clockwise.
        {"Arc",
         {"0,0", "5,5", "10,0"},
         "ARC",
         [](const QJsonObject& e) {
             // The chord from (0,0) to (10,0) is a diameter, as (5,5) lies 5 from its middle.
             // Counter-clockwise from 0 to 180 degrees passes over the top, through (5,5), so the
             // end points trade places.
             expectPoint(e["center"], 5, 0);
             EXPECT_NEAR(e["radius"].toDouble(), 5, 1e-9);
             EXPECT_NEAR(e["start_angle"].toDouble(), 0, 1e-9);
             EXPECT_NEAR(e["end_angle"].toDouble(), 180, 1e-9);
         }},
        {"Ellipse",
         {"0,0", "@0,8", "3"},
         "ELLIPSE",
         [](const QJsonObject& e) {
             // The second entry is an offset from the centre and gives the half axis (0,8). The 3
             // is the other half axis, hence the ratio 3/8.
             expectPoint(e["major_axis"], 0, 8);
             EXPECT_NEAR(e["ratio"].toDouble(), 3.0 / 8.0, 1e-9);
         }},
        // A second axis longer than the first becomes the major one.
        {"Ellipse",
         {"1,1", "@2,0", "4"},
         "ELLIPSE",
         [](const QJsonObject& e) {
             // The half axes are 2 along x and 4 across it. The ratio may not exceed 1, so the
             // major axis turns to (0,4) and the ratio is 2/4.
             expectPoint(e["major_axis"], 0, 4);
             EXPECT_NEAR(e["ratio"].toDouble(), 0.5, 1e-9);
         }},
        // A line, then an arc leaving it tangent: a half circle to (10,10) from (10,0).
        {"Polyline",
         {"0,0", "10,0", "A", "10,10", "L", "0,10", ""},
         "LWPOLYLINE",
         [](const QJsonObject& e) {
             const QJsonArray p = e["points"].toArray();
             ASSERT_EQ(p.size(), 4);
             // A bulge is the tangent of a quarter of the arc's angle: 180 / 4 = 45 degrees, and
             // tan 45 = 1. It is stored on the vertex where the arc starts, here (10,0), and a
             // positive sign means counter-clockwise.
             EXPECT_NEAR(p[1].toArray()[2].toDouble(), 1.0, 1e-9) << "a half circle's bulge";
             EXPECT_EQ(p[0].toArray()[2].toDouble(), 0.0);
             EXPECT_FALSE(e["closed"].toBool());
         }},
        {"Spline",
         {"0,0", "5,5", "10,0", "15,5", ""},
         "SPLINE",
         [](const QJsonObject& e) {
             EXPECT_EQ(e["degree"].toInt(), 3);
             ASSERT_EQ(e["fit_points"].toArray().size(), 4);
             // Four control points are the fewest a cubic can have, so this spline is a single
             // span.
             ASSERT_EQ(e["control_points"].toArray().size(), 4);
             // Clamped: it starts and ends on its first and last points.
             expectPoint(e["control_points"].toArray().first(), 0, 0);
             expectPoint(e["control_points"].toArray().last(), 15, 5);
         }},
        {"Point",
         {"3,4", ""},
         "POINT",
         [](const QJsonObject& e) { expectPoint(e["location"], 3, 4); }},
    };
    // One editor serves all the cases, so the entities pile up in a single drawing and can be
    // matched to the cases by index below.
    ToolDriver d;
    for (const Case& c : cases) {
        d.command(QString::fromLatin1(c.command));
        for (const char* text : c.input)
            d.type(QString::fromLatin1(text));
        // Checked before the next case begins, because a command still waiting for input would
        // disturb the ones after it.
        EXPECT_TRUE(d.idle()) << c.command << ": " << d.prompt().toStdString();
    }
    // One entity each, in the order drawn.
    const QJsonArray drawn = d.entities();
    // This has to be an ASSERT: the loop below indexes drawn by the position of the case.
    ASSERT_EQ(drawn.size(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const QJsonObject e = drawn[static_cast<int>(i)].toObject();
        EXPECT_EQ(e["type"].toString(), QString::fromLatin1(cases[i].type)) << cases[i].command;
        // An ASSERT inside a check leaves that lambda alone, so the remaining cases are still
        // examined.
        cases[i].check(e);
    }
}

TEST(cadDrawTools, TheSplineRunsThroughItsPoints) {
    ToolDriver d;
    d.command(QStringLiteral("Spline"));
    for (const char* p : {"0,0", "4,6", "9,1", "14,7", "20,0", ""})
        d.type(QString::fromLatin1(p));
    const auto* spline =
        cad::entityCast<cad::SplineEntity>(d.editor.document().modelSpace().back().get());
    ASSERT_TRUE(spline);
    // Every fit point lies on the curve the control points define.
    const std::vector<Point2> curve =
        cad::bsplinePoints(spline->degree, spline->knots, spline->controlPoints, {}, 400);
    for (const Point2& fit : spline->fitPoints) {
        // The start value is far above any distance in this drawing, so the first sample replaces
        // it.
        double nearest = 1e9;
        for (const Point2& p : curve)
            nearest = std::min(nearest, cad::distance(p, fit));
        // The curve is sampled, so a fit point usually falls between two samples. The tolerance
        // leaves room for that gap; an exact match would fail even for a correct spline.
        EXPECT_LT(nearest, 0.05) << fit.x << "," << fit.y;
    }
}

TEST(cadDrawTools, LinesUndoneAndClosedAsTheyAreDrawn) {
    ToolDriver d;
    d.command(QStringLiteral("Line"));
    // Closing isn't offered before there are lines to close.
    EXPECT_FALSE(d.prompt().contains(QStringLiteral("닫기")));
    // U takes back the line to (20,20), so two lines remain and the next one starts from (10,10).
    for (const char* p : {"0,0", "10,0", "10,10", "20,20", "U"})
        d.type(QString::fromLatin1(p));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("닫기(C)"))) << d.prompt().toStdString();
    d.type(QStringLiteral("C"));
    const QJsonArray e = d.entities();
    // Two lines left after the undo plus the closing one. Had U removed the line but kept its end
    // as the last point, the closing line would start at (20,20).
    ASSERT_EQ(e.size(), 3);
    expectPoint(e[2].toObject()["start"], 10, 10);
    expectPoint(e[2].toObject()["end"], 0, 0);
}

TEST(cadDrawTools, BadInputIsNamedAndNothingIsLost) {
    ToolDriver d;
    d.command(QStringLiteral("Line"));
    d.type(QStringLiteral("0,0"));
    // Text that is no point is echoed in the history, and the command goes on asking for the same
    // point.
    d.type(QStringLiteral("ten,five"));
    EXPECT_TRUE(d.history().contains(QStringLiteral("ten,five"))) << d.history().toStdString();
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("다음 점"))) << "still asking for the point";
    d.type(QStringLiteral("0,0"));  // no length
    EXPECT_TRUE(d.history().contains(QStringLiteral("길이가 0")));
    // The one valid line after two refused entries, so the drawing must hold exactly one entity.
    d.type(QStringLiteral("@5,0"));
    d.key(Qt::Key_Escape);
    EXPECT_TRUE(d.idle());
    EXPECT_EQ(d.editor.document().modelSpace().size(), 1u) << "Escape keeps what was drawn";
    // Escape in the middle of a rectangle leaves nothing half made.
    d.command(QStringLiteral("Rectangle"));
    d.type(QStringLiteral("1,1"));
    d.key(Qt::Key_Escape);
    EXPECT_TRUE(d.idle());
    EXPECT_EQ(d.editor.document().modelSpace().size(), 1u);
    // The prompt is back at its resting text, so the cancelled rectangle left no question open.
    EXPECT_EQ(d.prompt(), QStringLiteral("명령:"));
}

TEST(cadDrawTools, RightClickAndEnterFinish) {
    ToolDriver d;
    d.command(QStringLiteral("Polyline"));
    d.click({0, 0});
    d.click({10, 0});
    d.click({10, 5});
    // The right click lands on the last vertex and finishes the polyline without adding a point,
    // which is why three vertices are expected.
    d.click({10, 5}, Qt::RightButton);
    EXPECT_TRUE(d.idle());
    const auto* p =
        cad::entityCast<cad::PolylineEntity>(d.editor.document().modelSpace().back().get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vertices.size(), 3u);
    // Enter with nothing running repeats the last command.
    d.key(Qt::Key_Return);
    EXPECT_FALSE(d.idle());
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("시작점")));
}

TEST(cadDrawTools, FreehandStrokesBecomePolylines) {
    ToolDriver d;
    d.command(QStringLiteral("Pen"));
    std::vector<Point2> stroke;
    // 41 samples of a sine wave, 0.5 apart in x, from 0 to 20 and with a height of 4.
    for (int i = 0; i <= 40; ++i)
        stroke.push_back({i * 0.5, std::sin(i * 0.3) * 4});
    d.drag(stroke);
    d.drag({{0, 10}, {5, 10}, {10, 10}});  // a straight stroke keeps its two ends only
    // One run of the command takes both strokes, and each becomes an entity of its own.
    d.key(Qt::Key_Return);
    const auto& model = d.editor.document().modelSpace();
    ASSERT_EQ(model.size(), 2u);
    const auto* wave = cad::entityCast<cad::PolylineEntity>(model[0].get());
    const auto* straight = cad::entityCast<cad::PolylineEntity>(model[1].get());
    ASSERT_TRUE(wave && straight);
    // The two bounds work as a pair: fewer than 41 vertices shows that the stroke was thinned,
    // more than 8 that the wave was not flattened on the way.
    EXPECT_GT(wave->vertices.size(), 8u);
    EXPECT_LT(wave->vertices.size(), 41u);
    EXPECT_EQ(straight->vertices.size(), 2u);
}

TEST(cadDrawTools, HatchInsideLinesAroundAnIsland) {
    ToolDriver d;
    // Four separate lines whose ends cross, and a circle inside.
    d.command(QStringLiteral("Line"));
    // Each line overshoots the 20 by 10 rectangle by 1 at both ends. The boundary corners are
    // therefore crossings such as (0,0), and no end point of a line coincides with them.
    d.type(QStringLiteral("-1,0"));
    d.type(QStringLiteral("21,0"));
    d.key(Qt::Key_Return);
    d.command(QStringLiteral("Line"));
    for (const char* p : {"20,-1", "20,11", ""})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Line"));
    for (const char* p : {"21,10", "-1,10", ""})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Line"));
    for (const char* p : {"0,11", "0,-1", ""})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("14,5"));
    d.type(QStringLiteral("2"));
    d.command(QStringLiteral("Hatch"));
    // The pattern is chosen before the pick, while the command is already running.
    d.type(QStringLiteral("P"));
    d.type(QStringLiteral("solid"));
    // Inside the rectangle but about 10 from the circle's centre (14,5), so well outside its
    // radius of 2. The circle must be found as an island and not as the outer boundary.
    d.click({4, 4});
    // A pick that finds no boundary is reported and leaves the command and its earlier pick alive.
    // The Enter that follows still makes the hatch.
    d.click({30, 30});  // outside everything
    EXPECT_TRUE(d.history().contains(QStringLiteral("경계를 찾지 못했습니다")));
    d.key(Qt::Key_Return);
    const QJsonArray e = d.entities();
    const QJsonObject hatch = e.last().toObject();
    ASSERT_EQ(hatch["type"].toString(), QStringLiteral("HATCH"));
    EXPECT_TRUE(hatch["solid"].toBool());
    const QJsonArray paths = hatch["paths"].toArray();
    ASSERT_EQ(paths.size(), 2) << "the rectangle and the circle as its island";
    // The outer loop: the rectangle's four corners, where the lines cross.
    const QJsonArray outer = paths[0].toArray();
    ASSERT_EQ(outer.size(), 4);
    std::vector<Point2> corners;
    for (const QJsonValue& v : outer)
        corners.push_back(point(v));
    // Each corner is searched for anywhere in the loop, so the test doesn't depend on the starting
    // corner or the direction of the loop.
    for (const Point2 c : {Point2{0, 0}, Point2{20, 0}, Point2{20, 10}, Point2{0, 10}})
        EXPECT_NE(std::find_if(corners.begin(), corners.end(),
                               [&](Point2 p) { return cad::distance(p, c) < 1e-9; }),
                  corners.end())
            << c.x << "," << c.y;
    // The island: two half circles.
    const QJsonArray island = paths[1].toArray();
    // Two vertices, each starting a half circle, describe the full circle. The bulge is compared
    // by size because its sign depends on the direction of the loop.
    ASSERT_EQ(island.size(), 2);
    EXPECT_NEAR(std::abs(island[0].toArray()[2].toDouble()), 1.0, 1e-9);
    // The area the hatch covers leaves the island out.
    EXPECT_NEAR(*cad::entityArea(*d.editor.document().modelSpace().back()), 200 - cad::kPi * 4,
                1e-9);
}

TEST(cadDrawTools, HatchOfSelectedClosedObjects) {
    ToolDriver d;
    d.command(QStringLiteral("Rectangle"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("10,10"));
    d.command(QStringLiteral("Line"));
    d.type(QStringLiteral("20,0"));
    d.type(QStringLiteral("30,0"));
    d.key(Qt::Key_Return);
    d.command(QStringLiteral("Hatch"));
    d.type(QStringLiteral("S"));
    // Both clicks land on the drawn outlines: (10,5) on the rectangle's right side, (25,0) halfway
    // along the line.
    d.click({10, 5});  // the rectangle
    d.click({25, 0});  // an open line: no boundary
    // The first Enter ends the selection and reports the open line as left out; the hatch is read
    // after the second one.
    d.key(Qt::Key_Return);
    EXPECT_TRUE(d.history().contains(QStringLiteral("닫히지 않은 객체 1개")));
    d.key(Qt::Key_Return);
    const QJsonObject hatch = d.entities().last().toObject();
    ASSERT_EQ(hatch["type"].toString(), QStringLiteral("HATCH"));
    // No pattern was entered here, so this is the default one.
    EXPECT_EQ(hatch["pattern"].toString(), QStringLiteral("ANSI31"));
    // The rectangle gives the one path, and the refused line adds none.
    EXPECT_EQ(hatch["paths"].toArray().size(), 1);
}

namespace {

// The dialog a tool opened, once it shows.
template <typename T>
T* openDialog() {
    // Hidden dialogs are passed over, since one that was closed earlier may still exist. If
    // several are visible the last one found is returned, and the result is null if there is none,
    // so callers must assert it before use.
    T* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            dialog = d;
    EXPECT_TRUE(dialog) << "no dialog open";
    return dialog;
}

}  // namespace

TEST(cadDrawTools, ImagePlacedByCornerAndWidth) {
    ToolDriver d;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = QDir(testenv::root()).filePath(QStringLiteral("site photo.png"));
    ASSERT_TRUE(picture.save(file));
    // Stands in for the file dialog, which would wait for a user. The lambda holds file by
    // reference, so file must live as long as this chooser is in use.
    d.editor.setPictureChooser([&] { return file; });
    d.command(QStringLiteral("Image"));
    d.type(QStringLiteral("2,3"));
    // The width offered is the picture's own 40 pixels, taken as drawing units.
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("<40>"))) << d.prompt().toStdString();
    // A width of 8 over 40 pixels makes 0.2 units per pixel. The same step upwards keeps the
    // proportions, so the picture stands 20 * 0.2 = 4 high.
    d.type(QStringLiteral("8"));
    const QJsonObject image = only(d);
    EXPECT_EQ(image["type"].toString(), QStringLiteral("IMAGE"));
    expectPoint(image["insert"], 2, 3);
    expectPoint(image["u_pixel"], 0.2, 0);
    expectPoint(image["v_pixel"], 0, 0.2);
    expectPoint(image["size"], 40, 20);
    EXPECT_EQ(image["filename"].toString(), file);

    d.editor.setPictureChooser([] { return QString(); });  // cancelled: nothing happens
    d.command(QStringLiteral("Image"));
    EXPECT_TRUE(d.idle());
    EXPECT_EQ(d.editor.document().modelSpace().size(), 1u);
}

TEST(cadDrawTools, TableOfRowsAndColumnsWithItsTexts) {
    ToolDriver d;
    d.command(QStringLiteral("Table"));
    // The command returns while the dialog is still open, so the test can fill it in and accept it
    // from the same thread.
    auto* dialog = openDialog<cad::TableDialog>();
    ASSERT_TRUE(dialog);
    // Fields are looked up by object name, so renaming one in the dialog breaks this test. The row
    // and column counts are set first because the cells filled below, up to row 1 and column 2,
    // must exist by then.
    dialog->findChild<QSpinBox*>(QStringLiteral("rows"))->setValue(2);
    dialog->findChild<QSpinBox*>(QStringLiteral("columns"))->setValue(3);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("cellWidth"))->setValue(20);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("rowHeight"))->setValue(5);
    auto* cells = dialog->findChild<QTableWidget*>(QStringLiteral("cells"));
    // The table widget takes ownership of the items it is given.
    cells->setItem(0, 0, new QTableWidgetItem(QStringLiteral("품명")));
    cells->setItem(1, 2, new QTableWidgetItem(QStringLiteral("12")));
    dialog->accept();
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("삽입점"))) << d.prompt().toStdString();
    d.type(QStringLiteral("10,50"));
    const QJsonObject table = only(d);
    ASSERT_EQ(table["type"].toString(), QStringLiteral("INSERT"));
    expectPoint(table["insert"], 10, 50);
    int lines = 0;
    QStringList texts;
    for (const QJsonValue& v : table["block"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() == QLatin1String("LINE"))
            ++lines;
        if (e["type"].toString() == QLatin1String("MTEXT")) {
            texts << e["text"].toString();
            // Positions in the block are relative to the insertion point. Column 2 spans 40 to 60
            // and row 1 spans -5 to -10, so the middle is (50, -7.5).
            if (e["text"].toString() == QLatin1String("12"))
                expectPoint(e["insert"], 50, -7.5);  // the middle of the last cell
        }
    }
    // Two rows need 3 horizontal lines and three columns need 4 vertical ones.
    EXPECT_EQ(lines, 3 + 4);
    // The four cells left empty add no text entity, and the texts follow in row order.
    EXPECT_EQ(texts, (QStringList{"품명", "12"}));
}

TEST(cadDrawTools, MultilineTextTypedThroughTheInputMethod) {
    ToolDriver d;
    d.command(QStringLiteral("MultilineText"));
    d.type(QStringLiteral("0,10"));
    // The opposite corner is (30,0), so the text box is 30 wide with its top left at (0,10).
    d.type(QStringLiteral("@30,-10"));
    auto* dialog = openDialog<cad::TextEditorDialog>();
    ASSERT_TRUE(dialog);
    QPlainTextEdit* text = dialog->editor();
    text->setFocus();
    // Hangul composed by the input method: the syllable first shows as pre-edit text, then is
    // committed.
    QInputMethodEvent composing(QStringLiteral("하"), {});
    QCoreApplication::sendEvent(text, &composing);
    // Pre-edit text isn't part of the document. The commit replaces it, so the 하 shown before must
    // not turn up beside 한글.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("한글"));
    QCoreApplication::sendEvent(text, &committed);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("{B}"));
    dialog->accept();
    EXPECT_TRUE(d.idle());
    const QJsonObject mtext = only(d);
    ASSERT_EQ(mtext["type"].toString(), QStringLiteral("MTEXT"));
    // In MTEXT a line break is written \P, and braces group formatting, so typed braces need a
    // backslash to remain plain characters.
    EXPECT_EQ(mtext["text"].toString(), QStringLiteral("한글\\P\\{B\\}"));
    expectPoint(mtext["insert"], 0, 10);
    EXPECT_NEAR(mtext["width"].toDouble(), 30, 1e-9);
    // Attachment point 1 is the top left, which agrees with the insertion point checked above.
    EXPECT_EQ(mtext["attachment_point"].toInt(), 1);
}

TEST(cadDrawTools, MatchPropertiesGivesLayerAndColour) {
    ToolDriver d;
    fixtures::Drawing drawing;
    drawing.layers = fixtures::layer("Walls", 1);
    // The line has colour 3 of its own while its layer has colour 1. The circle must end with 3,
    // which shows that the entity's own colour was copied as well as the layer.
    drawing.entities =
        fixtures::groups(
            {{0, "LINE"}, {8, "Walls"}, {62, "3"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}) +
        fixtures::groups({{0, "CIRCLE"}, {8, "0"}, {10, "20"}, {20, "0"}, {40, "2"}});
    d.load(drawing);
    d.command(QStringLiteral("MatchProperties"));
    // The first click picks the line as the source, the second the circle at its rightmost point,
    // 20 + 2.
    d.click({5, 0});
    d.click({22, 0});
    d.key(Qt::Key_Return);
    const QJsonObject circle = d.entities()[1].toObject();
    EXPECT_EQ(circle["type"].toString(), QStringLiteral("CIRCLE"));
    EXPECT_EQ(circle["layer"].toString(), QStringLiteral("Walls"));
    EXPECT_EQ(circle["color"].toInt(), 3);
}

TEST(cadDrawTools, OrthoKeepsMousePointsStraightFromTheLastOne) {
    ToolDriver d;
    d.command(QStringLiteral("Ortho, on"));
    d.command(QStringLiteral("Line"));
    d.type(QStringLiteral("0,0"));
    d.click({10, 1.2});              // more across than up: straight across
    // Measured from the straightened point (10,0), not from where the mouse was: 0.5 across
    // against 9 up gives (10,9).
    d.click({10.5, 9});              // more up than across: straight up
    // From (10,9) this reaches (13,13), a slanted line that ortho would not allow for a mouse
    // point.
    d.type(QStringLiteral("@3,4"));  // typed points are taken as they are
    d.key(Qt::Key_F8);               // off again, as CAD programs switch it
    EXPECT_TRUE(d.history().contains(QStringLiteral("직교 끄기"))) << d.history().toStdString();
    d.click({20.3, 20.1});
    d.key(Qt::Key_Return);
    const auto& model = d.editor.document().modelSpace();
    ASSERT_EQ(model.size(), 4u);
    const cad::Point2 ends[] = {{10, 0}, {10, 9}, {13, 13}};
    for (int i = 0; i < 3; ++i) {
        const auto* line = cad::entityCast<cad::LineEntity>(model[i].get());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->end.x, ends[i].x) << i;
        EXPECT_EQ(line->end.y, ends[i].y) << i;
    }
    const auto* loose = cad::entityCast<cad::LineEntity>(model[3].get());
    // With ortho still on, the move of 7.3 across and 7.1 up from (13,13) would have ended at y =
    // 13. Both coordinates surviving shows that F8 took effect in the middle of the command.
    EXPECT_NEAR(loose->end.x, 20.3, 0.05);
    EXPECT_NEAR(loose->end.y, 20.1, 0.05);
}
