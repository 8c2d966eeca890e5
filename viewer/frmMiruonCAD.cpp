#include "viewer/frmMiruonCAD.h"

#include "platform/ipc/IpcEndpoint.h"
#include "platform/text/WideText.h"
#include "viewer/CADEditor.h"
#include "viewer/EditorEnvelope.h"
#include "viewer/ErrorBox.h"
#include "viewer/ForceForeground.h"
#include "viewer/instances/AppInstances.h"

TfrmMiruonCAD::TfrmMiruonCAD(const QStringList& parameters, AppInstances* instances,
                             QWidget* parent)
    : QMainWindow(parent),
      m_endpoint(std::make_unique<platform::IpcEndpoint>(QLatin1String(kClassName))) {
    setWindowTitle(QStringLiteral("미르캐드"));
    resize(984, 691);
    m_endpoint->setCopyDataHandler(
        [this](const platform::CopyData& copyData) { return WMCopyData(copyData); });
    if (instances)
        connect(instances, &AppInstances::messageReceived, this,
                &TfrmMiruonCAD::AppInstancesMessage);
    tmrForeground.setInterval(kForegroundDelayMs);
    connect(&tmrForeground, &QTimer::timeout, this, &TfrmMiruonCAD::tmrForegroundTimer);
    FormCreate(parameters);
}

TfrmMiruonCAD::~TfrmMiruonCAD() = default;

platform::WindowHandle TfrmMiruonCAD::handle() const {
    return m_endpoint->handle();
}

void TfrmMiruonCAD::FormCreate(const QStringList& parameters) {
    FCADEditor = new TCADEditor(this);
    setCentralWidget(FCADEditor);
    if (parameters.size() == 1)
        RunShowingErrors(this, [&] { LoadFromFile(parameters.first()); });
    tmrForeground.start();
}

QString TfrmMiruonCAD::Process(const QString& arg) {
    return FCADEditor->ProcessXML(EnvelopeText(arg));
}

void TfrmMiruonCAD::LoadFromFile(const QString& AFileName) {
    Process(LoadFromFileText(AFileName));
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
