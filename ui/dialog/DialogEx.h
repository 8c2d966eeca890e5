#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/dialog/DataExchange.h"
#include "ui/dialog/DialogTemplate.h"
#include "ui/dialog/DialogUnits.h"
#include "ui/wnd/Wnd.h"

class QEventLoop;

namespace Ux {

class DialogControls;
class NonClientArea;

// A dialog window made from a template: its window class, caption, styles, font, size in
// dialog units and controls. A dialog class derives from CDialogEx, hands its template to the
// constructor, overrides OnInitDialog, OnOK, OnCancel, DoDataExchange and GetMessageMap as it
// needs, and runs either modally (DoModal, which returns EndDialog's result) or modeless
// (Create, then ShowWindow; EndDialog hides it).
//
// Creating the window sends WM_INITDIALOG, and destroying it WM_DESTROY, through the
// application, so an application-wide filter (a hook) sees them before the dialog does. The
// C++ object outlives its window: Create may follow DestroyWindow, and the destructor destroys
// a window that still exists. A derived class that handles WM_DESTROY destroys the window in
// its own destructor, while its handlers still exist.
class CDialogEx : public QWidget, public CWnd {
    Q_OBJECT

public:
    explicit CDialogEx(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CDialogEx() override;

    // Creates the window and runs it until EndDialog; -1 when the window could not be made
    // (a window class that is not registered).
    virtual INT_PTR DoModal();
    // Creates the window modeless, shown when the template has WS_VISIBLE. The parent replaces
    // the one given at construction.
    virtual bool Create(QWidget* parent = nullptr);
    // Ends a modal run with result; a modeless dialog is hidden. Either way the window hides now.
    void EndDialog(int result);
    bool DestroyWindow();
    bool UpdateData(bool saveAndValidate = true);

    DialogBaseUnits GetBaseUnits() const { return m_baseUnits; }
    QWidget* GetClientWidget() const override;

    // DDX_Control's part: a member control takes the place of the template's control id.
    bool BindControl(int id, QWidget& control);

signals:
    // EndDialog was called.
    void finished(int result);

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);

    const WndMessageMap* GetMessageMap() const override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LRESULT OnWmInitDialog(WPARAM, LPARAM);
    bool CreateDialogWindow(QWidget* parent);
    void PlaceOnFirstShow();

    const DialogTemplate m_template;
    std::unique_ptr<NonClientArea> m_nonClient;
    std::unique_ptr<DialogControls> m_controls;
    DialogBaseUnits m_baseUnits;
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
    bool m_ended = false;
    bool m_placed = false;
};

}  // namespace Ux
