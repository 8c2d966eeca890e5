#pragma once

#include <optional>
#include <vector>

#include "platform/ipc/IpcMessage.h"

namespace platform {

// Reaching endpoints (platform/ipc/IpcEndpoint.h) from any thread of any process of the user.
//
// Every call connects to the endpoint's socket, writes one frame and, for a send, waits for the
// answer. A socket file that refuses the connection belongs to a dead endpoint and is removed
// on the way. Sends to an endpoint that the calling thread owns run its handler directly.
//
// While a send waits, the calling thread serves nothing: two threads that send to each other's
// endpoints wait until the timeout (SendMessageTimeout's behaviour, not SendMessage's).
inline constexpr int kDefaultSendTimeoutMs = 5000;
// How long a post may take to hand its frame over; it never waits for the handler.
inline constexpr int kPostTimeoutMs = 1000;

// PostMessage. To kBroadcastWindow it is broadcastMessage and true. False when the endpoint
// does not exist or does not take the frame in time.
bool postMessage(WindowHandle to, unsigned message, quint64 wParam, qint64 lParam);

// SendMessageTimeout: the handler's answer, or nothing when the endpoint does not exist, the
// connection fails or no answer came within `timeoutMs`. It does not broadcast: to
// kBroadcastWindow it gives nothing.
std::optional<qint64> sendMessage(WindowHandle to, unsigned message, quint64 wParam, qint64 lParam,
                                  int timeoutMs = kDefaultSendTimeoutMs);

// SendMessage with WM_COPYDATA: wParam is `from`, the record is dwData and the bytes. Nothing
// when the bytes exceed kMaxCopyDataBytes (no frame is sent) or as sendMessage.
std::optional<qint64> sendCopyData(WindowHandle to, WindowHandle from, quint64 dwData,
                                   const QByteArray& bytes, int timeoutMs = kDefaultSendTimeoutMs);

// PostMessage to HWND_BROADCAST: posts to every live endpoint of the user, this process's own
// included, and removes the socket files of dead ones. Returns how many took the message.
int broadcastMessage(unsigned message, quint64 wParam, qint64 lParam);

// IsWindow: the endpoint accepts connections. Removes its socket file when it is dead.
bool isEndpointAlive(WindowHandle handle);

// The handles of the socket files in the runtime folder, live or not, in no particular order.
std::vector<WindowHandle> endpointHandles();

// Asks an endpoint for its handle, process and class name.
std::optional<EndpointInfo> queryEndpoint(WindowHandle handle,
                                          int timeoutMs = kDefaultSendTimeoutMs);

// The live endpoints whose class name equals `className`, compared ignoring case (as window
// class names are); dead ones are cleaned up on the way. Each endpoint is asked in turn, with
// `timeoutMs` for each.
std::vector<WindowHandle> findEndpoints(const QString& className,
                                        int timeoutMs = kDefaultSendTimeoutMs);

}  // namespace platform
