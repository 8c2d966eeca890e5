#pragma once

class QWidget;

namespace Ux {

// The next (or previous) control of control's group among its siblings, in the order they
// were made (a dialog's template order): a group starts at a control with WS_GROUP and runs to
// the next one, and the walk wraps around inside it. Only controls that are visible and
// enabled in their parent count; control itself comes back when no other does, nullptr when
// control has no parent.
QWidget* GetNextDlgGroupItem(QWidget* control, bool previous);

}  // namespace Ux
