#include "updater/PatchwellDlg.h"

#include <chrono>
#include <thread>

#include "platform/text/Codec.h"
#include "support/threads/NoCancel.h"
#include "ui/wnd/WndClass.h"
#include "updater/ProgramIcon.h"
#include "updater/SetupProgram.h"

using namespace Ux;

namespace {

const QString kWindowClass = QStringLiteral("CPatchwellDlg");
constexpr auto kPauseBeforeSetup = std::chrono::milliseconds(200);
// How often the bar follows a download: ten steps a second look smooth and cost few round
// trips.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// A worker still busy this long after the dialog ended (Esc lets it go on) is cancelled, so
// that it leaves its transfer cleanly and starts nothing before the stop's bound runs out.
constexpr unsigned long kWorkerGraceMilliseconds = CThread::kStopWaitMilliseconds - 500;

}  // namespace

CPatchwellDlg::CPatchwellDlg() : CDialogEx(Template()), m_hIcon(LoadProgramIcon()) {}

CPatchwellDlg::~CPatchwellDlg() {
    StopWorker();
    DestroyWindow();
}

DialogTemplate CPatchwellDlg::Template() {
    return DialogTemplate{
        .id = IDD,
        // No sizing border: a bar and a button gain nothing from it, and the skin's frame
        // would hold a sizable window to its minimum of 950 × 720.
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT,
        .exStyle = WS_EX_APPWINDOW,
        .x = 0,
        .y = 0,
        .cx = 320,
        .cy = 105,
        .className = kWindowClass,
        .caption = QStringLiteral("자동업데이트"),
        .fontName = QStringLiteral("돋움"),
        .pointSize = 9,
        .weight = FW_NORMAL,
        .italic = false,
        .items = {
            {IDC_PROGRESS,
             QStringLiteral("msctls_progress32"),
             WS_CHILD | WS_VISIBLE | WS_BORDER,
             7,
             25,
             306,
             14,
             {}},
            {IDC_CANCEL, QStringLiteral("Button"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 135, 62, 50,
             19, QStringLiteral("취소")},
        }};
}

void CPatchwellDlg::RegisterWindowClass() {
    RegisterDialogClass(kWindowClass);
}

void CPatchwellDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_CANCEL, m_btnCancel);
}

const WndMessageMap* CPatchwellDlg::GetMessageMap() const {
    static const WndMessageMap map(
        CDialogEx::GetMessageMap(),
        {
            OnCommand(IDC_CANCEL, &CPatchwellDlg::OnBnClickedCancel),
            OnMessage(WM_QUERYDRAGICON, &CPatchwellDlg::OnQueryDragIcon),
            OnMessage(WM_CLOSE, &CPatchwellDlg::OnClose),
            OnMessage(WM_DOWNLOAD_ENDED, &CPatchwellDlg::OnDownloadEnded),
        });
    return &map;
}

bool CPatchwellDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetIcon(ICON_BIG, &m_hIcon);
    SetIcon(ICON_SMALL, &m_hIcon);
    Start(true);
    return true;
}

LRESULT CPatchwellDlg::OnQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(&m_hIcon);
}

void CPatchwellDlg::OnBnClickedCancel() {
    CancelUpdate();
}

void CPatchwellDlg::CancelUpdate() {
    m_cancelRequest = true;
    m_client.Cancel();
    if (IsWindow())
        EndDialog(IDCANCEL);
}

LRESULT CPatchwellDlg::OnClose(WPARAM, LPARAM) {
    // The window has no close box of its own, but window managers offer one anyway: a member
    // who closes the window means to stop, as with "취소".
    CancelUpdate();
    return 0;
}

LRESULT CPatchwellDlg::OnDownloadEnded(WPARAM, LPARAM) {
    if (IsWindow())
        EndDialog(IDOK);
    return 0;
}

void CPatchwellDlg::Run() {
    struct Ended {
        CEvent& event;
        ~Ended() { event.Unlock(); }
    } const ended{m_workerEnded};

    const std::string address = platform::toAnsi(SetupProgramUrl());
    m_expectedSize = m_client.GetContentLength(address);
    m_position = 0;
    SendProgress(true);
    m_receivedBytes = 0;
    const std::string path = platform::toAnsi(DownloadedSetupPath());
    const std::uint64_t limit = DownloadLimit(m_expectedSize);
    const platform::UniqueFd file = PrepareDownloadFile(path);
    if (file.valid()) {
        m_client.SetReplyLimit(limit);
        m_client.Download(address, file.get(), &CPatchwellDlg::OnDownloadChunk, this);
    }
    SendProgress(true);
    // Nothing happens once the dialog has ended (cancelled).
    PostMessage(WM_DOWNLOAD_ENDED);
    if (m_cancelRequest || !file.valid() ||
        DownloadStopped(m_client, file.get(), path, limit, m_expectedSize))
        return;

    const platform::trust::VerifiedProgram setup = CheckSetupProgram(file.get());
    if (!setup.verified())
        return;
    std::this_thread::sleep_for(kPauseBeforeSetup);
    if (m_cancelRequest)
        return;
    // A forced stop must not come between the start and its record.
    const CNoCancel noCancel;
    m_setupStarted = StartSetupProgram(setup, path);
}

void CPatchwellDlg::OnDownloadChunk(std::uint64_t bytes, void* self) {
    static_cast<CPatchwellDlg*>(self)->OnDownloadProgress(bytes);
}

void CPatchwellDlg::OnDownloadProgress(std::uint64_t bytes) {
    m_receivedBytes += static_cast<std::int64_t>(bytes);
    // The expected size is the announced length plus one, so a whole file ends at 99.
    m_position = m_expectedSize == 0
                     ? 0
                     : static_cast<int>(double(m_receivedBytes) / double(m_expectedSize) * 100);
    SendProgress(m_receivedBytes + 1 >= m_expectedSize);
}

void CPatchwellDlg::SendProgress(bool now) {
    // Each send waits for the dialog's thread to repaint the bar, and the transfer waits with
    // it: a send per chunk, or per position of a fast download, would hold the download up
    // for hundreds of round trips. The bar changes at most every kProgressInterval, the last
    // position at once.
    if (m_position == m_sentPosition)
        return;
    const auto sinceLast = std::chrono::steady_clock::now() - m_sentAt;
    if (!now && sinceLast < kProgressInterval)
        return;
    m_sentPosition = m_position;
    m_sentAt = std::chrono::steady_clock::now();
    m_progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(m_position));
}

bool CPatchwellDlg::FinishUpdate() {
    StopWorker();
    return m_setupStarted;
}

void CPatchwellDlg::StopWorker() {
    if (!StopRequested() && !m_workerEnded.Lock(kWorkerGraceMilliseconds)) {
        m_cancelRequest = true;
        m_client.Cancel();
    }
    Stop();
}
