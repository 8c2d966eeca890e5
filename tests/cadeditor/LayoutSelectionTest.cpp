// On a paper layout, "Selectall", a window and Delete take the layout's own entities, never
// the model seen through its viewports; undo brings them back in their order.

#include <gtest/gtest.h>

#include "cadeditor/tools/Selection.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"

using namespace fixtures;

namespace {

// Two model lines; a layout with its sheet (viewport 1), a window onto the model, a line and
// a text of its own.
std::string sheetWithAWindow() {
    Drawing d;
    d.entities = line(0, 0, 100, 0) + line(0, 50, 100, 50);
    d.blocks =
        block("*Paper_Space", 0, 0,
              groups({{0, "VIEWPORT"},
                      {8, "0"},
                      {10, "148.5"},
                      {20, "105"},
                      {40, "420"},
                      {41, "297"},
                      {68, "1"},
                      {69, "1"}}) +
                  groups({{0, "VIEWPORT"},
                          {8, "0"},
                          {10, "100"},
                          {20, "100"},
                          {40, "80"},
                          {41, "60"},
                          {68, "1"},
                          {69, "2"},
                          {12, "50"},
                          {22, "25"},
                          {45, "60"}}) +
                  line(10, 10, 60, 10) +
                  groups({{0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "20"}, {40, "5"}, {1, "Sheet"}}));
    return d.build();
}

}  // namespace

TEST(cadLayoutSelection, SelectAllWindowAndDeleteTakeTheLayoutsOwnEntities) {
    cad::CadEditor editor;
    editor.resize(800, 600);
    editor.ProcessXML(
        harness::load(writeTemporary(QStringLiteral("sheet.dxf"), sheetWithAWindow())));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    cad::Document& document = editor.document();
    ASSERT_EQ(document.layouts().size(), 1u);
    const cad::EntityList& sheet = document.block(document.layouts()[0].block).entities;
    ASSERT_EQ(sheet.size(), 4u);
    cad::CadView& view = editor.view();
    view.resize(800, 600);
    view.setSpace(0);

    editor.ProcessXML(harness::commands(QStringLiteral("Selectall")));
    EXPECT_EQ(editor.selection().count(), 3u) << "its window, line and text, not its sheet";
    EXPECT_FALSE(editor.selection().contains(sheet[0]->id));
    for (const auto& e : document.modelSpace())
        EXPECT_FALSE(editor.selection().contains(e->id)) << "nothing of the model";

    // A window around the layout's line alone.
    const QPointF a = view.viewTransform().toScreen({5, 5}),
                  b = view.viewTransform().toScreen({65, 15});
    const std::vector<uint32_t> inWindow =
        view.entitiesInRect(QRectF(a, b).normalized().toRect(), false);
    ASSERT_EQ(inWindow.size(), 1u);
    EXPECT_EQ(inWindow.front(), sheet[2]->id);
    EXPECT_EQ(view.entityAt(view.viewTransform().toScreen({30, 10}).toPoint()), sheet[2]->id);

    const uint32_t lineId = sheet[2]->id, textId = sheet[3]->id;
    editor.selection().set({lineId, textId});
    editor.ProcessXML(harness::commands(QStringLiteral("Delete")));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    EXPECT_EQ(sheet.size(), 2u);
    EXPECT_EQ(document.modelSpace().size(), 2u) << "the model keeps its lines";
    EXPECT_EQ(editor.selection().count(), 0u);
    editor.ProcessXML(harness::commands(QStringLiteral("Undo")));
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[2]->id, lineId) << "back in its place";
    EXPECT_EQ(sheet[3]->id, textId);

    // Back in the model space, the same commands take the model's entities.
    view.setSpace(-1);
    editor.ProcessXML(harness::commands(QStringLiteral("Selectall, Delete")));
    EXPECT_TRUE(document.modelSpace().empty());
    EXPECT_EQ(sheet.size(), 4u);
}
