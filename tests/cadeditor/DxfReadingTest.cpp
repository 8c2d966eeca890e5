// What the DXF layer makes of what a file can hold: the same document every time, every real
// number a double holds, embedded objects, blocks nested without end, and the notes it leaves
// for the member.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "cadeditor/CadEditor.h"
#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "cadeditor/output/PdfExporter.h"
#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/view/PictureFiles.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// Runs an ezdxf script and returns the drawing it saved.
QString ezdxfDrawing(const QString& folder, const char* script) {
    // The script has to build its drawing in a variable called doc and keep its lines at column 0,
    // because import lines are put before it and a saveas call after it. The file name is fixed,
    // so a second call with the same folder overwrites the first drawing.
    const QString path = folder + QStringLiteral("/made.dxf");
    QProcess python;
    // With -c, Python puts the first argument after the program text in sys.argv[1], which is
    // where the appended saveas line takes the path from.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import ezdxf\nimport sys\n") + QString::fromUtf8(script) +
                      QStringLiteral("\ndoc.saveas(sys.argv[1])\n"),
                  path});
    // The wait ends after 60 seconds at the latest. A failing script is recorded with EXPECT and
    // not ASSERT, as ASSERT returns without a value and cannot stand in a function that returns a
    // QString. The path therefore comes back even after a failure, and the caller's own checks
    // must stop the test.
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
}

// Walks the model space in order and hands out the first entity that casts to T, or nullptr when
// there is none. The pointer is borrowed from the document and is good only as long as that
// document lives, so callers check it before they use it.
template <typename T>
const T* first(const cad::Document& doc) {
    for (const auto& e : doc.modelSpace())
        if (auto* t = cad::entityCast<T>(e.get()))
            return t;
    return nullptr;
}

}  // namespace

// Reads one unchanged file fifty times in the same process. A rotation that depended on leftover
// memory could come out as 90 once by chance, so a single read would prove little. TEXT and MTEXT
// are both checked because they are separate entity types with a rotation field each.
TEST(cadDxfReading, RotatedTextsReadTheSameAngleEveryTime) {
    QTemporaryDir folder;
    const QString path = ezdxfDrawing(folder.path(), R"(
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_text("turned", dxfattribs={"insert": (1, 2), "height": 1, "rotation": 90})
msp.add_mtext("turned too", dxfattribs={"insert": (3, 4), "char_height": 1, "rotation": 90})
)");
    // Group 999 is a DXF comment. The drawing must start with something else for this case, so the
    // bytes are looked at before the reader gets them.
    ASSERT_NE(testenv::readFile(path).left(3), QByteArray("999"));
    for (int run = 0; run < 50; ++run) {
        QString error;
        auto doc = cad::DxfReader::readFile(path, &error);
        ASSERT_TRUE(doc) << error.toStdString();
        ASSERT_TRUE(first<cad::TextEntity>(*doc) && first<cad::MTextEntity>(*doc));
        EXPECT_DOUBLE_EQ(first<cad::TextEntity>(*doc)->rotation, 90.0) << "run " << run;
        EXPECT_DOUBLE_EQ(first<cad::MTextEntity>(*doc)->rotation, 90.0) << "run " << run;
    }
}

// Reads and exports the drawing from scratch in each run and compares whole files byte by byte.
// Anything that varies between runs, such as a time stamp, a random identifier or the order of an
// unordered container, would fail here once it reached the PDF.
TEST(cadDxfReading, OneDrawingConvertedTwentyTimesGivesOnePdf) {
    QTemporaryDir folder;
    const QString path = ezdxfDrawing(folder.path(), R"(
doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_text("label", dxfattribs={"insert": (0, 0), "height": 2, "rotation": 30})
msp.add_mtext("mtext", dxfattribs={"insert": (10, 10), "char_height": 2, "rotation": 60})
msp.add_circle((5, 5), 8)
doc.layouts.new("Sheet A").add_line((0, 0), (100, 50))
)");
    QByteArray firstPdf;
    for (int run = 0; run < 20; ++run) {
        QString error;
        auto doc = cad::DxfReader::readFile(path, &error);
        ASSERT_TRUE(doc) << error.toStdString();
        doc->setFileName(path);
        cad::ExportParams params;
        // The output name differs from run to run (out0.pdf, out1.pdf and so on) while the
        // document's own file name stays the same, so the bytes must not depend on where the PDF
        // is written.
        params.fileName = folder.filePath(QStringLiteral("out%1.pdf").arg(run));
        params.pageWidth = params.pageHeight = 1024;
        params.author = QStringLiteral("mrcad");
        params.layoutExportMode = 3;
        ASSERT_TRUE(cad::PdfExporter::exportFile(*doc, params, -1, &error)) << error.toStdString();
        const QByteArray pdf = testenv::readFile(params.fileName);
        // Run 0 supplies the reference and is then compared with itself; the comparisons that can
        // fail are those of runs 1 to 19.
        if (run == 0)
            firstPdf = pdf;
        EXPECT_EQ(pdf, firstPdf) << "run " << run;
    }
}

TEST(cadDxfReading, EveryRealADoubleHoldsOpensTheDrawing) {
    Drawing d;
    // Three entities with different fates. The first line is ordinary. The second starts at
    // 1.797693134862314E+308, just under the largest double, so the value is readable although no
    // view can show it. The circle is sound, but its thickness in group 39 is 1e400, which no
    // double holds.
    d.entities = groups({{0, "LINE"},
                         {8, "0"},
                         {10, "0"},
                         {20, "0"},
                         {11, "10"},
                         {21, "10"},
                         {0, "LINE"},
                         {8, "0"},
                         {10, "1.797693134862314E+308"},
                         {20, "0"},
                         {11, "1"},
                         {21, "1"},
                         {0, "CIRCLE"},
                         {8, "0"},
                         {10, "1"},
                         {20, "1"},
                         {40, "1"},
                         {39, "1e400"}});
    // An object the drawing merely carries along, with two large values that do fit a double. They
    // must neither stop the reading nor be counted among the values out of range.
    d.objects = groups({{0, "XRECORD"},
                        {5, "AB"},
                        {100, "AcDbXrecord"},
                        {140, "1.797693134862314E+99"},
                        {40, "1.797693134862314E+308"}});
    std::string bytes = d.build();
    const std::string header = "  9\n$PSVPSCALE\n 40\n8.44e162\n  9\n$USERR1\n 40\n1e400\n";
    // Puts the two variables ahead of the header's first one, found by its group code 9 padded to
    // three characters. $PSVPSCALE at 8.44e162 fits a double, $USERR1 at 1e400 does not. If the
    // fixture stopped padding its codes, find would return npos and insert would throw.
    bytes.insert(bytes.find("  9\n"), header);
    QString error;
    QStringList notes;
    auto doc = cad::DxfReader::readBytes(bytes, QStringLiteral("big.dxf"), &error, &notes);
    ASSERT_TRUE(doc) << error.toStdString();
    ASSERT_EQ(doc->modelSpace().size(), 3u);
    // The line that cannot be drawn is kept, and stays out of the view and the extents.
    EXPECT_FALSE(doc->modelSpace()[1]->isDrawable());
    // The first line ends at x = 10 and the circle reaches x = 2, so 10 is the right edge once the
    // line with the huge start is left out.
    EXPECT_DOUBLE_EQ(doc->extents().maxX, 10.0);
    // Values out of range share one note with a count: the circle's thickness and $USERR1 make the
    // 2 in it. The other note counts the objects that cannot be drawn, here the second line.
    EXPECT_EQ(notes.size(), 2) << notes.join('\n').toStdString();
    EXPECT_TRUE(notes.join('\n').contains(QStringLiteral("범위를 벗어난 값 2개")))
        << notes.join('\n').toStdString();
    EXPECT_TRUE(notes.join('\n').contains(QStringLiteral("그릴 수 없는 좌표를 가진 객체 1개")));

    // Saved, every value a double holds comes back; those beyond it were dropped.
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.dxf"));
    ASSERT_TRUE(cad::DxfWriter::writeFile(*doc, saved, &error)) << error.toStdString();
    const QByteArray text = testenv::readFile(saved);
    // These searches are case-sensitive and follow the writer's way with exponents, a small e and
    // an explicit sign: 8.44e162 in the header is looked for as 8.44e+162. A change of number
    // format in the writer has to be followed here.
    EXPECT_TRUE(text.contains("1.797693134862314e+308")) << "entity and object fields";
    EXPECT_TRUE(text.contains("1.797693134862314e+99"));
    EXPECT_TRUE(text.contains("8.44e+162"));
    // A value that had overflowed to infinity and been kept would be printed as inf. The search
    // covers the whole file, so no name or text in this drawing may contain those three letters.
    EXPECT_FALSE(text.contains("inf"));
}

// In an R2018 drawing the column data of an MTEXT follows the entity's own groups as an embedded
// object, and uses the same group codes again with other meanings. A reader that went on filling
// the entity from them would replace its position, height or rotation.
TEST(cadDxfReading, MTextWithEmbeddedObjectKeepsItsOwnPlace) {
    QTemporaryDir folder;
    const QString path = ezdxfDrawing(folder.path(), R"(
doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_mtext_static_columns(["first column", "second column"], width=10, gutter_width=1,
                             height=20, dxfattribs={"insert": (100, 200), "char_height": 2})
)");
    // Makes sure ezdxf really wrote the embedded part; without it the checks below would pass and
    // show nothing.
    ASSERT_TRUE(testenv::readFile(path).contains("Embedded Object"));
    QString error;
    auto doc = cad::DxfReader::readFile(path, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const cad::MTextEntity* m = first<cad::MTextEntity>(*doc);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->position.x, 100.0);
    EXPECT_DOUBLE_EQ(m->position.y, 200.0);
    EXPECT_DOUBLE_EQ(m->rotation, 0.0);
    EXPECT_DOUBLE_EQ(m->height, 2.0);
    // The text is inserted at (100, 200). Ten units of slack leave room for differences in font
    // metrics, while a stray point near the origin would pull minX down to about 0 and fail.
    const cad::Box box = doc->extents();
    EXPECT_GE(box.minX, 90.0);
    EXPECT_LE(box.maxY, 210.0);
}

TEST(cadDxfReading, BlocksNestedBeyondTheLimitAreRefusedWithAMessage) {
    // Block i inserts block i + 1, 20 000 deep.
    const int depth = 20000;
    // Builds B0 to B19999, where B0 inserts B1 and so on up to B19998 inserting B19999, which
    // holds a plain line. The chain is twenty times as deep as the limit of 1000 named in the
    // message, so a reader that simply recursed would need some 20 000 nested calls.
    Drawing d;
    for (int i = 0; i < depth; ++i) {
        const std::string inner = i + 1 < depth ? groups({{0, "INSERT"},
                                                          {8, "0"},
                                                          {2, "B" + std::to_string(i + 1)},
                                                          {10, "1"},
                                                          {20, "0"}})
                                                : line(0, 0, 1, 1);
        d.blocks += block("B" + std::to_string(i), 0, 0, inner);
    }
    d.entities = groups({{0, "INSERT"}, {8, "0"}, {2, "B0"}, {10, "0"}, {20, "0"}});
    QString error;
    EXPECT_FALSE(cad::DxfReader::readBytes(d.build(), QStringLiteral("deep.dxf"), &error));
    // The message has to name the file as well as the limit, because the text is all a user gets
    // when no document is returned.
    EXPECT_TRUE(error.contains(QStringLiteral("deep.dxf")) &&
                error.contains(QStringLiteral("1000단계")))
        << error.toStdString();

    // A block that inserts itself opens, with a note.
    Drawing cyclic;
    // The line beside the self-insert gives the block something that can be drawn, so the file is
    // worth opening although the cycle has to be cut.
    cyclic.blocks = block(
        "SELF", 0, 0,
        groups({{0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "1"}, {20, "0"}}) + line(0, 0, 1, 0));
    cyclic.entities = groups({{0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "0"}, {20, "0"}});
    QStringList notes;
    auto doc =
        cad::DxfReader::readBytes(cyclic.build(), QStringLiteral("self.dxf"), &error, &notes);
    ASSERT_TRUE(doc) << error.toStdString();
    // One note for the cycle, although SELF is inserted both from the model space and from within
    // itself.
    EXPECT_EQ(notes.size(), 1);
}

namespace {

// A drawing whose block BASE is an external reference to the file named.
std::string referencing(const std::string& file) {
    Drawing d;
    // Bit 4 in group 70 marks the block as an external reference and group 1 holds the path as
    // stored. The block has no entities of its own, so whatever the tests find in BASE after
    // reading came from the referenced file.
    d.blocks = groups({{0, "BLOCK"},
                       {8, "0"},
                       {2, "BASE"},
                       {70, "4"},
                       {10, "0"},
                       {20, "0"},
                       {30, "0"},
                       {3, "BASE"},
                       {1, file},
                       {0, "ENDBLK"},
                       {8, "0"}});
    // The insert moves BASE 100 units to the right. The circle belongs to the host drawing, so the
    // model space holds two entities whether or not the reference is found.
    d.entities =
        groups({{0, "INSERT"}, {8, "0"}, {2, "BASE"}, {10, "100"}, {20, "0"}}) + circle(0, 0, 1);
    return d.build();
}

// One line from (0, 0) to (10, 5) on a layer of its own, enough to show that both the geometry and
// the layer table of a reference arrive in the host.
std::string referenced() {
    Drawing d;
    d.layers = layer("WALLS", 3);
    d.entities = groups({{0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "5"}});
    return d.build();
}

}  // namespace

TEST(cadDxfReading, ExternalReferencesAreDrawnFromTheirFiles) {
    QTemporaryDir folder, elsewhere;
    testenv::writeFile(folder.filePath(QStringLiteral("base.dxf")),
                       QByteArray::fromStdString(referenced()));
    testenv::writeFile(elsewhere.filePath(QStringLiteral("far.dxf")),
                       QByteArray::fromStdString(referenced()));
    // In the second case the stored folder does not exist here, so the reader must take base.dxf
    // from the end of the Windows path and look beside the host. far.dxf exists only in the other
    // folder, so the third case can succeed only through the full path.
    struct Case {
        const char* name;
        std::string stored;
    } cases[] = {
        {"beside the drawing", "base.dxf"},
        {"beside, by its name, though stored elsewhere", "C:\\projects\\old\\base.dxf"},
        {"as stored", elsewhere.filePath(QStringLiteral("far.dxf")).toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString host = folder.filePath(QStringLiteral("host.dxf"));
        testenv::writeFile(host, QByteArray::fromStdString(referencing(c.stored)));
        QString error;
        QStringList notes;
        auto doc = cad::DxfReader::readFile(host, &error, &notes);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
        const cad::Block& base = doc->block(doc->blockIndex(QStringLiteral("BASE")));
        ASSERT_EQ(base.entities.size(), 1u);
        // A layer from a reference is named after the block and the layer, joined by a bar, which
        // keeps it apart from a host layer called WALLS. The index is negative when the name is
        // missing, hence the check before it is compared.
        const int walls = doc->layerIndex(QStringLiteral("BASE|WALLS"));
        ASSERT_GE(walls, 0);
        EXPECT_EQ(base.entities[0]->layer, walls);
        // The insert shows the line, 100 units to the right.
        EXPECT_DOUBLE_EQ(doc->extents().maxX, 110.0);

        // Saved, the reference stays a reference: its drawing's contents are not written.
        const QString saved = folder.filePath(QStringLiteral("saved.dxf"));
        ASSERT_TRUE(cad::DxfWriter::writeFile(*doc, saved, &error)) << error.toStdString();
        const QByteArray text = testenv::readFile(saved);
        // The host has an insert and a circle but no LINE of its own, so a single LINE group in
        // the saved file would have come from the reference. The line breaks in the search keep
        // longer names such as LWPOLYLINE from matching.
        EXPECT_FALSE(text.contains("BASE|WALLS"));
        EXPECT_EQ(text.count("\nLINE\n"), 0);
    }
}

// Confined to the drawing's folder, as a server converting other people's drawings reads
// them: what resolves outside it is left out and named, what lies inside is read.
TEST(cadDxfReading, ConfinedReferencesAndPicturesComeOnlyFromTheDrawingsFolder) {
    QTemporaryDir folder, elsewhere;
    const QString far = elsewhere.filePath(QStringLiteral("far.dxf"));
    testenv::writeFile(folder.filePath(QStringLiteral("base.dxf")),
                       QByteArray::fromStdString(referenced()));
    testenv::writeFile(far, QByteArray::fromStdString(referenced()));
    QDir(folder.path()).mkpath(QStringLiteral("sub"));
    // The link's own path lies inside the folder while its target does not, so a check on the path
    // text alone would let it through. The confinement has to compare the resolved file.
    ASSERT_TRUE(QFile::link(far, folder.filePath(QStringLiteral("sub/link.dxf"))));
    cad::ExternalFiles confined;
    confined.confineTo(folder.path());

    struct Case {
        const char* name;
        std::string stored;
        bool drawn;
    } cases[] = {
        {"beside the drawing", "base.dxf", true},
        {"outside, as stored", far.toStdString(), false},
        {"a link inside to a file outside", "sub/link.dxf", false},
    };
    const QString host = folder.filePath(QStringLiteral("host.dxf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::writeFile(host, QByteArray::fromStdString(referencing(c.stored)));
        QString error;
        QStringList notes;
        auto doc = cad::DxfReader::readFile(host, &error, &notes, &confined);
        ASSERT_TRUE(doc) << error.toStdString();
        const cad::Block& base = doc->block(doc->blockIndex(QStringLiteral("BASE")));
        // A refused reference leaves BASE in the document as an empty block, so the insert that
        // names it still has a target.
        EXPECT_EQ(base.entities.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(notes.size(), c.drawn ? 0 : 1) << notes.join('\n').toStdString();
        if (!c.drawn) {
            EXPECT_TRUE(notes.value(0).contains(QStringLiteral("폴더 밖에 있어")))
                << notes.join('\n').toStdString();
        }
        // Not confined, the same reference is drawn.
        auto open = cad::DxfReader::readFile(host, &error, &notes);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->block(open->blockIndex(QStringLiteral("BASE"))).entities.size(), 1u);
    }

    // Pictures alike; a FIFO is no picture, and never holds the painting up.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("inside.png"))));
    ASSERT_TRUE(red.save(elsewhere.filePath(QStringLiteral("outside.png"))));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A picture loader that opened the path without looking at the kind of file would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.png"))), 0600), 0);
    cad::Document drawing;
    // The document carries its own copy of the confinement, which is how it reaches
    // drawingPicture: that call gets no folder, just the document and a path.
    drawing.externalFiles() = confined;
    EXPECT_FALSE(
        cad::drawingPicture(drawing, folder.filePath(QStringLiteral("inside.png"))).isNull());
    EXPECT_TRUE(cad::drawingPicture(drawing, folder.filePath(QStringLiteral("pipe.png"))).isNull());
    const QString outside = elsewhere.filePath(QStringLiteral("outside.png"));
    EXPECT_TRUE(cad::drawingPicture(drawing, outside).isNull());
    EXPECT_TRUE(cad::drawingPicture(drawing, outside).isNull());
    // The outside picture was asked for twice, as repeated painting would do, yet is noted once.
    // Comparing the full list also shows that the picture inside and the FIFO left no note.
    EXPECT_EQ(drawing.externalFiles().takeNotes(),
              QStringList{
                  QStringLiteral("'%1'은(는) 도면의 폴더 밖에 있어 읽지 않았습니다").arg(outside)})
        << "named once";
    // A fresh document has no confinement, so the outside picture loads. The FIFO is refused all
    // the same, which shows that this refusal does not hang on the folder.
    cad::Document open;
    EXPECT_FALSE(cad::drawingPicture(open, outside).isNull());
    EXPECT_TRUE(cad::drawingPicture(open, folder.filePath(QStringLiteral("pipe.png"))).isNull());
}

TEST(cadDxfReading, AMissingReferenceIsNamedAndTheRestOpens) {
    QTemporaryDir folder;
    const QString host = folder.filePath(QStringLiteral("host.dxf"));
    testenv::writeFile(host, QByteArray::fromStdString(referencing("nowhere/plan.dxf")));
    cad::CadEditor editor;
    // Loads through the editor's XML command and not through the reader, to follow the note on its
    // way to the two places a member sees it: the report and the command line.
    const QString report = editor.ProcessXML(
        QStringLiteral("<cadeditor version=\"2\"><load file=\"%1\"/></cadeditor>").arg(host));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    EXPECT_EQ(editor.document().modelSpace().size(), 2u);
    // The note stands in an XML attribute of the report, so its quotes appear as &apos; there,
    // while the command line history below holds them as plain characters.
    EXPECT_TRUE(report.contains(QStringLiteral(
        "<Note Text=\"외부 참조 &apos;BASE&apos;의 도면 &apos;nowhere/plan.dxf&apos;")))
        << report.toStdString();
    EXPECT_TRUE(editor.commandLine().history().contains(QStringLiteral("'BASE'")))
        << editor.commandLine().history().toStdString();

    // A reference back to the drawing itself ends there, with a note.
    testenv::writeFile(host, QByteArray::fromStdString(referencing("host.dxf")));
    QString error;
    QStringList notes;
    auto doc = cad::DxfReader::readFile(host, &error, &notes);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(notes.size(), 1) << notes.join('\n').toStdString();
}
