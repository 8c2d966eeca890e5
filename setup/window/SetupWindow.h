#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <thread>

#include "setup/install/InstallLayout.h"
#include "setup/install/SetupOutcome.h"
#include "setup/payload/SetupImage.h"

namespace setup {

// The setup program's window when it is not started with "/S": what it will install (or
// remove) and where, a progress bar while it works, and the outcome. The work runs on a thread
// of its own, so the window stays alive; it cannot be closed meanwhile. A dialog, so Enter
// presses the main button and Escape closes.
class SetupWindow : public QDialog {
    Q_OBJECT

public:
    enum class Mode { Install, Uninstall };

    // `image` is used for Mode::Install only, and must outlive the window.
    SetupWindow(Mode mode, const SetupImage* image, InstallLayout layout,
                QWidget* parent = nullptr);
    ~SetupWindow() override;

    // The installation may go over one another publisher signed (/ReplacePublisher).
    void setReplacePublisher(bool replace) { m_replacePublisher = replace; }

    // Starts the work, as the main button does.
    void start();
    bool isWorking() const { return m_working; }

    // Escape and the window's close button, which wait while it works.
    void reject() override;

signals:
    void finished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void describeInstall();
    void describeUninstall();
    QString installText(const QString& intro, const QString& note) const;
    void showProgress(int percent, const QString& step);
    void showOutcome(const SetupOutcome& outcome);
    void finish();
    void fitContents();

    Mode m_mode;
    bool m_replacePublisher = false;
    const SetupImage* m_image;
    InstallLayout m_layout;
    QString m_programs;  // the payload's programs, as list items
    QLabel* m_heading;
    QLabel* m_details;
    QCheckBox* m_option;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_action;
    QPushButton* m_cancel;
    std::thread m_worker;
    bool m_working = false;
    bool m_done = false;
    bool m_succeeded = false;
};

}  // namespace setup
