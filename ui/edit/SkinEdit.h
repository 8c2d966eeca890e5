#pragma once

#include <QLineEdit>

#include "ui/gdi/Brush.h"
#include "ui/wnd/Wnd.h"

class QMimeData;

namespace Ux {

class CDC;

// A single-line edit box with a flat look: a one-pixel border in the border colour, in the
// hover border colour while the pointer is over the text or the box has the focus, and the
// text line centred in a taller box. What lies between the border and the text line is the
// box's frame, which it paints itself; the text line is the line edit's own.
//
// Keys, menus and callers share one clipboard path: Cut puts the selection on the clipboard and
// deletes it, Copy copies it, Paste and Clear as the system's edit; a password box never puts
// its text on the clipboard (neither the clipboard nor the X selection), so its cut only
// deletes. Set, typed, pasted and composed text all stay within the text limit. With
// WS_EX_ACCEPTFILES, files dropped on the box reach its dialog as WM_DROPFILES, which the
// dialog's message table handles.
class CSkinEdit : public QLineEdit, public CWnd {
    Q_OBJECT

public:
    explicit CSkinEdit(QWidget* parent = nullptr);
    ~CSkinEdit() override;

    // Makes the box as a window of its own: ES_ and WS_ styles, place in the parent's client
    // coordinates and control id.
    bool Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);

    // CEdit's operations; a limit of 0 lifts the limit.
    void SetLimitText(UINT limit);
    UINT GetLimitText() const;
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const QString& text);
    void Cut();
    void Copy();
    void Paste();
    void Clear();

    // Where the text line is, and the strips above and below it, in window coordinates.
    const RECT& GetTextRect() const { return m_textRect; }
    const RECT& GetUpperStrip() const { return m_upperStrip; }
    const RECT& GetLowerStrip() const { return m_lowerStrip; }

    void PreSubclassWindow() override;

    // The look; the dialog sets them before the box is painted.
    COLORREF m_backgroundColour = RGB(255, 255, 255);
    COLORREF m_borderColour = RGB(180, 180, 180);
    COLORREF m_hoverBorderColour = RGB(100, 160, 200);
    COLORREF m_textColour = RGB(0, 0, 0);

protected:
    // Styles, and the text line's place.
    virtual void InitEdit();
    virtual void DrawEditFrame(CDC* dc, int left, int top, int right, int bottom);
    // The colours of the text line (the reflected control-colour request): sets dc's text and
    // background colours and answers the background brush.
    virtual const CBrush* CtlColor(CDC* dc);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Places the text line and the strips around it again, and repaints.
    void RecalcFrame();
    // The text line inside a box of that size, and the strips between it and the border.
    RECT PlaceTextLine(const RECT& window);
    void SetHover(bool hover);
    bool AcceptsFiles(const QMimeData* data) const;

    bool m_focused = false;
    bool m_hover = false;
    CBrush m_backgroundBrush;
    RECT m_textRect;
    RECT m_upperStrip;
    RECT m_lowerStrip;
};

}  // namespace Ux
