#pragma once

#include "cadeditor/formats/dwg/BitReader.h"
#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

// The data of a header or classes section as its streams: the data after the sentinel and
// the size words, and from 2007 on the strings at its end (found as in an object).
struct SectionStreams {
    BitReader dat, str;
    size_t endBit = 0;  // end of the main data (where a header's handles begin, from 2007)
};

bool sectionStreams(const Bytes& section, bool hiSize, bool r2007, SectionStreams& s);

}  // namespace cad::dwg
