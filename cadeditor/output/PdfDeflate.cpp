// Qt's PDF engine deflates every page stream at zlib's default level (6). A drawing's page is
// megabytes of short path operators, and at that level compressing it took longer than reading
// the drawing. Level 1 does it about four times faster for some 15 % more bytes, so the
// conversion to PDF stays a small multiple of opening the drawing.
//
// The engine reaches zlib only through deflateInit_ (the deflateInit macro), which this
// definition takes over for the whole program: callers that ask for the default level get
// level 1, callers that name a level get that level. The cadeditor target makes every program
// that links it pull this file in (see its CMakeLists.txt).

#include <zlib.h>

extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    constexpr int kMemoryLevel = 8;  // zlib's own default
    return deflateInit2_(stream, level == Z_DEFAULT_COMPRESSION ? Z_BEST_SPEED : level, Z_DEFLATED,
                         MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY, version, streamSize);
}
