#include "ui/dialog/DialogEx.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>

#include "ui/dialog/DialogControls.h"
#include "ui/wnd/NonClientArea.h"
#include "ui/wnd/WndClass.h"

namespace Ux {

CDialogEx::CDialogEx(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QWidget(parent, Qt::Window), CWnd(this), m_template(dialogTemplate) {
    // Made once the pointer holds null: making it sends the dialog events already.
    m_nonClient = std::make_unique<NonClientArea>(this);
    SetNonClientArea(m_nonClient.get());
}

CDialogEx::~CDialogEx() {
    DestroyWindow();
    SetNonClientArea(nullptr);
    // The client area's removal reaches event() while the frame goes: reset() clears the
    // pointer first.
    m_nonClient.reset();
}

bool CDialogEx::CreateDialogWindow(QWidget* parent) {
    if (IsWindow())
        return false;
    WNDCLASS windowClass;
    if (!GetClassInfo(m_template.className.isEmpty() ? kDialogClassName : m_template.className,
                      &windowClass))
        return false;
    if (parent && parent != parentWidget())
        setParent(parent, windowFlags());

    SetClassName(windowClass.lpszClassName);
    SetDlgCtrlID(m_template.id);
    if ((m_template.style & DS_SETFONT) && !m_template.fontName.isEmpty())
        SetFont(CreateDialogFont(m_template.fontName, m_template.pointSize, m_template.weight,
                                 m_template.italic));
    else
        SetFont(CFont(QApplication::font()));
    m_baseUnits = GetDialogBaseUnits(GetFont()->Font());
    setWindowTitle(m_template.caption);
    m_ended = false;
    m_result = 0;
    m_placed = false;
    setAttribute(Qt::WA_Moved, false);

    SetExists(true);
    SetStyles(m_template.style & ~WS_VISIBLE, m_template.exStyle);
    const QRect area =
        MapDialogItem(m_template.x, m_template.y, m_template.cx, m_template.cy, m_baseUnits);
    m_nonClient->Resize(area.size());
    m_controls =
        std::make_unique<DialogControls>(this, GetClientWidget(), m_template.items, m_baseUnits);

    // Through the application, so its filters (the skin manager's hook) see it first.
    const LRESULT focusDefault =
        SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(m_controls->FirstTabStop()), 0);
    if (focusDefault && m_controls)
        if (QWidget* first = m_controls->FirstTabStop())
            first->setFocus();
    return true;
}

INT_PTR CDialogEx::DoModal() {
    if (!CreateDialogWindow(parentWidget()))
        return -1;
    const QPointer<CDialogEx> self(this);
    if (!m_ended) {
        if (parentWidget())
            setWindowModality(Qt::WindowModal);
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        if (!self)
            return IDCANCEL;
        m_loop = nullptr;
        setWindowModality(Qt::NonModal);
    }
    const int result = m_result;
    DestroyWindow();
    return result;
}

bool CDialogEx::Create(QWidget* parent) {
    if (!CreateDialogWindow(parent ? parent : parentWidget()))
        return false;
    if ((m_template.style & WS_VISIBLE) && !m_ended)
        ShowWindow(SW_SHOW);
    return true;
}

void CDialogEx::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    ShowWindow(SW_HIDE);
    if (m_loop)
        m_loop->exit();
    emit finished(result);
}

bool CDialogEx::DestroyWindow() {
    if (!IsWindow())
        return false;
    if (m_loop)
        m_loop->exit();
    hide();
    SendMessage(WM_DESTROY);
    KillAllTimers();
    m_controls.reset();
    SetWindowRgn(std::nullopt, false);
    setWindowOpacity(1.0);
    SendMessage(WM_NCDESTROY);
    SetExists(false);
    m_nonClient->WindowDestroyed();
    // The window system's window goes too; the next Create makes a new one.
    destroy(true, true);
    return true;
}

bool CDialogEx::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return true;
}

QWidget* CDialogEx::GetClientWidget() const {
    return m_nonClient->Client();
}

bool CDialogEx::BindControl(int id, QWidget& control) {
    return m_controls && m_controls->Bind(id, control);
}

bool CDialogEx::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialogEx::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void CDialogEx::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialogEx::DoDataExchange(CDataExchange*) {}

const WndMessageMap* CDialogEx::GetMessageMap() const {
    static const WndMessageMap map(CWnd::GetMessageMap(),
                                   {
                                       OnMessage(WM_INITDIALOG, &CDialogEx::OnWmInitDialog),
                                       OnCommand(IDOK, &CDialogEx::OnOK),
                                       OnCommand(IDCANCEL, &CDialogEx::OnCancel),
                                   });
    return &map;
}

LRESULT CDialogEx::OnWmInitDialog(WPARAM, LPARAM) {
    return OnInitDialog() ? 1 : 0;
}

LRESULT CDialogEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // A dialog's close is its cancel command.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

bool CDialogEx::event(QEvent* event) {
    const bool firstShow = event->type() == QEvent::Show && !event->spontaneous();
    // Events come before the frame exists too: the client area's arrival while it is made.
    if (m_nonClient && m_nonClient->TranslateEvent(event))
        return true;
    const bool handled = QWidget::event(event);
    if (firstShow)
        PlaceOnFirstShow();
    return handled;
}

void CDialogEx::PlaceOnFirstShow() {
    if (m_placed)
        return;
    m_placed = true;
    if (testAttribute(Qt::WA_Moved))
        return;
    // Centred on a visible parent, else on the screen, as DS_CENTER places a dialog.
    const QWidget* owner = parentWidget();
    QRect area;
    if (owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (const QScreen* screen =
                 this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    const QSize size = frameGeometry().size();
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void CDialogEx::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_controls)
                SendMessage(
                    WM_COMMAND,
                    MAKEWPARAM(static_cast<unsigned>(m_controls->DefaultButtonId()), BN_CLICKED),
                    0);
            return;
        case Qt::Key_Escape:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace Ux
