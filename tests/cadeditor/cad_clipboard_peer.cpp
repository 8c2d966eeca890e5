// cad-clipboard-peer MODE FILE: the other process of the clipboard tests, a control of its own
// on the same X display.
//   copy FILE    opens the drawing, selects everything and copies it; prints "copied" and
//                keeps the clipboard until its standard input closes.
//   paste FILE   pastes what the clipboard holds where it was copied from, saves the drawing
//                as FILE and prints "pasted" (or "failed: ..."); then waits for its input to
//                close.
#include <QApplication>

#include "cadeditor/CadEditor.h"
#include "cadeditor/envelope/CommandResult.h"
#include "tests/common/PeerOutput.h"

using testenv::say;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    cad::CadEditor editor;
    editor.resize(400, 300);
    editor.show();
    if (mode == QLatin1String("copy")) {
        if (!editor.runCommand(QStringLiteral("Open ") + file).ok)
            return 1;
        editor.runCommand(QStringLiteral("Selectall"));
        editor.runCommand(QStringLiteral("Copy"));
        say(QStringLiteral("copied"));
    } else {
        editor.runCommand(QStringLiteral("Paste"));
        editor.runCommand(QString());  // where it was
        const cad::CommandResult saved = editor.runCommand(QStringLiteral("SaveAs ") + file);
        say(saved.ok ? QStringLiteral("pasted") : QStringLiteral("failed: ") + saved.error);
    }
    return testenv::runUntilInputCloses(app);
}
