#include "ui/button/SkinButton.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>

#include "platform/text/Codec.h"
#include "ui/draw/BrushDC.h"
#include "ui/draw/DrawHelper.h"
#include "ui/draw/FontDC.h"
#include "ui/draw/MemDC.h"
#include "ui/draw/PenDC.h"
#include "ui/gdi/PaintDC.h"
#include "ui/skin/SkinFile.h"
#include "ui/wnd/DialogGroup.h"

namespace Ux {

namespace {

constexpr int kMarkSize = 13;
// The caption starts this far right of a mark's left edge.
constexpr int kMarkAdvance = 17;
// Between a picture cell and a caption beside it.
constexpr int kPictureGap = 3;

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QAbstractButton(parent), CWnd(this) {
    SetClassName(QStringLiteral("Button"));
    SetExists(true);
}

CSkinButton::~CSkinButton() = default;

bool CSkinButton::Create(const QString& caption, DWORD style, const RECT& rect, QWidget* parent,
                         UINT id) {
    PlaceChild(parent, style, rect, static_cast<int>(id));
    setText(caption);
    InitButton();
    setVisible(style & WS_VISIBLE);
    return true;
}

void CSkinButton::PreSubclassWindow() {
    InitButton();
}

void CSkinButton::InitButton() {
    const DWORD style = GetStyle();
    if (style & BS_CHECKBOX) {
        m_kind = KIND_CHECKBOX;
        m_rows = 2;
    } else if ((style & BS_RADIOBUTTON) || (style & BS_AUTORADIOBUTTON) == BS_AUTORADIOBUTTON) {
        m_kind = KIND_RADIO;
        m_rows = 2;
    } else {
        m_kind = KIND_PUSH;
        m_rows = 1;
    }
    m_columns = 4;

    // Without a font of its own the window shows its dialog's, which Qt hands down.
    const CFont* windowFont = GetFont();
    m_font = windowFont ? *windowFont : CFont(font());

    ModifyStyle(WS_BORDER | BS_TYPEMASK, BS_OWNERDRAW);
    ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE, 0);
}

SIZE CSkinButton::GetCellSize() const {
    if (!m_picture.HasBitmap())
        return {};
    const SIZE picture = m_picture.GetSize();
    return {picture.cx / m_columns, picture.cy / m_rows};
}

bool CSkinButton::LoadSkin(const QString& name, const QString& skinFile) {
    if (!QFileInfo(skinFile).isFile())
        return false;
    SkinFile skin;
    if (!skin.Load(skinFile))
        return false;
    const tinyxml2::XMLElement* controls = skin.Section("Controls");
    if (!controls)
        return false;
    // Names are compared as the bytes of the system's character set.
    const std::string wanted = platform::toAnsi(name);
    const tinyxml2::XMLElement* entry = nullptr;
    for (const auto* button = controls->FirstChildElement("Button"); button && !entry;
         button = button->NextSiblingElement("Button")) {
        const char* buttonName = button->Attribute("Name");
        if (!buttonName)
            return false;
        if (wanted == buttonName)
            entry = button;
    }
    if (!entry)
        return false;
    for (const char* attribute : {"Image", "Left", "Top", "Width", "Height"})
        if (!SkinFile::Has(entry, attribute))
            return false;

    const qsizetype slash = skinFile.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString picturePath = skinFile.left(slash + 1) + SkinFile::Text(entry, "Image");
    if (!QFileInfo(picturePath).isFile())
        return false;
    CBitmapEx whole;
    if (!whole.LoadFromFile(picturePath))
        return false;
    // Up to four cells side by side and two rows, each at most a screen.
    const int left = SkinFile::Extent(entry, "Left", 4);
    const int top = SkinFile::Extent(entry, "Top", 2);
    m_picture.CopyFrom(&whole, {left, top, left + SkinFile::Extent(entry, "Width", 4),
                                top + SkinFile::Extent(entry, "Height", 2)});
    FitToPicture();
    update();
    return true;
}

void CSkinButton::FitToPicture() {
    const SIZE cell = GetCellSize();
    SIZE caption;
    const QString text = GetWindowText();
    if (!text.isEmpty()) {
        // Measured in the font the caption is drawn in.
        CDC measuring;
        measuring.SelectObject(m_font);
        caption = measuring.GetTextExtent(text);
        caption.cx += kPictureGap;
    }
    SetWindowPos(0, 0, cell.cx + caption.cx, std::max(cell.cy, caption.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

int CSkinButton::GetCheck() const {
    return m_checked ? BST_CHECKED : BST_UNCHECKED;
}

void CSkinButton::SetCheck(int check) {
    if (!IsWindowEnabled())
        return;
    m_checked = check != 0;
    if (m_kind == KIND_RADIO && m_checked)
        UncheckGroup();
    update();
}

const WndMessageMap* CSkinButton::GetMessageMap() const {
    static const WndMessageMap map(CWnd::GetMessageMap(),
                                   {
                                       OnMessage(WM_SKINBUTTON_UNCHECK, &CSkinButton::OnUncheck),
                                   });
    return &map;
}

void CSkinButton::UncheckGroup() {
    // Backwards, then forwards, as far as the walk goes before it comes back.
    for (const bool previous : {true, false}) {
        std::set<QWidget*> seen;
        for (QWidget* member = GetNextDlgGroupItem(this, previous);
             member && member != this && seen.insert(member).second;
             member = GetNextDlgGroupItem(member, previous))
            Ux::SendMessage(member, WM_SKINBUTTON_UNCHECK);
    }
}

LRESULT CSkinButton::OnUncheck(WPARAM, LPARAM) {
    if (m_checked) {
        m_checked = false;
        update();
    }
    return 0;
}

void CSkinButton::SetCheckAsClicked() {
    if (m_kind == KIND_CHECKBOX)
        SetCheck(m_checked ? BST_UNCHECKED : BST_CHECKED);
    else if (m_kind == KIND_RADIO)
        SetCheck(BST_CHECKED);
}

void CSkinButton::Click() {
    if (!isEnabled())
        return;
    SetCheckAsClicked();
    OnClicked(static_cast<UINT>(GetDlgCtrlID()));
    update();
    click();
}

void CSkinButton::OnClicked(UINT) {}

void CSkinButton::SetHover(bool hover) {
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

void CSkinButton::enterEvent(QEnterEvent* event) {
    // A disabled window gets no mouse input, so it does not light up.
    if (isEnabled())
        SetHover(true);
    QAbstractButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
    SetHover(false);
    QAbstractButton::leaveEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        SetCheckAsClicked();
        OnClicked(static_cast<UINT>(GetDlgCtrlID()));
        update();
    }
    // The click reaches the parent from here, after the check state changed.
    QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The dialog does not see it: Enter on a button is that button's click, once the
            // key event is over.
            QMetaObject::invokeMethod(this, &CSkinButton::Click, Qt::QueuedConnection);
            event->accept();
            return;
        case Qt::Key_Space:
            // Every key-down, repeats too; the click follows when the key comes up.
            SetCheckAsClicked();
            break;
        default:
            break;
    }
    QAbstractButton::keyPressEvent(event);
}

UINT CSkinButton::GetItemState() const {
    UINT state = 0;
    if (isDown())
        state |= ODS_SELECTED;
    if (!isEnabled())
        state |= ODS_DISABLED;
    if (hasFocus())
        state |= ODS_FOCUS;
    if (m_hover)
        state |= ODS_HOTLIGHT;
    if (m_checked && m_kind != KIND_PUSH)
        state |= ODS_CHECKED;
    return state;
}

void CSkinButton::paintEvent(QPaintEvent* event) {
    CPaintDC dc(this, event);
    RECT client;
    GetClientRect(&client);
    // Copied onto the window in one piece; what the button leaves out shows its parent.
    CMemDC memory(&dc, client, true);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = GetItemState();
    item.hwndItem = this;
    item.hDC = &memory;
    item.rcItem = client;
    DrawItem(&item);
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* dc = lpDrawItemStruct->hDC;
    RECT rect = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    if (!m_picture.HasBitmap()) {
        dc->FillSolidRect(rect, m_backgroundColour);
        switch (m_kind) {
            case KIND_PUSH:
                DrawPushFace(dc, rect, state);
                break;
            case KIND_CHECKBOX:
                DrawCheckMark(dc, rect, state);
                break;
            case KIND_RADIO:
                DrawRadioMark(dc, rect, state);
                break;
        }
    } else {
        const SIZE cell = GetCellSize();
        // Pressed before disabled before hover.
        int column = 0;
        if (state & ODS_SELECTED)
            column = 2;
        else if (state & ODS_DISABLED)
            column = 3;
        else if (state & ODS_HOTLIGHT)
            column = 1;
        const int row = (m_kind != KIND_PUSH && (state & ODS_CHECKED)) ? 1 : 0;
        m_picture.DrawTransparent(dc, 0, 0, cell.cx, cell.cy, column * cell.cx, row * cell.cy,
                                  cell.cx, cell.cy, m_transparentColour);
    }
    DrawLabel(dc, rect, state);
}

void CSkinButton::DrawPushFace(CDC* dc, RECT& rect, UINT state) {
    m_textPlacement = TEXT_CENTRED;
    const bool hover = state & ODS_HOTLIGHT;
    CPenDC pen(dc, 1, hover ? m_hoverBorderColour : m_borderColour);
    CBrushDC brush(dc, hover ? m_hoverFaceColour : m_faceColour);
    dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 3, 3);
}

COLORREF CSkinButton::MarkOutline(UINT state) const {
    return (state & (ODS_HOTLIGHT | ODS_FOCUS)) ? m_hoverBorderColour : m_borderColour;
}

void CSkinButton::DrawCheckMark(CDC* dc, RECT& rect, UINT state) {
    const int top = rect.top + (rect.Height() - kMarkSize) / 2 + 1;
    CDrawHelper::Instance().DrawCheckBox(dc, rect.left, top, state & ODS_CHECKED,
                                         MarkOutline(state), m_backgroundColour, m_textColour);
    rect.left += kMarkAdvance;
}

void CSkinButton::DrawRadioMark(CDC* dc, RECT& rect, UINT state) {
    const int top = rect.top + (rect.Height() - kMarkSize) / 2 + 1;
    const int left = rect.left;
    {
        CPenDC pen(dc, 1, MarkOutline(state));
        CBrushDC brush(dc, m_backgroundColour);
        dc->RoundRect(left, top, left + kMarkSize, top + kMarkSize, 10, 10);
    }
    if (state & ODS_CHECKED) {
        // With the context's own pen.
        CBrushDC dot(dc, m_textColour);
        dc->Ellipse(left + 4, top + 4, left + 9, top + 9);
    }
    rect.left += kMarkAdvance;
}

void CSkinButton::DrawLabel(CDC* dc, RECT& rect, UINT state) {
    const QString text = GetWindowText();
    if (text.isEmpty())
        return;
    CFontDC font(dc, &m_font);
    const bool hot = !(state & ODS_DISABLED) && (state & ODS_HOTLIGHT);
    if (hot) {
        dc->SetBkColor(m_kind == KIND_PUSH ? m_hoverFaceColour : m_backgroundColour);
        dc->SetTextColor(m_hoverTextColour);
    } else {
        dc->SetBkColor(m_kind == KIND_PUSH ? m_faceColour : m_backgroundColour);
        dc->SetTextColor((state & ODS_DISABLED) ? CDrawHelper::Instance().Lighten(150, m_textColour)
                                                : m_textColour);
    }
    RECT area = rect;
    unsigned format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (m_textPlacement == TEXT_CENTRED)
        format |= DT_CENTER;
    else if (m_picture.HasBitmap())
        area.left += GetCellSize().cx + kPictureGap;
    dc->DrawText(text, &area, format);
}

}  // namespace Ux
