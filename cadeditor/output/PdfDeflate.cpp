// The engine reaches zlib only through deflateInit_ (the deflateInit macro), which this
// definition takes over for the program; it asks zlib for the level the caller named, and
// for level 1 in place of the default while a FastPdfDeflate is alive on the caller's thread.
// The cadeditor target makes every program that links it pull this file in (see its
// CMakeLists.txt).

#include "cadeditor/output/PdfDeflate.h"

#include <zlib.h>

namespace cad {

namespace {

thread_local int t_exports = 0;

}  // namespace

FastPdfDeflate::FastPdfDeflate() {
    ++t_exports;
}

FastPdfDeflate::~FastPdfDeflate() {
    --t_exports;
}

}  // namespace cad

extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    constexpr int kMemoryLevel = 8;  // zlib's own default
    if (level == Z_DEFAULT_COMPRESSION && cad::t_exports > 0)
        level = Z_BEST_SPEED;
    return deflateInit2_(stream, level, Z_DEFLATED, MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY,
                         version, streamSize);
}
