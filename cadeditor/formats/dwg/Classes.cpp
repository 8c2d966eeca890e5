// The classes section: the numbers 500 and up that objects of application classes carry.

#include "cadeditor/formats/dwg/Decoder.h"
#include "cadeditor/formats/dwg/SectionStreams.h"

namespace cad::dwg {

// Splits a section, less its header and last two bytes, into a data stream and, if r2007 is set, a
// string stream found from the end backwards. With bits = 1000, bit 999 says there are strings,
// bits 983 to 998 hold their length, and a length of 200 puts them at 783 to 982, which leaves 32
// to 782 for data.
bool sectionStreams(const Bytes& section, bool hiSize, bool r2007, SectionStreams& s) {
    const size_t head = hiSize ? 24 : 20;
    const size_t size = section.size - head - 2;
    BitReader r(section.data + head, size);
    s.endBit = size * 8;
    size_t dataEnd = s.endBit;
    if (r2007) {
        const uint32_t bits = r.RL();
        if (bits > size * 8 || bits < 32)
            return false;
        s.endBit = bits;
        BitReader t = r;
        size_t at = bits - 1;
        t.seek(at);
        if (t.B()) {
            if (at < 16)
                return false;
            at -= 16;
            t.seek(at);
            uint32_t strBits = t.RS();
            // The top bit says that 16 more bits, stored before these, hold the length from bit 15
            // up.
            if (strBits & 0x8000) {
                if (at < 16)
                    return false;
                at -= 16;
                t.seek(at);
                strBits = (strBits & 0x7FFF) | (uint32_t(t.RS()) << 15);
            }
            if (strBits > at)
                return false;
            s.str = r;
            s.str.seek(at - strBits);
            s.str.limit(at);
            dataEnd = at - strBits;
        } else {
            dataEnd = bits - 1;
        }
    }
    s.dat = r;
    s.dat.limit(dataEnd);
    return true;
}

bool Decoder::readClasses() {
    SectionStreams s;
    if (!sectionStreams(m_layout.classes, r2010(), r2007(), s))
        return fail(damaged("AcDb:Classes"));
    BitReader& r = s.dat;
    // Without a string stream the strings sit among the other fields, so this must refer to the
    // same reader: a copy would leave r behind.
    BitReader& strs = r2007() ? s.str : s.dat;
    if (r2004()) {
        r.BS();  // the largest class number
        r.RC();
        r.RC();
        r.B();
    }
    while (r.bitsLeft() > 16 && !r.overrun()) {
        ClassInfo c;
        c.number = r.BS();
        c.proxyFlags = r.BS();
        c.appName = text(strs);
        c.cppName = text(strs);
        c.dxfName = text(strs);
        c.zombie = r.B();
        const int id = r.BS();
        c.entity = id == 0x1F2;
        if (r2004()) {
            c.instances = r.BL();
            r.BL();  // the version and maintenance release that made it
            r.BL();
            r.BL();
            r.BL();
        }
        // A record cut short is dropped, while those before it stay and the read still succeeds.
        if (r.overrun())
            break;
        if (c.number < 500 || c.number >= 500 + 4096)
            return fail(damaged("AcDb:Classes"));
        // Number 503 goes to slot 3, and a repeated number replaces the earlier record. The range
        // test above bounds how far resize() can grow.
        const size_t i = size_t(c.number - 500);
        if (m_classes.size() <= i)
            m_classes.resize(i + 1);
        m_classes[i] = std::move(c);
    }
    return true;
}

void Decoder::writeClasses() {
    m_out.text(0, "SECTION");
    m_out.text(2, "CLASSES");
    for (const ClassInfo& c : m_classes) {
        // readClasses() refuses records numbered 0, so a zero here means a slot it skipped over.
        if (!c.number)
            continue;
        m_out.text(0, "CLASS");
        m_out.text(1, c.dxfName);
        m_out.text(2, c.cppName);
        m_out.text(3, c.appName);
        m_out.integer(90, c.proxyFlags);
        if (r2004())
            m_out.integer(91, c.instances);
        m_out.integer(280, c.zombie);
        m_out.integer(281, c.entity);
    }
    m_out.text(0, "ENDSEC");
}

}  // namespace cad::dwg
