// The dialog base: templates in dialog units, controls by id, modal and modeless runs, and
// the messages a dialog's life sends.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>

#include "tests/common/EventWait.h"
#include "tests/ui/wnd/MessageLog.h"
#include "ui/dialog/DialogEx.h"
#include "ui/dialog/Static.h"
#include "ui/wnd/WndClass.h"

namespace {

using namespace Ux;
using testenv::waitUntil;

// The fixture shared by these tests, measured in dialog units and not in pixels. The style lacks
// WS_VISIBLE, so Create alone leaves the dialog unshown; a test that wants it visible at once adds
// that bit to its own copy. The pixel figures expected below are worked out from these items, so
// moving one means recalculating them.
DialogTemplate SmallTemplate(const QString& className = {}) {
    return DialogTemplate{
        .id = 200,
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
        .cx = 200,
        .cy = 100,
        .className = className,
        .caption = QStringLiteral("테스트"),
        .fontName = QStringLiteral("NanumGothic"),
        .pointSize = 8,
        .items = {
            {1001,
             QStringLiteral("Edit"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
             10,
             10,
             100,
             14,
             {}},
            {1002,
             QStringLiteral("Edit"),
             WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD,
             10,
             30,
             100,
             14,
             {}},
            {1003, QStringLiteral("Button"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
             10, 50, 80, 10, QStringLiteral("자동 로그인")},
            {IDOK, QStringLiteral("Button"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
             120, 70, 50, 14, QStringLiteral("확인")},
            {1004, QStringLiteral("Static"), WS_CHILD | WS_VISIBLE, 10, 70, 80, 10,
             QStringLiteral("안내")},
        }};
}

// A static control that notes when it takes over its control and when its window ends.
class NoteControl : public CStatic {
public:
    QStringList events;

protected:
    // The id is written into the note to show that the control already has its template id when
    // this hook runs.
    void PreSubclassWindow() override {
        events << QStringLiteral("PreSubclassWindow %1").arg(GetDlgCtrlID());
    }
    void OnDestroy() override { events << QStringLiteral("OnDestroy"); }
};

// A dialog that notes what happens to it, with a message table of its own.
class TestDialog : public CDialogEx {
public:
    // The log is kept by reference and written to as late as the destructor, so a test must
    // declare its MessageLog before the dialog.
    explicit TestDialog(MessageLog& log, const DialogTemplate& dialogTemplate = SmallTemplate())
        : CDialogEx(dialogTemplate), m_log(log) {}
    // The window is ended here, while this class's overrides and members still exist. In the base
    // destructor a virtual call would no longer reach this OnDestroy, and boundNote would already
    // be gone.
    ~TestDialog() override { DestroyWindow(); }

    // Runs inside OnInitDialog, after the base class has done its part, so a test can reach the
    // finished controls or end the dialog before it is shown.
    std::function<void(TestDialog&)> onInit;
    QStringList commands;
    std::vector<UINT_PTR> timers;
    NoteControl boundNote;
    // Set this before Create. Left false, id 1004 stays with the control made from the template.
    bool bindNote = false;

protected:
    bool OnInitDialog() override {
        m_log.add(QStringLiteral("OnInitDialog"), WM_INITDIALOG);
        CDialogEx::OnInitDialog();
        if (onInit)
            onInit(*this);
        return true;
    }
    // Runs again on each UpdateData as well as at creation, so the binding has to bear being
    // repeated.
    void DoDataExchange(CDataExchange* pDX) override {
        if (bindNote)
            DDX_Control(pDX, 1004, boundNote);
    }
    void OnDestroy() override {
        m_log.add(QStringLiteral("OnDestroy"), WM_DESTROY);
        CDialogEx::OnDestroy();
    }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnCheck() { commands << QStringLiteral("1003 clicked"); }
    void OnMobileChanged() { commands << QStringLiteral("1001 changed"); }
    void OnNoteClicked() { commands << QStringLiteral("1004 clicked"); }

    // The table is built once and shared by all TestDialog objects, which works because it holds
    // member function pointers and no object. It is chained to the base table, so commands not
    // listed here, such as IDOK and IDCANCEL, still find their handlers there.
    const WndMessageMap* GetMessageMap() const override {
        static const WndMessageMap map(CDialogEx::GetMessageMap(),
                                       {
                                           OnCommand(1003, &TestDialog::OnCheck),
                                           OnNotify(EN_CHANGE, 1001, &TestDialog::OnMobileChanged),
                                           OnCommand(1004, &TestDialog::OnNoteClicked),
                                       });
        return &map;
    }

private:
    MessageLog& m_log;
};

TEST(DialogBase, TemplateInDialogUnitsOfItsFont) {
    MessageLog log;
    TestDialog dialog(log);
    ASSERT_TRUE(dialog.Create());
    // NanumGothic at 8 points is 11 pixels; its 52 letters are 334 pixels wide: 6 × 13 units.
    EXPECT_EQ(dialog.GetFont()->Font().pixelSize(), 11);
    EXPECT_EQ(dialog.GetBaseUnits(), (DialogBaseUnits{6, 13}));
    RECT client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client, (RECT{0, 0, 300, 163}));  // 200 × 6 / 4, 100 × 13 / 8 = 162.5 rounded up
    // The other sides of 10, 30, 100, 14: 10 × 6 / 4 = 15, 100 × 6 / 4 = 150 and 14 × 13 / 8 =
    // 22.75, rounded to 23.
    EXPECT_EQ(dialog.GetDlgItem(1002)->geometry(), QRect(15, 49, 150, 23));  // 30 × 13 / 8 = 48.75
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("테스트"));
    EXPECT_EQ(dialog.GetClassName(), QStringLiteral("#32770"));
}

TEST(DialogBase, DialogUnitsRoundAsMulDiv) {
    const struct {
        DialogBaseUnits base;
        QRect units;
        QRect pixels;
    } cases[] = {
        // The login window's 329 × 388 units in two fonts' metrics.
        {{6, 13}, {0, 0, 329, 388}, {0, 0, 494, 631}},
        {{7, 13}, {0, 0, 329, 388}, {0, 0, 576, 631}},
        {{7, 13}, {56, 159, 220, 32}, {98, 258, 385, 52}},
        {{7, 14}, {1, 1, 3, 5}, {2, 2, 5, 9}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(MapDialogItem(test.units.x(), test.units.y(), test.units.width(),
                                test.units.height(), test.base),
                  test.pixels);
}

// Which font stands in for the shell name depends on the system, so the expected units are
// calculated from the font's own metrics. The pixel size can be fixed: 8 points at 96 dpi are
// 10.67, rounded to 11.
TEST(DialogBase, ShellDialogFontIsTheSystemsSubstitute) {
    const CFont font = CreateDialogFont(QStringLiteral("MS Shell Dlg"), 8, FW_NORMAL, false);
    const QFontMetrics metrics(font.Font());
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(QFontInfo(font.Font()).pixelSize(), 11);
    EXPECT_EQ(GetDialogBaseUnits(font.Font()),
              (DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()}));
}

TEST(DialogBase, ModalRunReturnsTheEndDialogResultAndDestroysTheWindow) {
    MessageLog log;
    TestDialog dialog(log);
    dialog.onInit = [](TestDialog& self) {
        // A 20 ms timer in a run of about 50 ms should tick at least once. The test asks for no
        // exact count, as that would depend on the machine's load.
        self.SetTimer(100, 20);
        QTimer::singleShot(50, &self, [&self] { self.EndDialog(42); });
    };
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_FALSE(dialog.isVisible());
    // The dialog object is still alive here, but its controls went with the window.
    EXPECT_EQ(dialog.GetDlgItem(1001), nullptr);
    EXPECT_GE(std::count(dialog.timers.begin(), dialog.timers.end(), 100u), 1);
    // The window's timers ended with it.
    dialog.timers.clear();
    // Three periods of the 20 ms timer, enough for one that had survived to show itself.
    testenv::pumpEvents(60);
    EXPECT_TRUE(dialog.timers.empty());
}

TEST(DialogBase, EndDialogDuringInitialisationEndsTheModalRunUnshown) {
    MessageLog log;
    TestDialog dialog(log);
    bool shown = false;
    dialog.onInit = [&](TestDialog& self) {
        self.EndDialog(IDCANCEL);
        // A zero timer fires in the first turn of an event loop. The flag staying false therefore
        // shows that DoModal returned without running its loop.
        QTimer::singleShot(0, &self, [&] { shown = true; });
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(shown);
}

// Failure comes before any message is sent: the log stays empty, so neither OnInitDialog nor
// OnDestroy has run. DoModal reports it as -1, which differs from the IDOK and IDCANCEL results.
TEST(DialogBase, UnregisteredWindowClassMakesNoWindow) {
    MessageLog log;
    TestDialog dialog(log, SmallTemplate(QStringLiteral("CNeverRegisteredDlg")));
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Create());
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST(DialogBase, InitAndDestroyReachApplicationFiltersBeforeTheDialog) {
    MessageLog log;
    LoggingHook hook(log);
    TestDialog dialog(log);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(log.of(WM_INITDIALOG), (QStringList{"hook", "OnInitDialog"}));
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(log.of(WM_DESTROY), (QStringList{"hook", "OnDestroy"}));
    // Destroying twice is harmless and reports false, which the destructor relies on after a test
    // has already ended the window.
    EXPECT_FALSE(dialog.DestroyWindow());
}

TEST(DialogBase, ModelessDialogHidesAtEndDialogAndIsMadeAgainAfterDestruction) {
    MessageLog log;
    DialogTemplate visible = SmallTemplate();
    // With this bit Create shows the window itself, without a ShowWindow call.
    visible.style |= WS_VISIBLE;
    TestDialog dialog(log, visible);
    int ended = 0;
    QObject::connect(&dialog, &CDialogEx::finished, [&](int result) { ended = result; });
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.isVisible());
    // In a modeless run EndDialog emits finished and hides the window but leaves it and its
    // controls in place. Freeing them takes a separate DestroyWindow.
    dialog.EndDialog(IDCANCEL);
    EXPECT_EQ(ended, IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_NE(dialog.GetDlgItem(1001), nullptr);

    dialog.DestroyWindow();
    // The same object can be created again after destruction. It gets new controls and a second
    // WM_INITDIALOG, hence the count of 2 below.
    ASSERT_TRUE(dialog.Create());
    EXPECT_NE(dialog.GetDlgItem(1001), nullptr);
    EXPECT_EQ(log.of(WM_INITDIALOG).count(QStringLiteral("OnInitDialog")), 2);
}

TEST(DialogBase, ControlsByIdTellTheDialogThroughItsTable) {
    MessageLog log;
    TestDialog dialog(log);
    ASSERT_TRUE(dialog.Create());
    // The casts also check the mapping from template class to widget: Edit becomes a QLineEdit,
    // and Button with BS_AUTOCHECKBOX a QCheckBox.
    auto* mobile = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1001));
    auto* password = qobject_cast<QLineEdit*>(dialog.GetDlgItem(1002));
    auto* check = qobject_cast<QCheckBox*>(dialog.GetDlgItem(1003));
    ASSERT_TRUE(mobile && password && check);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(check->text(), QStringLiteral("자동 로그인"));
    // The button type is a number in the low bits, not a set of flags, so it has to be masked out
    // and compared whole.
    EXPECT_EQ(GetWindowStyle(check) & BS_TYPEMASK, BS_AUTOCHECKBOX);

    // Programmatic text changes notify too, as EN_CHANGE does.
    mobile->setText(QStringLiteral("01012345678"));
    check->click();
    // No events are pumped since the two calls, so both notifications must have arrived
    // synchronously, in this order.
    EXPECT_EQ(dialog.commands, (QStringList{"1001 changed", "1003 clicked"}));
    EXPECT_TRUE(check->isChecked());
}

TEST(DialogBase, BoundMemberTakesTheTemplateControlsPlace) {
    MessageLog log;
    TestDialog dialog(log);
    dialog.bindNote = true;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetDlgItem(1004), &dialog.boundNote);
    EXPECT_EQ(dialog.boundNote.text(), QStringLiteral("안내"));
    EXPECT_EQ(dialog.boundNote.GetDlgCtrlID(), 1004);
    // From 10, 70, 80, 10 in units of 6 × 13: 70 × 13 / 8 = 113.75 gives 114 and 10 × 13 / 8 =
    // 16.25 gives 16.
    EXPECT_EQ(dialog.boundNote.geometry(), QRect(15, 114, 120, 16));
    // The member replaces the control made from the template; a count of 2 would mean the old one
    // was still lying under it.
    EXPECT_EQ(dialog.GetClientWidget()->findChildren<CStatic*>().size(), 1);
    // Binding again changes nothing.
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.GetDlgItem(1004), &dialog.boundNote);

    // A member outlives the window and is bound again to the next one; its window ends with
    // the dialog's, as a child window does.
    EXPECT_EQ(dialog.boundNote.events, QStringList{QStringLiteral("PreSubclassWindow 1004")});
    EXPECT_TRUE(dialog.boundNote.IsWindow());
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.boundNote.isVisible());
    EXPECT_FALSE(dialog.boundNote.IsWindow());
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetDlgItem(1004), &dialog.boundNote);
    EXPECT_TRUE(dialog.boundNote.IsWindow());
    EXPECT_EQ(dialog.boundNote.events,
              QStringList({QStringLiteral("PreSubclassWindow 1004"), QStringLiteral("OnDestroy"),
                           QStringLiteral("PreSubclassWindow 1004")}));
}

TEST(DialogBase, AControlsWaitingSenderOnAnotherThreadIsAnsweredWhenTheDialogEnds) {
    MessageLog log;
    TestDialog dialog(log);
    dialog.bindNote = true;
    ASSERT_TRUE(dialog.Create());
    // Raised just before the send, so it tells only that the worker is about to call. The 50 ms
    // sleep further down gives the message time to be queued.
    std::atomic<bool> sending{false};
    auto answer = std::async(std::launch::async, [&] {
        sending = true;
        return Ux::SendMessage(&dialog.boundNote, WM_USER + 7, 1, 2);
    });
    // Sleeping instead of pumping is essential here: an event loop turn on this thread could
    // deliver the message, and the test would no longer prove anything about destruction.
    while (!sending)
        QThread::msleep(1);
    QThread::msleep(50);
    // No event runs meanwhile: only the window's end can answer.
    dialog.DestroyWindow();
    // Asserted before get, which would otherwise block for as long as the sender stays unanswered.
    // The answer is 0 because no handler processed the message.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(answer.get(), 0);
    // Now gone, the control answers at once.
    EXPECT_EQ(std::async(std::launch::async,
                         [&] { return Ux::SendMessage(&dialog.boundNote, WM_USER + 7); })
                  .wait_for(std::chrono::seconds(2)),
              std::future_status::ready);
}

TEST(DialogBase, DialogKeysAreTheDefaultButtonAndCancel) {
    const struct {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Enter, IDOK}, {Qt::Key_Escape, IDCANCEL}};
    for (const auto& test : cases) {
        MessageLog log;
        TestDialog dialog(log);
        // The key goes to the edit control, not to a button, so the dialog itself must turn it
        // into a command. Escape gives IDCANCEL although the template has no button with that id.
        // The zero timer delays the key until the modal loop is running.
        dialog.onInit = [&](TestDialog& self) {
            QTimer::singleShot(
                0, &self, [&self, &test] { QTest::keyClick(self.GetDlgItem(1001), test.key); });
        };
        EXPECT_EQ(dialog.DoModal(), test.result) << test.key;
    }
}

// A dialog that is never shown, as the agent's main dialog keeps itself hidden.
class HiddenDialog : public CDialogEx {
public:
    HiddenDialog() : CDialogEx(SmallTemplate()) {}

protected:
    // Default processing goes first so that this handler has the last word on the flags. The
    // sender reads the structure back through the pointer, so clearing SWP_SHOWWINDOW there
    // cancels the showing while other position changes still go through.
    LRESULT OnWindowPosChanging(WPARAM, LPARAM lParam) {
        Default();
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return 0;
    }
    const WndMessageMap* GetMessageMap() const override {
        static const WndMessageMap map(
            CDialogEx::GetMessageMap(),
            {OnMessage(WM_WINDOWPOSCHANGING, &HiddenDialog::OnWindowPosChanging)});
        return &map;
    }
    bool OnInitDialog() override {
        CDialogEx::OnInitDialog();
        // Besides the showing done by DoModal, this asks for one explicitly from inside the loop
        // and notes the outcome before ending.
        QTimer::singleShot(50, this, [this] {
            ShowWindow(SW_SHOW);
            shownMeanwhile = isVisible();
            EndDialog(IDOK);
        });
        return true;
    }

public:
    // Starts as true so that the test fails if the timer's code never runs.
    bool shownMeanwhile = true;
};

TEST(DialogBase, WindowPosChangingCanKeepADialogHidden) {
    HiddenDialog dialog;
    // IDOK also shows that the modal loop runs and ends normally with its window hidden.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.shownMeanwhile);
}

TEST(DialogBase, CloseRequestIsTheCancelCommand) {
    MessageLog log;
    TestDialog dialog(log);
    dialog.onInit = [](TestDialog& self) {
        // Closing goes through the window's close request, not EndDialog, and must still end the
        // modal run with the cancel result.
        QTimer::singleShot(0, &self, [&self] { self.close(); });
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
