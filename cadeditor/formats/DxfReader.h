#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include "cadeditor/document/Document.h"
#include "cadeditor/formats/dxf/DrawingReader.h"

namespace cad {

// Reads DXF drawings, ASCII and binary. Every failure is a message for the member naming the
// file and what is wrong (for a damaged file, where reading stopped); nothing is thrown and
// nothing half-read is returned. Notes tell what was read but left out of the drawing. A
// drawing read from a file shows the drawings its external references name, read as `files`
// allows when it is given (inside its folder when confined).
class DxfReader {
public:
    static std::unique_ptr<Document> readFile(const QString& path, QString* error,
                                              QStringList* notes = nullptr,
                                              const ExternalFiles* files = nullptr);
    static std::unique_ptr<Document> readBytes(const std::string& bytes, const QString& fileName,
                                               QString* error, QStringList* notes = nullptr);
    // A drawing from any source of groups (the DWG reader hands its objects over as groups).
    static std::unique_ptr<Document> readSource(dxf::GroupSource& source, const QString& fileName,
                                                QString* error, QStringList* notes = nullptr,
                                                const dxf::DrawingReader::Options& options = {});
};

}  // namespace cad
