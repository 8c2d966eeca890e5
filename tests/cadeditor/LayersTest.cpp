// The layer manager: layers added, renamed, coloured, switched off and made current, each an
// undoable step; new entities go on the current layer; other readers see it all.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>
#include <QUndoStack>

#include "cadeditor/document/Document.h"
#include "cadeditor/panels/LayersPanel.h"
#include "tests/cadeditor/ToolDriver.h"
#include "tests/common/EventWait.h"

using namespace harness;

TEST(cadLayers, TheManagersChangesReachTheDrawingAndUndo) {
    ToolDriver d;
    d.command(QStringLiteral("Layers"));  // the viewer's toolbar button: the manager shows
    EXPECT_TRUE(d.editor.isPanelOn(QStringLiteral("Layers")));
    auto* panel = d.editor.findChild<cad::LayersPanel*>();
    ASSERT_TRUE(panel);
    cad::Document& doc = d.editor.document();

    const int walls = panel->addLayer();
    EXPECT_EQ(doc.layers()[walls].name, QStringLiteral("레이어1"));
    EXPECT_TRUE(panel->renameLayer(walls, QStringLiteral("벽체")));
    QString refused;
    QObject::connect(panel, &cad::LayersPanel::refused, [&](const QString& why) { refused = why; });
    EXPECT_FALSE(panel->renameLayer(walls, QStringLiteral("0")));
    EXPECT_TRUE(refused.contains(QStringLiteral("이미 있습니다"))) << refused.toStdString();
    EXPECT_FALSE(panel->renameLayer(0, QStringLiteral("base")));
    panel->makeCurrent(walls);
    testenv::pumpEvents(10);  // the panel redraws its rows after the change

    // The colour as the row's list offers it.
    QTreeWidget* tree = panel->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    auto* colors = qobject_cast<QComboBox*>(tree->itemWidget(tree->topLevelItem(1), 3));
    ASSERT_TRUE(colors);
    colors->setCurrentIndex(colors->findData(5));
    emit colors->activated(colors->currentIndex());
    EXPECT_EQ(doc.layers()[walls].color.index, 5);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("✔"));

    d.command(QStringLiteral("Circle"));
    d.type(QStringLiteral("0,0"));
    d.type(QStringLiteral("4"));
    panel->setLayerOn(0, false);

    QJsonObject read = d.read();
    EXPECT_EQ(read["current_layer"].toString(), QStringLiteral("벽체"));
    QJsonObject layer;
    for (const QJsonValue& v : read["layers"].toArray())
        if (v.toObject()["name"].toString() == QStringLiteral("벽체"))
            layer = v.toObject();
    EXPECT_EQ(layer["color"].toInt(), 5);
    EXPECT_EQ(read["entities"].toArray()[0].toObject()["layer"].toString(), QStringLiteral("벽체"));
    EXPECT_FALSE(read["layers"].toArray()[0].toObject()["on"].toBool()) << "layer 0 off";

    // Every step undone: only layer 0 again, current and on.
    while (d.editor.undoStack().canUndo())
        d.command(QStringLiteral("Undo"));
    ASSERT_EQ(doc.layers().size(), 1u);
    EXPECT_EQ(doc.currentLayer(), 0);
    EXPECT_TRUE(doc.layers()[0].on);
    EXPECT_TRUE(doc.modelSpace().empty());
}
