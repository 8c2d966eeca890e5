#include "ui/edit/SkinEdit.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <limits>

#include "ui/draw/DrawHelper.h"
#include "ui/gdi/PaintDC.h"
#include "ui/wnd/DropFiles.h"

namespace Ux {

namespace {

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

}  // namespace

CSkinEdit::CSkinEdit(QWidget* parent) : QLineEdit(parent), CWnd(this) {
    SetClassName(QStringLiteral("Edit"));
    SetExists(true);
    // The box draws its own border around the text line.
    setFrame(false);
    // Hover follows the pointer without a button held.
    setMouseTracking(true);
    RecalcFrame();
}

CSkinEdit::~CSkinEdit() = default;

bool CSkinEdit::Create(DWORD style, const RECT& rect, QWidget* parent, UINT id) {
    PlaceChild(parent, style, rect, static_cast<int>(id));
    InitEdit();
    setVisible(style & WS_VISIBLE);
    return true;
}

void CSkinEdit::PreSubclassWindow() {
    InitEdit();
}

void CSkinEdit::InitEdit() {
    ModifyStyle(WS_BORDER, 0);
    ModifyStyleEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE, 0);
    // The template's edit styles, which the line edit keeps as its own settings.
    const DWORD style = GetStyle();
    setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    setReadOnly(style & ES_READONLY);
    Qt::Alignment alignment = Qt::AlignLeft;
    if (style & ES_CENTER)
        alignment = Qt::AlignHCenter;
    else if (style & ES_RIGHT)
        alignment = Qt::AlignRight;
    setAlignment(alignment | Qt::AlignVCenter);
    RecalcFrame();
}

void CSkinEdit::SetLimitText(UINT limit) {
    SendMessage(EM_LIMITTEXT, limit, 0);
}

UINT CSkinEdit::GetLimitText() const {
    return static_cast<UINT>(Ux::SendMessage(const_cast<CSkinEdit*>(this), EM_GETLIMITTEXT));
}

void CSkinEdit::SetSel(int start, int end) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
}

void CSkinEdit::GetSel(int& start, int& end) const {
    DWORD first = 0;
    DWORD last = 0;
    Ux::SendMessage(const_cast<CSkinEdit*>(this), EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                    reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

void CSkinEdit::ReplaceSel(const QString& text) {
    SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&text));
}

void CSkinEdit::Cut() {
    SendMessage(WM_CUT);
}

void CSkinEdit::Copy() {
    SendMessage(WM_COPY);
}

void CSkinEdit::Paste() {
    SendMessage(WM_PASTE);
}

void CSkinEdit::Clear() {
    SendMessage(WM_CLEAR);
}

const WndMessageMap* CSkinEdit::GetMessageMap() const {
    static const WndMessageMap map(CWnd::GetMessageMap(),
                                   {
                                       OnMessage(WM_CLEAR, &CSkinEdit::OnClear),
                                       OnMessage(WM_CUT, &CSkinEdit::OnCut),
                                       OnMessage(WM_COPY, &CSkinEdit::OnCopy),
                                       OnMessage(WM_PASTE, &CSkinEdit::OnPaste),
                                       OnMessage(EM_LIMITTEXT, &CSkinEdit::OnLimitText),
                                       OnMessage(EM_GETLIMITTEXT, &CSkinEdit::OnGetLimitText),
                                       OnMessage(EM_GETSEL, &CSkinEdit::OnGetSel),
                                       OnMessage(EM_SETSEL, &CSkinEdit::OnSetSel),
                                       OnMessage(EM_REPLACESEL, &CSkinEdit::OnReplaceSel),
                                       OnMessage(WM_NCCALCSIZE, &CSkinEdit::OnNcCalcSize),
                                       OnMessage(WM_NCPAINT, &CSkinEdit::OnNcPaint),
                                   });
    return &map;
}

LRESULT CSkinEdit::OnCut(WPARAM, LPARAM) {
    if (!hasSelectedText())
        return 0;
    SendMessage(WM_COPY);
    // A read-only box keeps its text.
    if (!isReadOnly()) {
        const QString nothing;
        SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&nothing));
    }
    return 0;
}

LRESULT CSkinEdit::OnCopy(WPARAM, LPARAM) {
    // The line edit copies only what it shows as typed, never a password.
    if (hasSelectedText() && echoMode() == QLineEdit::Normal)
        QLineEdit::copy();
    return 0;
}

LRESULT CSkinEdit::OnPaste(WPARAM, LPARAM) {
    // What does not fit the limit is left out as it is inserted.
    if (!isReadOnly())
        QLineEdit::paste();
    return 0;
}

LRESULT CSkinEdit::OnClear(WPARAM, LPARAM) {
    if (!hasSelectedText())
        return 0;
    QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &remove);
    return 0;
}

LRESULT CSkinEdit::OnLimitText(WPARAM limit, LPARAM) {
    constexpr WPARAM kMost = std::numeric_limits<int>::max();
    setMaxLength(static_cast<int>(limit == 0 ? kMost : std::min(limit, kMost)));
    return 0;
}

LRESULT CSkinEdit::OnGetLimitText(WPARAM, LPARAM) {
    return maxLength();
}

LRESULT CSkinEdit::OnGetSel(WPARAM start, LPARAM end) {
    const int first = hasSelectedText() ? selectionStart() : cursorPosition();
    const int last = hasSelectedText() ? selectionEnd() : cursorPosition();
    if (start)
        *reinterpret_cast<DWORD*>(start) = static_cast<DWORD>(first);
    if (end)
        *reinterpret_cast<DWORD*>(end) = static_cast<DWORD>(last);
    return static_cast<LRESULT>(MAKELPARAM(std::min(first, 0xFFFF), std::min(last, 0xFFFF)) &
                                0xFFFFFFFF);
}

LRESULT CSkinEdit::OnSetSel(WPARAM start, LPARAM end) {
    const int length = static_cast<int>(text().size());
    const int first = static_cast<int>(static_cast<INT_PTR>(start));
    if (first < 0) {
        deselect();
        return 0;
    }
    const int last = end < 0 ? length : static_cast<int>(std::min<LPARAM>(end, length));
    const int from = std::min(first, length);
    // The caret goes to the end given last, as the system's edit puts it.
    setSelection(from, last - from);
    return 0;
}

LRESULT CSkinEdit::OnReplaceSel(WPARAM, LPARAM text) {
    insert(text ? *reinterpret_cast<const QString*>(text) : QString());
    return 0;
}

LRESULT CSkinEdit::OnNcCalcSize(WPARAM, LPARAM params) {
    Default();
    RECT& rect = reinterpret_cast<NCCALCSIZE_PARAMS*>(params)->rgrc[0];
    const RECT window = rect;
    rect.InflateRect(-1, -1);
    if (GetStyle() & ES_MULTILINE) {
        m_upperStrip = m_lowerStrip = {};
        return 0;
    }
    // The text line, one character high, in the middle of the box; an odd row left over goes
    // above it, so the line is never a row short of the character.
    const QFontMetrics metrics(font());
    const int spare = rect.Height() - std::max(0, metrics.leading()) - metrics.height();
    rect.top += spare - spare / 2;
    rect.bottom -= spare / 2;
    // The strips fill what lies between the border and the text line, no more: a strip over
    // the text line's last row would paint over the text.
    const int width = window.Width();
    const int height = window.Height();
    m_upperStrip = {1, 1, width - 1, rect.top - window.top};
    m_lowerStrip = {1, rect.bottom - window.top, width - 1, height - 1};
    return 0;
}

LRESULT CSkinEdit::OnNcPaint(WPARAM, LPARAM) {
    Default();
    if (m_frameDC)
        DrawEditFrame(m_frameDC, 0, 0, width(), height());
    else
        update();
    return 0;
}

void CSkinEdit::RecalcFrame() {
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = {0, 0, width(), height()};
    SendMessage(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
    m_textRect = params.rgrc[0];
    setTextMargins(std::max(0, m_textRect.left), std::max(0, m_textRect.top),
                   std::max(0, width() - m_textRect.right),
                   std::max(0, height() - m_textRect.bottom));
    update();
}

void CSkinEdit::DrawEditFrame(CDC* dc, int left, int top, int right, int bottom) {
    if (!(GetStyle() & ES_MULTILINE)) {
        dc->FillSolidRect(m_upperStrip, m_backgroundColour);
        dc->FillSolidRect(m_lowerStrip, m_backgroundColour);
    }
    CDrawHelper::Instance().DrawBorder(
        dc, (m_hover || m_focused) ? m_hoverBorderColour : m_borderColour, left, top, right,
        bottom);
}

const CBrush* CSkinEdit::CtlColor(CDC* dc) {
    dc->SetTextColor(m_textColour);
    dc->SetBkColor(m_backgroundColour);
    // Made from the colour as it is now, so a colour the dialog sets shows everywhere.
    m_backgroundBrush.CreateSolidBrush(m_backgroundColour);
    return &m_backgroundBrush;
}

void CSkinEdit::paintEvent(QPaintEvent* event) {
    {
        CPaintDC dc(this, event);
        const CBrush* brush = CtlColor(&dc);
        QPalette colours = palette();
        colours.setColor(QPalette::Base, ToQColor(brush->Colour()));
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            colours.setColor(group, QPalette::Text, ToQColor(dc.GetTextColor()));
        if (colours != palette())
            setPalette(colours);
        dc.FillRect({0, 0, width(), height()}, *brush);
    }
    QLineEdit::paintEvent(event);
    CPaintDC dc(this, event);
    m_frameDC = &dc;
    SendMessage(WM_NCPAINT);
    m_frameDC = nullptr;
}

void CSkinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    RecalcFrame();
}

void CSkinEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        RecalcFrame();
}

void CSkinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_focused = true;
    update();
}

void CSkinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    m_focused = false;
    update();
}

void CSkinEdit::SetHover(bool hover) {
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

void CSkinEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    SetHover(m_textRect.PtInRect({at.x(), at.y()}));
    QLineEdit::mouseMoveEvent(event);
}

void CSkinEdit::leaveEvent(QEvent* event) {
    SetHover(false);
    QLineEdit::leaveEvent(event);
}

void CSkinEdit::keyPressEvent(QKeyEvent* event) {
    UINT message = 0;
    if (event->matches(QKeySequence::Cut))
        message = WM_CUT;
    else if (event->matches(QKeySequence::Copy))
        message = WM_COPY;
    else if (event->matches(QKeySequence::Paste))
        message = WM_PASTE;
    if (message) {
        SendMessage(message);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CSkinEdit::AcceptsFiles(const QMimeData* data) const {
    return (GetExStyle() & WS_EX_ACCEPTFILES) && !LocalFiles(data).isEmpty();
}

void CSkinEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsFiles(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    // Files are for boxes that take them, not text to type.
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void CSkinEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsFiles(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void CSkinEdit::dropEvent(QDropEvent* event) {
    if (!AcceptsFiles(event->mimeData())) {
        if (LocalFiles(event->mimeData()).isEmpty())
            QLineEdit::dropEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const DROPFILES drop{LocalFiles(event->mimeData()), {at.x(), at.y()}};
    // The dialog handles the files, not the box they were dropped on.
    const CWnd* dialog = GetParent();
    Ux::SendMessage(dialog ? dialog->GetWidget() : parentWidget(), WM_DROPFILES,
                    reinterpret_cast<WPARAM>(&drop), 0);
    event->acceptProposedAction();
}

}  // namespace Ux
