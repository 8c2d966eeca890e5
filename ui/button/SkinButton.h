#pragma once

#include <QAbstractButton>
#include <QString>

#include "ui/draw/BitmapEx.h"
#include "ui/gdi/Font.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

class CDC;

// A push button, check box or radio button with a look of its own: a picture strip from the
// skin's Controls section (one cell per state: normal, hover, pressed, disabled; a second row
// for the checked look of check and radio kinds), or without a picture a flat face with a
// rounded outline and the toolkit's check and radio marks. The kind comes from the template's
// button style when a dialog binds the control (DDX_Control) or when Create makes it.
//
// It keeps its own check state: GetCheck answers it, SetCheck sets it (ignored while the button
// is disabled). A click, the space key (check and radio kinds) and Enter change it as the
// system's auto buttons do; a radio button that becomes checked sends WM_SKINBUTTON_UNCHECK
// (1224) to the other members of its group, which may be buttons of any class, so that one
// message is the button's by number. The parent gets BN_CLICKED after the check state has
// changed.
class CSkinButton : public QAbstractButton, public CWnd {
    Q_OBJECT

public:
    static constexpr UINT WM_SKINBUTTON_UNCHECK = WM_USER + 200;
    enum Kind { KIND_PUSH = 0, KIND_CHECKBOX = 2, KIND_RADIO = 4 };
    enum TextPlacement { TEXT_CENTRED, TEXT_BESIDE_PICTURE };

    explicit CSkinButton(QWidget* parent = nullptr);
    ~CSkinButton() override;

    // Makes the button as a window of its own: caption, BS_ and WS_ styles, place in the
    // parent's client coordinates and control id.
    bool Create(const QString& caption, DWORD style, const RECT& rect, QWidget* parent, UINT id);

    // Takes the picture strip of the skin file's Button entry of that name and fits the
    // button to it. False, leaving picture and size as they were, when the file, the entry or
    // its picture cannot be read.
    bool LoadSkin(const QString& name, const QString& skinFile);
    // One picture cell wide and high, plus the caption 3 pixels beside it; the place stays.
    void FitToPicture();

    // BST_CHECKED or BST_UNCHECKED; any value but 0 checks.
    int GetCheck() const;
    void SetCheck(int check);
    // What Enter on the button does, once the key has been handled: the check state changes as
    // for a click, then the click itself. Nothing while disabled.
    void Click();

    Kind GetKind() const { return m_kind; }
    bool IsHovered() const { return m_hover; }
    bool HasPicture() const { return m_picture.HasBitmap(); }
    // The size of one state cell; 0 by 0 without a picture.
    SIZE GetCellSize() const;

    // Paints the button for its item state (ODS_SELECTED pressed, ODS_DISABLED, ODS_FOCUS,
    // ODS_HOTLIGHT hovered, ODS_CHECKED).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    void PreSubclassWindow() override;

    // The look; a dialog may change them before the button is painted.
    COLORREF m_backgroundColour = RGB(255, 255, 255);
    COLORREF m_borderColour = RGB(180, 180, 180);
    COLORREF m_faceColour = RGB(245, 243, 243);
    COLORREF m_hoverBorderColour = RGB(100, 160, 200);
    COLORREF m_hoverFaceColour = RGB(255, 255, 255);
    COLORREF m_hoverTextColour = RGB(44, 128, 186);
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_transparentColour = RGB(255, 0, 255);

protected:
    // Each may move rect's left edge past what it drew, where the caption goes.
    virtual void DrawPushFace(CDC* dc, RECT& rect, UINT state);
    virtual void DrawCheckMark(CDC* dc, RECT& rect, UINT state);
    virtual void DrawRadioMark(CDC* dc, RECT& rect, UINT state);
    virtual void DrawLabel(CDC* dc, RECT& rect, UINT state);
    // Kind, font and the owner-draw style, from the window's styles.
    virtual void InitButton();
    // After a click inside the button has changed the check state.
    virtual void OnClicked(UINT id);

    const WndMessageMap* GetMessageMap() const override;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LRESULT OnUncheck(WPARAM, LPARAM);

    void SetHover(bool hover);
    // What a click or the space key does to the check state of the kind.
    void SetCheckAsClicked();
    void UncheckGroup();
    UINT GetItemState() const;
    COLORREF MarkOutline(UINT state) const;

    bool m_checked = false;
    bool m_hover = false;
    CBitmapEx m_picture;
    CFont m_font;
    Kind m_kind = KIND_PUSH;
    TextPlacement m_textPlacement = TEXT_BESIDE_PICTURE;
    int m_columns = 4;
    int m_rows = 1;
};

}  // namespace Ux
