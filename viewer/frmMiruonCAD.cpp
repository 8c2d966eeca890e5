#include "viewer/frmMiruonCAD.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <array>

#include "cadeditor/CadEditor.h"
#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/shell/Shell.h"
#include "platform/text/WideText.h"
#include "viewer/Action.h"
#include "viewer/ActionImages.h"
#include "viewer/CADEditor.h"
#include "viewer/CommandList.h"
#include "viewer/EditorEnvelope.h"
#include "viewer/ErrorBox.h"
#include "viewer/ForceForeground.h"
#include "viewer/MainActions.h"
#include "viewer/MainMenu.h"
#include "viewer/MainToolbars.h"
#include "viewer/ReportReader.h"
#include "viewer/ServiceAddress.h"
#include "viewer/ToolbarTheme.h"
#include "viewer/ViewerSettings.h"
#include "viewer/WorkAreaFit.h"
#include "viewer/instances/AppInstances.h"

namespace {

const QString kHideChrome = QStringLiteral(
    "HideSysButtons, HideLayoutPanel, HideMenuButtons, HideQuickAccess, HideInterface, off, "
    "Commandline, off, Explorer, off, Favorites, off, Properties, off ");

// The status queries whose on/off answers, in this order, set the snap toggles.
const QString kStatusQueries[] = {QStringLiteral("EndPoint"), QStringLiteral("Intersection"),
                                  QStringLiteral("MidPoint"), QStringLiteral("Nearest"),
                                  QStringLiteral("Normal")};

const QString kCaption = QStringLiteral("미르캐드");
// The panels the member switches from the view menu, as the control names them.
const QString kPanels[] = {QStringLiteral("Explorer"), QStringLiteral("Commandline"),
                           QStringLiteral("Layers"), QStringLiteral("Properties")};

}  // namespace

TfrmMiruonCAD::TfrmMiruonCAD(const QStringList& parameters, AppInstances* instances,
                             QWidget* parent)
    : QMainWindow(parent),
      m_endpoint(std::make_unique<platform::IpcEndpoint>(QLatin1String(kClassName))),
      FSettings(std::make_unique<ViewerSettings>()) {
    setWindowTitle(kCaption + QStringLiteral("[*]"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setWindowIcon(ActionImage(QStringLiteral("Application")));
    // The minimum counts the window manager's frame out: the designed client of 984 x 691
    // below a frame of Windows' measure was the 1000 x 750 minimum, where the window starts.
    // A work area too small for it lowers it, so the window fits and can be maximised.
    new WorkAreaFit(this, kMinimumSize);
    resize(984, 691);
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));

    CreateActions();
    FReports = std::make_unique<ReportReader>(
        std::array<QAction*, 5>{actEndpoint, actIntersection, actMidpoint, actNearest, actNormal});
    BuildMainMenu(*this);
    BuildMainToolbars(*this);

    m_endpoint->setCopyDataHandler(
        [this](const platform::CopyData& copyData) { return WMCopyData(copyData); });
    if (instances)
        connect(instances, &AppInstances::messageReceived, this,
                &TfrmMiruonCAD::AppInstancesMessage);
    tmrForeground.setInterval(kForegroundDelayMs);
    connect(&tmrForeground, &QTimer::timeout, this, &TfrmMiruonCAD::tmrForegroundTimer);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmMiruonCAD::ActionListUpdate);
    FormCreate(parameters);
}

TfrmMiruonCAD::~TfrmMiruonCAD() {
    // The control goes first, so that nothing it reports on its way out reaches a window that
    // is half gone; nor does what it tells on its way out (its drawing dropped).
    FCADEditor->control()->disconnect(this);
    delete FCADEditor;
}

platform::WindowHandle TfrmMiruonCAD::handle() const {
    return m_endpoint->handle();
}

void TfrmMiruonCAD::CreateActions() {
    for (const ActionRow& row : MainActionRows()) {
        auto* action = new TAction(row, this);
        this->*row.field = action;
        addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { ActionExecute(action); });
    }
    mnuRecentFiles = new QMenu(QStringLiteral("최근 파일(&R)"), this);
    mnuRecentFiles->setObjectName(QStringLiteral("mnuRecentFiles"));
    mnuSpline = new QAction(QStringLiteral("스플라인(&S)"), this);
    mnuSpline->setObjectName(QStringLiteral("mnuSpline"));
    mnuSpline->setIcon(ActionImage(QStringLiteral("Spline")));
    connect(mnuSpline, &QAction::triggered, this,
            [this] { RunShowingErrors(this, [this] { DoCommand(QStringLiteral("Spline")); }); });
}

void TfrmMiruonCAD::FormCreate(const QStringList& parameters) {
    ToolbarTheme::select();
    ToolbarTheme::apply(*this);

    FCADEditor = new TCADEditor(this);
    setCentralWidget(FCADEditor);
    connect(FCADEditor, &TCADEditor::OnProcess, this, &TfrmMiruonCAD::CADEditorProcess);
    cad::CadEditor* control = FCADEditor->control();
    connect(control, &cad::CadEditor::fileNameChanged, this, &TfrmMiruonCAD::FileNameChanged);
    connect(control, &cad::CadEditor::modificationChanged, this, &TfrmMiruonCAD::UpdateCaption);
    connect(control, &cad::CadEditor::panelChanged, this, &TfrmMiruonCAD::PanelChanged);

    RunShowingErrors(this, [this] {
        DoCommand(QStringLiteral("Blackbackground, on"));
        DoCommand(kHideChrome);
        for (const char* event : {"OnSelectEntity", "OnCreateEntities", "OnDeleteEntities"})
            Process(QStringLiteral("<signtoevent Event=\"%1\" Enabled=\"True\"/>")
                        .arg(QLatin1String(event)));
        for (const QString& query : kStatusQueries)
            Process(QStringLiteral("<command text=\"GetCommandStatus %1\"/>").arg(query));
    });
    RestoreSettings();
    UpdateRecentFiles();
    if (parameters.size() == 1)
        RunShowingErrors(this, [&] { LoadFromFile(parameters.first()); });
    tmrForeground.start();
}

QString TfrmMiruonCAD::Process(const QString& arg) {
    return FCADEditor->ProcessXML(EnvelopeText(arg));
}

QString TfrmMiruonCAD::DoCommand(const QString& arg) {
    return Process(CommandListText(arg));
}

void TfrmMiruonCAD::LoadFromFile(const QString& AFileName) {
    Process(LoadFromFileText(AFileName));
}

void TfrmMiruonCAD::ActionExecute(TAction* action) {
    switch (action->row().kind) {
        case ActionKind::Command:
            RunShowingErrors(this, [&] { DoCommand(action->Command()); });
            break;
        case ActionKind::Toggle:
            RunShowingErrors(this, [&] {
                DoCommand(action->Command() +
                          (action->isChecked() ? QStringLiteral(",on") : QStringLiteral(",off")));
            });
            for (const TAction* snap :
                 {actEndpoint, actIntersection, actMidpoint, actNearest, actNormal})
                if (action == snap)
                    FSettings->setSnap(action->Command(), action->isChecked());
            break;
        case ActionKind::Panel:
            RunShowingErrors(this, [&] { DoCommand(action->Command()); });
            break;
        case ActionKind::Exit:
            close();
            break;
        case ActionKind::Help:
            platform::shellOpen(HelpPageUrl());
            break;
        case ActionKind::HomePage:
            platform::shellOpen(HomePageUrl());
            break;
        case ActionKind::About:
            ShowAbout();
            break;
    }
}

// What the member left at the last start: after the creation texts and the status queries,
// which are sent as they always were, so the control starts as it always did.
void TfrmMiruonCAD::RestoreSettings() {
    cad::CadEditor* control = FCADEditor->control();
    control->setStartFolder(FSettings->lastFolder());
    const QByteArray layout = FSettings->panelLayout();
    if (!layout.isEmpty())
        control->restorePanelLayout(layout);
    QStringList items;
    for (const QString& panel : kPanels)
        if (const std::optional<bool> on = FSettings->panel(panel))
            items << panel << (*on ? QStringLiteral("on") : QStringLiteral("off"));
    for (TAction* snap : {actEndpoint, actIntersection, actMidpoint, actNearest, actNormal}) {
        if (const std::optional<bool> on = FSettings->snap(snap->Command())) {
            snap->setChecked(*on);
            items << snap->Command() << (*on ? QStringLiteral("on") : QStringLiteral("off"));
        }
    }
    if (!items.isEmpty())
        RunShowingErrors(this, [&] { DoCommand(items.join(QStringLiteral(", "))); });
}

void TfrmMiruonCAD::SaveSettings() {
    const cad::CadEditor* control = FCADEditor->control();
    for (const QString& panel : kPanels)
        FSettings->setPanel(panel, control->isPanelOn(panel));
    FSettings->setPanelLayout(control->panelLayout());
}

void TfrmMiruonCAD::UpdateCaption() {
    const QString fileName = FCADEditor->control()->fileName();
    setWindowTitle(
        fileName.isEmpty()
            ? kCaption + QStringLiteral("[*]")
            : QStringLiteral("%1 - %2[*]").arg(kCaption, QFileInfo(fileName).fileName()));
    setWindowModified(FCADEditor->control()->isModified());
}

void TfrmMiruonCAD::FileNameChanged(const QString& fileName) {
    UpdateCaption();
    if (fileName.isEmpty())
        return;
    const QString folder = QFileInfo(fileName).absolutePath();
    FCADEditor->control()->setStartFolder(folder);
    FSettings->setLastFolder(folder);
    FSettings->addRecentFile(fileName);
    UpdateRecentFiles();
}

void TfrmMiruonCAD::UpdateRecentFiles() {
    // Later, not at once: the list changes while one of its items is being chosen.
    for (QAction* item : mnuRecentFiles->actions()) {
        mnuRecentFiles->removeAction(item);
        item->deleteLater();
    }
    const QStringList files = FSettings->recentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // "&1" to "&9", then "1&0": each has its access key.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QString name = QFileInfo(files[i]).fileName();
        name.replace(u'&', QLatin1String("&&"));
        QAction* item = mnuRecentFiles->addAction(QStringLiteral("%1 %2").arg(number, name));
        item->setToolTip(files[i]);
        item->setStatusTip(files[i]);
        connect(item, &QAction::triggered, this, [this, file = files[i]] { OpenRecentFile(file); });
    }
    if (files.isEmpty()) {
        mnuRecentFiles->addAction(QStringLiteral("(없음)"))->setEnabled(false);
        return;
    }
    mnuRecentFiles->addSeparator();
    connect(mnuRecentFiles->addAction(QStringLiteral("목록 지우기(&C)")), &QAction::triggered, this,
            [this] {
                FSettings->clearRecentFiles();
                UpdateRecentFiles();
            });
}

void TfrmMiruonCAD::OpenRecentFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        const auto answer = QMessageBox::question(
            this, kCaption,
            QStringLiteral("'%1' 도면이 없습니다 (옮겨졌거나 지워졌습니다).\n최근 파일 목록에서 "
                           "지울까요?")
                .arg(fileName),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            FSettings->removeRecentFile(fileName);
            UpdateRecentFiles();
        }
        return;
    }
    RunShowingErrors(this, [&] { LoadFromFile(fileName); });
}

void TfrmMiruonCAD::PanelChanged(const QString& name, bool on) {
    const std::pair<const QString&, TAction*> toggles[] = {{kPanels[0], acExplorer},
                                                           {kPanels[1], actCommandline},
                                                           {kPanels[2], actLayers},
                                                           {kPanels[3], actProperties}};
    for (const auto& [panel, action] : toggles)
        if (panel.compare(name, Qt::CaseInsensitive) == 0)
            action->setChecked(on);
}

void TfrmMiruonCAD::ShowAbout() {
    platform::FileVersionInfo info;
    const QString version = platform::readFileVersion(platform::modulePath(), info)
                                ? platform::formatFileVersion(info)
                                : QStringLiteral(MRCAD_VERSION);
    QMessageBox::about(
        this, QStringLiteral("미르캐드 정보"),
        QStringLiteral("<p><b>미르캐드</b> 버전 %1</p><p>DWG와 DXF 도면을 열어 보고, 고치고, "
                       "재고, 인쇄하고, PDF로 바꾸는 미르온의 CAD 프로그램입니다.</p>"
                       "<p><a href=\"%2\">%2</a></p>")
            .arg(version.toHtmlEscaped(), HomePageUrl().toHtmlEscaped()));
}

void TfrmMiruonCAD::ActionListUpdate() {
    for (const ActionRow& row : MainActionRows()) {
        if (row.rule == ActionRule::Selection)
            (this->*row.field)->setEnabled(FReports->selectedCount() > 0);
    }
}

void TfrmMiruonCAD::CADEditorProcess(QObject*, const QString& AXML) {
    FReports->read(AXML);
}

QMenu* TfrmMiruonCAD::createPopupMenu() {
    // The toolbars cannot be closed, so there is no menu to hide them with.
    return nullptr;
}

void TfrmMiruonCAD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ToolbarTheme::paintDocks(*this, painter);
}

void TfrmMiruonCAD::closeEvent(QCloseEvent* event) {
    // The control asks before unsaved changes are dropped; a member who cancels keeps the window.
    QString answer;
    RunShowingErrors(this, [&] { answer = DoCommand(QStringLiteral("Close")); });
    for (const ReportEntry& entry : ReadReport(answer)) {
        if (entry.kind == ReportEntry::Kind::Command &&
            entry.result == QLatin1String("cancelled")) {
            event->ignore();
            return;
        }
    }
    SaveSettings();
    event->accept();
}

qint64 TfrmMiruonCAD::WMCopyData(const platform::CopyData& copyData) {
    if (copyData.from == handle() || copyData.dwData != kCmdLineDataKind)
        return 0;
    const QStringList lines = SplitCmdLineParams(platform::fromWideBytes(copyData.bytes));
    if (!lines.isEmpty()) {
        QTimer::singleShot(0, this, [this, fileName = lines.first()] {
            RunShowingErrors(this, [&] { LoadFromFile(fileName); });
        });
    }
    return 1;
}

void TfrmMiruonCAD::AppInstancesMessage(quint64 wParam, qint64 lParam) {
    if (wParam != AppInstances::kUserNotification || lParam != 1)
        return;
    show();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    raise();
    ForceForeground(this);
}

void TfrmMiruonCAD::tmrForegroundTimer() {
    tmrForeground.stop();
    ForceForeground(this);
}
