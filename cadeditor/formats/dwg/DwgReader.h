#pragma once

// The DWG reader: a DWG file (R13 to 2018: AC1012 to AC1032) as the stream of DXF groups a
// DXF file of the same drawing holds, for the DXF layer to read as it reads any DXF file.
//
//     QString error;
//     auto groups = cad::dwg::DwgReader::open(bytes, fileName, &error);
//     if (!groups) -> error: "'plan.dwg' 도면을 열 수 없습니다: <reason>"
//
// open() decodes the whole file at once, checking every section's CRC and every size it reads
// against what the file holds, so a damaged file fails here and never half way through the
// groups. The groups come as a DXF file of the DWG's version has them: HEADER (9 $NAME and
// its groups), CLASSES, TABLES, BLOCKS, ENTITIES (model space, then the active layout's paper
// space with 67/1), OBJECTS and EOF, with handles, owners, subclass markers, reactors,
// extension dictionaries and XDATA. Strings are UTF-8 (stringsAreUtf8()). The source keeps
// no reference to bytes.

#include <memory>
#include <string>
#include <string_view>

#include <QString>
#include <QStringList>

#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dwg {

// What an open spent of its budget (bench_cad_dwg prints it against the budget).
struct DwgDecodeCost {
    uint64_t expanded = 0, expandedBudget = 0;  // bytes the sections and maps decompressed to
    uint64_t groups = 0, groupsBudget = 0;      // the most the group buffers held at once
};

struct DwgReadOptions {
    // For the fuzz target and the bad-input tests: decode past checksums that fail, so that
    // damaged bytes reach the decoders. Never for a member's file.
    bool ignoreChecks = false;
    // When set, filled with what the open spent.
    DwgDecodeCost* cost = nullptr;
    // When set, given what the drawing holds that the reader could not read, one sentence
    // each for the member (the solids whose geometry is in the data storage section).
    QStringList* notes = nullptr;
};

class DwgReader {
public:
    using Options = DwgReadOptions;
    static std::unique_ptr<dxf::GroupSource> open(std::string_view bytes, const QString& fileName,
                                                  QString* error, const Options& options = {});
};

}  // namespace cad::dwg
