#pragma once

class QWidget;

namespace Ux {

// The application's main window, as the framework's application object keeps it: what toolkit
// pieces without an owner of their own send to, and whose font they start from. None until the
// program sets one; a window that is destroyed is none again.
QWidget* AfxGetMainWnd();
void AfxSetMainWnd(QWidget* window);

}  // namespace Ux
