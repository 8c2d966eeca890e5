#pragma once

class QWidget;

namespace Ux {

class CDialogEx;

// What a dialog's DoDataExchange is called with: the dialog, and the direction (true reads
// the controls into the members, false puts the members into the controls).
class CDataExchange {
public:
    CDataExchange(CDialogEx* dialog, bool saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CDialogEx* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// Binds a member control to the template's control id: the member takes the template
// control's place, size, text, styles and place in the tab order, and the template control
// goes. Binding the same member again does nothing.
void DDX_Control(CDataExchange* pDX, int id, QWidget& control);

}  // namespace Ux
