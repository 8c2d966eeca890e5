#include "ui/notifier/TaskbarNotifier.h"

#include <tinyxml2.h>

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/files/RegularFile.h"
#include "platform/system/TickCount.h"
#include "platform/text/Codec.h"
#include "ui/draw/BrushDC.h"
#include "ui/draw/FontDC.h"
#include "ui/draw/MemDC.h"
#include "ui/draw/PenDC.h"
#include "ui/gdi/PaintDC.h"
#include "ui/notifier/DisplaySignal.h"
#include "ui/skin/SkinFile.h"
#include "ui/wnd/MainWnd.h"
#include "ui/wnd/NetWmState.h"
#include "ui/wnd/WindowSystem.h"
#include "ui/wnd/WndClass.h"

namespace Ux {

namespace {

const QString kNotifierClassName = QStringLiteral("CTaskbarNotifier");
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr int kHoverTime = 50;
constexpr int kCycleSleep = 100;
constexpr int kFadeTime = 500;
constexpr int kSlideInTime = 200;
constexpr int kSlideOutTime = 100;

// The default look: a title band with the close button, the message below.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 112;
constexpr RECT kDefaultCloseButton{kDefaultWidth - 22, 6, kDefaultWidth - 6, 22};
constexpr RECT kDefaultTitle{10, 1, kDefaultWidth - 28, 27};
constexpr RECT kDefaultMessage{10, 36, kDefaultWidth - 10, kDefaultHeight - 10};

// atoi's reading (blanks, a sign, digits; 0 for anything else), kept within int.
int readNumber(const char* text) {
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The rectangle of an element with all of Left, Top, Width and Height.
bool readRect(const tinyxml2::XMLElement* element, RECT* rect) {
    if (!element)
        return false;
    const char* left = element->Attribute("Left");
    const char* top = element->Attribute("Top");
    const char* width = element->Attribute("Width");
    const char* height = element->Attribute("Height");
    if (!left || !top || !width || !height)
        return false;
    rect->left = SkinFile::OnScreen(readNumber(left));
    rect->top = SkinFile::OnScreen(readNumber(top));
    rect->right = rect->left + SkinFile::OnScreen(readNumber(width));
    rect->bottom = rect->top + SkinFile::OnScreen(readNumber(height));
    return true;
}

}  // namespace

CTaskbarNotifier::CTaskbarNotifier()
    : QWidget(nullptr), CWnd(this), m_signal(std::make_unique<DisplaySignal>()) {
    m_hoverTimer = std::make_unique<QTimer>();
    m_hoverTimer->setSingleShot(true);
    connect(m_hoverTimer.get(), &QTimer::timeout, this, [this] {
        if (underMouse())
            SetMouseOver(true);
    });
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { StepAnimation(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, &CTaskbarNotifier::FinishAnimation);
}

CTaskbarNotifier::~CTaskbarNotifier() {
    DestroyWindow();
    StopDisplayCycle();
}

bool CTaskbarNotifier::CreateNotifierWindow(QWidget* owner) {
    if (IsWindow())
        return false;
    m_owner = owner;
    RegisterClass({kNotifierClassName, QString(), 0});
    SetClassName(kNotifierClassName);
    SetStyles(WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOPMOST);
    // Top-most, off the taskbar and never focused: a notification the window manager keeps
    // above the others without handing it the keyboard.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus;
    // Where the manager would not leave it at the bottom right, it is not managed at all: an
    // override-redirect window stays where it is put, above the managed ones, and no manager
    // ever focuses it.
    if (!WindowSystem().managerKeepsPlaces)
        flags |= Qt::X11BypassWindowManagerHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Painting covers the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setGeometry(0, 0, 0, 0);
    // Set on the native window, which Qt applies only once it exists.
    winId();
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    SetExists(true);
    CreateLook();
    return true;
}

bool CTaskbarNotifier::DestroyWindow() {
    if (!IsWindow())
        return false;
    StopDisplayCycle();
    SendMessage(WM_DESTROY);
    KillAllTimers();
    m_hoverTimer->stop();
    SetExists(false);
    destroy();
    return true;
}

void CTaskbarNotifier::SetShownCallback(ShownCallback callback, LPARAM user) {
    std::lock_guard lock(m_callbackMutex);
    m_shownCallback = std::move(callback);
    m_callbackUser = user;
}

bool CTaskbarNotifier::LoadNotifierSkins(const QString& path) {
    m_skins.clear();
    const QFileInfo file(path);
    const std::optional<QByteArray> bytes = platform::readRegularFile(path, SkinFile::kMaxFileSize);
    tinyxml2::XMLDocument document;
    if (!bytes ||
        document.Parse(bytes->constData(), size_t(bytes->size())) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* skin = document.FirstChildElement("Skin");
    const tinyxml2::XMLElement* controls = skin ? skin->FirstChildElement("Controls") : nullptr;
    const tinyxml2::XMLElement* notifiers =
        controls ? controls->FirstChildElement("TaskbarNotifiers") : nullptr;
    if (!notifiers)
        return false;

    const QString folder = file.path() + QLatin1Char('/');
    for (const tinyxml2::XMLElement* element = notifiers->FirstChildElement("TaskbarNotifier");
         element; element = element->NextSiblingElement("TaskbarNotifier")) {
        const char* name = element->Attribute("Name");
        const char* image = element->Attribute("Image");
        RECT area;
        if (!name || !image || !readRect(element, &area))
            continue;
        const QString picture = folder + platform::fromAnsi(image);
        if (!QFileInfo(picture).isFile() || *name == '\0')
            continue;

        auto entry = std::make_unique<NotifierSkin>();
        const char* enableLink = element->Attribute("EnableLink");
        entry->m_bEnableLink = enableLink && std::string_view(enableLink) == "True";
        CBitmapEx source;
        if (source.LoadFromFile(picture))
            entry->m_bitmap.CopyFrom(&source, area);
        readRect(element->FirstChildElement("CloseButton"), &entry->m_rcCloseBtn);
        readRect(element->FirstChildElement("Message"), &entry->m_rcText);
        readRect(element->FirstChildElement("Title"), &entry->m_rcTitle);
        m_skins[platform::fromAnsi(name)] = std::move(entry);
    }
    return true;
}

quint64 CTaskbarNotifier::ShowPopup(const QString& look, const QString& title,
                                    const QString& message, const QString& link) {
    if (!IsWindow())
        return 0;
    StopDisplayCycle();
    ++m_popup;

    const auto found = m_skins.find(look);
    m_lookName = found != m_skins.end() ? look : QString();
    m_title = title;
    m_message = message;
    m_link = link;
    QSize size(kDefaultWidth, kDefaultHeight);
    if (found != m_skins.end()) {
        const NotifierSkin& skin = *found->second;
        m_bEnableLink = skin.m_bEnableLink;
        m_rcCloseBtn = skin.m_rcCloseBtn;
        m_rcText = skin.m_rcText;
        m_rcTitle = skin.m_rcTitle;
        // A picture that could not be read leaves its texts at the default size.
        if (skin.m_bitmap.HasBitmap())
            size = QSize(skin.m_bitmap.GetSize().cx, skin.m_bitmap.GetSize().cy);
    } else {
        SetDefaultLook();
    }
    m_animationStyle = m_nextAnimationStyle;
    m_displayTime = m_nextDisplayTime;
    m_bMouseOver = false;
    m_bTracking = false;
    m_pointerInside = false;
    // The class's cursor until the pointer's next move asks again: no hand left from the last.
    setCursor(Qt::ArrowCursor);
    resize(size);
    PlaceAtBottomRight();
    update();

    m_signal->reset();
    m_firstRequestOfCycle = m_lastRequest.load() + 1;
    m_finished.exchange(0);
    m_displayState.exchange(STATE_START_REQUESTED);
    m_displayThread.Start(true, &CTaskbarNotifier::DisplayThreadMain, this);
    return m_popup;
}

void CTaskbarNotifier::SetDefaultLook() {
    // Its message is what the member clicks to open the link.
    m_bEnableLink = true;
    m_rcCloseBtn = kDefaultCloseButton;
    m_rcText = kDefaultMessage;
    m_rcTitle = kDefaultTitle;
}

void CTaskbarNotifier::PlaceAtBottomRight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
}

LRESULT CTaskbarNotifier::OnPopupShown() {
    ShownCallback callback;
    LPARAM user = 0;
    {
        std::lock_guard lock(m_callbackMutex);
        callback = m_shownCallback;
        user = m_callbackUser;
    }
    return callback ? callback(m_title, m_message, m_link, user) : 0;
}

unsigned CTaskbarNotifier::DisplayThreadMain(void* notifier) {
    auto* self = static_cast<CTaskbarNotifier*>(notifier);
    const quint64 popup = self->m_popup;
    self->RunDisplayCycle();
    QMetaObject::invokeMethod(
        self, [self, popup] { self->OnCycleEnded(popup); }, Qt::QueuedConnection);
    return 0;
}

void CTaskbarNotifier::OnCycleEnded(quint64 popup) {
    // A later popup took its place: this one was ended by that popup's start.
    if (popup != m_popup)
        return;
    if (m_animation.state() == QAbstractAnimation::Running && !m_animationShows) {
        m_goneAfterHide = popup;
        return;
    }
    emit PopupGone(popup);
}

void CTaskbarNotifier::RunDisplayCycle() {
    if (m_finished.load())
        return;
    bool held = false;
    for (;;) {
        if (m_displayState.load() == STATE_START_REQUESTED) {
            m_displayState.exchange(STATE_SHOWING);
            m_startTick = platform::tickCount();
            if (!Animate(true))
                return;
            OnPopupShown();
            const quint64 popup = m_popup;
            QMetaObject::invokeMethod(
                this, [this, popup] { emit PopupShown(popup); }, Qt::QueuedConnection);
        }
        // While the pointer rests on the popup its time stands; it counts from the leave.
        if (m_displayState.load() == STATE_SHOWING) {
            if (m_pointerInside.load()) {
                m_startTick = platform::tickCount();
                held = true;
            } else if (held) {
                m_startTick = m_leaveTick.load();
                held = false;
            }
        }
        if (m_displayState.load() == STATE_SHOWING &&
            platform::ticksBetween(m_startTick, platform::tickCount()) >= m_displayTime)
            m_displayState.exchange(STATE_CLOSING);
        if (m_displayState.load() == STATE_CLOSING) {
            m_finished.exchange(1);
            m_displayState.exchange(STATE_IDLE);
            Animate(false);
            return;
        }
        if (!m_signal->sleep(kCycleSleep) || m_finished.load())
            return;
    }
}

bool CTaskbarNotifier::Animate(bool show) {
    const std::uint64_t request = m_lastRequest.fetch_add(1) + 1;
    QMetaObject::invokeMethod(
        this, [this, show, request] { OnAnimate(show, request); }, Qt::QueuedConnection);
    return m_signal->waitForAnimation(request);
}

void CTaskbarNotifier::StopDisplayCycle() {
    m_finished.exchange(1);
    m_displayState.exchange(STATE_IDLE);
    m_signal->stop();
    m_displayThread.Stop();
    // What the stopped cycle asked for and the window's thread has not seen yet is dropped.
    m_firstRequestOfCycle = m_lastRequest.load() + 1;
    m_animation.stop();
    m_animationRequest = 0;
    m_goneAfterHide = 0;
    m_pointerInside = false;
    hide();
    clearMask();
    m_slideOffset = 0;
}

void CTaskbarNotifier::OnAnimate(bool show, std::uint64_t request) {
    // From a cycle that was stopped.
    if (request < m_firstRequestOfCycle)
        return;
    if (!show && m_animation.state() == QAbstractAnimation::Running && !m_animationShows) {
        // The close button started it already.
        m_animationRequest = request;
        return;
    }
    if (!show && !isVisible()) {
        m_signal->animationEnded(request);
        return;
    }
    StartAnimation(show, request);
}

void CTaskbarNotifier::StartAnimation(bool show, std::uint64_t request) {
    const bool running = m_animation.state() == QAbstractAnimation::Running;
    const qreal from = show ? 0.0 : (running ? m_animation.currentValue().toReal() : 1.0);
    m_animation.stop();
    m_animationShows = show;
    m_animationRequest = request;
    const bool slide = m_animationStyle == ANIMATION_SLIDE;
    m_animation.setDuration(slide ? (show ? kSlideInTime : kSlideOutTime) : kFadeTime);
    m_animation.setStartValue(from);
    m_animation.setEndValue(show ? 1.0 : 0.0);
    if (show) {
        SetOpacity(slide ? 1.0 : 0.0);
        StepAnimation(0.0);
        // Taskbars and pagers list every managed window that does not ask to be left out.
        addNetWmStates(this, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
        QWidget::show();
        raise();
    }
    m_animation.start();
}

void CTaskbarNotifier::SetOpacity(qreal opacity) {
    // Where the window system keeps the opacity to itself (Wayland), a fade shows and hides at
    // once, on the same times.
    if (WindowSystem().setsOpacity)
        setWindowOpacity(opacity);
}

void CTaskbarNotifier::StepAnimation(qreal progress) {
    if (m_animationStyle != ANIMATION_SLIDE) {
        SetOpacity(progress);
        return;
    }
    // The picture slides through the window's bottom edge: its top rows show first.
    const int visible = std::max(1, qRound(progress * height()));
    m_slideOffset = height() - visible;
    setMask(QRegion(0, m_slideOffset, width(), visible));
    update();
}

void CTaskbarNotifier::FinishAnimation() {
    if (m_animationShows) {
        clearMask();
        m_slideOffset = 0;
        SetOpacity(1.0);
        update();
    } else {
        hide();
        clearMask();
        m_slideOffset = 0;
        m_pointerInside = false;
    }
    const std::uint64_t request = m_animationRequest;
    m_animationRequest = 0;
    if (request)
        m_signal->animationEnded(request);
    if (!m_animationShows && m_goneAfterHide) {
        const quint64 popup = std::exchange(m_goneAfterHide, 0);
        emit PopupGone(popup);
    }
}

void CTaskbarNotifier::HideNow() {
    if (!isVisible())
        return;
    if (m_animation.state() == QAbstractAnimation::Running) {
        if (!m_animationShows)
            return;
        // The cycle waiting for the popup to come in goes on.
        if (m_animationRequest)
            m_signal->animationEnded(m_animationRequest);
    }
    StartAnimation(false, 0);
}

void CTaskbarNotifier::CreateLook() {
    const CWnd* mainWindow = CWnd::FromWidget(AfxGetMainWnd());
    const CFont* mainFont = mainWindow ? mainWindow->GetFont() : nullptr;
    LOGFONT description =
        mainFont ? mainFont->GetLogFont() : CFont(QApplication::font()).GetLogFont();
    description.lfFaceName = QStringLiteral("돋움");
    description.lfHeight = 13;
    m_fontNormal.CreateFontIndirect(description);
    description.lfUnderline = true;
    m_fontUnderline.CreateFontIndirect(description);
    description.lfUnderline = false;
    description.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(description);
    m_hHandCursor = QCursor(Qt::PointingHandCursor);
}

void CTaskbarNotifier::paintEvent(QPaintEvent* event) {
    // Every pixel is painted; nothing is erased first.
    CPaintDC dc(this, event);
    Paint(&dc);
}

void CTaskbarNotifier::Paint(CDC* target) {
    // While sliding, the picture's top rows stand at the window's visible bottom.
    target->SetWindowOrg(0, -m_slideOffset);
    RECT client;
    GetClientRect(&client);
    CMemDC dc(target, client, false);

    const auto skin = m_skins.find(m_lookName);
    if (!m_lookName.isEmpty() && skin != m_skins.end()) {
        const SIZE size = skin->second->m_bitmap.GetSize();
        skin->second->m_bitmap.DrawTransparent(&dc, 0, 0, size.cx, size.cy, 0, 0, 0, 0,
                                               kTransparent);
    } else {
        DrawDefaultLook(&dc, client);
    }

    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(m_crBackground);
    if (!m_message.isEmpty()) {
        CFontDC font(&dc, m_bEnableLink && m_bMouseOver ? &m_fontUnderline : &m_fontNormal);
        dc.SetTextColor(m_crText);
        RECT area = m_rcText;
        dc.DrawText(m_message, &area, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (!m_title.isEmpty()) {
        CFontDC font(&dc, &m_fontBold);
        dc.SetTextColor(m_crTitle);
        RECT area = m_rcTitle;
        dc.DrawText(m_title, &area, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
}

void CTaskbarNotifier::DrawDefaultLook(CDC* dc, const RECT& client) const {
    {
        CPenDC pen(dc, 1, RGB(0xBF, 0xBF, 0xBF));
        CBrushDC brush(dc, m_crBackground);
        dc->Rectangle(client);
    }
    const int bandBottom = m_rcCloseBtn.bottom + 5;
    dc->FillSolidRect(RECT{1, 1, client.right - 1, bandBottom}, RGB(0xFA, 0xFA, 0xFA));
    {
        CPenDC pen(dc, 1, RGB(0xD9, 0xD9, 0xD9));
        CBrushDC brush(dc, m_crBackground);
        dc->Rectangle(m_rcCloseBtn);
        dc->MoveTo(1, bandBottom);
        dc->LineTo(client.right - 1, bandBottom);
    }
    const RECT& close = m_rcCloseBtn;
    dc->MoveTo(close.left + 4, close.top + 4);
    dc->LineTo(close.right - 4, close.bottom - 4);
    dc->MoveTo(close.right - 4, close.top + 4);
    dc->LineTo(close.left + 4, close.bottom - 4);
}

void CTaskbarNotifier::enterEvent(QEnterEvent* event) {
    m_pointerInside = true;
    UpdateCursor();
    QWidget::enterEvent(event);
}

void CTaskbarNotifier::leaveEvent(QEvent* event) {
    m_leaveTick = platform::tickCount();
    m_pointerInside = false;
    m_hoverTimer->stop();
    if (m_leaveTracked) {
        m_leaveTracked = false;
        m_bTracking = false;
        SetMouseOver(false);
    }
    QWidget::leaveEvent(event);
}

void CTaskbarNotifier::mouseMoveEvent(QMouseEvent*) {
    UpdateCursor();
    if (!m_bTracking)
        m_bTracking = TrackMouseHover(kHoverTime);
}

void CTaskbarNotifier::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    ClickAt({at.x(), at.y()});
}

bool CTaskbarNotifier::TrackMouseHover(int hoverTime) {
    m_leaveTracked = true;
    m_hoverTimer->start(hoverTime);
    return true;
}

void CTaskbarNotifier::SetMouseOver(bool over) {
    m_bMouseOver = over;
    update();
}

void CTaskbarNotifier::UpdateCursor() {
    setCursor(m_bEnableLink ? m_hHandCursor : QCursor(Qt::ArrowCursor));
}

void CTaskbarNotifier::ClickAt(POINT point) {
    if (m_rcCloseBtn.PtInRect(point)) {
        m_finished.exchange(1);
        m_displayState.exchange(STATE_IDLE);
        HideNow();
    } else if (m_bEnableLink && m_owner) {
        // The owner's table has the number: a send, so the owner handles it before this returns.
        Ux::SendMessage(m_owner, WM_NOTIFIER_LINK_CLICKED, 0, 0);
    }
}

}  // namespace Ux
