#pragma once

namespace cad {

// A drawing's page is megabytes of short path operators, and at zlib's default level (6)
// compressing it takes longer than reading the drawing. While one of these lives on a thread,
// deflate streams begun on that thread with the default level get level 1 instead (some 15 %
// more bytes, about four times faster); every other user of zlib gets what it asks for. The
// PDF writer deflates each of its streams within one.
class FastPdfDeflate {
public:
    FastPdfDeflate();
    ~FastPdfDeflate();
    FastPdfDeflate(const FastPdfDeflate&) = delete;
    FastPdfDeflate& operator=(const FastPdfDeflate&) = delete;
};

}  // namespace cad
