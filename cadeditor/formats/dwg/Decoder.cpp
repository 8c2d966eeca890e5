#include "cadeditor/formats/dwg/Decoder.h"

#include <algorithm>

#include "cadeditor/formats/dwg/Checks.h"
#include "cadeditor/formats/dwg/ObjectTypes.h"
#include "cadeditor/formats/dwg/TextDecoder.h"

namespace cad::dwg {

namespace {

const char* kObjects = "AcDb:AcDbObjects";
const char* kHandles = "AcDb:Handles";

}  // namespace

Decoder::Decoder(const Layout& layout, GroupBuffer& out)
    : m_layout(layout), m_out(out), m_text(std::make_unique<TextDecoder>(layout.codePage)) {}

Decoder::~Decoder() = default;

bool Decoder::run(QString* reason) {
    const bool ok = readObjectMap() && checkObjects() && readClasses() && readHeader();
    if (ok) {
        // A group per 5 to 40 bytes of objects: room for them all (what is not used is never
        // touched, so costs no memory).
        m_out.reserve(m_layout.objects.size / 4, m_layout.objects.size / 4);
        namePaperBlocks();
        writeClasses();
        writeTables();
        writeBlocks();
        writeEntities();
        writeObjects();
        m_out.text(0, "EOF");
        if (m_out.over())
            fail(groupsOverBudget());
    }
    if (!ok || !m_reason.isEmpty()) {
        *reason = m_reason;
        return false;
    }
    return true;
}

// The object map: runs of (handle, offset) pairs coded as differences, each run at most
// 2032 bytes with a big-endian size before and a CRC after it.
bool Decoder::readObjectMap() {
    const uint8_t* p = m_layout.handles.data;
    size_t left = m_layout.handles.size;
    uint64_t handle = 0;
    int64_t offset = 0;
    for (;;) {
        if (left < 2)
            return fail(badSize(kHandles));
        const size_t size = size_t(p[0] << 8 | p[1]);
        if (size == 2)
            break;
        if (size < 2 || size > left - 2)
            return fail(badSize(kHandles));
        const uint16_t stored = uint16_t(p[size] << 8 | p[size + 1]);
        if (crc16(p, size, 0xC0C1) != stored && !m_layout.ignoreChecks)
            return fail(badCrc(kHandles));
        BitReader r(p + 2, size - 2);
        while (r.bitsLeft() >= 16 && !r.overrun()) {
            handle += r.MC();
            offset += r.MCs();
            if (r.overrun())
                return fail(damaged(kHandles));
            // An entry past the end names an object that is not in the file (erased objects
            // keep their entries): read as absent wherever it is named.
            if (offset < 0 || uint64_t(offset) >= m_layout.objects.size)
                continue;
            if (m_offsets.emplace(handle, uint32_t(offset)).second)
                m_handles.push_back(handle);
        }
        p += size + 2;
        left -= size + 2;
    }
    return true;
}

// Every object's size and CRC. The map of a file can keep entries of objects whose bytes
// were given to others since; open() tells those from damaged objects. An entry whose bytes
// name another handle is such a stale one whatever its CRC, so that CRC is not computed.
bool Decoder::checkObjects() {
    const uint8_t* base = m_layout.objects.data;
    const size_t total = m_layout.objects.size;
    // Objects lie side by side: together they are no larger than the section. Objects that
    // overlap each other would have their bytes checked and decoded again and again.
    uint64_t sizes = 0;
    for (const uint64_t h : m_handles) {
        const size_t at = m_offsets[h];
        BitReader r(base + at, std::min<size_t>(total - at, 32));
        const uint32_t size = r.MS();
        if (r2010())
            r.MC();  // from 2010 the handle stream's size follows, outside the counted size
        const size_t head = r.pos() / 8;
        BitReader named = r;
        if (r2010())
            named.OT();
        else
            named.BS();
        if (r2000() && !r2010())
            named.RL();
        if (!named.overrun() && named.H().value != h) {
            m_bad.insert(h);
            continue;
        }
        bool good = !r.overrun() && size <= total - at - head && total - at - head - size >= 2;
        if (good) {
            sizes += head + size + 2;
            if (sizes > total)
                return fail(damaged(kObjects));
            const uint8_t* crc = base + at + head + size;
            good = crc16(base + at, head + size, 0xC0C1) == uint16_t(crc[0] | crc[1] << 8) ||
                   m_layout.ignoreChecks;
        }
        if (!good)
            m_bad.insert(h);
    }
    return true;
}

bool Decoder::open(uint64_t handle, Object& o) {
    const auto found = m_offsets.find(handle);
    if (found == m_offsets.end() || handle == 0)
        return false;
    if (m_bad.count(handle)) {
        // The object itself, damaged, fails the file; bytes that are not the object at all
        // (a stale entry of an erased one) leave it absent.
        Object probe;
        if (!openAt(found->second, probe) || probe.handle != handle)
            return false;
        if (m_reason.isEmpty())
            m_where = QStringLiteral("객체 %1").arg(handle, 0, 16).toUpper();
        return fail(badCrc(kObjects));
    }
    return openAt(found->second, o) && o.handle == handle;
}

bool Decoder::openAt(size_t offset, Object& o) {
    o = Object();
    const uint8_t* base = m_layout.objects.data + offset;
    const size_t total = m_layout.objects.size - offset;
    BitReader head(base, std::min<size_t>(total, 16));
    const uint32_t size = head.MS();
    uint64_t handleBits = 0;
    if (r2010())
        handleBits = head.MC();
    const size_t dataStart = head.pos();
    if (head.overrun() || size > total - dataStart / 8)
        return false;
    o.offset = offset;
    BitReader r(base, dataStart / 8 + size);
    r.seek(dataStart);
    o.type = r2010() ? r.OT() : r.BS();
    size_t endBits = dataStart + size_t(size) * 8;
    if (r2010()) {
        if (handleBits > size_t(size) * 8)
            return false;
        o.handleStart = endBits - handleBits;
    } else if (r2000()) {
        o.handleStart = dataStart + r.RL();
    }
    o.entity = isEntityType(o.type);
    o.handle = r.H().value;
    // Extended data: runs of (size, application, bytes) up to a zero size.
    o.eedPos = r.pos();
    for (int guard = 0; guard < 4096; ++guard) {
        const int eedSize = static_cast<uint16_t>(r.BS());
        if (eedSize == 0 || r.overrun())
            break;
        o.hasEed = true;
        r.H();
        r.seek(r.pos() + size_t(eedSize) * 8);
    }
    if (o.entity) {
        o.hasGraphics = r.B();
        if (o.hasGraphics) {
            const uint64_t bytes = r2010() ? uint64_t(r.BLL()) : r.RL();
            if (bytes > r.bitsLeft() / 8)
                return false;
            o.graphicsPos = r.pos();
            o.graphicsSize = size_t(bytes);
            r.seek(r.pos() + size_t(bytes) * 8);
        }
    }
    if (r13_14())
        o.handleStart = dataStart + r.RL();
    if (o.handleStart < r.pos() || o.handleStart > endBits || r.overrun())
        return false;
    o.hdl = r;
    o.hdl.seek(o.handleStart);
    o.str = r;
    if (r2007()) {
        // The strings lie at the end of the data, found backwards from its last bit.
        size_t at = o.handleStart - 1;
        o.str.seek(at);
        size_t strStart = at;
        if (o.str.B()) {
            if (at < 16)
                return false;
            at -= 16;
            o.str.seek(at);
            uint32_t strBits = o.str.RS();
            if (strBits & 0x8000) {
                if (at < 16)
                    return false;
                at -= 16;
                o.str.seek(at);
                const uint32_t hi = o.str.RS();
                strBits = (strBits & 0x7FFF) | (hi << 15);
            }
            if (strBits > at)
                return false;
            strStart = at - strBits;
            o.str = r;
            o.str.seek(strStart);
            o.str.limit(at);
        }
        r.limit(strStart);
    } else {
        r.limit(o.handleStart);
    }
    o.dat = r;
    if (o.entity) {
        readEntityCommon(o);
    } else {
        o.reactorCount = uint32_t(o.dat.BL());
        if (r2004())
            o.hasXdic = !o.dat.B();
        else
            o.hasXdic = true;
        if (r2013())
            o.dat.B();
    }
    if (o.reactorCount > o.hdl.bitsLeft() / 8)
        return false;
    if (!o.entity || o.entMode == 0)
        o.owner = o.hdl.ref(o.handle);
    o.reactorPos = o.hdl.pos();
    for (uint32_t i = 0; i < o.reactorCount; ++i)
        o.hdl.H();
    if (o.hasXdic)
        o.xdic = o.hdl.ref(o.handle);
    if (o.entity)
        readEntityHandles(o);
    return !o.dat.overrun() && !o.hdl.overrun();
}

void Decoder::readEntityCommon(Object& o) {
    BitReader& r = o.dat;
    o.entMode = r.BB();
    o.reactorCount = uint32_t(r.BL());
    o.hasXdic = r2004() ? !r.B() : true;
    if (r2013())
        r.B();
    bool byLayerLt = false;
    if (r13_14())
        byLayerLt = r.B();
    if (!r2004())
        o.noLinks = r.B();
    if (r2004()) {
        const int value = static_cast<uint16_t>(r.BS());
        o.color = value & 0x0FFF;
        if (value & 0x8000) {
            const uint32_t rgb = uint32_t(r.BL());
            if ((rgb >> 24) == 0xC2)
                o.rgb = rgb & 0xFFFFFF;
            else if ((rgb >> 24) == 0xC3)
                o.color = rgb & 0xFF;
            else if ((rgb >> 24) == 0xC0)
                o.color = 256;
            else if ((rgb >> 24) == 0xC1)
                o.color = 0;
        }
        if (value & 0x4000)
            o.plotFlags |= 0x100;  // a colour book handle follows in the handle stream
        if (value & 0x2000)
            o.transparency = uint32_t(r.BL());
    } else {
        o.color = r.BS();
    }
    o.ltScale = r.BD();
    if (r2007()) {
        // From 2007 the material's flags come between the line type's and the plot style's
        // (an entity with a MATERIAL handle has them set in that place).
        o.ltFlags = r.BB();
        o.materialFlags = r.BB();
        o.plotFlags |= r.BB();
        r.RC();  // shadow flags
    } else if (r2000()) {
        o.ltFlags = r.BB();
        o.plotFlags |= r.BB();
    } else {
        o.ltFlags = byLayerLt ? 0 : 3;
    }
    if (r2010()) {
        if (r.B())
            o.plotFlags |= 0x200;
        if (r.B())
            o.plotFlags |= 0x400;
        if (r.B())
            o.plotFlags |= 0x800;
    }
    o.invisible = r.BS() & 1;
    if (r2000()) {
        static const int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
        const int index = r.RC();
        if (index < 24)
            o.lineweight = kWeights[index];
        else if (index == 30)
            o.lineweight = -2;
        else if (index == 31)
            o.lineweight = -3;
        else
            o.lineweight = -1;
    }
}

void Decoder::readEntityHandles(Object& o) {
    BitReader& h = o.hdl;
    if (r13_14()) {
        o.layer = h.ref(o.handle);
        if (o.ltFlags == 3)
            o.ltype = h.ref(o.handle);
    }
    if (!r2004() && !o.noLinks) {
        o.prev = h.ref(o.handle);
        o.next = h.ref(o.handle);
    }
    if (o.plotFlags & 0x100)
        h.H();  // colour book entry
    if (r2000()) {
        o.layer = h.ref(o.handle);
        if (o.ltFlags == 3)
            o.ltype = h.ref(o.handle);
    }
    if (r2007() && o.materialFlags == 3)
        o.material = h.ref(o.handle);
    if (r2000() && (o.plotFlags & 3) == 3)
        o.plotStyle = h.ref(o.handle);
    if (r2010()) {
        for (int bit = 0x200; bit <= 0x800; bit <<= 1)
            if (o.plotFlags & bit)
                h.H();
    }
}

std::string Decoder::text(BitReader& r) {
    std::string s;
    const int n = static_cast<uint16_t>(r.BS());
    if (!n)
        return s;
    if (r2007()) {
        if (size_t(n) * 16 > r.bitsLeft())
            return r.fail(), s;
        uint16_t units[256];
        for (int done = 0; done < n;) {
            const int chunk = std::min(n - done, 256);
            for (int i = 0; i < chunk; ++i)
                units[i] = r.RS();
            int count = chunk;
            if (done + chunk == n)
                while (count && units[count - 1] == 0)
                    --count;  // a terminating zero
            TextDecoder::fromUtf16(units, size_t(count), s);
            done += chunk;
        }
        return s;
    }
    if (size_t(n) * 8 > r.bitsLeft())
        return r.fail(), s;
    m_scratch.resize(size_t(n));
    r.bytes(reinterpret_cast<uint8_t*>(m_scratch.data()), size_t(n));
    size_t len = size_t(n);
    while (len && m_scratch[len - 1] == 0)
        --len;
    m_text->fromCodePage(reinterpret_cast<const uint8_t*>(m_scratch.data()), len, s);
    return s;
}

const ClassInfo* Decoder::classOf(int type) const {
    if (type < 500)
        return nullptr;
    const size_t i = size_t(type - 500);
    return i < m_classes.size() && m_classes[i].number == type ? &m_classes[i] : nullptr;
}

bool Decoder::isEntityType(int type) const {
    if (type < 500)
        return fixedTypeIsEntity(type);
    const ClassInfo* c = classOf(type);
    return c && c->entity;
}

std::string_view Decoder::typeName(int type) const {
    if (type < 500)
        return fixedTypeName(type);
    const ClassInfo* c = classOf(type);
    return c ? std::string_view(c->dxfName) : std::string_view();
}

const std::string& Decoder::nameOf(uint64_t handle) {
    const auto found = m_names.find(handle);
    if (found != m_names.end())
        return found->second;
    std::string name;
    Object o;
    if (open(handle, o))
        name = text(o);
    return m_names.emplace(handle, std::move(name)).first->second;
}

}  // namespace cad::dwg
