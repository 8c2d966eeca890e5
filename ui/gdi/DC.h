#pragma once

#include <QRegion>
#include <QString>
#include <optional>
#include <vector>

#include "ui/gdi/Brush.h"
#include "ui/gdi/Font.h"
#include "ui/gdi/Pen.h"
#include "ui/gdi/WinTypes.h"

class QFontMetrics;
class QImage;
class QPainter;

namespace Ux {

class CBitmap;

// What SaveDC keeps and RestoreDC brings back: everything selected or set on a context.
struct DCState {
    CPen pen;
    CBrush brush;
    CFont font;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT origin;
    POINT position;
    std::optional<QRegion> clip;  // set by the application, in device units
};

// A device context: the drawing state of GDI (pen, brush, font, colours, modes, clipping,
// window origin) over one surface, with GDI's pixel rules:
// - a rectangle's 1-pixel pen lies on its outermost pixels, the brush fills inside the pen;
//   without a pen the fill stops one pixel short of the right and bottom edges;
// - a line leaves out its end point;
// - stretching picks the nearest source pixel;
// - a transparent blit leaves the destination where the source has the transparent colour.
//
// The surface is either the bitmap selected into a memory context, or a borrowed QPainter
// (paint events, printers). Coordinates are logical: device = logical − window origin.
// Clip regions are in device units, clip rectangles in logical units, as in GDI.
class CDC {
public:
    // A memory context with no bitmap selected: it draws nothing until one is.
    CDC();
    // Draws through painter, which must stay active for this context's life. Its device
    // area (or, for a widget, the widget's rectangle) bounds the drawing.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Makes this an empty memory context, dropping any painter.
    bool CreateCompatibleDC(const CDC* dc);
    // True when there is something to draw on.
    bool HasSurface() const;
    bool IsPrinting() const;
    QPainter* Painter() const { return m_painter; }

    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    // Memory contexts only; returns the bitmap selected before (nullptr for none).
    CBitmap* SelectObject(CBitmap* bitmap);
    const CPen& GetCurrentPen() const { return m_state.pen; }
    const CBrush& GetCurrentBrush() const { return m_state.brush; }
    const CFont& GetCurrentFont() const { return m_state.font; }

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_state.textColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_state.bkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.stretchMode; }

    // The state kept on a stack, as GDI does: SaveDC gives the new depth (1 for the first),
    // RestoreDC(n) brings back the state saved at depth n and drops those above it; a negative
    // n counts back from the newest (−1 is the last saved). False for a depth not saved.
    int SaveDC();
    bool RestoreDC(int savedDC);

    POINT SetWindowOrg(int x, int y);
    void DPtoLP(RECT* rect) const;

    // Region in device units; nullptr removes the clip.
    int SelectClipRgn(const QRegion* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT& rect) {
        return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT& rect) {
        return ExcludeClipRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    // The smallest rectangle around what can be drawn, in logical units.
    int GetClipBox(RECT* rect) const;

    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FillSolidRect(const RECT& rect, COLORREF colour) {
        FillSolidRect(rect.left, rect.top, rect.Width(), rect.Height(), colour);
    }
    void FillRect(const RECT& rect, const CBrush& brush);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const RECT& rect) {
        return Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    }
    bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    bool Ellipse(int left, int top, int right, int bottom);
    POINT MoveTo(int x, int y);
    bool LineTo(int x, int y);

    // The DT_ formats the toolkit uses: alignment, single line or word breaks, ellipsis,
    // prefix processing ("&" underlines the next character, "&&" is "&"), clipping to the
    // rectangle unless DT_NOCLIP, DT_CALCRECT. Returns the height of the text, or with
    // DT_VCENTER or DT_BOTTOM the offset from the rectangle's top to the text's bottom.
    int DrawText(const QString& text, RECT* rect, unsigned format);
    // Text with its top-left corner at x, y (turned by the font's escapement).
    bool TextOut(int x, int y, const QString& text);
    bool ExtTextOut(int x, int y, unsigned options, const RECT* rect, const QString& text);
    SIZE GetTextExtent(const QString& text) const;

    // Copies from source's surface, which must be a memory context (or a painter on an
    // image). A source with an alpha channel (an off-screen surface that started see-through)
    // is laid over the destination instead of replacing it.
    bool BitBlt(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY,
                std::uint32_t rop);
    bool StretchBlt(int x, int y, int width, int height, const CDC* source, int sourceX,
                    int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rop);
    bool TransparentBlt(int x, int y, int width, int height, const CDC* source, int sourceX,
                        int sourceY, int sourceWidth, int sourceHeight, COLORREF transparent);

    // The readable pixels of the surface and where device 0, 0 lies in them; nullptr when the
    // surface cannot be read back (a widget or a printer).
    const QImage* ReadableImage(QPoint* offset) const;

protected:
    // Device-unit rectangle of the surface.
    QRect SurfaceBounds() const;
    // What may be drawn, in device units.
    QRegion DrawableRegion() const;
    void AttachPainter(QPainter* painter);
    // Borrows target's surface and state (a context that draws straight into another).
    void ShareSurfaceOf(const CDC& target);
    void SetSystemClip(const QRegion& region) { m_systemClip = region; }

private:
    friend class PainterScope;

    QImage* WritableImage() const;
    // DT_WORDBREAK with DT_END_ELLIPSIS: wrapped lines, the last one that fits cut.
    int DrawWrappedWithEllipsis(const QString& text, const QRect& area, int flags,
                                const QFontMetrics& metrics);
    QPoint ToDevice(int x, int y) const { return {x - m_state.origin.x, y - m_state.origin.y}; }
    QRect ToDevice(int left, int top, int right, int bottom) const;
    int RegionKind(const QRegion& region) const;
    void FillDevice(const QRect& rect, QRgb pixel);
    void PlotDevice(const QPoint* points, int count, QRgb pixel);
    // The selected pen and brush, for the shapes Qt draws itself.
    void SelectPenAndBrush(QPainter& painter) const;
    // The blits: a copy, stretched as nearest neighbour, leaving out `key` when there is one.
    bool Blit(int x, int y, int width, int height, const CDC* source, int sourceX, int sourceY,
              int sourceWidth, int sourceHeight, std::optional<QRgb> key);
    void PutImage(const QPoint& position, const QImage& image, const QRect& sourceRect,
                  std::optional<QRgb> key);

    QPainter* m_painter = nullptr;
    CBitmap* m_bitmap = nullptr;
    QImage* m_borrowedImage = nullptr;    // the target's image when sharing its surface
    std::optional<QRegion> m_systemClip;  // the area being painted, for painter surfaces
    DCState m_state;
    std::vector<DCState> m_saved;  // SaveDC's stack, oldest first
};

}  // namespace Ux
