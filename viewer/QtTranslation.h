#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons of dialogs and message boxes, the file dialog) in
// Korean like the rest of the program, whatever the desktop's language. Without the
// translation files installed they stay as Qt has them.
void installQtTranslation(QCoreApplication& application);
