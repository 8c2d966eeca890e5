#pragma once

#include <QByteArray>
#include <optional>

#include "platform/ipc/IpcMessage.h"

namespace platform {

// The wire format of platform IPC. All numbers are little-endian.
//
// A frame is a 12-byte header followed by its payload:
//   u32 magic 0x4D56524F ("ORVM"), u8 kind, 3 bytes that must be 0, u32 payload length.
// Kinds and their payloads:
//   1 post      u32 message, u64 wParam, i64 lParam            (20 bytes; no answer)
//   2 send      as post                                      (answered by a reply)
//   3 copy-data u32 from, u64 dwData, then the bytes          (12 + at most kMaxCopyDataBytes;
//                                                             answered by a reply)
//   4 reply     i64 result                                   (8 bytes)
//   5 query     nothing                                      (answered by an info)
//   6 info      u32 handle, u32 pid, class name in UTF-8     (8 + at most kMaxClassNameBytes)
//
// A reader rejects a frame as soon as its header is complete and wrong (magic, kind, reserved
// bytes, a length that the kind does not allow), so an oversized frame is never buffered.
enum class FrameKind : quint8 {
    Post = 1,
    Send = 2,
    CopyData = 3,
    Reply = 4,
    Query = 5,
    Info = 6,
};

inline constexpr qsizetype kFrameHeaderSize = 12;
inline constexpr qsizetype kMaxFramePayload = 12 + kMaxCopyDataBytes;

struct Frame {
    FrameKind kind = FrameKind::Post;
    IpcMessage message;  // Post, Send
    CopyData copyData;   // CopyData
    qint64 result = 0;   // Reply
    EndpointInfo info;   // Info
};

QByteArray encodeMessageFrame(FrameKind kind, const IpcMessage& message);  // Post or Send
QByteArray encodeCopyDataFrame(const CopyData& copyData);  // empty when the bytes are too many
QByteArray encodeReplyFrame(qint64 result);
QByteArray encodeQueryFrame();
QByteArray encodeInfoFrame(const EndpointInfo& info);

// Cuts frames out of a byte stream.
class FrameReader {
public:
    enum class Status { NeedMore, Ready, Malformed };

    void append(const char* data, qsizetype size) { m_buffer.append(data, size); }
    // Takes the next frame out of the buffer. Once Malformed, always Malformed.
    Status next(Frame& frame);
    // Bytes of a frame begun but not complete.
    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    bool m_malformed = false;
};

}  // namespace platform
