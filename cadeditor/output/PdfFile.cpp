/*
 * Writes a PDF front to back: header, numbered objects as they come, then the cross-reference
 * table and trailer. Plain objects go out at once, while stream data is compressed on other
 * threads and waits in a queue that the calling thread alone empties, so workers never touch the
 * file. A running byte offset ties it together: each object records it on starting, and the
 * closing table is built from those records. Numbers may be reserved early for forward references,
 * but must be written before finishing.
 */
#include "cadeditor/output/PdfFile.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include <QFile>

namespace cad::pdf {

std::string deflated(const char* data, size_t size) {
    z_stream stream{};
    std::string out;
    // A page is megabytes of short path operators: at zlib's default level compressing it
    // would take longer than reading the drawing; the fastest level costs some 15 % in bytes.
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return out;
    // deflateBound gives the worst-case compressed size, so the single deflate call with Z_FINISH
    // has room to complete and no output loop is needed.
    out.resize(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

QByteArray textString(const QString& text) {
    QByteArray hex = "<FEFF";
    // Setting bit 16 forces five hex digits, of which the last four keep their leading zeros: 'A'
    // is 0x41, becomes 10041 and ends as 0041.
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).right(4).toUpper();
    return hex + ">";
}

QByteArray nameFrom(const QString& text) {
    QByteArray name;
    for (QChar c : text)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name += static_cast<char>(c.unicode());
    return name.isEmpty() ? QByteArray("Font") : name;
}

PdfFile::PdfFile(const QString& path) {
    m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
    writeRaw("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15);
}

PdfFile::~PdfFile() {
    // Streams still queued here are waited for but not written; finish empties the queue on the
    // normal path.
    for (Pending& p : m_pending)
        p.deflated.wait();
    if (m_file)
        std::fclose(m_file);
}

void PdfFile::writeRaw(const char* data, size_t size) {
    if (!m_file || m_failed)
        return;
    if (std::fwrite(data, 1, size, m_file) != size)
        m_failed = true;
    m_offset += static_cast<long long>(size);
}

int PdfFile::reserve() {
    // Offset 0 marks a number as reserved but not yet written; no object can start there, as the
    // header takes the first 15 bytes.
    m_offsets.push_back(0);
    return static_cast<int>(m_offsets.size() - 1);
}

void PdfFile::startObject(int number) {
    m_offsets[number] = m_offset;
    const QByteArray head = QByteArray::number(number) + " 0 obj\n";
    writeRaw(head.constData(), head.size());
}

void PdfFile::writeObject(int number, const QByteArray& body) {
    startObject(number);
    writeRaw(body.constData(), body.size());
    writeRaw("\nendobj\n", 8);
}

void PdfFile::writeDeflated(int number, const QByteArray& dictionary, const std::string& data) {
    startObject(number);
    // /Length counts the compressed bytes alone, not the line break put before endstream.
    const QByteArray head = "<<" + dictionary + "/Length " +
                            QByteArray::number(qsizetype(data.size())) +
                            "/Filter/FlateDecode>>\nstream\n";
    writeRaw(head.constData(), head.size());
    writeRaw(data.data(), data.size());
    writeRaw("\nendstream\nendobj\n", 18);
}

void PdfFile::writeStream(int number, const QByteArray& dictionary, std::string&& data) {
    // Past so many streams in flight the oldest is waited for: the file's order is the order
    // of the calls, whatever the threads do and however many cores there are.
    constexpr size_t kInFlight = 8;
    while (m_pending.size() >= kInFlight) {
        Pending& front = m_pending.front();
        writeDeflated(front.number, front.dictionary, front.deflated.get());
        m_pending.pop_front();
    }
    // Held by shared pointer, so that the data outlives a failed thread start and can go to the
    // deferred task below.
    auto content = std::make_shared<const std::string>(std::move(data));
    std::future<std::string> result;
    try {
        result = std::async(std::launch::async,
                            [content] { return deflated(content->data(), content->size()); });
    } catch (const std::system_error&) {
        // No thread to be had: deflated here, when it is written.
        result = std::async(std::launch::deferred,
                            [content] { return deflated(content->data(), content->size()); });
    }
    m_pending.push_back({number, dictionary, std::move(result)});
}

void PdfFile::drainStreams() {
    for (Pending& p : m_pending)
        writeDeflated(p.number, p.dictionary, p.deflated.get());
    m_pending.clear();
}

bool PdfFile::finish(int catalog, const Info& info) {
    // Queued streams get their offsets only when written, so they go out before the table is
    // built.
    drainStreams();
    const int infoNumber = reserve();
    const QByteArray date =
        info.created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    writeObject(infoNumber, "<</Title " + textString(info.title) + "/Author " +
                                textString(info.author) + "/Creator " + textString(info.creator) +
                                "/Producer " + textString(info.producer) +
                                "/CreationDate (D:" + date + "Z)>>");
    const long long xref = m_offset;
    QByteArray table =
        "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] == 0)
            m_failed = true;  // reserved and never written
        // Each entry must be exactly 20 bytes, which the ten-digit padding ensures: offset 15
        // becomes 0000000015.
        table += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    table += "trailer\n<</Size " + QByteArray::number(qsizetype(m_offsets.size())) + "/Root " +
             QByteArray::number(catalog) + " 0 R/Info " + QByteArray::number(infoNumber) +
             " 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    writeRaw(table.constData(), table.size());
    if (m_file) {
        // Buffered bytes may reach the disk only on closing, so a failure here counts as a failed
        // write.
        if (std::fclose(m_file) != 0)
            m_failed = true;
        m_file = nullptr;
    } else {
        m_failed = true;
    }
    return !m_failed;
}

}  // namespace cad::pdf
