#include "platform/ipc/IpcFrame.h"

#include <QtEndian>

namespace platform {

namespace {

constexpr quint32 kMagic = 0x4D56524F;
constexpr qsizetype kMessagePayload = 20;

class Writer {
public:
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void u64(quint64 v) {
        char b[8];
        qToLittleEndian(v, b);
        m_bytes.append(b, 8);
    }
    void bytes(const QByteArray& v) { m_bytes.append(v); }
    QByteArray frame(FrameKind kind) const {
        Writer header;
        header.u32(kMagic);
        header.u8(quint8(kind));
        header.u8(0);
        header.u8(0);
        header.u8(0);
        header.u32(quint32(m_bytes.size()));
        return header.m_bytes + m_bytes;
    }

private:
    QByteArray m_bytes;
};

// Reads from a payload whose size the caller has checked.
class Reader {
public:
    explicit Reader(const char* data) : m_data(data) {}
    quint32 u32() {
        const quint32 v = qFromLittleEndian<quint32>(m_data);
        m_data += 4;
        return v;
    }
    quint64 u64() {
        const quint64 v = qFromLittleEndian<quint64>(m_data);
        m_data += 8;
        return v;
    }

private:
    const char* m_data;
};

bool lengthFits(FrameKind kind, quint32 length) {
    switch (kind) {
        case FrameKind::Post:
        case FrameKind::Send:
            return length == kMessagePayload;
        case FrameKind::CopyData:
            return length >= 12 && length <= quint32(kMaxFramePayload);
        case FrameKind::Reply:
            return length == 8;
        case FrameKind::Query:
            return length == 0;
        case FrameKind::Info:
            return length >= 8 && length <= quint32(8 + kMaxClassNameBytes);
    }
    return false;
}

bool knownKind(quint8 kind) {
    return kind >= quint8(FrameKind::Post) && kind <= quint8(FrameKind::Info);
}

}  // namespace

QByteArray encodeMessageFrame(FrameKind kind, const IpcMessage& message) {
    Writer w;
    w.u32(message.message);
    w.u64(message.wParam);
    w.u64(quint64(message.lParam));
    return w.frame(kind);
}

QByteArray encodeCopyDataFrame(const CopyData& copyData) {
    if (copyData.bytes.size() > kMaxCopyDataBytes)
        return {};
    Writer w;
    w.u32(copyData.from);
    w.u64(copyData.dwData);
    w.bytes(copyData.bytes);
    return w.frame(FrameKind::CopyData);
}

QByteArray encodeReplyFrame(qint64 result) {
    Writer w;
    w.u64(quint64(result));
    return w.frame(FrameKind::Reply);
}

QByteArray encodeQueryFrame() {
    return Writer().frame(FrameKind::Query);
}

QByteArray encodeInfoFrame(const EndpointInfo& info) {
    Writer w;
    w.u32(info.handle);
    w.u32(quint32(info.pid));
    w.bytes(info.className.toUtf8().left(kMaxClassNameBytes));
    return w.frame(FrameKind::Info);
}

FrameReader::Status FrameReader::next(Frame& frame) {
    if (m_malformed)
        return Status::Malformed;
    if (m_buffer.size() < kFrameHeaderSize)
        return Status::NeedMore;
    const char* header = m_buffer.constData();
    const quint32 magic = qFromLittleEndian<quint32>(header);
    const quint8 kind = quint8(header[4]);
    const quint32 length = qFromLittleEndian<quint32>(header + 8);
    if (magic != kMagic || !knownKind(kind) || header[5] || header[6] || header[7] ||
        !lengthFits(FrameKind(kind), length)) {
        m_malformed = true;
        m_buffer.clear();
        return Status::Malformed;
    }
    if (m_buffer.size() - kFrameHeaderSize < qsizetype(length))
        return Status::NeedMore;

    const char* payload = header + kFrameHeaderSize;
    Reader r(payload);
    frame = Frame();
    frame.kind = FrameKind(kind);
    switch (frame.kind) {
        case FrameKind::Post:
        case FrameKind::Send:
            frame.message.message = r.u32();
            frame.message.wParam = r.u64();
            frame.message.lParam = qint64(r.u64());
            break;
        case FrameKind::CopyData:
            frame.copyData.from = r.u32();
            frame.copyData.dwData = r.u64();
            frame.copyData.bytes = QByteArray(payload + 12, qsizetype(length) - 12);
            break;
        case FrameKind::Reply:
            frame.result = qint64(r.u64());
            break;
        case FrameKind::Query:
            break;
        case FrameKind::Info:
            frame.info.handle = r.u32();
            frame.info.pid = pid_t(r.u32());
            frame.info.className = QString::fromUtf8(payload + 8, qsizetype(length) - 8);
            break;
    }
    m_buffer.remove(0, kFrameHeaderSize + qsizetype(length));
    return Status::Ready;
}

}  // namespace platform
