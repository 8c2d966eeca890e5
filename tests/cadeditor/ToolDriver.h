#pragma once

// A control on the offscreen platform driven as a member drives it: commands sent as the
// viewer sends them, mouse clicks and keys over the view (QTest), the drawing saved and read
// back by ezdxf.

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QString>

#include "cadeditor/CadEditor.h"
#include "cadeditor/document/Geometry.h"
#include "tests/cadeditor/DxfFixtures.h"

namespace harness {

class ToolDriver {
public:
    // The view fills the control (chrome and panels off); 10 pixels a drawing unit, the
    // world's origin at the view's centre.
    ToolDriver();

    cad::CadEditor editor;

    // Opens the drawing as the viewer does, and sets the view back to its scale.
    void load(const fixtures::Drawing& drawing);
    void command(const QString& list);  // as the viewer's DoCommand sends it
    void type(const QString& text);     // typed over the view, then Enter
    void key(Qt::Key key);
    void click(cad::Point2 world, Qt::MouseButton button = Qt::LeftButton);
    void hover(cad::Point2 world);
    void drag(const std::vector<cad::Point2>& path);  // left button down along the path
    void setScale(double pixelsPerUnit, cad::Point2 center = {});
    QPoint screen(cad::Point2 world) const;

    QString prompt() const;  // what the command line asks now ("명령:" when idle)
    QString history() const;
    bool idle() const;

    // The drawing saved as DXF (a new file each time), and what ezdxf reads from it.
    QString save();
    QJsonObject read();
    QJsonArray entities() { return read().value(QStringLiteral("entities")).toArray(); }
};

// Numbers of a JSON array [x, y].
cad::Point2 point(const QJsonValue& value);
// The point read is (x, y) within 1e-9.
void expectPoint(const QJsonValue& value, double x, double y, const char* what = "");

}  // namespace harness
