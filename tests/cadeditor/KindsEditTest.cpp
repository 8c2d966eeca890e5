// A real drawing of every kind moved, turned, scaled and copied by the modify commands, then
// saved and read back by ezdxf: every kind is where the edit put it in the file too, the
// geometry MULTILEADER and ACAD_TABLE keep in their own groups included; copies are new
// records, without the originals' handles and extension dictionaries, and ezdxf's audit finds
// nothing the original did not have.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

#include "tests/cadeditor/EditorHarness.h"
#include "tests/cadeditor/ToolDriver.h"

using namespace harness;
using cad::Point2;

namespace {

const QString kDrawings = QStringLiteral(CADEDITOR_TEST_DIR "/../../../shared/drawings/autocad");

QJsonObject ezdxf(const QString& path) {
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_entities.py"), path, QStringLiteral("--audit")});
    python.waitForFinished(120000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::map<QString, QJsonObject> byHandle(const QJsonObject& drawing) {
    std::map<QString, QJsonObject> out;
    for (const QJsonValue& v : drawing[QStringLiteral("entities")].toArray())
        out[v.toObject()[QStringLiteral("handle")].toString()] = v.toObject();
    return out;
}

// Every point of an entity as ezdxf describes it, and every direction, by name.
struct Geometry {
    std::vector<std::pair<QString, Point2>> points, directions;
};

void collectPoints(const QString& name, const QJsonValue& v,
                   std::vector<std::pair<QString, Point2>>& out) {
    const QJsonArray a = v.toArray();
    if (a.size() == 2 && a[0].isDouble()) {
        out.emplace_back(name, point(v));
        return;
    }
    for (int i = 0; i < a.size(); ++i)
        collectPoints(name + QStringLiteral("[%1]").arg(i), a[i], out);
}

Geometry geometryOf(const QJsonObject& e) {
    Geometry g;
    const QString type = e[QStringLiteral("type")].toString();
    auto points = [&](const char* key) {
        if (e.contains(QLatin1String(key)))
            collectPoints(QLatin1String(key), e[QLatin1String(key)], g.points);
    };
    auto directions = [&](const char* key) {
        if (e.contains(QLatin1String(key)))
            collectPoints(QLatin1String(key), e[QLatin1String(key)], g.directions);
    };
    for (const char* key : {"start", "end", "insert", "points", "vertices", "base_point",
                            "plane_origin", "text_insert", "block_insert", "outline"})
        points(key);
    for (const char* key : {"direction", "text_direction", "miters", "u_pixel", "v_pixel"})
        directions(key);
    for (const QJsonValue& leader : e[QStringLiteral("leaders")].toArray()) {
        collectPoints(QStringLiteral("landing"), leader.toObject()["landing"], g.points);
        collectPoints(QStringLiteral("lines"), leader.toObject()["lines"], g.points);
        collectPoints(QStringLiteral("dogleg"), leader.toObject()["dogleg"], g.directions);
    }
    for (const QJsonValue& attrib : e[QStringLiteral("attribs")].toArray())
        collectPoints(QStringLiteral("attrib"), attrib.toObject()["insert"], g.points);
    for (const QJsonValue& line : e[QStringLiteral("pattern_lines")].toArray())
        collectPoints(QStringLiteral("pattern origin"), line.toArray()[1], g.points);
    (void)type;
    return g;
}

const QStringList kKinds = {"XLINE",     "RAY",         "3DFACE",     "LEADER", "MLINE", "WIPEOUT",
                            "TOLERANCE", "MULTILEADER", "ACAD_TABLE", "INSERT", "HATCH"};

// Each kind's points went through the map, its directions through its linear part.
void expectMapped(const QJsonObject& before, const QJsonObject& after,
                  const std::function<Point2(Point2)>& map,
                  const std::function<Point2(Point2)>& turn) {
    const auto old = byHandle(before), now = byHandle(after);
    int checked = 0;
    for (const auto& [handle, e] : old) {
        const QString type = e["type"].toString();
        if (!kKinds.contains(type))
            continue;
        auto it = now.find(handle);
        ASSERT_NE(it, now.end()) << type.toStdString() << " " << handle.toStdString();
        const Geometry a = geometryOf(e), b = geometryOf(it->second);
        ASSERT_EQ(a.points.size(), b.points.size()) << type.toStdString();
        ASSERT_EQ(a.directions.size(), b.directions.size()) << type.toStdString();
        for (size_t i = 0; i < a.points.size(); ++i) {
            const Point2 want = map(a.points[i].second), got = b.points[i].second;
            const double tolerance = 1e-7 * (1 + std::hypot(want.x, want.y));
            EXPECT_NEAR(got.x, want.x, tolerance)
                << type.toStdString() << " " << handle.toStdString() << " "
                << a.points[i].first.toStdString();
            EXPECT_NEAR(got.y, want.y, tolerance)
                << type.toStdString() << " " << a.points[i].first.toStdString();
        }
        for (size_t i = 0; i < a.directions.size(); ++i) {
            const Point2 want = turn(a.directions[i].second), got = b.directions[i].second;
            const double size = std::hypot(want.x, want.y);
            // Unit vectors stay unit vectors; a wipeout's pixel vectors scale.
            const bool unit =
                a.directions[i].first != "u_pixel" && a.directions[i].first != "v_pixel";
            const Point2 expected = unit && size > 0 ? want * (1.0 / size) : want;
            EXPECT_NEAR(got.x, expected.x, 1e-7 * (1 + size))
                << type.toStdString() << " " << a.directions[i].first.toStdString();
            EXPECT_NEAR(got.y, expected.y, 1e-7 * (1 + size))
                << type.toStdString() << " " << a.directions[i].first.toStdString();
        }
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

class cadKindsEdit : public testing::Test {
protected:
    void SetUp() override {
        path = QDir(kDrawings).filePath(QStringLiteral("example_2018.dxf"));
        if (!QFileInfo::exists(path))
            GTEST_SKIP() << "no drawings at " << kDrawings.toStdString();
        original = ezdxf(path);
        d.editor.ProcessXML(load(path));
        ASSERT_FALSE(d.editor.lastProcessFailed()) << d.editor.lastError().toStdString();
    }

    QString path;
    QJsonObject original;
    ToolDriver d;
};

}  // namespace

TEST_F(cadKindsEdit, AMovedDrawingIsWrittenWhereItWasMoved) {
    d.command(QStringLiteral("Selectall, Move"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("@1000,500"));
    const QJsonObject moved = ezdxf(d.save());
    expectMapped(
        original, moved,
        [](Point2 p) {
            return p + Point2{1000, 500};
        },
        [](Point2 v) { return v; });
    EXPECT_EQ(moved["audit"].toArray(), original["audit"].toArray());
}

TEST_F(cadKindsEdit, TurnedAndScaledKindsTurnAndScaleTheirDirectionsAndSizes) {
    d.command(QStringLiteral("Selectall, Rotate"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("90"));
    d.command(QStringLiteral("Selectall, Scale"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("2"));
    const QJsonObject edited = ezdxf(d.save());
    expectMapped(
        original, edited,
        [](Point2 p) {
            return Point2{-2 * p.y, 2 * p.x};
        },
        [](Point2 v) {
            return Point2{-2 * v.y, 2 * v.x};
        });
    const auto old = byHandle(original), now = byHandle(edited);
    // Sizes kept in the multileader's and the table's own groups follow the scale.
    const QJsonObject leader = now.at("640"), table = now.at("4F2");
    EXPECT_NEAR(leader["scale"].toDouble(), 2 * old.at("640")["scale"].toDouble(), 1e-12);
    EXPECT_NEAR(leader["text_height"].toDouble(), 2 * old.at("640")["text_height"].toDouble(),
                1e-12);
    EXPECT_NEAR(table["row_heights"].toArray()[0].toDouble(),
                2 * old.at("4F2")["row_heights"].toArray()[0].toDouble(), 1e-12);
    // A multiline's elements keep their places across it, twice as far apart.
    const QJsonArray before = old.at("75C")["offsets"].toArray(),
                     after = now.at("75C")["offsets"].toArray();
    ASSERT_EQ(before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i].toArray()[0].toDouble(), 2 * before[i].toArray()[0].toDouble(), 1e-9);
    EXPECT_EQ(edited["audit"].toArray(), original["audit"].toArray());
}

TEST_F(cadKindsEdit, CopiesAreNewRecordsOfTheFile) {
    const int count = original["entities"].toArray().size();
    d.command(QStringLiteral("Selectall, CopyObject"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("@0,-20000"));
    d.key(Qt::Key_Return);
    const QJsonObject copied = ezdxf(d.save());
    const auto old = byHandle(original);
    int copies = 0;
    for (const QJsonValue& v : copied["entities"].toArray()) {
        const QJsonObject e = v.toObject();
        if (old.count(e["handle"].toString()))
            continue;  // an original, with its own handle
        ++copies;
        EXPECT_FALSE(e["xdict"].toBool())
            << e["type"].toString().toStdString() << " copied with the original's dictionary";
    }
    // The kinds kept without their geometry (solids, regions, lights) are not copied.
    EXPECT_GE(copies, count - 6);
    EXPECT_TRUE(old.at("4F2")["xdict"].toBool()) << "the original table keeps its dictionary";
    EXPECT_EQ(copied["audit"].toArray(), original["audit"].toArray());
}

TEST_F(cadKindsEdit, PastedAndExplodedPartsAreNewRecordsToo) {
    const auto old = byHandle(original);
    d.command(QStringLiteral("Selectall, Copy"));
    d.command(QStringLiteral("Paste"));
    d.type(QStringLiteral("0,-30000"));
    QJsonObject pasted = ezdxf(d.save());
    int tables = 0;
    for (const QJsonValue& v : pasted["entities"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() == "ACAD_TABLE")
            ++tables;
        if (!old.count(e["handle"].toString())) {
            EXPECT_FALSE(e["xdict"].toBool()) << e["type"].toString().toStdString();
        }
    }
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(pasted["audit"].toArray(), original["audit"].toArray());

    // Exploded, the annotation kinds leave what they drew.
    d.command(QStringLiteral("Selectall, Explode"));
    const QJsonObject exploded = ezdxf(d.save());
    QStringList kinds;
    for (const QJsonValue& v : exploded["entities"].toArray()) {
        const QJsonObject e = v.toObject();
        kinds << e["type"].toString();
        if (!old.count(e["handle"].toString())) {
            EXPECT_FALSE(e["xdict"].toBool()) << e["type"].toString().toStdString();
        }
    }
    for (const char* kind : {"ACAD_TABLE", "MULTILEADER", "MLINE", "TOLERANCE", "3DFACE"})
        EXPECT_FALSE(kinds.contains(QLatin1String(kind))) << kind;
    EXPECT_TRUE(kinds.contains(QStringLiteral("MTEXT")));
    EXPECT_EQ(exploded["audit"].toArray(), original["audit"].toArray());
}

TEST(cadKindsNames, ReportsNameTheKindsAsTheFileDoes) {
    cad::CadEditor editor;
    QStringList reports;
    QObject::connect(&editor, &cad::CadEditor::OnProcess,
                     [&](const QString& xml) { reports << xml; });
    editor.ProcessXML(
        envelope(QStringLiteral("<signtoevent Event=\"OnDeleteEntities\" Enabled=\"True\"/>")));
    fixtures::Drawing drawing;
    drawing.entities =
        fixtures::groups({{0, "RAY"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
        fixtures::groups({{0, "XLINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "1"}}) +
        fixtures::groups({{0, "3DSOLID"},
                          {8, "0"},
                          {100, "AcDbEntity"},
                          {100, "AcDbModelerGeometry"},
                          {70, "1"}});
    editor.ProcessXML(load(fixtures::writeTemporary(QStringLiteral("names.dxf"), drawing.build())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    editor.ProcessXML(commands(QStringLiteral("Selectall, Delete")));
    const QString all = reports.join(QLatin1Char('\n'));
    for (const char* name : {"RAY", "XLINE", "3DSOLID"})
        EXPECT_TRUE(all.contains(QStringLiteral("Type=\"%1\"").arg(QLatin1String(name))))
            << name << "\n"
            << all.toStdString();
}

TEST(cadKindsMirror, AMirroredTableStillReadsFromItsTopLeft) {
    // 80 wide, 40 high from its top-left corner (10, 90).
    const std::string table = fixtures::groups({{0, "ACAD_TABLE"},
                                                {8, "0"},
                                                {100, "AcDbEntity"},
                                                {100, "AcDbBlockReference"},
                                                {10, "10"},
                                                {20, "90"},
                                                {30, "0"},
                                                {100, "AcDbTable"},
                                                {11, "1"},
                                                {21, "0"},
                                                {31, "0"},
                                                {91, "2"},
                                                {92, "2"},
                                                {141, "20"},
                                                {141, "20"},
                                                {142, "40"},
                                                {142, "40"}});
    struct Case {
        const char *from, *to;
        Point2 corner;
    } cases[] = {
        {"100,0", "100,10", {110, 90}},  // across a vertical line: the box's other side
        {"0,0", "10,0", {10, -50}},      // across a horizontal one: its lower edge now on top
    };
    for (const Case& c : cases) {
        ToolDriver d;
        fixtures::Drawing drawing;
        drawing.entities = table;
        d.load(drawing);
        d.command(QStringLiteral("Selectall, Mirror"));
        d.type(QLatin1String(c.from));
        d.type(QLatin1String(c.to));
        d.type(QStringLiteral("Y"));
        const QJsonArray e = d.entities();
        ASSERT_EQ(e.size(), 1);
        const QJsonObject mirrored = e[0].toObject();
        expectPoint(mirrored["insert"], c.corner.x, c.corner.y, c.from);
        expectPoint(mirrored["direction"], 1, 0, c.from);
    }
}
