#pragma once

#include <QIcon>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "support/EasyCurl.h"
#include "support/threads/Event.h"
#include "support/threads/Thread.h"
#include "ui/button/SkinButton.h"
#include "ui/dialog/DialogEx.h"
#include "ui/progress/SkinProgressCtrl.h"

// The updater's one window, "자동업데이트": the progress bar (1000) and "취소" (1001), sizable,
// without a close box. The dialog is its own worker thread: OnInitDialog starts Run, which asks
// for the setup program's size, downloads it while the bar follows by synchronous messages,
// ends the dialog, checks the file and starts it silently.
//
// "취소" cancels: the transfer stops at its next chunk, the dialog ends at once and nothing is
// started; so does the window manager's close. Esc only ends the dialog: the download goes on while
// the teardown waits for the worker, so a download that ends in time is still checked and started.
class CPatchwellDlg : public Ux::CDialogEx, public Ux::CThread {
    Q_OBJECT

public:
    static constexpr int IDD = 102;
    static constexpr int IDC_PROGRESS = 1000;
    static constexpr int IDC_CANCEL = 1001;

    // The HTTP client's construction may throw Ux::CEasyCurlException.
    CPatchwellDlg();
    // Stops the worker before anything it uses goes.
    ~CPatchwellDlg() override;

    // Template 102 and its window class "CPatchwellDlg", a copy of the system dialog class.
    static Ux::DialogTemplate Template();
    static void RegisterWindowClass();

    // The cancel button's work, also for a termination signal: the worker is told, its
    // transfer cancelled, and the dialog ends with IDCANCEL.
    void CancelUpdate();

protected:
    void DoDataExchange(Ux::CDataExchange* pDX) override;
    bool OnInitDialog() override;
    const Ux::WndMessageMap* GetMessageMap() const override;

    // The worker.
    void Run() override;

private:
    // The worker's request that the dialog end with IDOK, carried out on the dialog's thread.
    static constexpr Ux::UINT WM_DOWNLOAD_ENDED = Ux::WM_APP + 1;

    static void OnDownloadChunk(std::uint64_t bytes, void* self);
    void OnDownloadProgress(std::uint64_t bytes);
    // Sends the position to the bar when it changed: `now`, or when the last send is long
    // enough ago.
    void SendProgress(bool now);
    void OnBnClickedCancel();
    Ux::LRESULT OnDownloadEnded(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnQueryDragIcon(Ux::WPARAM, Ux::LPARAM);
    Ux::LRESULT OnClose(Ux::WPARAM, Ux::LPARAM);
    void StopWorker();

    QIcon m_hIcon;
    Ux::CEasyCurl m_client;
    Ux::CSkinButton m_btnCancel;
    Ux::CSkinProgressCtrl m_progress;
    std::atomic<bool> m_cancelRequest{false};
    std::int64_t m_expectedSize = 0;
    std::int64_t m_receivedBytes = 0;
    int m_position = 0;
    int m_sentPosition = -1;
    std::chrono::steady_clock::time_point m_sentAt;
    Ux::CEvent m_workerEnded{false};
};
