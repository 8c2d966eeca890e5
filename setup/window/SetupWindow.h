#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <thread>

#include "setup/install/InstallLayout.h"
#include "setup/install/SetupOutcome.h"
#include "setup/payload/SetupImage.h"
#include "ui/dialog/DialogEx.h"

namespace setup {

// The setup program's window when it is not started with "/S", in Korean and in the frame of
// the default skin (window class "MiruonSetup"): what it will install (or remove) and where, a
// progress bar while it works, and the outcome. The work runs on a thread of its own, so the
// window stays alive; it cannot be closed meanwhile. Enter presses the main button and Escape
// closes.
class SetupWindow : public Ux::CDialogEx {
    Q_OBJECT

public:
    enum class Mode { Install, Uninstall };

    static constexpr char kWindowClass[] = "MiruonSetup";
    // The window class the template names, registered once per process.
    static void RegisterWindowClass();

    // `image` is used for Mode::Install only, and must outlive the window.
    SetupWindow(Mode mode, const SetupImage* image, InstallLayout layout,
                QWidget* parent = nullptr);
    ~SetupWindow() override;

    // The installation may go over one another publisher signed (/ReplacePublisher).
    void setReplacePublisher(bool replace) { m_replacePublisher = replace; }

    // Makes the window and shows it.
    bool open();
    // Starts the work, as the main button does.
    void start();
    bool isWorking() const { return m_working; }

signals:
    // The work has ended, well or not.
    void outcome(bool ok);

protected:
    bool OnInitDialog() override;
    // Enter: the main button.
    void OnOK() override;
    // Escape and the close button, which wait while it works.
    void OnCancel() override;

private:
    void describeInstall();
    void describeUninstall();
    QString installText(const QString& intro, const QString& note) const;
    void showProgress(int percent, const QString& step);
    void showOutcome(const SetupOutcome& outcome);

    Mode m_mode;
    bool m_replacePublisher = false;
    const SetupImage* m_image;
    InstallLayout m_layout;
    QString m_programs;  // the payload's programs, as list items
    QLabel* m_heading = nullptr;
    QLabel* m_details = nullptr;
    QCheckBox* m_option = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_action = nullptr;
    QPushButton* m_cancel = nullptr;
    std::thread m_worker;
    bool m_working = false;
    bool m_done = false;
    bool m_succeeded = false;
};

// A path for a text that wraps (plain; escape it for rich text): it may break after a "/"
// and nowhere else.
QString wrappableAtSlashes(const QString& path);

}  // namespace setup
