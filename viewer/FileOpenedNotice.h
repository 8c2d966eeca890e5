#pragma once

#include <QString>

// The opened-file notification to the outside program that publishes its window in the shared
// block "MIRUON_MAIN_HANDLE_" (first 4 bytes: the window handle, an IPC endpoint).
//
// When the block exists (and is ours) and `path` names an existing file, sends WM_COPYDATA of kind
// 103 with FileOpenedText(path) in UTF-16 and waits for the receiver; its answer is ignored.
// Otherwise nothing is sent.
void NotifyFileOpened(const QString& path);

// {"ok":true,"filename":"<path>"}, with the path escaped as a JSON string (quote, backslash and
// control characters), so any file name gives a text that parses; other characters, "/" and
// non-ASCII letters included, stay as they are.
QString FileOpenedText(const QString& path);

inline constexpr quint64 kFileOpenedDataKind = 103;
inline constexpr char kMainHandleBlockName[] = "MIRUON_MAIN_HANDLE_";
