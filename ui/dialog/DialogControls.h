#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "ui/dialog/DialogTemplate.h"
#include "ui/dialog/DialogUnits.h"

namespace Ux {

class CWnd;

// The controls of one dialog window, made from its template: a Qt widget per item (push
// buttons, check boxes and radio buttons, group boxes, edit boxes, static texts and pictures,
// progress bars), each carrying its id and styles, in the template's tab order. Member
// controls bound later take a made control's place.
//
// Controls tell the dialog what happens as Windows controls do: a button's click is
// WM_COMMAND with BN_CLICKED, an edit box's change WM_COMMAND with EN_CHANGE, each with the
// control's id, sent to the dialog so its message table handles them.
class DialogControls {
public:
    DialogControls(CWnd* dialog, QWidget* parent, const std::vector<DialogItem>& items,
                   const DialogBaseUnits& units);
    // Deletes the controls it made; bound members stay with their owner, hidden, their windows
    // ended with the dialog's.
    ~DialogControls();
    DialogControls(const DialogControls&) = delete;
    DialogControls& operator=(const DialogControls&) = delete;

    // False when the template has no control of that id. A toolkit window takes the control
    // over as subclassing does (CWnd::SubclassDlgControl).
    bool Bind(int id, QWidget& control);
    // The first visible, enabled control in the tab order; nullptr when none takes the focus.
    QWidget* FirstTabStop() const;
    // The id of the template's default push button, or IDOK.
    int DefaultButtonId() const;

private:
    struct Slot {
        DialogItem item;
        QPointer<QWidget> widget;
        bool bound = false;
        std::vector<QMetaObject::Connection> connections;
    };

    static QWidget* Make(const DialogItem& item, QWidget* parent);
    void Place(Slot& slot, const QRect& geometry);
    void Connect(Slot& slot);
    void ChainTabOrder();

    CWnd* m_dialog;
    QWidget* m_parent;
    std::vector<Slot> m_slots;
};

}  // namespace Ux
