/*
 * Gives a window a frame drawn from pieces of a picture by taking over its non-client messages.
 * AttachWindow must come first: it subclasses the window and strips its system frame styles, after
 * which LoadParts can look up the pieces by the window's class name. HandleMessage passes a
 * message to its handler in the table, or to the default when there is none. Client margins, hit
 * testing, painting and the window's shape all work from the same piece map, where a missing piece
 * counts as size zero. Hit testing and mouse handlers write the button states, and the next frame
 * paint reads them.
 */
#include "ui/frame/SkinWnd.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include "support/SystemInfo.h"
#include "ui/draw/CompatibleDC.h"
#include "ui/draw/FontDC.h"
#include "ui/draw/MemDC.h"
#include "ui/draw/RgnEx.h"
#include "ui/skin/SkinFile.h"
#include "ui/wnd/SystemMetrics.h"
#include "ui/wnd/WindowDC.h"
#include "ui/wnd/WindowSystem.h"
#include "ui/wnd/Wnd.h"

namespace Ux {

namespace {

// Marks see-through pixels. It lies within the range CRgnEx cuts from a window's shape, so drawing
// and shape agree on what is outside the frame.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kCaptionTextColour = RGB(255, 255, 255);
// The styles a skinned window loses: caption, system menu and sizing border.
constexpr DWORD kFrameStyleMask = ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
// An alpha from 0 to 255, so 200 leaves the window about 78 percent opaque.
constexpr int kDragOpacity = 200;

// The caption buttons in the order they are hit-tested: their piece, state and hit code.
struct CaptionButton {
    int part;
    CSkinWnd::Button button;
    int hitCode;
};
// Maximise and restore share one entry, tested at PART_MAXIMIZE's place also while the window is
// maximised. DrawCaptionButtons draws PART_RESTORE then, so a skin has to give both pieces the
// same place and size.
constexpr CaptionButton kCaptionButtons[] = {
    {PART_SYSTEMMENU, CSkinWnd::BUTTON_SYSMENU, HTSYSMENU},
    {PART_MINIMIZE, CSkinWnd::BUTTON_MINIMIZE, HTMINBUTTON},
    {PART_MAXIMIZE, CSkinWnd::BUTTON_MAXIMIZE, HTMAXBUTTON},
    {PART_CLOSE, CSkinWnd::BUTTON_CLOSE, HTCLOSE},
};

// A piece cut from the frame picture; what the piece's rectangle reaches outside the picture
// is magenta, so it is never drawn.
std::unique_ptr<CBitmapEx> CutPiece(const CBitmapEx& frame, const RECT& rect) {
    auto piece = std::make_unique<CBitmapEx>();
    if (!piece->CopyFrom(&frame, rect))
        return nullptr;
    const SIZE size = frame.GetSize();
    // The picture's bounds seen from the piece. With a picture 100 wide and a piece 20 wide cut at
    // left 90, they run from -90 to 9, so columns 10 to 19 of the piece turn magenta.
    const QRect inside = QRect(0, 0, size.cx, size.cy).translated(-rect.left, -rect.top);
    const SIZE pieceSize = piece->GetSize();
    // Asked for only when needed: the pixels of a piece wholly inside are made when drawn.
    if (!inside.contains(QRect(0, 0, pieceSize.cx, pieceSize.cy))) {
        QImage* pixels = piece->GetSafeHandle();
        for (int y = 0; pixels && y < pixels->height(); ++y)
            for (int x = 0; x < pixels->width(); ++x)
                if (!inside.contains(x, y))
                    pixels->setPixel(x, y, ToQRgb(kMagenta));
    }
    return piece;
}

}  // namespace

CSkinWnd::CSkinWnd(QString skinFile, QString skinFolder)
    : m_skinFile(std::move(skinFile)),
      m_skinFolder(std::move(skinFolder)),
      m_backgroundColour(GetSysColor(COLOR_WINDOW)) {}

CSkinWnd::~CSkinWnd() {
    // Lets go of the window before the members are gone, so no message reaches a half-destroyed
    // object.
    Subclass(nullptr);
}

// A window attached earlier is released first. Passing nullptr only detaches, and answers false.
bool CSkinWnd::AttachWindow(CWnd* window) {
    Subclass(nullptr);
    m_wnd = window;
    if (!window)
        return false;
    SubclassCWnd(window);
    const DWORD style = window->GetStyle();
    // Read from the old style, because the next statement removes these very bits. WS_CAPTION is
    // WS_BORDER and WS_DLGFRAME together, so the second test rules out a window that has the
    // dialog frame without the border.
    m_sizable = (style & WS_THICKFRAME) && (style & WS_CAPTION) != WS_DLGFRAME;
    window->SetWindowLong(GWL_STYLE, static_cast<std::intptr_t>(style & kFrameStyleMask));
    RECT rect;
    window->GetWindowRect(&rect);
    // The size from before the frame change, which OnShowWindow gives back to the window and
    // OnSize forgets once a normal size has arrived.
    m_pendingWidth = rect.Width();
    m_pendingHeight = rect.Height();
    return true;
}

void CSkinWnd::FreeParts() {
    m_parts.clear();
}

// The old pieces go first, so after any failure the map is empty and the frame has no margins and
// draws nothing. A window entry without a Parts element still counts as loaded.
bool CSkinWnd::LoadParts() {
    FreeParts();
    SkinFile file;
    if (!file.Load(m_skinFile) || !m_wnd)
        return false;
    const SkinFile::WindowMatch match = file.FindWindow(m_wnd->GetClassName(260));
    if (!match.window)
        return false;
    CBitmapEx frame;
    if (!frame.LoadFromFile(m_skinFolder + QLatin1Char('/') +
                            SkinFile::Text(match.window, "Image")))
        return false;
    const tinyxml2::XMLElement* parts = match.window->FirstChildElement("Parts");
    for (const auto* part = parts ? parts->FirstChildElement("Part") : nullptr; part;
         part = part->NextSiblingElement("Part")) {
        // A part without a name ends the list, and those after it are not read; a part that lacks
        // a measure is only skipped itself.
        if (!SkinFile::Has(part, "Name"))
            break;
        if (!SkinFile::Has(part, "Left") || !SkinFile::Has(part, "Top") ||
            !SkinFile::Has(part, "Width") || !SkinFile::Has(part, "Height"))
            continue;
        SkinPart piece;
        piece.number = SkinPartNumberOf(SkinFile::Text(part, "Name"));
        const int left = SkinFile::Extent(part, "Left");
        const int top = SkinFile::Extent(part, "Top");
        piece.rect = {left, top, left + SkinFile::Extent(part, "Width"),
                      top + SkinFile::Extent(part, "Height")};
        piece.posX = SkinFile::Extent(part, "PosX");
        piece.posY = SkinFile::Extent(part, "PosY");
        // With an empty rectangle or a failed cut the piece stays in the map without a picture: it
        // is not drawn, but its size and position still count in the layout.
        if (!piece.rect.IsRectEmpty())
            piece.picture = CutPiece(frame, piece.rect);
        // The last part with a number wins. Unknown names share PART_OTHER, so only the last of
        // them is kept.
        m_parts.insert_or_assign(piece.number, std::move(piece));
    }
    return true;
}

// Both change together, since erasing uses the colour and static controls get the brush. Nothing
// is repainted here.
void CSkinWnd::SetBackground(COLORREF colour) {
    m_backgroundColour = colour;
    m_backgroundBrush.emplace(colour);
}

// The pointer is good until FreeParts or LoadParts empties the map.
const SkinPart* CSkinWnd::GetPart(int number) const {
    const auto found = m_parts.find(number);
    return found == m_parts.end() ? nullptr : &found->second;
}

// Zero for a missing piece lets the layout sums run without a check of their own.
int CSkinWnd::PartWidth(int number) const {
    const SkinPart* part = GetPart(number);
    return part ? part->Width() : 0;
}

int CSkinWnd::PartHeight(int number) const {
    const SkinPart* part = GetPart(number);
    return part ? part->Height() : 0;
}

// Built once and shared by all objects of the class, so it holds member pointers and no object. A
// new handler has to be entered here, or its message goes to the default.
const MessageMap<CSkinWnd>& CSkinWnd::Messages() {
    static const MessageMap<CSkinWnd> map(
        nullptr, {
                     OnMessage(WM_NCCALCSIZE, &CSkinWnd::OnNcCalcSize),
                     OnMessage(WM_NCPAINT, &CSkinWnd::OnNcPaint),
                     OnMessage(WM_NCHITTEST, &CSkinWnd::OnNcHitTest),
                     OnMessage(WM_NCMOUSEMOVE, &CSkinWnd::OnNcMouseMove),
                     OnMessage(WM_NCMOUSELEAVE, &CSkinWnd::OnNcMouseLeave),
                     OnMessage(WM_NCLBUTTONDOWN, &CSkinWnd::OnNcLButtonDown),
                     OnMessage(WM_NCLBUTTONUP, &CSkinWnd::OnNcLButtonUp),
                     OnMessage(WM_NCLBUTTONDBLCLK, &CSkinWnd::OnNcLButtonDblClk),
                     OnMessage(WM_SETCURSOR, &CSkinWnd::OnSetCursor),
                     OnMessage(WM_ACTIVATE, &CSkinWnd::OnActivate),
                     OnMessage(WM_NCACTIVATE, &CSkinWnd::OnNcActivate),
                     OnMessage(WM_SHOWWINDOW, &CSkinWnd::OnShowWindow),
                     OnMessage(WM_GETMINMAXINFO, &CSkinWnd::OnGetMinMaxInfo),
                     OnMessage(WM_SIZE, &CSkinWnd::OnSize),
                     OnMessage(WM_ENTERSIZEMOVE, &CSkinWnd::OnEnterSizeMove),
                     OnMessage(WM_EXITSIZEMOVE, &CSkinWnd::OnExitSizeMove),
                     OnMessage(WM_ERASEBKGND, &CSkinWnd::OnEraseBkgnd),
                     OnMessage(WM_CTLCOLORSTATIC, &CSkinWnd::OnCtlColorStatic),
                     OnMessage(WM_SKIN_CLEAR_EXCLUSIONS, &CSkinWnd::OnClearExclusions),
                     OnMessage(WM_SKIN_ADD_EXCLUSION, &CSkinWnd::OnAddExclusion),
                 });
    return map;
}

LRESULT CSkinWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handlers use m_wnd without testing it and rely on this check.
    if (!m_window || !m_wnd || !m_wnd->IsWindow())
        return 0;
    LRESULT result = 0;
    if (Messages().Dispatch(*this, message, wParam, lParam, &result))
        return result;
    return CallDefault();
}

// Shrinks the window rectangle in place to the client area. The default is not called, so no
// system border is taken off as well.
LRESULT CSkinWnd::OnNcCalcSize(WPARAM, LPARAM lParam) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect)
        return 0;
    rect->left += PartWidth(PART_LEFT);
    rect->right -= PartWidth(PART_RIGHT);
    // The tallest of the three decides: heights of 30, 28 and 32 move the client area down by 32,
    // so no corner reaches into it.
    rect->top +=
        std::max({PartHeight(PART_TOP), PartHeight(PART_TOPLEFT), PartHeight(PART_TOPRIGHT)});
    rect->bottom -= std::max(
        {PartHeight(PART_BOTTOM), PartHeight(PART_BOTTOMLEFT), PartHeight(PART_BOTTOMRIGHT)});
    return 0;
}

// Stretches the whole piece over the target area.
void CSkinWnd::DrawPiece(CDC* dc, int number, int x, int y, int width, int height) const {
    const SkinPart* part = GetPart(number);
    // Sizes of zero or less come up when the corners leave no room: two corners of 60 in a window
    // 100 wide give the top edge a width of -20.
    if (!part || !part->picture || width <= 0 || height <= 0)
        return;
    if (WindowSystem().shapesWindows) {
        // Magenta included: the window's shape hides it.
        part->picture->Draw(dc, x, y, width, height, part->Width(), part->Height());
        return;
    }
    // No shape clips the window: its magenta would show, so the background shows there.
    dc->FillSolidRect(x, y, width, height, m_backgroundColour);
    part->picture->DrawTransparent(dc, x, y, width, height, 0, 0, part->Width(), part->Height(),
                                   kMagenta);
}

// Corners keep their size and the edges stretch between them: at width 400 with top corners of 20
// and 30, the top edge starts at 20 and is 350 wide. Caption and title come last because they lie
// over the edges. Coordinates count from the window's own corner, so the same drawing serves the
// screen, the strip's copy and the shape bitmap.
void CSkinWnd::DrawFrame(CDC* dc, int width, int height) {
    const int topLeftWidth = PartWidth(PART_TOPLEFT);
    const int topRightWidth = PartWidth(PART_TOPRIGHT);
    const int bottomLeftWidth = PartWidth(PART_BOTTOMLEFT);
    const int bottomRightWidth = PartWidth(PART_BOTTOMRIGHT);
    DrawPiece(dc, PART_TOPLEFT, 0, 0, topLeftWidth, PartHeight(PART_TOPLEFT));
    DrawPiece(dc, PART_TOP, topLeftWidth, 0, width - topLeftWidth - topRightWidth,
              PartHeight(PART_TOP));
    DrawPiece(dc, PART_TOPRIGHT, width - topRightWidth, 0, topRightWidth,
              PartHeight(PART_TOPRIGHT));
    DrawPiece(dc, PART_LEFT, 0, PartHeight(PART_TOPLEFT), PartWidth(PART_LEFT),
              height - PartHeight(PART_TOPLEFT) - PartHeight(PART_BOTTOMLEFT));
    DrawPiece(dc, PART_RIGHT, width - PartWidth(PART_RIGHT), PartHeight(PART_TOPRIGHT),
              PartWidth(PART_RIGHT),
              height - PartHeight(PART_TOPRIGHT) - PartHeight(PART_BOTTOMRIGHT));
    DrawPiece(dc, PART_BOTTOMLEFT, 0, height - PartHeight(PART_BOTTOMLEFT), bottomLeftWidth,
              PartHeight(PART_BOTTOMLEFT));
    DrawPiece(dc, PART_BOTTOM, bottomLeftWidth, height - PartHeight(PART_BOTTOM),
              width - bottomLeftWidth - bottomRightWidth, PartHeight(PART_BOTTOM));
    DrawPiece(dc, PART_BOTTOMRIGHT, width - bottomRightWidth, height - PartHeight(PART_BOTTOMRIGHT),
              bottomRightWidth, PartHeight(PART_BOTTOMRIGHT));
    if (const SkinPart* caption = GetPart(PART_CAPTION))
        DrawPiece(dc, PART_CAPTION, caption->posX, caption->posY, caption->Width(),
                  caption->Height());
    DrawCaptionText(dc);
}

void CSkinWnd::DrawCaptionText(CDC* dc) const {
    const SkinPart* place = GetPart(PART_CAPTIONTEXT);
    if (!place || !m_wnd)
        return;
    // A window without a font of its own writes its title in the application's font.
    const CFont* windowFont = m_wnd->GetFont();
    // Face and size stay those of the window's font; only the weight changes.
    LOGFONT description =
        windowFont ? windowFont->GetLogFont() : CFont(QGuiApplication::font()).GetLogFont();
    description.lfWeight = FW_BOLD;
    // Declared before the object that selects it, so it is destroyed after that object has let go
    // of it.
    CFont bold;
    bold.CreateFontIndirect(description);
    // A copy, because DrawText takes a rectangle it may change and the piece must keep its own.
    RECT rect = place->rect;
    const CFontDC selected(dc, &bold);
    const COLORREF oldColour = dc->SetTextColor(kCaptionTextColour);
    dc->DrawText(m_wnd->GetWindowText(), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetTextColor(oldColour);
}

// A button picture holds four states side by side, so the button is a quarter of the piece wide. A
// missing piece gives an empty area, which no point hits.
RECT CSkinWnd::ButtonArea(int number, int width, int height) const {
    const SkinPart* part = GetPart(number);
    if (!part)
        return {};
    // A negative position counts from the right or bottom edge: -30 in a window 400 wide gives
    // 370, so the button follows that edge as the window is resized.
    const int x = part->posX >= 0 ? part->posX : width + part->posX;
    const int y = part->posY >= 0 ? part->posY : height + part->posY;
    return {x, y, x + part->Width() / 4, y + part->Height()};
}

void CSkinWnd::DrawCaptionButtons(CDC* dc, int width, int height) {
    const bool zoomed = m_wnd && m_wnd->IsZoomed();
    const std::pair<int, int> buttons[] = {
        {PART_SYSTEMMENU, m_buttonStates[BUTTON_SYSMENU]},
        {PART_CLOSE, m_buttonStates[BUTTON_CLOSE]},
        {PART_MINIMIZE, m_buttonStates[BUTTON_MINIMIZE]},
        {zoomed ? PART_RESTORE : PART_MAXIMIZE, m_buttonStates[BUTTON_MAXIMIZE]},
    };
    for (const auto& [number, state] : buttons) {
        const SkinPart* part = GetPart(number);
        if (!part || !part->picture)
            continue;
        const RECT area = ButtonArea(number, width, height);
        const int cellWidth = part->Width() / 4;
        // The state number picks the cell: in a piece 80 wide the cells are 20 wide, and state 2
        // is copied from x 40.
        part->picture->DrawTransparent(dc, area.left, area.top, cellWidth, part->Height(),
                                       state * cellWidth, 0, cellWidth, part->Height(), kMagenta);
    }
}

// Only asks for a repaint; the drawing happens when OnNcPaint is called.
void CSkinWnd::RedrawFrame() {
    if (m_wnd)
        m_wnd->RedrawWindow(RDW_FRAME | RDW_INVALIDATE);
}

// Changes the states alone; a caller that wants the change seen has to call RedrawFrame.
void CSkinWnd::ResetButtonStates() {
    std::fill(std::begin(m_buttonStates), std::end(m_buttonStates), STATE_NORMAL);
}

LRESULT CSkinWnd::OnNcPaint(WPARAM, LPARAM) {
    // First, so that whatever the default paints ends up under the skin.
    CallDefault();
    RECT window;
    m_wnd->GetWindowRect(&window);
    const int width = window.Width();
    const int height = window.Height();
    CWindowDC dc(m_wnd);
    const RECT strip{0, 0, width, PartHeight(PART_TOP)};
    // The caption strip changes with every hover: it reaches the screen in one copy.
    dc.ExcludeClipRect(strip);
    DrawFrame(&dc, width, height);
    // The strip must be open again before its finished copy is put on this context, or the clip
    // would keep it off the screen.
    dc.SelectClipRgn(nullptr);
    CMemDC memory(&dc, strip, true);
    // The strip starts at the window's corner, so exclusions in window coordinates fit without a
    // shift. They apply to the strip alone, not to the rest of the frame drawn above.
    for (const RECT& excluded : m_exclusions)
        memory.ExcludeClipRect(excluded);
    DrawFrame(&memory, width, height);
    DrawCaptionButtons(&memory, width, height);
    return 0;
}

// Buttons are tested first, then the sizing grips, then the caption, so a button near the edge
// wins over resizing. Testing also has a side effect: it clears the button states and marks the
// button under the pointer as hovered.
LRESULT CSkinWnd::OnNcHitTest(WPARAM, LPARAM lParam) {
    RECT window;
    m_wnd->GetWindowRect(&window);
    // Tested in window coordinates, where the pieces are.
    const POINT cursor{GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top};
    // Grips are no thicker than the drawn border: a left piece of 3 and a system border of 4 give
    // 3. Without the piece the thickness is 0 and the grips are empty.
    const int gx = std::min(PartWidth(PART_LEFT), GetSystemMetrics(SM_CXFRAME));
    const int gy = std::min(PartHeight(PART_BOTTOM), GetSystemMetrics(SM_CYFRAME));
    ResetButtonStates();
    for (const CaptionButton& button : kCaptionButtons) {
        const RECT area = ButtonArea(button.part, window.Width(), window.Height());
        if (area.PtInRect(cursor)) {
            m_buttonStates[button.button] = STATE_HOVER;
            RedrawFrame();
            return button.hitCode;
        }
    }
    const int L = 0;
    const int T = 0;
    const int R = window.Width();
    const int B = window.Height();
    // In a fixed or maximised window the same edge points fall through to the caption or the
    // client area.
    if (m_sizable && !m_wnd->IsZoomed()) {
        // The edges stop where the corners begin, so with a thickness of 4 in a window 400 wide
        // the left grip covers x 0 to 3 and the right one 396 to 399.
        const struct {
            RECT area;
            int code;
        } grips[] = {
            {{L + gx, T, R - gx, T + gy}, HTTOP},   {{L, T + gy, L + gx, B - gy}, HTLEFT},
            {{R - gx, T + gy, R, B - gy}, HTRIGHT}, {{L + gx, B - gy, R - gx, B}, HTBOTTOM},
            {{R - gx, T, R, T + gy}, HTTOPRIGHT},   {{L, T, L + gx, T + gy}, HTTOPLEFT},
            {{L, B - gy, L + gx, B}, HTBOTTOMLEFT}, {{R - gx, B - gy, R, B}, HTBOTTOMRIGHT},
        };
        for (const auto& grip : grips) {
            if (grip.area.PtInRect(cursor))
                return grip.code;
        }
    }
    const RECT caption{L, T, R, T + PartHeight(PART_TOP)};
    return caption.PtInRect(cursor) ? HTCAPTION : HTCLIENT;
}

LRESULT CSkinWnd::OnNcMouseMove(WPARAM, LPARAM) {
    // A tracking request ends with the one leave message it brings, so it is made once per visit,
    // and OnNcMouseLeave clears the flag for the next.
    if (!m_tracking) {
        m_wnd->TrackMouseEvent(TME_NONCLIENT | TME_LEAVE);
        m_tracking = true;
    }
    return CallDefault();
}

LRESULT CSkinWnd::OnNcMouseLeave(WPARAM, LPARAM) {
    m_tracking = false;
    ResetButtonStates();
    RedrawFrame();
    return 0;
}

// Moves and resizes go to the default, which runs the drag. Other presses stop here, and a caption
// button acts only on release, in OnNcLButtonUp.
LRESULT CSkinWnd::OnNcLButtonDown(WPARAM hitCode, LPARAM) {
    ResetButtonStates();
    // Hit codes are signed 16-bit values, and some are negative, so the low word is narrowed
    // before it is compared.
    const int code = static_cast<std::int16_t>(hitCode & 0xFFFF);
    // A maximised window stays where it is.
    if ((code == HTCAPTION && !m_wnd->IsZoomed()) || IsSizingHitCode(code)) {
        CallDefault();
        return 0;
    }
    for (const CaptionButton& button : kCaptionButtons) {
        if (button.hitCode == code) {
            m_buttonStates[button.button] = STATE_PRESSED;
            RedrawFrame();
        }
    }
    return 0;
}

// The button under the pointer at release decides. It is sent as a system command, so the window
// handles it like the same command from elsewhere; the system menu button goes to the default.
LRESULT CSkinWnd::OnNcLButtonUp(WPARAM hitCode, LPARAM) {
    switch (static_cast<std::int16_t>(hitCode & 0xFFFF)) {
        case HTMINBUTTON:
            m_wnd->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        case HTMAXBUTTON:
            m_wnd->SendMessage(WM_SYSCOMMAND, m_wnd->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
            break;
        case HTCLOSE:
            m_wnd->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        default:
            CallDefault();
            break;
    }
    return 0;
}

LRESULT CSkinWnd::OnNcLButtonDblClk(WPARAM hitCode, LPARAM) {
    // The sizing style itself is gone since AttachWindow, so the remembered flag tells whether the
    // window may be maximised this way.
    if (static_cast<std::int16_t>(hitCode & 0xFFFF) != HTCAPTION || !m_sizable) {
        CallDefault();
        return 0;
    }
    m_wnd->SendMessage(WM_SYSCOMMAND, m_wnd->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
    ResetButtonStates();
    RedrawFrame();
    return 0;
}

LRESULT CSkinWnd::OnSetCursor(WPARAM, LPARAM lParam) {
    CallDefault();
    // Remembered because the message that starts a drag does not say whether it is a move or a
    // resize; DragChangesOpacity asks for this later.
    m_sizingCursor = IsSizingHitCode(static_cast<std::int16_t>(LOWORD(lParam)));
    return 0;
}

LRESULT CSkinWnd::OnActivate(WPARAM, LPARAM) {
    // Position, size and order stay as they are; the frame-changed flag alone has the client area
    // worked out again, through OnNcCalcSize.
    m_wnd->SetWindowPos(
        0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    RedrawFrame();
    CallDefault();
    return 0;
}

LRESULT CSkinWnd::OnNcActivate(WPARAM active, LPARAM) {
    // The frame looks the same active and inactive.
    RedrawFrame();
    // On deactivation the answer must be nonzero, since 0 would refuse the change; on activation
    // the answer is ignored. The default is left out so that it cannot draw a title bar of its
    // own.
    return active ? 0 : 1;
}

// Restores the size saved by AttachWindow. After a normal WM_SIZE both values are 0, so later
// shows leave the user's size alone.
LRESULT CSkinWnd::OnShowWindow(WPARAM show, LPARAM) {
    if (show && (m_pendingWidth > 0 || m_pendingHeight > 0))
        m_wnd->SetWindowPos(0, 0, m_pendingWidth, m_pendingHeight,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    CallDefault();
    return 0;
}

LRESULT CSkinWnd::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
    // Runs first, so that the minimum set below is not overwritten.
    CallDefault();
    // Qt holds a window to its minimum size also against the program's own resizes, where
    // Windows limits only the member's tracking; a window without a sizing border was never
    // tracked, so only sizable windows get the minimum.
    if (auto* limits = reinterpret_cast<MINMAXINFO*>(lParam); limits && m_sizable)
        limits->ptMinTrackSize = {kMinimumWidth, kMinimumHeight};
    return 0;
}

// Draws the frame into a bitmap of the window's size and makes the window's shape from every pixel
// that is not magenta. Where windows cannot be shaped, DrawPiece has already put the background
// colour in place of magenta, so those corners stay in the shape.
LRESULT CSkinWnd::OnSize(WPARAM kind, LPARAM) {
    CallDefault();
    if (m_wnd->IsIconic() || kind == SIZE_MINIMIZED)
        return 0;
    if (m_wnd->IsZoomed()) {
        // The window manager maximises into the work area already (a panel stays visible);
        // moving the window there too would make it drop the maximised state.
        m_wnd->SetWindowRgn(std::nullopt, true);
        return 0;
    }
    m_pendingWidth = 0;
    m_pendingHeight = 0;
    RECT window;
    m_wnd->GetWindowRect(&window);
    CBitmap shape;
    // Without a bitmap the window keeps the shape it had.
    if (!shape.CreateBitmap(window.Width(), window.Height()))
        return 0;
    {
        // The inner block ends the context before the bitmap is read for the region.
        CCompatibleDC dc(nullptr, &shape);
        DrawFrame(&dc, window.Width(), window.Height());
    }
    CRgnEx region;
    region.CreateFromBitmap(&shape);
    // The window takes the region over; if there is none, it is left without a shape, as when
    // maximised.
    m_wnd->SetWindowRgn(region.Detach(), true);
    return 0;
}

bool CSkinWnd::DragChangesOpacity() const {
    // A window system that keeps the opacity to itself refuses it (Wayland).
    return CSystemInfo::Instance().IsWindowsXPOrLater() && !m_sizingCursor &&
           WindowSystem().setsOpacity;
}

// Acts on the window only when the state changes, so a repeated call does not repaint it again.
void CSkinWnd::ShowDragging(bool dragging) {
    if (!DragChangesOpacity())
        return;
    if (dragging != m_translucent) {
        if (dragging) {
            // The layered style has to be there before an alpha can be set; taking it away again
            // makes the window opaque.
            m_wnd->ModifyStyleEx(0, WS_EX_LAYERED);
            m_wnd->SetLayeredWindowAttributes(0, kDragOpacity, LWA_ALPHA);
        } else {
            m_wnd->ModifyStyleEx(WS_EX_LAYERED, 0);
        }
        m_wnd->RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    m_translucent = dragging;
    // The next mouse move over the frame then asks for a leave message anew, whatever became of
    // the earlier request during the drag.
    m_tracking = false;
}

LRESULT CSkinWnd::OnEnterSizeMove(WPARAM, LPARAM) {
    const LRESULT result = CallDefault();
    ShowDragging(true);
    return result;
}

LRESULT CSkinWnd::OnExitSizeMove(WPARAM, LPARAM) {
    const LRESULT result = CallDefault();
    ShowDragging(false);
    return result;
}

// Answers 1 also without a context, which tells the sender that nothing is left to erase.
LRESULT CSkinWnd::OnEraseBkgnd(WPARAM wParam, LPARAM) {
    auto* dc = reinterpret_cast<CDC*>(wParam);
    if (!dc)
        return 1;
    RECT client;
    m_wnd->GetClientRect(&client);
    // Only children that cover their area themselves are left out: a Qt control is mostly
    // see-through, and the colour must be there behind it.
    for (const QWidget* child :
         m_wnd->GetClientWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() &&
            (child->autoFillBackground() || child->testAttribute(Qt::WA_OpaquePaintEvent)))
            dc->ExcludeClipRect(RECT::FromQRect(child->geometry()).Intersect(client));
    }
    // Comes after the exclusions, so opaque children are not painted over and do not flicker.
    dc->FillSolidRect(client, m_backgroundColour);
    return 1;
}

LRESULT CSkinWnd::OnCtlColorStatic(WPARAM wParam, LPARAM) {
    // Runs first, so the background colour set next is the one that stays.
    CallDefault();
    if (auto* dc = reinterpret_cast<CDC*>(wParam))
        dc->SetBkColor(m_backgroundColour);
    // The brush remains this object's own; the receiver may use it but not delete it. The answer
    // is 0 while there is no brush.
    return m_backgroundBrush ? reinterpret_cast<LRESULT>(&*m_backgroundBrush) : 0;
}

// Sent before a new set of exclusions, since adding only appends. Neither message repaints the
// frame.
LRESULT CSkinWnd::OnClearExclusions(WPARAM, LPARAM) {
    m_exclusions.clear();
    return 0;
}

LRESULT CSkinWnd::OnAddExclusion(WPARAM, LPARAM lParam) {
    // The rectangle is copied, so the sender's may be a temporary. A null pointer is ignored, and
    // a duplicate only excludes the same area twice.
    if (const auto* rect = reinterpret_cast<const RECT*>(lParam))
        m_exclusions.push_back(*rect);
    return 0;
}

}  // namespace Ux
