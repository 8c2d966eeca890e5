#include "setup/window/SetupWindow.h"

#include <QCloseEvent>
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

// Resources of a static library are registered by hand, outside any namespace.
static void registerSetupResources() {
    Q_INIT_RESOURCE(setup);
}

namespace setup {

namespace {

// What each program is, for a member who has never heard the names.
QString describeProgram(const QString& name) {
    if (name == QLatin1String("Miruon"))
        return QStringLiteral("<b>Miruon</b>, the Orvelle agent in the notification area");
    if (name == QLatin1String("Patchwell"))
        return QStringLiteral("<b>Patchwell</b>, which keeps Miruon up to date");
    if (name == QLatin1String("mrcad"))
        return QStringLiteral("<b>mrcad</b>, the CAD viewer, which opens DXF drawings");
    if (name == QLatin1String("reg"))
        return QStringLiteral("<b>reg</b>, the tool for Miruon's settings");
    return QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
}

}  // namespace

SetupWindow::SetupWindow(Mode mode, const SetupImage* image, InstallLayout layout, QWidget* parent)
    : QDialog(parent),
      m_mode(mode),
      m_image(image),
      m_layout(std::move(layout)),
      m_heading(new QLabel(this)),
      m_details(new QLabel(this)),
      m_option(new QCheckBox(this)),
      m_progress(new QProgressBar(this)),
      m_status(new QLabel(this)),
      m_action(new QPushButton(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    registerSetupResources();
    setWindowIcon(QIcon(QStringLiteral(":/setup/orvelle-miruon.png")));
    QFont headingFont = m_heading->font();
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
    // The box appears with the outcome; the text above keeps its room.
    QSizePolicy keepRoom = m_option->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_option->setSizePolicy(keepRoom);

    auto* icon = new QLabel(this);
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

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(18, 18, 18, 14);
    layoutBox->addLayout(top);
    layoutBox->addStretch(1);
    layoutBox->addSpacing(10);
    layoutBox->addWidget(m_progress);
    layoutBox->addWidget(m_status);
    layoutBox->addSpacing(6);
    layoutBox->addLayout(buttons);

    connect(m_action, &QPushButton::clicked, this, [this] { m_done ? finish() : start(); });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    if (m_mode == Mode::Install)
        describeInstall();
    else
        describeUninstall();
    setMinimumWidth(560);
}

SetupWindow::~SetupWindow() {
    if (m_worker.joinable())
        m_worker.join();
}

void SetupWindow::describeInstall() {
    const QString version = m_image ? m_image->version() : QString();
    setWindowTitle(QStringLiteral("Miruon Setup"));
    m_heading->setText(version.isEmpty() ? QStringLiteral("Install Miruon")
                                         : QStringLiteral("Install Miruon %1").arg(version));
    m_action->setText(QStringLiteral("&Install"));
    m_option->hide();
    if (!m_image || !m_image->isValid()) {
        m_details->setText(QStringLiteral("This setup program cannot install anything."));
        m_progress->hide();
        showOutcome({false, m_image ? m_image->failure() : QString()});
        return;
    }
    for (const QString& name : payloadPrograms(*m_image))
        m_programs += QStringLiteral("<li>%1</li>").arg(describeProgram(name));
    const bool update = QFileInfo::exists(m_layout.program(QString::fromLatin1(kAgentProgram)));
    m_details->setText(installText(QStringLiteral("Setup installs for you alone:"),
                                   update ? QStringLiteral(" The version installed there now is "
                                                           "replaced; your settings and logs "
                                                           "are kept.")
                                          : QString()));
    m_status->setText(QStringLiteral("Ready to install."));
}

QString SetupWindow::installText(const QString& intro, const QString& note) const {
    return QStringLiteral(
               "<p>%1</p><ul style=\"margin-left:-20px\">%2</ul><p>into <b>%3</b></p>"
               "<p>It adds Miruon to your applications menu and to the programs "
               "that start when you log in.%4</p>")
        .arg(intro, m_programs, m_layout.appPath.toHtmlEscaped(), note);
}

void SetupWindow::describeUninstall() {
    setWindowTitle(QStringLiteral("Remove Miruon"));
    m_heading->setText(QStringLiteral("Remove Miruon"));
    m_action->setText(QStringLiteral("&Remove"));
    m_details->setText(
        QStringLiteral("<p>Setup removes Miruon and the programs that came with it from "
                       "<b>%1</b>, with their menu entries, their start at log-in and the "
                       "updater's task.</p><p>Your settings, sign-in data and logs are kept "
                       "unless you tick the box below.</p>")
            .arg(m_layout.appPath.toHtmlEscaped()));
    m_option->setText(QStringLiteral("Also remove my settings, sign-in data and logs"));
    m_status->setText(QStringLiteral("Ready to remove Miruon."));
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
    m_status->setText(outcome.message);
    m_status->setStyleSheet(outcome.ok ? QString() : QStringLiteral("color: #b00020;"));
    if (outcome.ok)
        m_progress->setValue(100);
    m_cancel->hide();
    m_action->setEnabled(true);
    m_action->setText(QStringLiteral("&Close"));
    m_action->setFocus();
    if (m_mode == Mode::Install) {
        m_heading->setText(outcome.ok ? QStringLiteral("Miruon is installed")
                                      : QStringLiteral("Miruon could not be installed"));
        if (outcome.ok)
            m_details->setText(installText(QStringLiteral("Installed for you alone:"), {}));
    } else {
        m_heading->setText(outcome.ok ? QStringLiteral("Miruon is removed")
                                      : QStringLiteral("Miruon could not be removed"));
        if (outcome.ok)
            m_details->setText(
                QStringLiteral("<p>Removed from <b>%1</b>: the programs, their menu entries, "
                               "their start at log-in and the updater's task.</p>")
                    .arg(m_layout.appPath.toHtmlEscaped()));
    }
    if (outcome.ok && m_mode == Mode::Install) {
        m_option->setText(QStringLiteral("Start Miruon now"));
        m_option->setChecked(true);
        m_option->setEnabled(true);
        m_option->show();
    } else {
        m_option->hide();
    }
    fitContents();
    emit finished(outcome.ok);
}

// Wrapped texts change their height with their words; the window grows to show them whole.
void SetupWindow::fitContents() {
    layout()->activate();
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                     : sizeHint().height();
    if (needed > height())
        resize(width(), needed);
}

void SetupWindow::finish() {
    close();
}

void SetupWindow::reject() {
    close();
}

void SetupWindow::closeEvent(QCloseEvent* event) {
    if (m_working) {
        event->ignore();
        return;
    }
    if (m_succeeded && m_mode == Mode::Install && m_option->isChecked()) {
        startAgent(m_layout.program(QString::fromLatin1(kAgentProgram)));
        m_succeeded = false;  // once
    }
    event->accept();
}

}  // namespace setup
