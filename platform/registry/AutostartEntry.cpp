#include "platform/registry/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <algorithm>

#include "platform/files/XdgDirs.h"
#include "platform/text/PercentEncoding.h"

namespace platform {

namespace {

QString autostartFolder() {
    return configHome() + QStringLiteral("/autostart");
}

QString safeFileName(const QString& name) {
    // Letters and digits of any script stay readable; everything else is escaped byte-wise.
    QString out;
    for (QChar c : name) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_') {
            out += c;
        } else {
            const QByteArray utf8 = QString(c).toUtf8();
            out += QString::fromStdString(
                percentEncode(std::string_view(utf8.constData(), size_t(utf8.size())),
                              [](char) { return false; }));
        }
    }
    return out;
}

}  // namespace

QString desktopEntryString(const QString& text) {
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

QString quotedExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString out;
    const bool needsQuotes =
        argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    for (QChar c : argument) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
        if (c == u'%')
            out += u'%';  // field codes start with %
    }
    return needsQuotes ? u'"' + out + u'"' : out;
}

// %NAME% as Windows expands REG_EXPAND_SZ command lines; unknown names stay as written.
QString expandEnvironment(const QString& text) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        if (close < 0)
            break;
        const QString name = text.mid(open + 1, close - open - 1);
        out += text.mid(pos, open - pos);
        if (!name.isEmpty() && environment.contains(name)) {
            out += environment.value(name);
            pos = close + 1;
        } else {
            out += u'%' + name;
            pos = close;
        }
    }
    return out + text.mid(pos);
}

// The icon of the program's own menu entry (the one whose TryExec names it), as Windows lists
// a start-up program with the icon of its file; empty when it has none.
QString menuIconOf(const QString& program) {
    const QString folder = dataHome() + QStringLiteral("/applications");
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        QFile file(folder + u'/' + name);
        // Menu entries are small; anything larger is not one.
        if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        if (!lines.contains(QStringLiteral("TryExec=") + program))
            continue;
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("Icon=")))
                return line.mid(5);
    }
    return QString();
}

bool writeEntry(const RegValue& value) {
    QString commandLine = regTextFromData(value.data);
    if (value.type == REG_EXPAND_SZ)
        commandLine = expandEnvironment(commandLine);
    const QStringList arguments = splitWindowsCommandLine(commandLine);
    if (arguments.isEmpty())
        return false;
    if (!makeFolder(configHome()) || !makeFolder(autostartFolder(), 0755))
        return false;

    const QString icon = menuIconOf(arguments.first());
    const QString text =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Exec=%2\n"
            "%3"
            "Terminal=false\n"
            "X-Orvelle-Run-Value=%1\n")
            .arg(desktopEntryString(value.name), desktopEntryString(desktopExecLine(arguments)),
                 icon.isEmpty() ? QString() : QStringLiteral("Icon=") + icon + u'\n');
    QSaveFile file(autostartEntryPath(value.name));
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

bool isTextValue(const RegValue& value) {
    return value.type == REG_SZ || value.type == REG_EXPAND_SZ;
}

}  // namespace

QString runValueCommandLine(const QString& program, const QString& switches) {
    constexpr qsizetype kMaxCommandLine = 260;
    QString quoted = program;
    quoted.replace(u'"', QStringLiteral("\"\""));
    const QString commandLine =
        u'"' + quoted + u'"' + (switches.isEmpty() ? QString() : u' ' + switches);
    return commandLine.size() + 1 > kMaxCommandLine ? QString() : commandLine;
}

QString autostartEntryPath(const QString& valueName) {
    return autostartFolder() + QStringLiteral("/orvelle-run-") + safeFileName(valueName) +
           QStringLiteral(".desktop");
}

QStringList splitWindowsCommandLine(const QString& commandLine) {
    QStringList arguments;
    qsizetype pos = 0;
    const qsizetype size = commandLine.size();
    auto isBlank = [&](qsizetype i) {
        return commandLine.at(i) == u' ' || commandLine.at(i) == u'\t';
    };
    while (pos < size && isBlank(pos))
        ++pos;
    if (pos >= size)
        return arguments;

    // The program name: quotes group, backslashes are plain characters. A Windows path holds
    // no quote; a Linux one may, and "" inside quotes carries it.
    QString program;
    bool inQuotes = false;
    for (; pos < size && (inQuotes || !isBlank(pos)); ++pos) {
        if (commandLine.at(pos) == u'"') {
            if (inQuotes && pos + 1 < size && commandLine.at(pos + 1) == u'"') {
                program += u'"';
                ++pos;
            } else {
                inQuotes = !inQuotes;
            }
        } else {
            program += commandLine.at(pos);
        }
    }
    arguments << program;

    while (true) {
        while (pos < size && isBlank(pos))
            ++pos;
        if (pos >= size)
            break;
        QString argument;
        inQuotes = false;
        while (pos < size && (inQuotes || !isBlank(pos))) {
            qsizetype backslashes = 0;
            while (pos < size && commandLine.at(pos) == u'\\') {
                ++backslashes;
                ++pos;
            }
            if (pos < size && commandLine.at(pos) == u'"') {
                argument += QString(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                } else if (inQuotes && pos + 1 < size && commandLine.at(pos + 1) == u'"') {
                    argument += u'"';  // "" inside quotes is one quote
                    ++pos;
                } else {
                    inQuotes = !inQuotes;
                }
                ++pos;
            } else {
                argument += QString(backslashes, u'\\');
                if (pos < size && (inQuotes || !isBlank(pos)))
                    argument += commandLine.at(pos++);
            }
        }
        arguments << argument;
    }
    return arguments;
}

QString desktopExecLine(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted << quotedExecArgument(argument);
    return quoted.join(u' ');
}

void syncAutostartEntries(const std::vector<RegValue>& before, const std::vector<RegValue>& after) {
    for (const RegValue& old : before) {
        const bool kept = std::any_of(after.begin(), after.end(), [&](const RegValue& v) {
            return v.name.compare(old.name, Qt::CaseInsensitive) == 0 && isTextValue(v);
        });
        if (!kept)
            QFile::remove(autostartEntryPath(old.name));
    }
    for (const RegValue& value : after) {
        if (!isTextValue(value))
            continue;
        const auto old = std::find_if(before.begin(), before.end(), [&](const RegValue& v) {
            return v.name.compare(value.name, Qt::CaseInsensitive) == 0;
        });
        const bool unchanged =
            old != before.end() && old->type == value.type && old->data == value.data;
        if (unchanged && QFile::exists(autostartEntryPath(value.name)))
            continue;
        if (!writeEntry(value))
            QFile::remove(autostartEntryPath(value.name));
    }
}

}  // namespace platform
