#include "platform/shell/Shell.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool startProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

bool shellOpen(const QString& target) {
    if (target.isEmpty())
        return false;
    const QFileInfo file(target);
    if (file.isFile() && file.isExecutable())
        return startProgram(file.absoluteFilePath());
    // xdg-open takes a leading dash as an option of its own.
    const QString argument = target.startsWith(u'-') ? QStringLiteral("./") + target : target;
    return startProgram(QStringLiteral("xdg-open"), {argument});
}

}  // namespace platform
