// Paints the login window's bitmaps, the agent's resources 135 (the logo) and 136 (the
// decoration), in the default skin's colours. Run it again whenever the look changes:
//     make-login-pictures agent/res

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include "tools/skinpainter/LoginArt.h"

int main(int argc, char** argv) {
    // Painting needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: make-login-pictures <resource folder>\n";
        return 2;
    }
    const QDir folder(arguments[1]);
    bool saved = true;
    for (const auto& [name, image] :
         {std::pair{QStringLiteral("135.png"), loginart::paintLogo()},
          std::pair{QStringLiteral("136.png"), loginart::paintDecoration()}}) {
        if (!image.save(folder.filePath(name), "PNG")) {
            QTextStream(stderr) << "make-login-pictures: cannot write " << folder.filePath(name)
                                << '\n';
            saved = false;
        }
    }
    return saved ? 0 : 1;
}
