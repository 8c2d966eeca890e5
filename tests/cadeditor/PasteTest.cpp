// What a paste makes of the clipboard when no control of ours filled it: another program's
// text becomes a multiline text, the text of a DXF file becomes drawing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "tests/cadeditor/ToolDriver.h"

using namespace harness;

TEST(cadPaste, TextOfAnotherProgramPastesAsTextAndDxfTextAsDrawing) {
    ToolDriver d;
    QApplication::clipboard()->setText(QStringLiteral("벽 두께 {200}\n외벽"));
    d.command(QStringLiteral("Paste"));
    EXPECT_TRUE(d.prompt().contains(QStringLiteral("삽입점"))) << d.prompt().toStdString();
    d.type(QStringLiteral("5,5"));
    QJsonArray e = d.entities();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].toObject()["type"].toString(), QStringLiteral("MTEXT"));
    EXPECT_EQ(e[0].toObject()["text"].toString(), QStringLiteral("벽 두께 \\{200\\}\\P외벽"));
    expectPoint(e[0].toObject()["insert"], 5, 5);

    // A drawing's text, as another program may copy a DXF file's contents.
    fixtures::Drawing drawing;
    drawing.entities = fixtures::line(0, 0, 3, 4);
    QApplication::clipboard()->setText(QString::fromStdString(drawing.build()));
    d.command(QStringLiteral("Paste"));
    d.key(Qt::Key_Return);  // where it was
    e = d.entities();
    ASSERT_EQ(e.size(), 2);
    expectPoint(e[1].toObject()["end"], 3, 4);

    QApplication::clipboard()->clear();
    d.command(QStringLiteral("Paste"));
    EXPECT_TRUE(d.idle());
    EXPECT_TRUE(d.history().contains(QStringLiteral("붙여 넣을 것이 없습니다")))
        << d.history().toStdString();
}
