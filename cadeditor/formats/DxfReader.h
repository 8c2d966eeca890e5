#pragma once

#include <memory>
#include <string>

#include <QString>

#include "cadeditor/document/Document.h"

namespace cad {

// Reads DXF drawings through dxflib. Every failure is a message for the member naming the
// file and what is wrong (for a damaged file, the line where reading stopped); nothing is
// thrown and nothing half-read is returned.
class DxfReader {
public:
    static std::unique_ptr<Document> readFile(const QString& path, QString* error);
    static std::unique_ptr<Document> readBytes(const std::string& bytes, const QString& fileName,
                                               QString* error);
};

}  // namespace cad
