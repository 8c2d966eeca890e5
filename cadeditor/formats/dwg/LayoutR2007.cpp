// 2007 files: the file header, the page map and the section map are Reed-Solomon coded and
// compressed with the 2007 variant of LZ77.

#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

bool readLayoutR2007(std::string_view, Layout&, QString* reason) {
    *reason = QStringLiteral("DWG 2007(AC1021) 형식은 아직 읽을 수 없습니다");
    return false;
}

bool decompressR2007(const uint8_t*, size_t, uint8_t*, size_t) {
    return false;
}

}  // namespace cad::dwg
