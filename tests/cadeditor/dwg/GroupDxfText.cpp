/*
 * Drains a group source and writes each group as two lines, the code and then the value, whose
 * form is chosen from the code's range.
 */
#include "GroupDxfText.h"

#include <cstdio>

namespace cad::test {

std::string dxfText(dxf::GroupSource& groups) {
    std::string out;
    dxf::Group g;
    char buf[64];
    while (groups.next(g)) {
        std::snprintf(buf, sizeof buf, "%3d\n", g.code);
        out += buf;
        // Code 40 gives a real, 70 an integer and 5 text; codes outside the listed ranges count as
        // text.
        const dxf::ValueType type = [&] {
            const int c = g.code;
            if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
                (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059))
                return dxf::ValueType::Real;
            if ((c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 160 && c <= 179) ||
                (c >= 270 && c <= 299) || (c >= 370 && c <= 389) || (c >= 400 && c <= 409) ||
                (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071))
                return dxf::ValueType::Int32;
            return dxf::ValueType::String;
        }();
        if (type == dxf::ValueType::Real) {
            // Seventeen significant digits are enough to read the same double back.
            std::snprintf(buf, sizeof buf, "%.17g", g.real);
            out += buf;
        } else if (type == dxf::ValueType::Int32 && g.text.empty()) {
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(g.integer));
            out += buf;
        } else {
            // Also takes integer codes whose group carries text, which is then written unchanged.
            out.append(g.text);
        }
        out += '\n';
    }
    return out;
}

}  // namespace cad::test
