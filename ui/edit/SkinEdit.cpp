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
    constexpr UINT kMost = std::numeric_limits<int>::max();
    setMaxLength(static_cast<int>(limit == 0 ? kMost : std::min(limit, kMost)));
}

UINT CSkinEdit::GetLimitText() const {
    return static_cast<UINT>(maxLength());
}

void CSkinEdit::SetSel(int start, int end) {
    if (start < 0) {
        deselect();
        return;
    }
    const int length = static_cast<int>(text().size());
    const int last = end < 0 ? length : std::min(end, length);
    const int from = std::min(start, length);
    // The caret goes to the end given last, as the system's edit puts it.
    setSelection(from, last - from);
}

void CSkinEdit::GetSel(int& start, int& end) const {
    start = hasSelectedText() ? selectionStart() : cursorPosition();
    end = hasSelectedText() ? selectionEnd() : cursorPosition();
}

void CSkinEdit::ReplaceSel(const QString& text) {
    insert(text);
}

void CSkinEdit::Cut() {
    if (!hasSelectedText())
        return;
    Copy();
    // A read-only box keeps its text.
    if (!isReadOnly())
        ReplaceSel(QString());
}

void CSkinEdit::Copy() {
    // The line edit copies only what it shows as typed, never a password.
    if (hasSelectedText() && echoMode() == QLineEdit::Normal)
        QLineEdit::copy();
}

void CSkinEdit::Paste() {
    // What does not fit the limit is left out as it is inserted.
    if (!isReadOnly())
        QLineEdit::paste();
}

void CSkinEdit::Clear() {
    if (!hasSelectedText())
        return;
    QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &remove);
}

RECT CSkinEdit::PlaceTextLine(const RECT& window) {
    RECT rect = window;
    rect.InflateRect(-1, -1);
    if (GetStyle() & ES_MULTILINE) {
        m_upperStrip = m_lowerStrip = {};
        return rect;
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
    return rect;
}

void CSkinEdit::RecalcFrame() {
    m_textRect = PlaceTextLine({0, 0, width(), height()});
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
    DrawEditFrame(&dc, 0, 0, width(), height());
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
    void (CSkinEdit::*step)() = nullptr;
    if (event->matches(QKeySequence::Cut))
        step = &CSkinEdit::Cut;
    else if (event->matches(QKeySequence::Copy))
        step = &CSkinEdit::Copy;
    else if (event->matches(QKeySequence::Paste))
        step = &CSkinEdit::Paste;
    if (step) {
        (this->*step)();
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
