#include "setup/SetupCommandLine.h"

namespace setup {

SetupCommandLine SetupCommandLine::parse(const QStringList& arguments) {
    SetupCommandLine line;
    for (const QString& argument : arguments) {
        const auto is = [&](const char* name) {
            return argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (is("/S"))
            line.silent = true;
        else if (is("/Uninstall"))
            line.uninstall = true;
        else if (is("/RemoveSettings"))
            line.removeSettings = true;
        else if (is("/ReplacePublisher"))
            line.replacePublisher = true;
        else if (line.error.isEmpty())
            line.error = QStringLiteral("unknown switch \"%1\"").arg(argument);
    }
    if (line.removeSettings && !line.uninstall && line.error.isEmpty())
        line.error = QStringLiteral("/RemoveSettings goes only with /Uninstall");
    if (line.replacePublisher && line.uninstall && line.error.isEmpty())
        line.error = QStringLiteral("/ReplacePublisher does not go with /Uninstall");
    return line;
}

}  // namespace setup
