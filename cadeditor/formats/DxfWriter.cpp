#include "cadeditor/formats/DxfWriter.h"

#include <cerrno>
#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include "cadeditor/formats/dxf/DrawingWriter.h"

namespace cad {

namespace {

// Handles and the records every file needs are given on saving; they are the file's identity
// of each record, so they stay with the document (the reason the document is changed here).
std::string written(const Document& document) {
    Document& mutableDocument = const_cast<Document&>(document);
    dxf::DrawingWriter::prepare(mutableDocument);
    return dxf::DrawingWriter::write(document);
}

}  // namespace

bool DxfWriter::writeFile(const Document& document, const QString& path, QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    const QString name = QFileInfo(path).fileName();
    if (path.isEmpty() || name.isEmpty()) {
        *error = QStringLiteral("도면을 저장할 수 없습니다: 파일 이름이 없습니다");
        return false;
    }
    const std::string bytes = written(document);
    // Written beside the target and renamed over it, so a failed save leaves the old file.
    const QString temporary = path + QStringLiteral(".saving");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("'%1' 도면을 저장할 수 없습니다: 그 폴더에 파일을 만들 수 없습니다")
                     .arg(name);
        return false;
    }
    const bool complete = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                              static_cast<qint64>(bytes.size()) &&
                          file.flush();
    file.close();
    if (!complete) {
        file.remove();
        *error = QStringLiteral("'%1' 도면을 저장할 수 없습니다: 쓰기에 실패했습니다").arg(name);
        return false;
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        file.remove();
        *error =
            QStringLiteral("'%1' 도면을 저장할 수 없습니다: 파일을 바꿀 수 없습니다").arg(name);
        return false;
    }
    return true;
}

std::string DxfWriter::toBytes(const Document& document, QString*) {
    return written(document);
}

}  // namespace cad
