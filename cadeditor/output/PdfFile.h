#pragma once

#include <cstdio>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace cad::pdf {

// The objects of one PDF file, written as they come, with the cross-reference table and the
// trailer at the end. Page contents are deflated on worker threads while painting goes on;
// they reach the file in the order they were handed over, so one drawing always gives the
// same bytes.
class PdfFile {
public:
    explicit PdfFile(const QString& path);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    bool failed() const { return m_failed; }

    int reserve();  // an object number, for an object written later
    void writeObject(int number, const QByteArray& body);
    // A stream object: the dictionary's entries without /Length and /Filter, and the data,
    // deflated in the background and written in the order of these calls.
    void writeStream(int number, const QByteArray& dictionary, std::string&& data);
    void drainStreams();

    struct Info {
        QString title, author, creator, producer;
        QDateTime created;
    };
    // Writes the information, the cross-reference table and the trailer, and closes the
    // file: false when anything failed to be written.
    bool finish(int catalog, const Info& info);

private:
    void writeRaw(const char* data, size_t size);
    void startObject(int number);
    void writeDeflated(int number, const QByteArray& dictionary, const std::string& deflated);

    std::FILE* m_file = nullptr;
    bool m_failed = false;
    long long m_offset = 0;
    std::vector<long long> m_offsets{0};  // by object number; object 0 is the free head
    struct Pending {
        int number;
        QByteArray dictionary;
        std::future<std::string> deflated;
    };
    std::deque<Pending> m_pending;
};

// A PDF text string: UTF-16BE with its byte-order mark, in hex.
QByteArray textString(const QString& text);
// A PDF name made of the letters and digits of a text.
QByteArray nameFrom(const QString& text);
// Deflated at zlib's fastest level.
std::string deflated(const char* data, size_t size);

}  // namespace cad::pdf
