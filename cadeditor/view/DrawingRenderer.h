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
#include "cadeditor/view/LinePattern.h"

namespace cad {

struct RenderOptions {
    QColor background = Qt::black;
    // Paper: device pixels per millimetre, for lines at their real weights. 0 on screen.
    double pixelsPerMillimetre = 0.0;
    double minimumLineweightMm = 0.0;  // paper: the thinnest line that still prints
    // Screen: lines as wide as their weights ($LWDISPLAY, or the view's switch), in whole
    // pixels at the screen's pixels per millimetre; otherwise every line is one pixel wide.
    bool lineweights = false;
    double screenPixelsPerMm = 96.0 / 25.4;
    // Paper: layers that are not to be plotted, and Defpoints, are left out.
    bool plotting = false;
    // Every colour black (images keep theirs): the print's monochrome choice.
    bool monochrome = false;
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
    // A colour of the drawing as this renderer shows it (black when monochrome).
    QColor shown(const QColor& color) const;

private:
    struct Inherited {
        int layer = -1;  // the insert's layer for entities on layer "0"
        QColor color;    // for BYBLOCK
        int lineweight = Entity::kLineweightDefault;
        int linetype = -1;  // BYBLOCK at the top: continuous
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
    void drawXLine(const XLineEntity& e, const QTransform& m, const LinePattern* pattern,
                   const QColor& color);
    void drawWipeout(const WipeoutEntity& e, const QTransform& m, const QColor& frameColor);
    void drawInsert(const InsertEntity& e, const QTransform& m, const Inherited& inherited,
                    int depth);
    void drawBlock(int blockIndex, const Placement& at, const Inherited& inherited, int depth);
    void drawText(const TextEntity& e, const QTransform& m, const QColor& color);
    void drawMText(const MTextEntity& e, const QTransform& m, const QColor& color);
    // Text in font pixels through the matrix: glyphs where the font engine can render them,
    // their outlines where it cannot.
    void paintText(const QFont& font, const QString& text, const QTransform& t,
                   const QColor& color);
    bool drawUprightText(const QString& text, QFont font, Point2 baseline, double emHeight,
                         double rotation, double widthFactor, double oblique, const QTransform& m,
                         const QColor& color);
    void drawHatch(const HatchEntity& e, const QTransform& m, const QColor& color, bool selected);
    QColor gradientColor(const EntityColor& c, const QColor& entity) const;
    void drawImage(const ImageEntity& e, const QTransform& m, const QColor& color);
    void drawViewport(const ViewportEntity& e, const QTransform& m, int depth);
    void drawPolyline(const PolylineEntity& e, const QTransform& m, const LinePattern* pattern,
                      const QColor& color);
    void strokePath(const QPainterPath& worldPath, const QTransform& m);

    // Line types. The entity's pattern at this scale (device units per world unit), or null
    // when it is drawn solid; the pen must be applied first.
    const LinePattern* patternFor(const Entity& e, const Inherited& inherited, int layer,
                                  double scale);
    // A device polyline with the pattern and its texts and shapes; false: draw it solid.
    bool strokePattern(const LinePattern& pattern, const QPointF* points, int count, bool closed,
                       const QColor& color);
    // A world path through the matrix, each subpath with the pattern (or solid where short).
    void strokePatternedPath(const QPainterPath& worldPath, const QTransform& m,
                             const LinePattern& pattern, bool closed, const QColor& color);
    void drawMarks(const QColor& color);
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
        int lineweight = 0, layer = -1, inheritedLineweight = 0;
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
    std::vector<int> m_blockPath;       // the blocks being drawn, outermost first
    std::vector<uint8_t> m_layerDrawn;  // on, thawed and (on paper) plotted
    // Line types: which have a pattern, the pattern last made and what it was made for.
    std::vector<uint8_t> m_dashed;
    LinePattern m_pattern;
    int m_patternLinetype = -1;
    double m_patternScale = 0.0, m_patternWidth = 0.0;
    double m_patternUnits = 1.0;  // device units per unit of the line type, for its texts
    // Model space through a viewport with $PSLTSCALE: patterns in paper units.
    double m_viewportLinetypeScale = 1.0;
    std::vector<LinePattern::Mark> m_marks;
};

}  // namespace cad
