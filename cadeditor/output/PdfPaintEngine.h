#pragma once

#include <set>
#include <string>
#include <vector>

#include <QBrush>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include "cadeditor/output/PdfContent.h"
#include "cadeditor/output/PdfFonts.h"

namespace cad::pdf {

class PdfPaintDevice;

// Writes what QPainter draws as the operators of a PDF page's content. The page's graphics
// state is written only where it changes; a change of clip ends the clip's q…Q group and
// starts another. Content goes to the file in pieces of about half a megabyte, deflated on
// other threads meanwhile.
class PdfPaintEngine final : public QPaintEngine {
public:
    explicit PdfPaintEngine(PdfPaintDevice& device);

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;

    void drawLines(const QLineF* lines, int count) override;
    void drawLines(const QLine* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawRects(const QRect* rects, int count) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPoints(const QPoint* points, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override;
    Type type() const override { return QPaintEngine::User; }

    void newPage();
    // A line of text at a point of the device, its font this many device units large: what
    // drawTextItem does, without Qt's text layout in between. False where a face of the
    // text cannot be embedded.
    bool drawText(QPointF p, const QFont& font, double pixelSize, const QString& text,
                  const QColor& color);

private:
    // The state the page's content has at this point, as far as it was written.
    struct Written {
        QRgb stroke = qRgb(0, 0, 0), fill = qRgb(0, 0, 0);
        double width = 1;
        int cap = 0, join = 0;
        double miter = 10;
        std::string dash;
        int alphaState = 0;  // object of the ExtGState, 0 for opaque
    };

    bool showText(QPointF p, const QTransform& matrix, const QFont& font, double size,
                  const QString& text, const QColor& color);
    void startPage();
    void finishPage();
    void flushPiece(bool always);
    void syncClip();
    void endText();
    void applyStroke();
    void applyFill(const QColor& color);
    void applyAlpha(int strokeAlpha, int fillAlpha);
    bool hasStroke() const;
    bool hasFill() const;
    QColor brushColor() const;
    void paint(bool fill, bool oddEven);  // the operator that ends a path
    int shadingOf(const QBrush& brush);   // a new shading object, or 0
    void fillShaded(const QPainterPath& path, int shading);
    void appendPath(const QPainterPath& path, bool mapped);
    void appendPoint(QPointF p);
    void num(double v, int decimals = 2) { m_out.number(v, decimals); }
    template <size_t N>
    void op(const char (&text)[N]) {
        m_out.op(text);
    }
    QPointF map(QPointF p) const { return m_identity ? p : m_matrix.map(p); }

    PdfPaintDevice& m_device;
    PdfContent m_out;
    std::vector<int> m_pieces;  // the content streams of the page
    int m_pageObject = 0;
    bool m_pageOpen = false;
    bool m_groupOpen = false;  // the q…Q group of the clip

    QPen m_pen;
    QBrush m_brush;
    QTransform m_matrix;
    bool m_identity = true;
    double m_scale = 1;
    double m_opacity = 1;
    std::vector<QPainterPath> m_clips, m_writtenClips;  // device coordinates
    bool m_clipEnabled = false, m_writtenClipEnabled = false, m_clipDirty = true;
    Written m_written;

    bool m_inText = false;
    int m_textFace = -1;
    double m_textSize = 0;
    bool m_lineSet = false;
    double m_line[4] = {0, 0, 0, 0};
    long long m_lineX = 0, m_lineY = 0;  // thousandths of a device unit
    std::vector<PlacedGlyph> m_glyphs;

    std::set<int> m_pageFaces, m_pageImages, m_pageStates, m_pageShadings;
};

}  // namespace cad::pdf
