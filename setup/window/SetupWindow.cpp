#include "setup/window/SetupWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

#include "setup/install/AgentProcess.h"
#include "setup/install/Installer.h"
#include "setup/install/Registration.h"
#include "setup/install/SetupLog.h"
#include "setup/install/Uninstaller.h"
#include "setup/payload/PayloadExtractor.h"
#include "ui/wnd/WndClass.h"

// Resources of a static library are registered by hand, outside any namespace.
static void registerSetupResources() {
    Q_INIT_RESOURCE(setup);
}

namespace setup {

namespace {

// What each program is, for a member who has never heard the names.
QString describeProgram(const QString& name) {
    if (name == QLatin1String("Miruon"))
        return QStringLiteral("<b>Miruon</b>: 알림 영역에서 실행되는 미르온 에이전트");
    if (name == QLatin1String("Patchwell"))
        return QStringLiteral(
            "<b>Patchwell</b>: 미르온을 최신 버전으로 유지하는 업데이트 "
            "프로그램");
    if (name == QLatin1String("mrcad"))
        return QStringLiteral("<b>mrcad</b>: DWG와 DXF 도면을 여는 미르캐드 뷰어");
    if (name == QLatin1String("mrcad-convert"))
        return QStringLiteral("<b>mrcad-convert</b>: 도면을 PDF로 바꾸는 도구");
    if (name == QLatin1String("reg"))
        return QStringLiteral("<b>reg</b>: 미르온의 설정 도구");
    return QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
}

Ux::DialogTemplate windowTemplate(SetupWindow::Mode mode) {
    return Ux::DialogTemplate{
        .id = 0,
        .style =
            Ux::WS_POPUP | Ux::WS_CAPTION | Ux::WS_SYSMENU | Ux::WS_MINIMIZEBOX | Ux::DS_SETFONT,
        .exStyle = Ux::WS_EX_APPWINDOW,
        .x = 0,
        .y = 0,
        .cx = 330,
        .cy = 215,
        .className = QString::fromLatin1(SetupWindow::kWindowClass),
        .caption = mode == SetupWindow::Mode::Install ? QStringLiteral("미르온 설치")
                                                      : QStringLiteral("미르온 제거"),
        .fontName = QStringLiteral("돋움"),
        .pointSize = 9,
        .weight = Ux::FW_NORMAL,
        .italic = false,
        .items = {},
    };
}

}  // namespace

QString wrappableAtSlashes(const QString& path) {
    // A blank or a hyphen inside a name is no place for a line to end: blanks become no-break
    // spaces, a word joiner follows each hyphen, and a zero-width space each "/".
    QString text = path;
    text.replace(u' ', QChar(0x00A0));
    text.replace(QStringLiteral("-"), QStringLiteral("-\u2060"));
    text.replace(QStringLiteral("/"), QStringLiteral("/\u200B"));
    return text;
}

void SetupWindow::RegisterWindowClass() {
    Ux::RegisterDialogClass(QString::fromLatin1(kWindowClass));
}

SetupWindow::SetupWindow(Mode mode, const SetupImage* image, InstallLayout layout, QWidget* parent)
    : CDialogEx(windowTemplate(mode), parent),
      m_mode(mode),
      m_image(image),
      m_layout(std::move(layout)) {
    registerSetupResources();
    RegisterWindowClass();
    setWindowIcon(QIcon(QStringLiteral(":/setup/orvelle-miruon.png")));
}

SetupWindow::~SetupWindow() {
    if (m_worker.joinable())
        m_worker.join();
    DestroyWindow();
}

bool SetupWindow::open() {
    if (!Create())
        return false;
    ShowWindow(Ux::SW_SHOW);
    return true;
}

bool SetupWindow::OnInitDialog() {
    CDialogEx::OnInitDialog();
    QWidget* client = GetClientWidget();
    m_heading = new QLabel(client);
    m_details = new QLabel(client);
    m_option = new QCheckBox(client);
    m_progress = new QProgressBar(client);
    m_status = new QLabel(client);
    m_action = new QPushButton(client);
    m_cancel = new QPushButton(QStringLiteral("취소"), client);

    QFont headingFont = m_heading->font();
    // The dialog's font is sized in pixels, as a template's font is.
    if (headingFont.pixelSize() > 0)
        headingFont.setPixelSize(qRound(headingFont.pixelSize() * 1.4));
    else
        headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_details->setWordWrap(true);
    m_details->setTextFormat(Qt::RichText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setWordWrap(true);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_action->setDefault(true);
    for (QPushButton* button : {m_action, m_cancel})
        button->setMinimumWidth(90);
    // The box appears with the outcome; the text above keeps its room.
    QSizePolicy keepRoom = m_option->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_option->setSizePolicy(keepRoom);

    auto* icon = new QLabel(client);
    icon->setPixmap(QIcon(QStringLiteral(":/setup/orvelle-miruon.png")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    auto* text = new QVBoxLayout;
    text->addWidget(m_heading);
    text->addWidget(m_details);
    text->addWidget(m_option);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_action);
    buttons->addWidget(m_cancel);

    auto* layoutBox = new QVBoxLayout(client);
    layoutBox->setContentsMargins(24, 20, 24, 16);
    layoutBox->addLayout(top);
    layoutBox->addStretch(1);
    layoutBox->addSpacing(10);
    layoutBox->addWidget(m_progress);
    layoutBox->addWidget(m_status);
    layoutBox->addSpacing(6);
    layoutBox->addLayout(buttons);

    connect(m_action, &QPushButton::clicked, this, [this] { m_done ? OnCancel() : start(); });
    connect(m_cancel, &QPushButton::clicked, this, &SetupWindow::OnCancel);
    if (m_mode == Mode::Install)
        describeInstall();
    else
        describeUninstall();
    m_action->setFocus();
    return false;
}

void SetupWindow::describeInstall() {
    const QString version = m_image ? m_image->version() : QString();
    m_heading->setText(version.isEmpty() ? QStringLiteral("미르온 설치")
                                         : QStringLiteral("미르온 %1 설치").arg(version));
    m_action->setText(QStringLiteral("설치"));
    m_option->hide();
    if (!m_image || !m_image->isValid()) {
        m_details->setText(QStringLiteral("이 설치 프로그램으로는 아무것도 설치할 수 없습니다."));
        m_progress->hide();
        showOutcome({false, m_image ? m_image->failure() : QString(),
                     QStringLiteral("설치 프로그램이 손상되었거나 완전하지 않습니다. 설치 "
                                    "프로그램을 다시 내려받아 실행해 주십시오.")});
        return;
    }
    for (const QString& name : payloadPrograms(*m_image))
        m_programs += QStringLiteral("<li>%1</li>").arg(describeProgram(name));
    const bool update = QFileInfo::exists(m_layout.program(QString::fromLatin1(kAgentProgram)));
    m_details->setText(installText(QStringLiteral("이 사용자 계정에만 다음 프로그램을 "
                                                  "설치합니다."),
                                   update ? QStringLiteral(" 지금 설치된 버전은 새 버전으로 "
                                                           "바뀌며, 설정과 기록은 그대로 "
                                                           "남습니다.")
                                          : QString()));
    m_status->setText(QStringLiteral("설치할 준비가 되었습니다."));
}

QString SetupWindow::installText(const QString& intro, const QString& note) const {
    return QStringLiteral(
               "<p>%1</p><ul style=\"margin-left:-20px\">%2</ul><p>설치 위치: <b>%3</b></p>"
               "<p>미르온은 프로그램 메뉴에 추가되고, 로그인할 때 함께 시작됩니다.%4</p>")
        .arg(intro, m_programs, wrappableAtSlashes(m_layout.appPath).toHtmlEscaped(), note);
}

void SetupWindow::describeUninstall() {
    m_heading->setText(QStringLiteral("미르온 제거"));
    m_action->setText(QStringLiteral("제거"));
    m_details->setText(
        QStringLiteral("<p><b>%1</b>에서 미르온과 함께 설치된 프로그램을 제거합니다. 메뉴 "
                       "항목, 로그인할 때의 자동 시작과 업데이트 작업도 함께 제거합니다.</p>"
                       "<p>아래 상자를 선택하지 않으면 설정, 로그인 정보와 기록은 남겨 "
                       "둡니다.</p>")
            .arg(wrappableAtSlashes(m_layout.appPath).toHtmlEscaped()));
    m_option->setText(QStringLiteral("설정, 로그인 정보와 기록도 제거"));
    m_status->setText(QStringLiteral("미르온을 제거할 준비가 되었습니다."));
}

void SetupWindow::start() {
    if (m_working || m_done)
        return;
    m_working = true;
    m_action->setEnabled(false);
    m_cancel->setEnabled(false);
    m_option->setEnabled(false);
    const auto progress = [this](int percent, const QString& step) {
        QMetaObject::invokeMethod(
            this, [this, percent, step] { showProgress(percent, step); }, Qt::QueuedConnection);
    };
    const bool removeSettings = m_option->isChecked();
    m_worker = std::thread([this, progress, removeSettings] {
        SetupOutcome outcome;
        if (m_mode == Mode::Install) {
            Installer installer(*m_image, m_layout);
            installer.setReplacePublisher(m_replacePublisher);
            outcome = installer.install(progress);
            // The previous agent comes back when it ended for a switch that failed.
            if (!outcome.ok && installer.endedAgent())
                startAgent(m_layout.program(QString::fromLatin1(kAgentProgram)));
        } else {
            outcome = uninstall(m_layout, removeSettings, progress);
        }
        QMetaObject::invokeMethod(
            this, [this, outcome] { showOutcome(outcome); }, Qt::QueuedConnection);
    });
}

void SetupWindow::showProgress(int percent, const QString& step) {
    m_progress->setValue(percent);
    m_status->setText(step + QStringLiteral("…"));
}

void SetupWindow::showOutcome(const SetupOutcome& outcome) {
    if (m_worker.joinable())
        m_worker.join();
    m_working = false;
    m_done = true;
    m_succeeded = outcome.ok;
    if (!outcome.ok)
        appendSetupLog(recordedFolders(m_layout).logPath,
                       QStringLiteral("Setup failed: ") + outcome.message);
    m_status->setText(
        outcome.windowText().replace(m_layout.appPath, wrappableAtSlashes(m_layout.appPath)));
    m_status->setStyleSheet(outcome.ok ? QString() : QStringLiteral("color: #b00020;"));
    if (outcome.ok)
        m_progress->setValue(100);
    m_cancel->hide();
    m_action->setEnabled(true);
    m_action->setText(QStringLiteral("닫기"));
    m_action->setFocus();
    if (m_mode == Mode::Install) {
        m_heading->setText(outcome.ok ? QStringLiteral("미르온을 설치했습니다")
                                      : QStringLiteral("미르온을 설치하지 못했습니다"));
        if (outcome.ok)
            m_details->setText(installText(QStringLiteral("이 사용자 계정에만 다음 프로그램을 "
                                                          "설치했습니다."),
                                           {}));
    } else {
        m_heading->setText(outcome.ok ? QStringLiteral("미르온을 제거했습니다")
                                      : QStringLiteral("미르온을 제거하지 못했습니다"));
        if (outcome.ok)
            m_details->setText(QStringLiteral("<p><b>%1</b>에서 프로그램, 메뉴 항목, 로그인할 "
                                              "때의 자동 시작과 업데이트 작업을 "
                                              "제거했습니다.</p>")
                                   .arg(wrappableAtSlashes(m_layout.appPath).toHtmlEscaped()));
    }
    if (outcome.ok && m_mode == Mode::Install) {
        m_option->setText(QStringLiteral("지금 미르온 시작"));
        m_option->setChecked(true);
        m_option->setEnabled(true);
        m_option->show();
    } else {
        m_option->hide();
    }
    emit this->outcome(outcome.ok);
}

void SetupWindow::OnOK() {
    if (m_action->isEnabled())
        m_action->click();
}

void SetupWindow::OnCancel() {
    if (m_working)
        return;
    if (m_succeeded && m_mode == Mode::Install && m_option->isChecked()) {
        startAgent(m_layout.program(QString::fromLatin1(kAgentProgram)));
        m_succeeded = false;  // once
    }
    EndDialog(Ux::IDCANCEL);
}

}  // namespace setup
