#include "cadeditor/formats/DxfReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include "cadeditor/formats/FileSniffer.h"
#include "cadeditor/formats/dwg/DwgReader.h"
#include "cadeditor/formats/dxf/AsciiGroupSource.h"
#include "cadeditor/formats/dxf/BinaryGroupSource.h"
#include "cadeditor/formats/dxf/DrawingReader.h"
#include "cadeditor/formats/dxf/ThreadedGroupSource.h"

namespace cad {

namespace {

QString fileLabel(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    return name.size() > 80 ? name.left(77) + QStringLiteral("...") : name;
}

QString failure(const QString& fileName, const QString& reason) {
    return QStringLiteral("'%1' 도면을 열 수 없습니다: %2").arg(fileLabel(fileName), reason);
}

QString reasonOf(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("파일이 없습니다");
        case EACCES:
        case EPERM:
            return QStringLiteral("파일을 읽을 권한이 없습니다");
        case EISDIR:
            return QStringLiteral("파일이 아니라 폴더입니다");
        case ENAMETOOLONG:
            return QStringLiteral("파일 이름이 너무 깁니다");
        case ENOTDIR:
            return QStringLiteral("경로 중간에 폴더가 아닌 것이 있습니다");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

std::unique_ptr<Document> readData(std::string_view bytes, const QString& fileName, QString* error,
                                   QStringList* notes, const dxf::DrawingReader::Options& options);

// A drawing read from its file, with the drawings its external references name; chain holds
// the files being read around it, so a reference back to one of them ends there.
std::unique_ptr<Document> readFileWithin(const QString& path, QString* error, QStringList* notes,
                                         const QStringList& chain, const ExternalFiles* files);

}  // namespace

std::unique_ptr<Document> DxfReader::readBytes(const std::string& bytes, const QString& fileName,
                                               QString* error, QStringList* notes) {
    return readData(bytes, fileName, error, notes, {});
}

namespace {

std::unique_ptr<Document> readData(std::string_view bytes, const QString& fileName, QString* error,
                                   QStringList* notes, const dxf::DrawingReader::Options& options) {
    QString ignored;
    if (!error)
        error = &ignored;
    const FileKind kind = sniffFileKind(bytes.data(), bytes.size());
    switch (kind) {
        case FileKind::Empty:
            *error = failure(fileName, QStringLiteral("빈 파일입니다"));
            return nullptr;
        case FileKind::Dwg: {
            // The DWG reader checks and decodes the whole file first; its groups then make
            // the drawing as a DXF file's would.
            QStringList lost;
            dwg::DwgReadOptions dwgOptions;
            dwgOptions.notes = &lost;
            std::unique_ptr<dxf::GroupSource> groups =
                dwg::DwgReader::open(bytes, fileName, error, dwgOptions);
            if (!groups)
                return nullptr;
            auto document = DxfReader::readSource(*groups, fileName, error, notes, options);
            if (document) {
                document->lostOnSave = lost;
                if (notes)
                    *notes += lost;
            }
            return document;
        }
        case FileKind::BinaryDxf:
            break;
        case FileKind::Unknown:
            *error = failure(fileName, QStringLiteral("DXF 도면이 아닌 알 수 없는 형식입니다"));
            return nullptr;
        case FileKind::AsciiDxf:
            break;
    }
    if (kind == FileKind::BinaryDxf) {
        dxf::BinaryGroupSource source(bytes.data(), bytes.size());
        return DxfReader::readSource(source, fileName, error, notes, options);
    }
    dxf::AsciiGroupSource source(bytes.data(), bytes.size());
    // Large drawings are split into groups on a second core while the first builds them.
    if (bytes.size() > (4u << 20) && std::thread::hardware_concurrency() > 1) {
        dxf::ThreadedGroupSource threaded(source);
        return DxfReader::readSource(threaded, fileName, error, notes, options);
    }
    return DxfReader::readSource(source, fileName, error, notes, options);
}

}  // namespace

std::unique_ptr<Document> DxfReader::readSource(dxf::GroupSource& source, const QString& fileName,
                                                QString* error, QStringList* notes,
                                                const dxf::DrawingReader::Options& options) {
    auto document = std::make_unique<Document>();
    QString reason;
    QStringList found;
    if (!dxf::DrawingReader::read(source, *document, &reason, &found, options)) {
        if (error)
            *error = failure(fileName, reason);
        return nullptr;
    }
    if (notes)
        *notes = found;
    return document;
}

std::unique_ptr<Document> DxfReader::readFile(const QString& path, QString* error,
                                              QStringList* notes, const ExternalFiles* files) {
    return readFileWithin(path, error, notes, {}, files);
}

namespace {

std::unique_ptr<Document> readFileWithin(const QString& path, QString* error, QStringList* notes,
                                         const QStringList& chain, const ExternalFiles* files) {
    QString ignored;
    if (!error)
        error = &ignored;
    if (path.isEmpty()) {
        *error = QStringLiteral("도면을 열 수 없습니다: 파일 이름이 없습니다");
        return nullptr;
    }
    const QByteArray native = path.toLocal8Bit();
    if (native.size() >= PATH_MAX) {
        *error = failure(path, reasonOf(ENAMETOOLONG));
        return nullptr;
    }
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        *error = failure(path, reasonOf(errno));
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = failure(path, reasonOf(EISDIR));
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = failure(path, QStringLiteral("일반 파일이 아닙니다"));
        return nullptr;
    }
    if (info.st_size > (static_cast<off_t>(2) << 30)) {
        *error = failure(path, QStringLiteral("2 GB보다 큰 파일은 열 수 없습니다"));
        return nullptr;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (chain.contains(canonical)) {
        *error = failure(path, QStringLiteral("그 도면의 외부 참조가 다시 그 도면을 참조합니다"));
        return nullptr;
    }
    if (chain.size() >= dxf::DrawingReader::kMaxReferenceDepth) {
        *error = failure(path, QStringLiteral("외부 참조가 너무 깊게 겹쳐 있습니다"));
        return nullptr;
    }
    // Opened without waiting and checked again on the descriptor: a FIFO put in its place
    // since the test above never holds the reading up.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = failure(path, reasonOf(errno ? errno : EACCES));
        return nullptr;
    }
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = failure(path, QStringLiteral("일반 파일이 아닙니다"));
        return nullptr;
    }
    // Mapped rather than copied: a large drawing is read straight from the page cache.
    std::string copy;
    std::string_view bytes;
    if (info.st_size > 0) {
        if (const uchar* mapped = file.map(0, info.st_size)) {
            bytes = std::string_view(reinterpret_cast<const char*>(mapped),
                                     static_cast<size_t>(info.st_size));
        } else {
            copy = file.readAll().toStdString();
            if (file.error() != QFileDevice::NoError) {
                *error = failure(path, QStringLiteral("파일을 읽는 중에 오류가 났습니다"));
                return nullptr;
            }
            bytes = copy;
        }
    }
    dxf::DrawingReader::Options options;
    options.path = QFileInfo(path).absoluteFilePath();
    const QStringList within = chain + QStringList{canonical};
    options.loadReference = [within, files](const QString& reference, QString* why,
                                            QStringList* found) -> std::unique_ptr<Document> {
        if (files && !files->mayRead(reference)) {
            *why = failure(reference, QStringLiteral("도면의 폴더 밖에 있어 읽지 않습니다"));
            return nullptr;
        }
        return readFileWithin(reference, why, found, within, files);
    };
    return readData(bytes, path, error, notes, options);
}

}  // namespace

}  // namespace cad
