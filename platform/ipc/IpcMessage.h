#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform {

// Messages between the processes of one user, addressed to windows: PostMessage, SendMessage,
// HWND_BROADCAST and WM_COPYDATA.
//
// A window that other processes can reach is an endpoint (platform/ipc/IpcEndpoint.h). Its handle
// is a 32-bit number, like an HWND, that names the Unix socket "wnd-<8 hex digits>.sock" in the
// runtime folder (platform/files/RuntimeDir.h). The functions that reach endpoints are in
// platform/ipc/IpcClient.h; the wire format is in platform/ipc/IpcFrame.h.
//
// wParam, lParam and the answer travel as 64-bit numbers, so a handle or a pointer-sized value
// fits on any platform.
using WindowHandle = quint32;

inline constexpr WindowHandle kNoWindow = 0;
// HWND_BROADCAST: postMessage to it reaches every live endpoint of the user.
inline constexpr WindowHandle kBroadcastWindow = 0xFFFF;

// WM_COPYDATA's number, for handlers that want to see copy-data under it.
inline constexpr unsigned kCopyDataMessage = 0x004A;

// Copy-data payloads larger than this are refused by the sender and by the receiver.
inline constexpr qsizetype kMaxCopyDataBytes = 1024 * 1024;
// Class names longer than this (in UTF-8 bytes) are cut; WNDCLASS names are shorter still.
inline constexpr qsizetype kMaxClassNameBytes = 1024;

struct IpcMessage {
    unsigned message = 0;
    quint64 wParam = 0;
    qint64 lParam = 0;
};

// WM_COPYDATA: wParam is the sender's window (`from`, kNoWindow when it has none), and the
// COPYDATASTRUCT's dwData and bytes.
struct CopyData {
    WindowHandle from = kNoWindow;
    quint64 dwData = 0;
    QByteArray bytes;
};

// What an endpoint says about itself when asked.
struct EndpointInfo {
    WindowHandle handle = kNoWindow;
    pid_t pid = 0;
    QString className;
};

// The socket of an endpoint in the current runtime folder; empty when the folder is unusable.
QString endpointSocketPath(WindowHandle handle);

}  // namespace platform
