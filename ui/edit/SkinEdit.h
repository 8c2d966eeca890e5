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
// box's non-client area (WM_NCCALCSIZE, WM_NCPAINT); the text line is the line edit's own.
//
// Clipboard and text go through the box's messages, so keys, menus and callers share one
// path: WM_CUT puts the selection on the clipboard and deletes it, WM_COPY copies it, WM_PASTE
// and WM_CLEAR as the system's edit; a password box never puts its text on the clipboard
// (neither the clipboard nor the X selection), so its cut only deletes. Set, typed, pasted and
// composed text all stay within the text limit (EM_LIMITTEXT). With WS_EX_ACCEPTFILES, files
// dropped on the box reach its dialog as WM_DROPFILES.
class CSkinEdit : public QLineEdit, public CWnd {
    Q_OBJECT

public:
    explicit CSkinEdit(QWidget* parent = nullptr);
    ~CSkinEdit() override;

    // Makes the box as a window of its own: ES_ and WS_ styles, place in the parent's client
    // coordinates and control id.
    bool Create(DWORD style, const RECT& rect, QWidget* parent, UINT id);

    // The edit messages, as CEdit sends them; a limit of 0 lifts the limit.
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
    bool IsHovered() const { return m_hover; }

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

    const WndMessageMap* GetMessageMap() const override;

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
    LRESULT OnCut(WPARAM, LPARAM);
    LRESULT OnCopy(WPARAM, LPARAM);
    LRESULT OnPaste(WPARAM, LPARAM);
    LRESULT OnClear(WPARAM, LPARAM);
    LRESULT OnLimitText(WPARAM limit, LPARAM);
    LRESULT OnGetLimitText(WPARAM, LPARAM);
    LRESULT OnGetSel(WPARAM start, LPARAM end);
    LRESULT OnSetSel(WPARAM start, LPARAM end);
    LRESULT OnReplaceSel(WPARAM, LPARAM text);
    LRESULT OnNcCalcSize(WPARAM, LPARAM params);
    LRESULT OnNcPaint(WPARAM, LPARAM);

    // Places the text line again (WM_NCCALCSIZE) and repaints.
    void RecalcFrame();
    void SetHover(bool hover);
    bool AcceptsFiles(const QMimeData* data) const;

    bool m_focused = false;
    bool m_hover = false;
    CBrush m_backgroundBrush;
    RECT m_textRect;
    RECT m_upperStrip;
    RECT m_lowerStrip;
    // The context WM_NCPAINT draws with while the box paints.
    CDC* m_frameDC = nullptr;
};

}  // namespace Ux
