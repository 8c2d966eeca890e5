#include <gtest/gtest.h>

#include <QtEndian>

#include "platform/ipc/IpcFrame.h"

using namespace platform;

namespace {

QByteArray header(quint32 magic, quint8 kind, quint32 length, quint8 reserved = 0) {
    QByteArray bytes(12, '\0');
    qToLittleEndian(magic, bytes.data());
    bytes[4] = char(kind);
    bytes[5] = char(reserved);
    qToLittleEndian(length, bytes.data() + 8);
    return bytes;
}

constexpr quint32 kMagic = 0x4D56524F;

}  // namespace

TEST(IpcFrame, FramesSurviveTheWireWhateverTheChunks) {
    const QByteArray stream =
        encodeMessageFrame(FrameKind::Send, {0xC001, 0xFFFFFFFFFFFFFFFFull, -5}) +
        encodeCopyDataFrame({0x1234, 103, QByteArray("{\"ok\":true}")}) + encodeReplyFrame(-1) +
        encodeQueryFrame() + encodeInfoFrame({0xABCD, 77, QStringLiteral("TfrmMiruonCAD")});
    for (const qsizetype chunk : {qsizetype(1), qsizetype(7), stream.size()}) {
        FrameReader reader;
        std::vector<Frame> frames;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.constData() + at, qMin(chunk, stream.size() - at));
            Frame frame;
            FrameReader::Status status;
            while ((status = reader.next(frame)) == FrameReader::Status::Ready)
                frames.push_back(frame);
            ASSERT_EQ(status, FrameReader::Status::NeedMore);
        }
        ASSERT_EQ(frames.size(), 5u) << chunk;
        EXPECT_EQ(frames[0].kind, FrameKind::Send);
        EXPECT_EQ(frames[0].message.message, 0xC001u);
        EXPECT_EQ(frames[0].message.wParam, 0xFFFFFFFFFFFFFFFFull);
        EXPECT_EQ(frames[0].message.lParam, -5);
        EXPECT_EQ(frames[1].copyData.from, 0x1234u);
        EXPECT_EQ(frames[1].copyData.dwData, 103u);
        EXPECT_EQ(frames[1].copyData.bytes, QByteArray("{\"ok\":true}"));
        EXPECT_EQ(frames[2].result, -1);
        EXPECT_EQ(frames[3].kind, FrameKind::Query);
        EXPECT_EQ(frames[4].info.handle, 0xABCDu);
        EXPECT_EQ(frames[4].info.pid, 77);
        EXPECT_EQ(frames[4].info.className, QStringLiteral("TfrmMiruonCAD"));
        EXPECT_EQ(reader.pending(), 0);
    }
}

TEST(IpcFrame, BadHeadersAreRefusedBeforeTheirPayloadArrives) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"wrong magic", header(0x12345678, 1, 20)},
        {"unknown kind", header(kMagic, 9, 20)},
        {"kind zero", header(kMagic, 0, 0)},
        {"reserved byte set", header(kMagic, 1, 20, 1)},
        {"post too short", header(kMagic, 1, 19)},
        {"post too long", header(kMagic, 1, 21)},
        {"reply of the wrong size", header(kMagic, 4, 4)},
        {"query with a payload", header(kMagic, 5, 1)},
        {"copy-data without its record", header(kMagic, 3, 11)},
        {"copy-data over the limit", header(kMagic, 3, quint32(12 + kMaxCopyDataBytes + 1))},
        {"a length of 4 GiB", header(kMagic, 3, 0xFFFFFFFF)},
        {"info over the limit", header(kMagic, 6, quint32(8 + kMaxClassNameBytes + 1))},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        reader.append(c.bytes.constData(), c.bytes.size());
        Frame frame;
        EXPECT_EQ(reader.next(frame), FrameReader::Status::Malformed) << c.what;
        const QByteArray good = encodeReplyFrame(1);
        reader.append(good.constData(), good.size());
        EXPECT_EQ(reader.next(frame), FrameReader::Status::Malformed) << c.what << ": stays so";
    }
}

TEST(IpcFrame, CopyDataAtTheLimitIsAcceptedAndOverItNotEncoded) {
    const QByteArray largest(kMaxCopyDataBytes, 'x');
    const QByteArray frame = encodeCopyDataFrame({1, 2, largest});
    FrameReader reader;
    reader.append(frame.constData(), frame.size());
    Frame out;
    ASSERT_EQ(reader.next(out), FrameReader::Status::Ready);
    EXPECT_EQ(out.copyData.bytes.size(), kMaxCopyDataBytes);
    EXPECT_TRUE(encodeCopyDataFrame({1, 2, largest + 'x'}).isEmpty());
}
