#include "cadeditor/panels/EditorChrome.h"

#include <algorithm>

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "cadeditor/document/Document.h"
#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/panels/ExplorerPanel.h"
#include "cadeditor/panels/FavoritesPanel.h"
#include "cadeditor/panels/LayersPanel.h"
#include "cadeditor/panels/PropertiesPanel.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

const QStringList kPanels = {QStringLiteral("explorer"), QStringLiteral("commandline"),
                             QStringLiteral("layers"), QStringLiteral("properties"),
                             QStringLiteral("favorites")};
const QStringList kChrome = {QStringLiteral("sysbuttons"), QStringLiteral("layoutpanel"),
                             QStringLiteral("menubuttons"), QStringLiteral("quickaccess"),
                             QStringLiteral("interface")};

}  // namespace

bool EditorChrome::isPanel(const QString& name) {
    return kPanels.contains(name.toLower());
}
bool EditorChrome::isChrome(const QString& name) {
    return kChrome.contains(name.toLower());
}

EditorChrome::EditorChrome(QWidget* host, CadView* view, Document& document, Selection& selection,
                           QUndoStack& undoStack, std::function<void(const QString&)> run)
    : m_window(new QMainWindow(host, Qt::Widget)), m_view(view), m_document(document) {
    // QMainWindow makes itself a window whatever its flags; embedded, it is a plain child.
    m_window->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_window);
    m_window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    auto* central = new QWidget(m_window);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(view, 1);
    m_layoutTabs = new QTabBar(central);
    m_layoutTabs->setShape(QTabBar::RoundedSouth);
    m_layoutTabs->setDrawBase(false);
    m_layoutTabs->setExpanding(false);
    centralLayout->addWidget(m_layoutTabs);
    m_window->setCentralWidget(central);
    QObject::connect(m_layoutTabs, &QTabBar::currentChanged, m_window, [this](int index) {
        if (!m_applying)
            m_view->setSpace(index - 1);
    });

    QStyle* style = m_window->style();
    auto action = [&](QToolBar* bar, QStyle::StandardPixmap icon, const QString& text,
                      const QString& command) {
        QAction* a = bar->addAction(style->standardIcon(icon), text);
        a->setToolTip(text);
        QObject::connect(a, &QAction::triggered, m_window, [run, command] { run(command); });
    };
    m_menuBar = m_window->addToolBar(QStringLiteral("메뉴"));
    auto* menuButton = new QToolButton(m_menuBar);
    menuButton->setText(QStringLiteral("파일"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    const std::pair<const char*, const char*> items[] = {{"새로 만들기", "New"},
                                                         {"열기...", "Open"},
                                                         {"저장", "Save"},
                                                         {"다른 이름으로 저장...", "SaveAs"},
                                                         {"닫기", "Close"},
                                                         {"인쇄...", "Print"},
                                                         {"인쇄 미리보기...", "PrintPreview"},
                                                         {"여러 쪽 인쇄...", "MultipagePrinting"}};
    for (const auto& [text, command] : items) {
        const QString word = QString::fromLatin1(command);
        QObject::connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, m_window,
                         [run, word] { run(word); });
    }
    menuButton->setMenu(menu);
    m_menuBar->addWidget(menuButton);

    m_quickAccess = m_window->addToolBar(QStringLiteral("빠른 실행"));
    action(m_quickAccess, QStyle::SP_FileIcon, QStringLiteral("새로 만들기"),
           QStringLiteral("New"));
    action(m_quickAccess, QStyle::SP_DialogOpenButton, QStringLiteral("열기"),
           QStringLiteral("Open"));
    action(m_quickAccess, QStyle::SP_DialogSaveButton, QStringLiteral("저장"),
           QStringLiteral("Save"));
    action(m_quickAccess, QStyle::SP_ArrowBack, QStringLiteral("명령취소"), QStringLiteral("Undo"));
    action(m_quickAccess, QStyle::SP_ArrowForward, QStringLiteral("명령복구"),
           QStringLiteral("Redo"));

    m_sysButtons = m_window->addToolBar(QStringLiteral("보기"));
    action(m_sysButtons, QStyle::SP_TitleBarMaxButton, QStringLiteral("전체 보기"),
           QStringLiteral("ZoomExtents"));
    action(m_sysButtons, QStyle::SP_ArrowUp, QStringLiteral("확대"), QStringLiteral("ZoomIn"));
    action(m_sysButtons, QStyle::SP_ArrowDown, QStringLiteral("축소"), QStringLiteral("ZoomOut"));
    action(m_sysButtons, QStyle::SP_DesktopIcon, QStringLiteral("배경 바꾸기"),
           QStringLiteral("Blackbackground"));
    action(m_sysButtons, QStyle::SP_DialogCloseButton, QStringLiteral("도면 닫기"),
           QStringLiteral("Close"));
    for (QToolBar* bar : {m_menuBar, m_quickAccess, m_sysButtons}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->toggleViewAction()->setEnabled(false);
    }

    m_coordinates = new QLabel(m_window);
    m_coordinates->setMinimumWidth(200);
    m_selectionLabel = new QLabel(m_window);
    m_window->statusBar()->addWidget(m_coordinates);
    // Line weights shown or not, as the status line of CAD programs switches them.
    auto* lineweights = new QToolButton(m_window);
    lineweights->setText(QStringLiteral("선가중치"));
    lineweights->setToolTip(QStringLiteral("선을 선가중치의 굵기로 보이기"));
    lineweights->setCheckable(true);
    lineweights->setAutoRaise(true);
    lineweights->setChecked(view->lineweightsShown());
    QObject::connect(lineweights, &QToolButton::clicked, m_window, [run](bool shown) {
        run(QStringLiteral("Lwdisplay,") + (shown ? QStringLiteral("on") : QStringLiteral("off")));
    });
    QObject::connect(view, &CadView::lineweightsShownChanged, lineweights,
                     &QToolButton::setChecked);
    m_window->statusBar()->addPermanentWidget(lineweights);
    m_window->statusBar()->addPermanentWidget(m_selectionLabel);
    showSelection(0);
    showCursor(0, 0);

    m_commandLine = new CommandLinePanel(m_window);
    QObject::connect(m_commandLine, &CommandLinePanel::commandEntered, m_window,
                     [run](const QString& text) { run(text); });
    addDock(QStringLiteral("explorer"), QStringLiteral("탐색창"),
            new ExplorerPanel(document, *view, m_window), Qt::LeftDockWidgetArea);
    auto* layers = new LayersPanel(document, undoStack, m_window);
    QObject::connect(layers, &LayersPanel::refused, m_window,
                     [this](const QString& why) { showMessage(why); });
    addDock(QStringLiteral("layers"), QStringLiteral("레이어"), layers, Qt::LeftDockWidgetArea);
    addDock(QStringLiteral("properties"), QStringLiteral("특성"),
            new PropertiesPanel(document, selection, m_window), Qt::RightDockWidgetArea);
    addDock(QStringLiteral("favorites"), QStringLiteral("즐겨찾기"),
            new FavoritesPanel(run, m_window), Qt::RightDockWidgetArea);
    addDock(QStringLiteral("commandline"), QStringLiteral("명령창"), m_commandLine,
            Qt::BottomDockWidgetArea);
    m_window->tabifyDockWidget(m_docks["explorer"], m_docks["layers"]);
    m_window->tabifyDockWidget(m_docks["properties"], m_docks["favorites"]);
    m_docks["explorer"]->raise();
    m_docks["properties"]->raise();
    m_window->resizeDocks({m_docks["explorer"], m_docks["properties"]}, {220, 240}, Qt::Horizontal);
    m_window->resizeDocks({m_docks["commandline"]}, {110}, Qt::Vertical);

    for (const QString& panel : kPanels)
        m_panelOn[panel] = panel != QLatin1String("layers");
    for (const QString& part : kChrome)
        m_hidden[part] = false;
    QObject::connect(&m_document, &Document::contentsReplaced, m_window,
                     [this] { refreshLayouts(); });
    refreshLayouts();
    apply();
    m_window->show();
}

EditorChrome::~EditorChrome() {
    // The window's children (the view among them) go with it, before this object's state.
    delete m_window;
}

QDockWidget* EditorChrome::addDock(const QString& name, const QString& title, QWidget* panel,
                                   int area) {
    auto* dock = new QDockWidget(title, m_window);
    dock->setObjectName(name);
    dock->setWidget(panel);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    if (area != Qt::BottomDockWidgetArea)
        panel->setMinimumWidth(std::max(190, panel->minimumWidth()));
    m_window->addDockWidget(static_cast<Qt::DockWidgetArea>(area), dock);
    // Closed by its own button: the panel is off, as its command would have it.
    QObject::connect(dock->toggleViewAction(), &QAction::toggled, m_window,
                     [this, name](bool visible) {
                         if (!m_applying && !visible && m_window->isVisible())
                             m_panelOn[name] = false;
                     });
    m_docks[name] = dock;
    return dock;
}

bool EditorChrome::panelOn(const QString& name) const {
    auto it = m_panelOn.find(name.toLower());
    return it != m_panelOn.end() && it->second;
}

void EditorChrome::setPanel(const QString& name, bool on) {
    m_panelOn[name.toLower()] = on;
    apply();
    // A panel sharing its place with another comes to the front when switched on.
    auto dock = m_docks.find(name.toLower());
    if (on && dock != m_docks.end())
        dock->second->raise();
}

bool EditorChrome::chromeHidden(const QString& name) const {
    auto it = m_hidden.find(name.toLower());
    return it != m_hidden.end() && it->second;
}

void EditorChrome::setChromeHidden(const QString& name, bool hidden) {
    m_hidden[name.toLower()] = hidden;
    apply();
}

void EditorChrome::apply() {
    m_applying = true;
    const bool interfaceShown = !m_hidden["interface"];
    m_quickAccess->setVisible(interfaceShown && !m_hidden["quickaccess"]);
    m_menuBar->setVisible(interfaceShown && !m_hidden["menubuttons"]);
    m_sysButtons->setVisible(interfaceShown && !m_hidden["sysbuttons"]);
    m_layoutTabs->setVisible(interfaceShown && !m_hidden["layoutpanel"] &&
                             m_layoutTabs->count() > 1);
    m_window->statusBar()->setVisible(interfaceShown);
    for (const auto& [name, dock] : m_docks)
        dock->setVisible(m_panelOn[name]);
    m_applying = false;
}

void EditorChrome::refreshLayouts() {
    m_applying = true;
    while (m_layoutTabs->count() > 0)
        m_layoutTabs->removeTab(0);
    m_layoutTabs->addTab(QStringLiteral("모델"));
    for (const Layout& layout : m_document.layouts())
        m_layoutTabs->addTab(layout.name);
    m_layoutTabs->setCurrentIndex(0);
    m_applying = false;
    apply();
}

void EditorChrome::showCursor(double x, double y) {
    m_coordinates->setText(QStringLiteral("%1, %2").arg(x, 0, 'f', 4).arg(y, 0, 'f', 4));
}

void EditorChrome::showMessage(const QString& text) {
    m_commandLine->appendMessage(text);
    m_window->statusBar()->showMessage(text, 8000);
}

void EditorChrome::showSelection(int count) {
    m_selectionLabel->setText(count ? QStringLiteral("선택: %1개").arg(count) : QString());
}

}  // namespace cad
