// reg: reads and writes the per-user registry with the words and switches of Windows' reg
// command, so that an installer script and a member use the same store as the programs.

#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "platform/files/FileVersion.h"
#include "platform/files/ModulePath.h"
#include "platform/registry/Registry.h"

using namespace platform;

namespace {

// Runs one registry operation per call. main takes the first word as the operation and hands the
// rest to its function, which sorts them with readSwitches, turns a key name into a path below the
// root and then reads or changes the hive. Lookups use a RegistryHive filled by readHiveFile;
// changes go through RegKey, regDeleteTree or modifyHiveFile, and a flush follows once they
// succeed. Questions and results go to stdout, errors to stderr, and the operation's return value,
// one of the two codes here, becomes the exit code.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// Writes UTF-8 whatever the locale, and by byte count, so that a NUL inside the text does not cut
// it short.
void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Errors go to stderr, so a script that captures the output of a query does not get them mixed
// into it. Adds the line end itself, unlike print.
void printError(const QString& text) {
    const QByteArray bytes = (QStringLiteral("ERROR: ") + text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// The operation is the word the user types, not the function's name: remove passes "delete" and
// exportKey "export", so that the hint names a command that exists.
int syntaxError(const QString& operation) {
    printError(
        QStringLiteral("Invalid syntax.\nType \"REG %1 /?\" for usage.").arg(operation.toUpper()));
    return kFailure;
}

int done() {
    print(QStringLiteral("The operation completed successfully.\n"));
    return kSuccess;
}

int notFound() {
    printError(
        QStringLiteral("The system was unable to find the specified registry key or value."));
    return kFailure;
}

// Names the hive file cannot hold, refused before anything is asked or written.
bool storableNames(const QString& keyPath, const std::optional<QString>& valueName) {
    // The depth is the number of parts between the backslashes below the root: Software\X counts
    // as two. Exactly kMaxKeyDepth levels still pass.
    const QStringList names = RegistryHive::splitPath(keyPath);
    if (names.size() > kMaxKeyDepth) {
        printError(QStringLiteral("The key lies more than %1 levels below HKEY_CURRENT_USER, "
                                  "deeper than the registry allows.")
                       .arg(kMaxKeyDepth));
        return false;
    }
    // Prints the reason and returns false, so that a caller can refuse and report in one return
    // expression.
    const auto refuse = [](const char* what) {
        printError(QStringLiteral("The %1 name holds a line end, another control character or "
                                  "an unpaired UTF-16 surrogate, which the registry cannot store.")
                       .arg(QLatin1StringView(what)));
        return false;
    };
    for (const QString& name : names) {
        if (!isStorableName(name))
            return refuse("key");
    }
    // Without a value name there is nothing to check. Otherwise the name has to pass
    // isStorableName, and refuse runs only when it does not, which makes the whole expression
    // false.
    return !valueName || isStorableName(*valueName) || refuse("value");
}

// Turns a status from the store into a message and returns kFailure in each case, so callers can
// return its result directly. Call it only with a status other than ERROR_SUCCESS, which would be
// reported as an error too.
int hiveError(LSTATUS status) {
    RegistryHive hive;
    RegFileError error;
    // The status alone does not say where the file is broken, so the file is read once more to get
    // the line and the message. If that second read no longer ends in ERROR_BADDB, the chain falls
    // through to the general message with the status number.
    if (status == ERROR_BADDB && readHiveFile(hive, &error) == ERROR_BADDB) {
        printError(QStringLiteral("The registry file %1 cannot be read: line %2: %3")
                       .arg(hiveFilePath())
                       .arg(error.line)
                       .arg(error.message));
    } else if (status == ERROR_FILE_NOT_FOUND || status == ERROR_KEY_DELETED) {
        return notFound();
    } else if (status == ERROR_ACCESS_DENIED || status == ERROR_CANTREAD) {
        // A refused write and a refused read have separate explanations. When the chosen one is
        // empty, the message names the hive file instead.
        const QString problem = status == ERROR_ACCESS_DENIED ? hiveWriteProblem() : hiveProblem();
        printError(QStringLiteral("Access is denied: %1.")
                       .arg(problem.isEmpty() ? hiveFilePath() : problem));
    } else if (status == ERROR_INVALID_PARAMETER) {
        printError(
            QStringLiteral("The registry cannot store this change: a name or the depth of "
                           "a key is more than its file can hold."));
    } else {
        printError(QStringLiteral("Error accessing the registry (%1).").arg(status));
    }
    return kFailure;
}

// Anything but "y" or "yes", in any case and with blanks around it, counts as no, and so does an
// empty line. Callers ask before they change anything, so a no leaves the store and the files as
// they were.
bool confirm(const QString& question) {
    print(question + QStringLiteral(" (Yes/No)? "));
    // The question ends without a line end, so it could stay in the buffer while the program
    // already waits for the answer.
    std::fflush(stdout);
    std::string answer;
    // At the end of input, as when a script runs without a terminal, the answer is no. The line
    // end closes the question's line, which no typed Enter has done.
    if (!std::getline(std::cin, answer)) {
        print(QStringLiteral("\n"));
        return false;
    }
    const QString word = QString::fromLocal8Bit(answer.c_str()).trimmed().toLower();
    return word == u"y" || word == u"yes";
}

// A refusal counts as a failure, so a script can tell from the exit code that nothing was done.
int canceled() {
    print(QStringLiteral("The operation was canceled by the user.\n"));
    return kFailure;
}

// "HKCU\Software\X" or "HKEY_CURRENT_USER\Software\X", into the path below the root.
std::optional<QString> keyBelowRoot(const QString& keyName) {
    // Two results have to be kept apart: an empty path means the root itself, as for "HKCU", while
    // nullopt means another root, such as "HKLM\Software", which callers report as a syntax error.
    // For "hkcu\Software\X" the backslash is at 4, the root compares as "HKCU" and "Software\X"
    // remains.
    const qsizetype slash = keyName.indexOf(u'\\');
    const QString root = keyName.left(slash < 0 ? keyName.size() : slash).toUpper();
    if (root != u"HKCU" && root != QLatin1StringView(kRootKeyName))
        return std::nullopt;
    return slash < 0 ? QString() : RegistryHive::splitPath(keyName.mid(slash + 1)).join(u'\\');
}

// The way back from keyBelowRoot, always with the long root name. The root gets no trailing
// backslash.
QString fullKeyName(const QString& path) {
    return path.isEmpty() ? QString::fromLatin1(kRootKeyName)
                          : QLatin1StringView(kRootKeyName) + u'\\' + path;
}

struct TypeName {
    quint32 type;
    const char* name;
};

// Used in both directions, by typeName for output and typeFromName for /t, so a type added here
// can be shown and accepted at once. Its data still follows the switches in dataText and
// dataFromText, where a type without a case is treated as hex digits.
constexpr TypeName kTypeNames[] = {
    {REG_NONE, "REG_NONE"},
    {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},
    {5, "REG_DWORD_BIG_ENDIAN"},
    {6, "REG_LINK"},
    {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {8, "REG_RESOURCE_LIST"},
    {9, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {10, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {REG_QWORD, "REG_QWORD"},
};

QString typeName(quint32 type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    // A number outside the table is shown in hexadecimal: 12 becomes REG_UNKNOWN(0xc).
    // typeFromName does not accept this form back.
    return QStringLiteral("REG_UNKNOWN(0x%1)").arg(type, 0, 16);
}

std::optional<quint32> typeFromName(const QString& name) {
    for (const TypeName& entry : kTypeNames) {
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

// Starts at the last byte, the most significant one, and shifts it up as the lower ones follow: 10
// 27 00 00 gives 0, 0, 0x27 and then 0x2710. More than 8 bytes would push the upper ones out;
// dataText passes only 4 or 8.
quint64 littleEndian(const QByteArray& data) {
    quint64 number = 0;
    for (qsizetype i = data.size() - 1; i >= 0; --i)
        number = number << 8 | quint8(data.at(i));
    return number;
}

QString dataText(const RegValue& value) {
    switch (value.type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return regTextFromData(value.data);
        case REG_MULTI_SZ: {
            // The size is in bytes and fromUtf16 counts 16-bit units, hence the half. Giving the
            // length also keeps it from stopping at the first NUL, which here only separates two
            // strings.
            QStringList parts =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(value.data.constData()),
                                   value.data.size() / 2)
                    .split(QChar(u'\0'));
            // The terminators leave empty parts at the end: a, NUL, b, NUL, NUL splits into "a",
            // "b", "" and "", and is shown as a\0b. Empty strings between others stay.
            while (!parts.isEmpty() && parts.last().isEmpty())
                parts.removeLast();
            return parts.join(QStringLiteral("\\0"));
        }
        case REG_DWORD:
        case REG_QWORD:
            // A number is shown only when the data has exactly the size of its type. A REG_DWORD
            // of 3 bytes, say, leaves the switch and appears as plain hex digits, so no byte of it
            // is hidden.
            if (value.data.size() == (value.type == REG_DWORD ? 4 : 8)) {
                return QStringLiteral("0x%1").arg(littleEndian(value.data), 0, 16);
            }
            break;
    }
    return QString::fromLatin1(value.data.toHex().toUpper());
}

// The value with the empty name is the key's default value and is shown as (Default).
QString valueLine(const RegValue& value) {
    const QString name = value.name.isEmpty() ? QStringLiteral("(Default)") : value.name;
    return QStringLiteral("    %1    %2    %3\n").arg(name, typeName(value.type), dataText(value));
}

// The switches after the key name: "/v name", "/ve", "/f" and so on, with "/" or "-".
struct Switches {
    QStringList flags;             // lower case, without the switch character
    QHash<QString, QString> args;  // switches that take an argument
    // Also collects switches the operation does not know. Each operation checks how many words are
    // here, and that is what refuses a mistyped switch: "query HKCU\X /q" has two of them and ends
    // as a syntax error.
    QStringList positional;
    // False when a switch is given twice or lacks its argument. Callers have to check it before
    // they use the rest.
    bool ok = true;

    bool has(const char* flag) const { return flags.contains(QLatin1StringView(flag)); }
    // An empty argument differs from an absent one: /v "" returns an empty string, which names the
    // default value, while nullopt means that /v was not given.
    std::optional<QString> arg(const char* name) const {
        const auto it = args.find(QLatin1StringView(name));
        return it == args.end() ? std::nullopt : std::optional<QString>(*it);
    }
};

// withArgument and plain hold the switch names in lower case and without "/" or "-", since each
// word is brought to that form before the lookup. The words may come in any order, before or after
// the key name.
Switches readSwitches(const QStringList& words, const QStringList& withArgument,
                      const QStringList& plain) {
    Switches out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (word.size() < 2 || (word.at(0) != u'/' && word.at(0) != u'-')) {
            out.positional << word;
            continue;
        }
        // Anything that is not one of the switches is a word of its own: on this system
        // file names start with "/".
        const QString name = word.mid(1).toLower();
        // The next word is taken as the argument unseen, even when it looks like a switch: "/v /f"
        // names a value "/f" and does not set the flag f.
        if (withArgument.contains(name)) {
            if (i + 1 >= words.size() || out.args.contains(name))
                out.ok = false;
            else
                out.args.insert(name, words.at(++i));
        } else if (plain.contains(name)) {
            if (out.flags.contains(name))
                out.ok = false;
            out.flags << name;
        } else {
            out.positional << word;
        }
    }
    return out;
}

// The key at path must exist: without recursive the result of find is used unchecked. query makes
// sure of that before it calls.
void printKey(const RegistryHive& hive, const QString& path, bool recursive) {
    if (recursive) {
        hive.forEachKey(path, [](const RegistryHive::Key& key, const QString& keyPath) {
            print(u'\n' + fullKeyName(keyPath) + u'\n');
            for (const RegValue& value : key.values())
                print(valueLine(value));
        });
        return;
    }
    const RegistryHive::Key* key = hive.find(path);
    print(u'\n' + fullKeyName(path) + u'\n');
    for (const RegValue& value : key->values())
        print(valueLine(value));
    if (!key->subkeys().empty())
        print(QStringLiteral("\n"));
    // The map's own key is the folded name, so the name to print comes from the subkey. Below the
    // root the path is empty and must not add a backslash.
    for (const auto& [folded, subkey] : key->subkeys())
        print(fullKeyName(path.isEmpty() ? subkey->name() : path + u'\\' + subkey->name()) + u'\n');
}

int query(const QStringList& words) {
    const Switches sw =
        readSwitches(words, {QStringLiteral("v")}, {QStringLiteral("ve"), QStringLiteral("s")});
    // /v and /ve both choose one value, so giving both is contradictory and refused.
    if (!sw.ok || sw.positional.size() != 1 || (sw.arg("v") && sw.has("ve"))) {
        return syntaxError(QStringLiteral("query"));
    }
    const auto path = keyBelowRoot(sw.positional.first());
    if (!path)
        return syntaxError(QStringLiteral("query"));

    RegistryHive hive;
    if (const LSTATUS status = readHiveFile(hive); status != ERROR_SUCCESS)
        return hiveError(status);
    const RegistryHive::Key* key = hive.find(*path);
    if (!key)
        return notFound();

    if (sw.arg("v") || sw.has("ve")) {
        // With /ve there is no /v argument, and the empty name left in its place finds the default
        // value.
        const RegValue* value = key->findValue(sw.arg("v").value_or(QString()));
        if (!value)
            return notFound();
        print(u'\n' + fullKeyName(*path) + u'\n' + valueLine(*value) + u'\n');
        return kSuccess;
    }
    printKey(hive, *path, sw.has("s"));
    print(QStringLiteral("\n"));
    return kSuccess;
}

// Turns the text of /d into the bytes to store, and returns nullopt when the text does not fit the
// type. The text types accept anything; numbers and hex digits are checked.
std::optional<QByteArray> dataFromText(quint32 type, const QString& text,
                                       const QString& separator) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return regTextData(text);
        case REG_MULTI_SZ: {
            QByteArray out;
            // Empty text skips the split, which would give one empty part, and stores just the two
            // closing zero bytes: an empty list.
            if (!text.isEmpty()) {
                for (const QString& part : text.split(separator))
                    out += regTextData(part);
            }
            return out + QByteArray(2, '\0');
        }
        case REG_DWORD:
        case REG_QWORD: {
            // No text counts as the number 0, so "/t REG_DWORD" without /d stores four zero bytes.
            bool ok = text.isEmpty();
            quint64 number = 0;
            if (!text.isEmpty())
                number = text.toULongLong(&ok, 0);
            // Base 0 lets the prefix decide: "10000" and "0x2710" are the same number. A REG_DWORD
            // above 0xFFFFFFFF is refused here, because the loop below would silently drop its
            // upper bytes.
            if (!ok || (type == REG_DWORD && number > 0xFFFFFFFFull))
                return std::nullopt;
            // Lowest byte first, the order littleEndian reads: 0x2710 as a REG_DWORD becomes 10 27
            // 00 00.
            QByteArray out;
            for (int i = 0; i < (type == REG_DWORD ? 4 : 8); ++i)
                out.append(char(number >> (8 * i) & 0xFF));
            return out;
        }
        default: {
            // The remaining types take pairs of hex digits: "0AFF" becomes the two bytes 0A and
            // FF. The check has to come first, since fromHex skips characters it does not know
            // instead of failing. Empty text gives empty data.
            const QByteArray hex = text.toLatin1();
            if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), [](char c) {
                    return std::isxdigit(quint8(c));
                })) {
                return std::nullopt;
            }
            return QByteArray::fromHex(hex);
        }
    }
}

// Checks the names, type and data and asks its question before create runs, so a refused call does
// not leave a new, empty key behind.
int add(const QStringList& words) {
    const Switches sw = readSwitches(
        words, {QStringLiteral("v"), QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("d")},
        {QStringLiteral("ve"), QStringLiteral("f")});
    if (!sw.ok || sw.positional.size() != 1 || (sw.arg("v") && sw.has("ve"))) {
        return syntaxError(QStringLiteral("add"));
    }
    const auto path = keyBelowRoot(sw.positional.first());
    if (!path)
        return syntaxError(QStringLiteral("add"));
    // Without /v and /ve only the key is created. /t and /d are still checked then, but their data
    // is not stored.
    const bool setsValue = sw.arg("v") || sw.has("ve");
    if (!storableNames(*path, sw.arg("v")))
        return kFailure;

    const auto type = typeFromName(sw.arg("t").value_or(QStringLiteral("REG_SZ")));
    if (!type) {
        // /t was given if this is reached, since the default REG_SZ is in the table. That makes it
        // valid to take the argument without a check.
        printError(QStringLiteral("Invalid key type: %1").arg(*sw.arg("t")));
        return kFailure;
    }
    // The default separator is the two characters backslash and 0, the same that dataText puts
    // between strings, so a list shown by query can be typed back in: a\0b gives two strings.
    const auto data = dataFromText(*type, sw.arg("d").value_or(QString()),
                                   sw.arg("s").value_or(QStringLiteral("\\0")));
    if (!data) {
        printError(
            QStringLiteral("Invalid syntax. Specify valid data for '%1'.").arg(typeName(*type)));
        return kFailure;
    }
    const QString name = sw.arg("v").value_or(QString());

    // The hive is read only to find out whether a value would be overwritten. A missing key or
    // value needs no question, and neither does adding just a key.
    if (setsValue && !sw.has("f")) {
        RegistryHive hive;
        if (const LSTATUS status = readHiveFile(hive); status != ERROR_SUCCESS)
            return hiveError(status);
        const RegistryHive::Key* key = hive.find(*path);
        if (key && key->findValue(name) &&
            !confirm(QStringLiteral("Value %1 exists, overwrite")
                         .arg(name.isEmpty() ? QStringLiteral("(Default)") : name))) {
            return canceled();
        }
    }
    RegKey key;
    if (const LSTATUS status = key.create(*path, KEY_ALL_ACCESS); status != ERROR_SUCCESS) {
        return hiveError(status);
    }
    if (setsValue) {
        if (const LSTATUS status =
                key.setValue(name, *type, data->constData(), quint32(data->size()));
            status != ERROR_SUCCESS) {
            return hiveError(status);
        }
    }
    key.flush();
    return done();
}

int remove(const QStringList& words) {
    const Switches sw =
        readSwitches(words, {QStringLiteral("v")},
                     {QStringLiteral("ve"), QStringLiteral("va"), QStringLiteral("f")});
    // At most one of the three may be given. None at all means the key itself is to be deleted.
    const int valueSwitches =
        (sw.arg("v") ? 1 : 0) + (sw.has("ve") ? 1 : 0) + (sw.has("va") ? 1 : 0);
    if (!sw.ok || sw.positional.size() != 1 || valueSwitches > 1) {
        return syntaxError(QStringLiteral("delete"));
    }
    const auto path = keyBelowRoot(sw.positional.first());
    if (!path)
        return syntaxError(QStringLiteral("delete"));

    RegistryHive hive;
    if (const LSTATUS status = readHiveFile(hive); status != ERROR_SUCCESS)
        return hiveError(status);
    const RegistryHive::Key* found = hive.find(*path);
    if (!found)
        return notFound();

    if (valueSwitches == 0) {
        // An empty path is the root, which is not deleted even with /f.
        if (path->isEmpty()) {
            printError(QStringLiteral("Access is denied."));
            return kFailure;
        }
        if (!sw.has("f") &&
            !confirm(
                QStringLiteral("Permanently delete the registry key %1").arg(fullKeyName(*path)))) {
            return canceled();
        }
        if (const LSTATUS status = regDeleteTree(*path); status != ERROR_SUCCESS)
            return hiveError(status);
        flushHiveFile();
        return done();
    }

    const QString name = sw.arg("v").value_or(QString());
    // A missing value is reported before the question is asked. /va skips this check, so it also
    // succeeds on a key that has no values.
    if (!sw.has("va") && !found->findValue(name))
        return notFound();
    if (!sw.has("f")) {
        const QString question =
            sw.has("va") ? QStringLiteral("Delete all values under the registry key %1")
                               .arg(fullKeyName(*path))
                         : QStringLiteral("Delete the registry value %1")
                               .arg(name.isEmpty() ? QStringLiteral("(Default)") : name);
        if (!confirm(question))
            return canceled();
    }
    // found points into the hive read before the question, so the key is looked up again in the
    // hive to be changed. If the key or value has disappeared in the meantime, the status leads
    // through hiveError to the same message as notFound.
    const LSTATUS status = modifyHiveFile([&](RegistryHive& current) {
        RegistryHive::Key* key = current.find(*path);
        if (!key)
            return ERROR_KEY_DELETED;
        if (sw.has("va")) {
            key->clearValues();
            return ERROR_SUCCESS;
        }
        return key->removeValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (status != ERROR_SUCCESS)
        return hiveError(status);
    flushHiveFile();
    return done();
}

int import(const QStringList& words) {
    // No switches are known here, so each word is a file name, also one that starts with "/" or
    // "-", and there must be exactly one.
    const Switches sw = readSwitches(words, {}, {});
    if (!sw.ok || sw.positional.size() != 1)
        return syntaxError(QStringLiteral("import"));
    const QString fileName = sw.positional.first();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(
            QStringLiteral("Error opening the file %1: %2").arg(fileName, file.errorString()));
        return kFailure;
    }
    std::vector<RegFileSection> sections;
    RegFileError error;
    // The whole file is parsed before the hive is touched, so an error on a late line does not
    // leave the sections before it applied.
    if (!parseRegFile(file.readAll(), sections, error)) {
        printError(
            QStringLiteral("%1: line %2: %3").arg(fileName).arg(error.line).arg(error.message));
        return kFailure;
    }
    const LSTATUS status = modifyHiveFile([&](RegistryHive& hive) {
        hive.apply(sections);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return hiveError(status);
    flushHiveFile();
    return done();
}

int exportKey(const QStringList& words) {
    const Switches sw = readSwitches(words, {}, {QStringLiteral("y")});
    if (!sw.ok || sw.positional.size() != 2)
        return syntaxError(QStringLiteral("export"));
    const auto path = keyBelowRoot(sw.positional.at(0));
    if (!path)
        return syntaxError(QStringLiteral("export"));
    const QString fileName = sw.positional.at(1);

    RegistryHive hive;
    if (const LSTATUS status = readHiveFile(hive); status != ERROR_SUCCESS)
        return hiveError(status);
    // Comes before the file is opened, which empties it: a mistyped key name must not cost the
    // user an existing export.
    if (!hive.find(*path))
        return notFound();
    if (QFile::exists(fileName) && !sw.has("y") &&
        !confirm(QStringLiteral("File %1 already exists. Overwrite").arg(fileName))) {
        return canceled();
    }
    QFile file(fileName);
    const QByteArray bytes = writeRegFile(hive.sections(*path), RegFileFlavour::Regedit);
    // The settings may hold a password's cipher text: the export is the member's alone, also
    // when it replaces a file others could read.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The permissions given to open apply only to a file it creates; one that is replaced keeps
    // its own. setPermissions therefore has to run before write, while the file is still empty.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) ||
        !file.setPermissions(ownerOnly) || file.write(bytes) != bytes.size()) {
        printError(
            QStringLiteral("Error writing the file %1: %2").arg(fileName, file.errorString()));
        return kFailure;
    }
    return done();
}

int usage() {
    print(QStringLiteral(
        "REG Operation [Parameter List]\n\n"
        "  Operation  [ QUERY | ADD | DELETE | IMPORT | EXPORT ]\n\n"
        "  REG QUERY KeyName [/v ValueName | /ve] [/s]\n"
        "  REG ADD KeyName [/v ValueName | /ve] [/t Type] [/s Separator] [/d Data] [/f]\n"
        "  REG DELETE KeyName [/v ValueName | /ve | /va] [/f]\n"
        "  REG IMPORT FileName\n"
        "  REG EXPORT KeyName FileName [/y]\n"
        "  REG /? | --help     this text\n"
        "  REG --version       the tool's version\n\n"
        "  KeyName    HKCU\\SubKey or HKEY_CURRENT_USER\\SubKey\n"
        "  Type       REG_SZ, REG_MULTI_SZ, REG_EXPAND_SZ, REG_DWORD, REG_QWORD, REG_BINARY, "
        "REG_NONE\n\n"
        "Return Code: (Except for REG COMPARE)\n\n"
        "  0 - Successful\n"
        "  1 - Failed\n\n"));
    // The path depends on where the store lies when the program runs, so it is asked for here and
    // not part of the fixed text.
    print(QStringLiteral("The registry is the file %1. REG keeps no log.\n").arg(hiveFilePath()));
    return kSuccess;
}

int version() {
    FileVersionInfo info;
    if (!readFileVersion(modulePath(), info)) {
        printError(QStringLiteral("The version record of %1 cannot be read.").arg(modulePath()));
        return kFailure;
    }
    print(QStringLiteral("reg %1\n").arg(formatFileVersion(info)));
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (words.isEmpty()) {
        printError(QStringLiteral("Invalid syntax.\nType \"REG /?\" for usage."));
        return kFailure;
    }
    // Only the operation is put in lower case, so QUERY works like query. The other words keep
    // their case, since they hold names, data and file names.
    const QString operation = words.takeFirst().toLower();
    // A request for help wins wherever it stands, also after an operation or as the argument of a
    // switch, and returns success without running anything.
    if (operation == u"/?" || operation == u"-?" || operation == u"--help" ||
        words.contains(QStringLiteral("/?")) || words.contains(QStringLiteral("--help"))) {
        return usage();
    }
    if (operation == u"--version")
        return version();
    if (operation == u"query")
        return query(words);
    if (operation == u"add")
        return add(words);
    if (operation == u"delete")
        return remove(words);
    if (operation == u"import")
        return import(words);
    if (operation == u"export")
        return exportKey(words);
    printError(QStringLiteral("Invalid syntax.\nType \"REG /?\" for usage."));
    return kFailure;
}
