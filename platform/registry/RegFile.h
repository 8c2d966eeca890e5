#pragma once

// The text of "Windows Registry Editor Version 5.00" files: the hive on disk and the
// files that the registry tool imports and exports.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace platform {

inline constexpr quint32 REG_NONE = 0;
inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_EXPAND_SZ = 2;
inline constexpr quint32 REG_BINARY = 3;
inline constexpr quint32 REG_DWORD = 4;
inline constexpr quint32 REG_MULTI_SZ = 7;
inline constexpr quint32 REG_QWORD = 11;

inline constexpr char kRootKeyName[] = "HKEY_CURRENT_USER";

// Windows' own limit on how many levels of keys lie below a root key.
inline constexpr int kMaxKeyDepth = 512;

// A key or value name that every reader of the file reads back as it was written: no control
// characters, no line or paragraph separators, no unpaired UTF-16 surrogates.
bool isStorableName(QStringView name);

struct RegValue {
    QString name;  // empty for the key's default value
    quint32 type = REG_NONE;
    QByteArray data;  // as Windows keeps it: texts are UTF-16LE with their terminating zero
};

// UTF-16LE text with its terminating zero, the data of REG_SZ and REG_EXPAND_SZ.
QByteArray regTextData(const QString& text);
// The text of such data, ending at its first zero character or at the end of the data.
QString regTextFromData(const QByteArray& data);
QByteArray regDwordData(quint32 value);

struct RegFileEntry {
    RegValue value;
    bool remove = false;  // "name"=-
};

struct RegFileSection {
    QString keyPath;      // below HKEY_CURRENT_USER; empty for the root itself
    bool remove = false;  // [-HKEY_CURRENT_USER\...]
    std::vector<RegFileEntry> entries;
};

struct RegFileError {
    int line = 0;  // 1-based; 0 when the fault is not on one line
    QString message;
};

// Accepts UTF-16 with a byte-order mark (as regedit writes) and UTF-8 with or without one,
// with CR LF or LF line ends. Keys must lie below HKEY_CURRENT_USER, at most kMaxKeyDepth
// levels deep; names must be whole UTF-16 text.
bool parseRegFile(const QByteArray& bytes, std::vector<RegFileSection>& sections,
                  RegFileError& error);

enum class RegFileFlavour {
    Utf8,     // the hive: UTF-8, LF
    Regedit,  // as regedit and reg export write: UTF-16LE with a byte-order mark, CR LF
};

QByteArray writeRegFile(const std::vector<RegFileSection>& sections, RegFileFlavour flavour);

}  // namespace platform
