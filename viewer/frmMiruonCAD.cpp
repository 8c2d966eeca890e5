#include "viewer/frmMiruonCAD.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <array>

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

}  // namespace

TfrmMiruonCAD::TfrmMiruonCAD(const QStringList& parameters, AppInstances* instances,
                             QWidget* parent)
    : QMainWindow(parent),
      m_endpoint(std::make_unique<platform::IpcEndpoint>(QLatin1String(kClassName))) {
    setWindowTitle(QStringLiteral("미르캐드"));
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
    // is half gone.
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

    RunShowingErrors(this, [this] {
        DoCommand(QStringLiteral("Blackbackground, on"));
        DoCommand(kHideChrome);
        for (const char* event : {"OnSelectEntity", "OnCreateEntities", "OnDeleteEntities"})
            Process(QStringLiteral("<signtoevent Event=\"%1\" Enabled=\"True\"/>")
                        .arg(QLatin1String(event)));
        for (const QString& query : kStatusQueries)
            Process(QStringLiteral("<command text=\"GetCommandStatus %1\"/>").arg(query));
    });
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
    }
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
