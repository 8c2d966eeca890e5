/*
 * Drives a real editor window the way a user would: commands go in as XML requests, while typed
 * text, keys and mouse events are sent to the drawing view. World points become whole view pixels
 * through the view's transform, which is set to a known scale on construction and again after each
 * load. Results come back through the prompt, the history and the idle state, or by saving the
 * drawing and having a Python script turn it into JSON. Loads and saves take numbered file names,
 * so several drivers in one test program do not overwrite each other's files.
 */
#include "tests/cadeditor/ToolDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/view/CadView.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/TestEnvironment.h"

namespace harness {

// The panels are turned off first, and the events are processed after show() so that the layout
// settles; setScale() then copies the view's final size into the transform.
ToolDriver::ToolDriver() {
    editor.resize(800, 600);
    editor.ProcessXML(commands(QStringLiteral(
        "HideInterface, Explorer, off, Properties, off, Favorites, off, Commandline, off")));
    editor.show();
    QCoreApplication::processEvents();
    setScale(10);
}

// The transform keeps its own copy of the viewport size, so it is refreshed here along with the
// scale and centre before the view is redrawn.
void ToolDriver::setScale(double pixelsPerUnit, cad::Point2 center) {
    cad::CadView& view = editor.view();
    view.viewTransform().setViewport(view.size());
    view.viewTransform().setScale(pixelsPerUnit);
    view.viewTransform().setCenter(center);
    view.invalidate();
}

QPoint ToolDriver::screen(cad::Point2 world) const {
    // The result is rounded to a whole pixel. At 10 pixels per unit the point hit can be up to
    // 0.05 units off in x and y.
    return const_cast<cad::CadEditor&>(editor).view().viewTransform().toScreen(world).toPoint();
}

// The scale is set again at the end, so that screen() gives the same pixels whatever view the load
// left. A failed load returns before that.
void ToolDriver::load(const fixtures::Drawing& drawing) {
    static int count = 0;
    const QString path =
        fixtures::writeTemporary(QStringLiteral("opened%1.dxf").arg(++count), drawing.build());
    editor.ProcessXML(harness::load(path));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    setScale(10);
}

void ToolDriver::command(const QString& list) {
    editor.ProcessXML(commands(list));
    EXPECT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
}

// The keys go to the view and not to the command line, and Return completes the input.
void ToolDriver::type(const QString& text) {
    QTest::keyClicks(&editor.view(), text);
    QTest::keyClick(&editor.view(), Qt::Key_Return);
}

void ToolDriver::key(Qt::Key key) {
    QTest::keyClick(&editor.view(), key);
}

void ToolDriver::hover(cad::Point2 world) {
    QTest::mouseMove(&editor.view(), screen(world));
}

// The move comes first, so the view has the cursor at this point before the button goes down, as
// with a real mouse.
void ToolDriver::click(cad::Point2 world, Qt::MouseButton button) {
    hover(world);
    QTest::mouseClick(&editor.view(), button, Qt::NoModifier, screen(world));
}

// The path must hold at least one point. The button is pressed at the first, held through the
// others and released at the last.
void ToolDriver::drag(const std::vector<cad::Point2>& path) {
    cad::CadView& view = editor.view();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, screen(path.front()));
    for (size_t i = 1; i < path.size(); ++i) {
        // QTest's move carries no buttons; the event a held button gives is sent directly.
        QMouseEvent move(QEvent::MouseMove, screen(path[i]), view.mapToGlobal(screen(path[i])),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, screen(path.back()));
}

QString ToolDriver::prompt() const {
    return const_cast<cad::CadEditor&>(editor).commandLine().prompt();
}

QString ToolDriver::history() const {
    return const_cast<cad::CadEditor&>(editor).commandLine().history();
}

bool ToolDriver::idle() const {
    return const_cast<cad::CadEditor&>(editor).tools().isIdle();
}

// A failed save is recorded, but the path is returned all the same.
QString ToolDriver::save() {
    static int count = 0;
    const QString path = QDir(testenv::root()).filePath(QStringLiteral("drawn%1.dxf").arg(++count));
    editor.ProcessXML(envelope(QStringLiteral("<save file=\"%1\"/>").arg(path)));
    EXPECT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    return path;
}

// The saved file is read by a script outside the editor, so a mistake shared by the editor's own
// reader and writer does not hide itself. Output that is not valid JSON gives an empty object.
QJsonObject ToolDriver::read() {
    const QString path = save();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_entities.py"), path});
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

void expectPoint(const QJsonValue& value, double x, double y, const char* what) {
    const cad::Point2 p = point(value);
    EXPECT_NEAR(p.x, x, 1e-9) << what << " x";
    EXPECT_NEAR(p.y, y, 1e-9) << what << " y";
}

// A missing or non-numeric coordinate reads as 0.
cad::Point2 point(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble()};
}

}  // namespace harness
