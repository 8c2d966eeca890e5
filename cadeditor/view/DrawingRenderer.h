#pragma once

#include <array>
#include <unordered_set>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include "cadeditor/document/Document.h"
#include "cadeditor/document/TextLayout.h"

namespace cad {

struct RenderOptions {
    QColor background = Qt::black;
    // Device pixels per millimetre for line weights; 0 draws every line one pixel wide.
    double pixelsPerMillimetre = 0.0;
    double minimumLineweightMm = 0.0;  // paper: the thinnest line that still prints
    bool monochrome = false;           // paper: every colour prints black
    // Strokes on whole device units: on a fine paper device no one sees the difference, and
    // whole numbers make much shorter PDF content.
    bool wholeDeviceUnits = false;
    bool levelOfDetail = true;
    const std::unordered_set<uint32_t>* selection = nullptr;
    QColor selectionColor = QColor(80, 160, 255);
    QString imageFolder;  // where relative image paths are looked up
    // The painter's device, when it is an image: tiny entities become single pixels.
    QImage* target = nullptr;
    bool viewports = false;  // drawing a paper layout: its viewports show the model space
};

// Paints entities with QPainter: one entity at a time in draw order, through block inserts,
// with an entity smaller than a pixel painted as that pixel.
class DrawingRenderer {
public:
    DrawingRenderer(const Document& document, QPainter& painter, const QTransform& worldToDevice,
                    const RenderOptions& options);
    ~DrawingRenderer();

    void draw(const Entity& entity);
    void drawAll(const EntityList& entities);
    // Those of the entities whose bounds meet the world box (endless lines: that cross it), in
    // their order: the view's frame when most of the drawing is in it.
    void drawWithin(const EntityList& entities, const Box& world);
    void finish();  // flushes batched lines and pixels

    size_t drawnCount() const { return m_drawn; }

    // A colour as shown on this background: the palette's white (7) turns black on light
    // backgrounds.
    static QColor displayColor(QRgb rgb, const QColor& background);

private:
    struct Inherited {
        int layer = -1;  // the insert's layer for entities on layer "0"
        QColor color;    // for BYBLOCK
        int lineweight = Entity::kLineweightDefault;
        int linetype = Entity::kLinetypeByLayer;
        bool selected = false;
    };

    // A transform and what every entity drawn through it asks of it, worked out once.
    struct Placement;

    void drawEntity(const Entity& e, const Placement& at, const Inherited& inherited, int depth);
    // An entity on screen and larger than a pixel.
    void drawShown(const Entity& e, const Placement& at, const Inherited& inherited, int depth,
                   int layerIndex, QRgb rgb);
    // What an entity that shows other entities (a block, a picture) hands down to them.
    Inherited inheritedFrom(const Entity& e, const Inherited& inherited, const QColor& color,
                            int layerIndex) const;
    void drawXLine(const XLineEntity& e, const QTransform& m);
    void drawWipeout(const WipeoutEntity& e, const QTransform& m, const QColor& frameColor);
    void drawInsert(const InsertEntity& e, const QTransform& m, const Inherited& inherited,
                    int depth);
    void drawBlock(int blockIndex, const Placement& at, const Inherited& inherited, int depth);
    // A laid-out TEXT or MTEXT: its runs and strokes in their own colours or the entity's.
    void drawTextLayout(const TextLayout& layout, const QTransform& m, const QColor& color,
                        bool selected, int layerIndex, const Inherited& inherited);
    void drawTextRun(const TextRun& run, const QTransform& toDevice, const QColor& color);
    // Text in font pixels through the matrix: glyphs where the font engine can render them,
    // their outlines where it cannot.
    void paintText(const QFont& font, const QString& text, const QTransform& t,
                   const QColor& color);
    QRgb textColorRgb(const EntityColor& color, int layerIndex, const Inherited& inherited) const;
    void drawHatch(const HatchEntity& e, const QTransform& m, const QColor& color);
    void drawImage(const ImageEntity& e, const QTransform& m, const QColor& color);
    void drawViewport(const ViewportEntity& e, const QTransform& m, int depth);
    void drawPolyline(const PolylineEntity& e, const QTransform& m);
    void strokePath(const QPainterPath& worldPath, const QTransform& m);

    QColor resolveColor(const Entity& e, const Inherited& inherited) const {
        return QColor(resolveRgb(e, inherited));
    }
    QRgb resolveRgb(const Entity& e, const Inherited& inherited) const;
    QRgb shownRgb(QRgb rgb) const;  // displayColor on this renderer's background
    int resolveLayer(const Entity& e, const Inherited& inherited) const;
    QPen makePen(const Entity& e, const Inherited& inherited, const QColor& color, int layer) const;
    void applyPen(const Entity& e, const Inherited& inherited, const QColor& color, int layer);
    bool isSelected(const Entity& e, const Inherited& inherited) const;
    QColor strokeColor(const Entity& e, const Inherited& inherited, const QColor& color) const;
    QRgb strokeRgb(const Entity& e, const Inherited& inherited, QRgb rgb) const;
    void usePen(const QPen& pen);
    void flushLines();
    void flushPoints();
    void plotPixel(QPointF p, QRgb color);  // an entity drawn as a pixel
    void putPixel(double x, double y, QRgb color);
    bool isTiny(const Box& bounds, const Placement& at, QPointF* center) const;
    bool showsAsPatch(EntityType type) const;
    void plotPatch(double left, double top, double right, double bottom, QRgb color);
    bool offScreen(const Box& bounds, const Placement& at) const;

    const Document& m_doc;
    QPainter& m_painter;
    QTransform m_world;
    QTransform::TransformationType m_worldType;
    double m_worldScale;
    RenderOptions m_options;
    QRectF m_deviceRect;
    struct PenKey {
        QRgb rgb = 0;
        int lineweight = 0, linetype = 0, layer = -1, inheritedLineweight = 0,
            inheritedLinetype = 0;
        bool selected = false;
        bool operator==(const PenKey&) const = default;
    };
    QPen m_pen;
    PenKey m_penKey;
    bool m_penSet = false;
    std::vector<QLineF> m_lines;
    QPainterPath m_curves;
    std::vector<QPointF> m_points;
    QRgb m_pointsColor = 0;
    // Worked out once rather than for every entity: at full extent nearly every entity is a
    // pixel, and what it costs is the few steps each one takes to get there.
    bool m_darkBackground = true;
    std::array<QRgb, 256> m_paletteShown{};  // the palette as shown on this background
    const std::unordered_set<uint32_t>* m_selection = nullptr;  // null when nothing is selected
    uchar* m_pixels = nullptr;  // the target image's, which the painter keeps in place
    qsizetype m_bytesPerLine = 0;
    int m_targetWidth = 0, m_targetHeight = 0;
    size_t m_drawn = 0;
    long m_nestedDrawn = 0;
    bool m_inViewport = false;
    int m_wipeoutFrames = 1;  // the drawing's WIPEOUTFRAME: 0 none, 1 shown and printed, 2 shown
    std::vector<int> m_blockPath;  // the blocks being drawn, outermost first
};

}  // namespace cad
