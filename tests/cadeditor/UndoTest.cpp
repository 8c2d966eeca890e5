// Undo and redo of every kind of change: back to the drawing as opened, byte for byte on
// save, and forward again; and a long seeded run of random edits, undos and redos that keeps
// the drawing whole.

#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QTest>
#include <QUndoStack>

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/envelope/CommandResult.h"
#include "cadeditor/geometry/EntityCuts.h"
#include "cadeditor/geometry/EntityTransform.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/modify/EntityCopies.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/cadeditor/ToolDriver.h"

using namespace harness;
using cad::Point2;
using fixtures::groups;

namespace {

// The two Walls lines cross at the origin, which gives Trim and Fillet something to work on. The
// circle offers a closed area to hatch, and the INSERT a block to explode.
fixtures::Drawing openedDrawing() {
    fixtures::Drawing d;
    d.layers = fixtures::layer("Walls", 1) + fixtures::layer("Notes", 3);
    d.blocks = fixtures::block(
        "Door", 0, 0,
        groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
            groups({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}}));
    // Group order matters here: in the LWPOLYLINE, code 42 is the bulge of the vertex just before
    // it, so only the segment from (10, -10) to (15, -10) is an arc. In the INSERT the same code
    // is the Y scale.
    d.entities =
        groups({{0, "LINE"}, {8, "Walls"}, {10, "-20"}, {20, "0"}, {11, "20"}, {21, "0"}}) +
        groups({{0, "LINE"}, {8, "Walls"}, {10, "0"}, {20, "-20"}, {11, "0"}, {21, "20"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "3"}}) +
        groups({{0, "TEXT"}, {8, "Notes"}, {10, "-15"}, {20, "10"}, {40, "2.5"}, {1, "Plan"}}) +
        groups({{0, "INSERT"},
                {8, "0"},
                {2, "Door"},
                {10, "-10"},
                {20, "-10"},
                {41, "2"},
                {42, "2"}}) +
        groups({{0, "LWPOLYLINE"},
                {8, "0"},
                {90, "3"},
                {70, "0"},
                {10, "10"},
                {20, "-10"},
                {42, "0.5"},
                {10, "15"},
                {20, "-10"},
                {10, "15"},
                {20, "-15"}});
    return d;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// What holds of a drawing however it was edited: ids in draw order and unique, layers and
// blocks that entities name exist, bounds as the document computes them, the view's index
// and the selection over the entities that are there.
void expectWhole(cad::CadEditor& editor, const char* when) {
    cad::Document& doc = editor.document();
    const auto& model = doc.modelSpace();
    // Strictly rising ids prove order and uniqueness in one pass: 3, 5, 9 holds, while 5, 5 fails.
    for (size_t i = 1; i < model.size(); ++i)
        ASSERT_LT(model[i - 1]->id, model[i]->id) << when;
    for (const auto& e : model) {
        ASSERT_GE(e->layer, 0) << when;
        ASSERT_LT(e->layer, static_cast<int>(doc.layers().size())) << when;
        // Stays -1 for an entity that names no block, which passes the upper bound check below
        // even when the drawing has no blocks.
        int block = -1;
        if (const auto* insert = cad::entityCast<cad::InsertEntity>(e.get()))
            block = insert->block;
        if (const auto* dim = cad::entityCast<cad::DimensionEntity>(e.get()))
            block = dim->block;
        ASSERT_LT(block, static_cast<int>(doc.blocks().size())) << when;
        // The bounds are computed anew on a clone and compared exactly with the stored ones, so an
        // edit that moved an entity but left its old bounds is caught without altering the entity
        // itself.
        std::unique_ptr<cad::Entity> fresh = e->clone();
        doc.updateBounds(*fresh);
        ASSERT_EQ(cad::Box(fresh->bounds).minX, cad::Box(e->bounds).minX) << when;
        ASSERT_EQ(cad::Box(fresh->bounds).maxY, cad::Box(e->bounds).maxY) << when;
        // The lookup by id must give this very object, not one that an edit has replaced.
        ASSERT_EQ(doc.findEntity(e->id), e.get()) << when;
    }
    // An entity removed or added without telling the view's index makes the two counts differ.
    ASSERT_EQ(editor.view().index().size(), model.size()) << when;
    // The selection keeps ids, not pointers, so an undo that takes an entity away must also leave
    // no id of it here.
    for (uint32_t id : editor.selection().ids())
        ASSERT_NE(doc.findEntity(id), nullptr) << when;
    ASSERT_LT(doc.currentLayer(), static_cast<int>(doc.layers().size())) << when;
}

}  // namespace

TEST(cadUndo, BackToTheOpenedDrawingByteForByteAndForwardAgain) {
    ToolDriver d;
    d.load(openedDrawing());
    // The baseline is the drawing as this program saves it, not the fixture's text, so differences
    // in how the writer lays out a file play no part in the comparison.
    const QByteArray opened = bytesOf(d.save());

    // A change of every kind the tools make.
    d.command(QStringLiteral("Line"));
    for (const char* p : {"-5,-5", "@10,0", "@0,10", ""})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Trim"));
    d.type(QString());
    // The segment just drawn from (5, -5) to (5, 5) crosses the horizontal line at x = 5, so the
    // click at x = 10 picks the part beyond it.
    d.click({10, 0});
    d.type(QString());
    d.command(QStringLiteral("Fillet"));
    d.type(QStringLiteral("R"));
    d.type(QStringLiteral("2"));
    // The clicks choose the left and the lower arm of the cross. An arc of radius 2 between them
    // touches at (-2, 0) and (0, -2).
    d.click({-15, 0});
    d.click({0, -15});
    d.command(QStringLiteral("Dimension"));
    for (const char* p : {"-20,0", "0,-20", "-25,-25"})
        d.type(QString::fromLatin1(p));
    d.command(QStringLiteral("Selectall, Mirror"));
    // The mirror axis is the line y = 30. The originals stay in place, which the click on the door
    // below relies on.
    for (const char* p : {"0,30", "10,30", "N"})
        d.type(QString::fromLatin1(p));
    d.click({-10, -9});  // the door
    d.command(QStringLiteral("Explode"));
    d.command(QStringLiteral("Hatch"));
    // One unit from the circle's centre at (5, 5), so inside its radius of 3.
    d.click({6, 5});
    d.type(QString());
    d.command(QStringLiteral("Selectall, Rotate"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("15"));
    const QByteArray edited = bytesOf(d.save());
    // Without a real change, the comparisons after undo and redo would prove nothing.
    ASSERT_NE(edited, opened);
    QUndoStack& undo = d.editor.undoStack();
    // The lower bound catches commands that ended without pushing a step, which the byte
    // comparisons alone would let through.
    ASSERT_GE(undo.count(), 9);

    // Each pass must move the stack by one step, as the loop ends only when nothing is left to
    // undo.
    while (undo.canUndo())
        d.command(QStringLiteral("Undo"));
    EXPECT_EQ(bytesOf(d.save()), opened);
    while (undo.canRedo())
        d.command(QStringLiteral("Redo"));
    EXPECT_EQ(bytesOf(d.save()), edited);
    expectWhole(d.editor, "after redo");
}

TEST(cadUndo, TenThousandRandomStepsKeepTheDrawingWhole) {
    cad::CadEditor editor;
    const QString path =
        fixtures::writeTemporary(QStringLiteral("random.dxf"), openedDrawing().build());
    editor.ProcessXML(load(path));
    ASSERT_FALSE(editor.lastProcessFailed());
    cad::Document& doc = editor.document();
    QUndoStack& undo = editor.undoStack();
    // Taken right after opening, to be compared with the drawing once the whole stack is undone.
    const QStringList opened = fixtures::dump(doc);

    // The fixed seed makes a failure repeatable. The engine's sequence is set by the C++ standard,
    // but the distribution's results may differ between standard libraries.
    std::mt19937 random(20240611);
    auto number = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    // The pointer belongs to the document and is good only until the next change. An empty drawing
    // gives null, and the step then does nothing.
    auto pickEntity = [&]() -> const cad::Entity* {
        if (doc.modelSpace().empty())
            return nullptr;
        return doc.modelSpace()[random() % doc.modelSpace().size()].get();
    };
    // Collects the pieces of every entity but the target, which must not serve as its own cutting
    // edge.
    auto edges = [&](const cad::Entity& target) {
        std::vector<cad::Piece> pieces;
        for (const auto& e : doc.modelSpace())
            if (e->id != target.id)
                for (const cad::Piece& p : cad::entityPieces(doc, *e))
                    pieces.push_back(p);
        return pieces;
    };
    // An empty list means nothing is left, so the target goes. Otherwise the part that carries the
    // target's id takes its place and the others come in as new entities.
    auto replaceBy = [&](cad::DrawingEdit& edit, const cad::Entity& target, cad::EntityList parts) {
        if (parts.empty())
            edit.remove(target.id);
        for (auto& p : parts) {
            if (p->id == target.id)
                edit.replace(std::move(p));
            else
                edit.add(std::move(p));
        }
    };

    for (int step = 0; step < 10000; ++step) {
        // An action that cannot run falls through to the later branches. With 60 entities, actions
        // 4 and 5 reach the switch, where the default removes an entity, and so do 0 to 3 when
        // there is nothing to undo or redo. This keeps the drawing from growing without limit.
        const int action = static_cast<int>(random() % 12);
        if (action < 2 && undo.canUndo()) {
            undo.undo();
        } else if (action < 4 && undo.canRedo()) {
            undo.redo();
        } else if (action == 4 && doc.modelSpace().size() < 60) {
            // Typed at the command line, as a member would.
            const QString x = QString::number(number(-30, 30)),
                          y = QString::number(number(-30, 30));
            editor.runCommand(QStringLiteral("Line"));
            editor.runCommand(x + QLatin1Char(',') + y);
            // A polar point relative to the last one: a length of 1 to 20 at an angle of 0 to 360
            // degrees.
            editor.runCommand(QStringLiteral("@%1<%2").arg(number(1, 20)).arg(number(0, 360)));
            editor.runCommand(QString());
        } else if (action == 5 && doc.modelSpace().size() < 60) {
            editor.runCommand(QStringLiteral("Circle"));
            editor.runCommand(QStringLiteral("%1,%2").arg(number(-30, 30)).arg(number(-30, 30)));
            editor.runCommand(QString::number(number(0.5, 10)));
        } else if (const cad::Entity* e = pickEntity()) {
            // Gathers the changes of this step so that they become a single undo command.
            cad::DrawingEdit edit(doc);
            QString why;
            const Point2 at{number(-30, 30), number(-30, 30)};
            switch (action) {
                case 6:
                    cad::putTransformed(edit, *e,
                                        cad::Affine::rotation(at, number(-180, 180)) *
                                            cad::Affine::scaling(at, number(0.5, 2)),
                                        random() % 2 == 0);
                    break;
                case 7:
                    cad::putTransformed(edit, *e, cad::Affine::mirror(at, {at.x + 1, at.y + 2}),
                                        false);
                    break;
                case 8:
                    // No result means there was nothing to trim and leaves the edit untouched,
                    // unlike an empty list, which removes the entity.
                    if (auto left = cad::trimEntity(*e, at, edges(*e), &why))
                        replaceBy(edit, *e, std::move(*left));
                    break;
                case 9:
                    if (auto grown = cad::extendEntity(*e, at, edges(*e), &why))
                        edit.replace(std::move(grown));
                    break;
                case 10:
                    if (auto parts = cad::breakEntity(*e, at, {at.x + 3, at.y}, &why))
                        replaceBy(edit, *e, std::move(*parts));
                    break;
                default:
                    edit.remove(e->id);
                    break;
            }
            // push runs the command's redo at once and drops any undone commands above it, so e
            // must not be used after this. A null command is not pushed.
            if (QUndoCommand* c = edit.take(QStringLiteral("random")))
                undo.push(c);
        }
        // Selects the first entity at steps 0, 97, 194 and so on, so that later edits and undos
        // may remove an entity while it is selected.
        if (step % 97 == 0 && !doc.modelSpace().empty())
            editor.selection().set({doc.modelSpace().front()->id});
        if (step % 50 == 0) {
            expectWhole(editor, "during the run");
            // A failed ASSERT leaves only expectWhole, so the run has to be stopped here, close to
            // the step that broke the drawing.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
    expectWhole(editor, "at the end");
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(fixtures::compareDumps(opened, fixtures::dump(doc)), QString());
}

TEST(cadUndo, TheEditingKeysOverTheView) {
    ToolDriver d;
    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("2"));
    const auto& model = d.editor.document().modelSpace();
    // Sends the key straight to the view, with Ctrl unless the caller says otherwise.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(&d.editor.view(), key, modifiers);
    };
    press(Qt::Key_Z);
    EXPECT_TRUE(model.empty());
    press(Qt::Key_Y);
    EXPECT_EQ(model.size(), 1u);
    press(Qt::Key_Z);
    // Ctrl+Shift+Z must redo just as Ctrl+Y does, bringing back the circle that the line above
    // undid.
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.size(), 1u);

    // Without a selection the keys cut and copy nothing, and ask for nothing.
    press(Qt::Key_X);
    press(Qt::Key_C);
    EXPECT_TRUE(d.idle()) << d.prompt().toStdString();
    EXPECT_EQ(model.size(), 1u);

    // Cut the circle away, paste it back where it was (Enter), and once more at a point.
    d.command(QStringLiteral("Selectall"));
    press(Qt::Key_X);
    EXPECT_TRUE(model.empty());
    press(Qt::Key_V);
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("삽입점"))) << d.prompt().toStdString();
    d.key(Qt::Key_Return);
    press(Qt::Key_V);
    // The circle's lower-left corner was (-2, -2), so pasting at (8, -2) moves it by (10, 0) and
    // its centre lands on (10, 0).
    d.type(QStringLiteral("8,-2"));  // the lower-left corner of what was copied goes there
    ASSERT_EQ(model.size(), 2u);
    const auto* back = cad::entityCast<cad::CircleEntity>(model[0].get());
    const auto* moved = cad::entityCast<cad::CircleEntity>(model[1].get());
    ASSERT_TRUE(back && moved);
    EXPECT_EQ(back->center.x, 0.0);
    EXPECT_EQ(moved->center.x, 10.0);
    EXPECT_EQ(moved->center.y, 0.0);
}
