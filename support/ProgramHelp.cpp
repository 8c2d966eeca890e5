#include "support/ProgramHelp.h"

#include <cstdio>

#include "support/Helpers.h"

namespace support {

namespace {

constexpr qsizetype kSwitchColumn = 18;

void print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString versionLine(const QString& name) {
    const QString version = GetFileVersionText(GetModulePath());
    return version.isEmpty() ? name + QStringLiteral(": this build carries no file version\n")
                             : name + u' ' + version + u'\n';
}

}  // namespace

QString helpText(const ProgramHelp& help) {
    QList<std::pair<QString, QString>> switches = help.switches;
    switches.append({QStringLiteral("--help"), QStringLiteral("show this help and end")});
    switches.append({QStringLiteral("--version"), QStringLiteral("show the version and end")});

    QString text =
        QStringLiteral("Usage: %1 [switches]\n%2\n\nSwitches:\n").arg(help.name, help.purpose);
    for (const auto& [written, meaning] : switches) {
        QString column = QStringLiteral("  ") + written;
        column = column.size() < kSwitchColumn
                     ? column.leftJustified(kSwitchColumn)
                     : column + QStringLiteral("\n") + QString(kSwitchColumn, u' ');
        text += column + meaning + u'\n';
    }
    text += QStringLiteral("\nLog: %1\n").arg(help.logging);
    return text;
}

bool answerHelpOrVersion(const ProgramHelp& help, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const QByteArray lower = argument.toLower();
        if (argument == "--help" || argument == "-h" || lower == "/?" || lower == "/help" ||
            lower == "-help") {
            print(helpText(help));
            return true;
        }
        if (argument == "--version") {
            print(versionLine(help.name));
            return true;
        }
    }
    return false;
}

bool refuseUnknownArguments(const QString& name, int argc, const char* const* argv,
                            const std::function<bool(const QString& argument)>& takes) {
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // Qt's, with their values, which the application object takes away.
        if ((argument == QStringLiteral("-platform") || argument == QStringLiteral("--platform") ||
             argument == QStringLiteral("-display")) &&
            i + 1 < argc) {
            ++i;
            continue;
        }
        if (takes(argument))
            continue;
        const bool isSwitch = argument.startsWith(u'/') || argument.startsWith(u'-');
        const QByteArray line =
            QStringLiteral("%1: unknown %2 \"%3\"; \"%1 --help\" lists what it takes\n")
                .arg(name, isSwitch ? QStringLiteral("switch") : QStringLiteral("argument"),
                     argument)
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return false;
    }
    return true;
}

}  // namespace support
