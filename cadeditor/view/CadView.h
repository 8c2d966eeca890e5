#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "cadeditor/document/Document.h"
#include "cadeditor/view/SpatialIndex.h"
#include "cadeditor/view/ViewTransform.h"

namespace cad {

class DrawingRenderer;
class Selection;
class ToolManager;

// The drawing on screen. Frames are painted into an image that is kept until the drawing,
// the view or the selection changes; mouse and keys go to the tools first, then to the
// view's own navigation (middle drag or arrow keys pan, the wheel zooms at the cursor).
class CadView : public QWidget {
    Q_OBJECT
public:
    CadView(Document& document, Selection& selection, QWidget* parent = nullptr);
    ~CadView() override;

    void setToolManager(ToolManager* tools) { m_tools = tools; }

    ViewTransform& viewTransform() { return m_view; }
    const SpatialIndex& index() const { return m_index; }
    void invalidate();  // repaint the drawing, not just the overlay

    void setBlackBackground(bool black);
    bool isBlackBackground() const { return m_black; }
    // Lines as wide as their weights: as the drawing's $LWDISPLAY says until the member
    // switches them (each drawing opened starts from its own setting again).
    void setLineweightsShown(bool shown);
    bool lineweightsShown() const;
    QColor backgroundColor() const;

    void zoomIn();
    void zoomOut();
    void zoomExtents();
    void zoomAt(QPointF screen, double factor);
    void panBy(QPointF screenDelta);

    // -1 is the model space, otherwise the index of a paper layout.
    void setSpace(int layout);
    int space() const { return m_space; }
    Box spaceExtents() const;

    // The entity nearest a screen point within the pick tolerance (of those the filter takes),
    // 0 when nothing is near. Outlines win over the insides of fills and texts they cross.
    uint32_t entityAt(QPoint screen,
                      const std::function<bool(const Entity&)>& filter = nullptr) const;
    std::vector<uint32_t> entitiesInRect(const QRect& screen, bool crossing) const;

    // Paints the current view into an image of the viewport's size (tests and benchmarks).
    void renderFrame(QImage& image);
    size_t lastDrawnCount() const { return m_lastDrawn; }

    static constexpr int kPickTolerance = 4;  // pixels

signals:
    void cursorMoved(double x, double y);
    void lineweightsShownChanged(bool shown);
    void deleteRequested();
    void selectAllRequested();
    // The editing keys (Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V) when no host shortcut took them.
    void commandRequested(const QString& word);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildIndex();
    void drawVisibleEntities(DrawingRenderer& renderer) const;

    Document& m_document;
    Selection& m_selection;
    ToolManager* m_tools = nullptr;
    ViewTransform m_view;
    SpatialIndex m_index;
    QImage m_frame;
    bool m_frameDirty = true;
    bool m_black = true;
    std::optional<bool> m_lineweights;  // the member's switch, over the drawing's
    bool m_fitPending = true;
    int m_space = -1;
    bool m_panning = false;
    QPointF m_panFrom;
    size_t m_lastDrawn = 0;
};

}  // namespace cad
