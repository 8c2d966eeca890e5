// The header variables: decoded in the order the DWG header stores them, written in the order
// the DXF header lists them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "cadeditor/formats/dwg/Decoder.h"
#include "cadeditor/formats/dwg/SectionStreams.h"
#include "cadeditor/formats/dwg/TextDecoder.h"

namespace cad::dwg {

namespace {

// One entry of the output order: a variable name and up to three group codes, with 0 where a code
// is not used. The position in kVariables matters, as readHeader sorts by it. HeaderReader takes
// codes[0] for single values and writes points with the fixed codes 10, 20 and 30.
struct Variable {
    const char* name;
    int codes[3];
};

// The DXF header's variables in its order, with their group codes.
constexpr Variable kVariables[] = {
    {"$ACADVER", {1, 0, 0}},
    {"$ACADMAINTVER", {90, 0, 0}},
    {"$DWGCODEPAGE", {3, 0, 0}},
    {"$LASTSAVEDBY", {1, 0, 0}},
    {"$REQUIREDVERSIONS", {160, 0, 0}},
    {"$INSBASE", {10, 20, 30}},
    {"$EXTMIN", {10, 20, 30}},
    {"$EXTMAX", {10, 20, 30}},
    {"$LIMMIN", {10, 20, 0}},
    {"$LIMMAX", {10, 20, 0}},
    {"$ORTHOMODE", {70, 0, 0}},
    {"$REGENMODE", {70, 0, 0}},
    {"$FILLMODE", {70, 0, 0}},
    {"$QTEXTMODE", {70, 0, 0}},
    {"$MIRRTEXT", {70, 0, 0}},
    {"$DRAGMODE", {70, 0, 0}},
    {"$LTSCALE", {40, 0, 0}},
    {"$OSMODE", {70, 0, 0}},
    {"$ATTMODE", {70, 0, 0}},
    {"$TEXTSIZE", {40, 0, 0}},
    {"$TRACEWID", {40, 0, 0}},
    {"$TEXTSTYLE", {7, 0, 0}},
    {"$CLAYER", {8, 0, 0}},
    {"$CELTYPE", {6, 0, 0}},
    {"$CECOLOR", {62, 0, 0}},
    {"$CELTSCALE", {40, 0, 0}},
    {"$DELOBJ", {70, 0, 0}},
    {"$DISPSILH", {70, 0, 0}},
    {"$DIMSCALE", {40, 0, 0}},
    {"$DIMASZ", {40, 0, 0}},
    {"$DIMEXO", {40, 0, 0}},
    {"$DIMDLI", {40, 0, 0}},
    {"$DIMRND", {40, 0, 0}},
    {"$DIMDLE", {40, 0, 0}},
    {"$DIMEXE", {40, 0, 0}},
    {"$DIMTP", {40, 0, 0}},
    {"$DIMTM", {40, 0, 0}},
    {"$DIMTXT", {40, 0, 0}},
    {"$DIMCEN", {40, 0, 0}},
    {"$DIMTSZ", {40, 0, 0}},
    {"$DIMTOL", {70, 0, 0}},
    {"$DIMLIM", {70, 0, 0}},
    {"$DIMTIH", {70, 0, 0}},
    {"$DIMTOH", {70, 0, 0}},
    {"$DIMSE1", {70, 0, 0}},
    {"$DIMSE2", {70, 0, 0}},
    {"$DIMTAD", {70, 0, 0}},
    {"$DIMZIN", {70, 0, 0}},
    {"$DIMBLK", {1, 0, 0}},
    {"$DIMASO", {70, 0, 0}},
    {"$DIMSHO", {70, 0, 0}},
    {"$DIMPOST", {1, 0, 0}},
    {"$DIMAPOST", {1, 0, 0}},
    {"$DIMALT", {70, 0, 0}},
    {"$DIMALTD", {70, 0, 0}},
    {"$DIMALTF", {40, 0, 0}},
    {"$DIMLFAC", {40, 0, 0}},
    {"$DIMTOFL", {70, 0, 0}},
    {"$DIMTVP", {40, 0, 0}},
    {"$DIMTIX", {70, 0, 0}},
    {"$DIMSOXD", {70, 0, 0}},
    {"$DIMSAH", {70, 0, 0}},
    {"$DIMBLK1", {1, 0, 0}},
    {"$DIMBLK2", {1, 0, 0}},
    {"$DIMSTYLE", {2, 0, 0}},
    {"$DIMCLRD", {70, 0, 0}},
    {"$DIMCLRE", {70, 0, 0}},
    {"$DIMCLRT", {70, 0, 0}},
    {"$DIMTFAC", {40, 0, 0}},
    {"$DIMGAP", {40, 0, 0}},
    {"$DIMJUST", {70, 0, 0}},
    {"$DIMSD1", {70, 0, 0}},
    {"$DIMSD2", {70, 0, 0}},
    {"$DIMTOLJ", {70, 0, 0}},
    {"$DIMTZIN", {70, 0, 0}},
    {"$DIMALTZ", {70, 0, 0}},
    {"$DIMALTTZ", {70, 0, 0}},
    {"$DIMFIT", {70, 0, 0}},
    {"$DIMUPT", {70, 0, 0}},
    {"$DIMUNIT", {70, 0, 0}},
    {"$DIMDEC", {70, 0, 0}},
    {"$DIMTDEC", {70, 0, 0}},
    {"$DIMALTU", {70, 0, 0}},
    {"$DIMALTTD", {70, 0, 0}},
    {"$DIMTXSTY", {7, 0, 0}},
    {"$DIMAUNIT", {70, 0, 0}},
    {"$DIMADEC", {70, 0, 0}},
    {"$DIMALTRND", {40, 0, 0}},
    {"$DIMAZIN", {70, 0, 0}},
    {"$DIMDSEP", {70, 0, 0}},
    {"$DIMATFIT", {70, 0, 0}},
    {"$DIMFRAC", {70, 0, 0}},
    {"$DIMLDRBLK", {1, 0, 0}},
    {"$DIMLUNIT", {70, 0, 0}},
    {"$DIMLWD", {70, 0, 0}},
    {"$DIMLWE", {70, 0, 0}},
    {"$DIMTMOVE", {70, 0, 0}},
    {"$DIMFXL", {40, 0, 0}},
    {"$DIMFXLON", {70, 0, 0}},
    {"$DIMJOGANG", {40, 0, 0}},
    {"$DIMTFILL", {70, 0, 0}},
    {"$DIMTFILLCLR", {70, 0, 0}},
    {"$DIMARCSYM", {70, 0, 0}},
    {"$DIMLTYPE", {6, 0, 0}},
    {"$DIMLTEX1", {6, 0, 0}},
    {"$DIMLTEX2", {6, 0, 0}},
    {"$DIMTXTDIRECTION", {70, 0, 0}},
    {"$LUNITS", {70, 0, 0}},
    {"$LUPREC", {70, 0, 0}},
    {"$SKETCHINC", {40, 0, 0}},
    {"$FILLETRAD", {40, 0, 0}},
    {"$AUNITS", {70, 0, 0}},
    {"$AUPREC", {70, 0, 0}},
    {"$MENU", {1, 0, 0}},
    {"$ELEVATION", {40, 0, 0}},
    {"$PELEVATION", {40, 0, 0}},
    {"$THICKNESS", {40, 0, 0}},
    {"$LIMCHECK", {70, 0, 0}},
    {"$CHAMFERA", {40, 0, 0}},
    {"$CHAMFERB", {40, 0, 0}},
    {"$CHAMFERC", {40, 0, 0}},
    {"$CHAMFERD", {40, 0, 0}},
    {"$SKPOLY", {70, 0, 0}},
    {"$TDCREATE", {40, 0, 0}},
    {"$TDUCREATE", {40, 0, 0}},
    {"$TDUPDATE", {40, 0, 0}},
    {"$TDUUPDATE", {40, 0, 0}},
    {"$TDINDWG", {40, 0, 0}},
    {"$TDUSRTIMER", {40, 0, 0}},
    {"$USRTIMER", {70, 0, 0}},
    {"$ANGBASE", {50, 0, 0}},
    {"$ANGDIR", {70, 0, 0}},
    {"$PDMODE", {70, 0, 0}},
    {"$PDSIZE", {40, 0, 0}},
    {"$PLINEWID", {40, 0, 0}},
    {"$COORDS", {70, 0, 0}},
    {"$SPLFRAME", {70, 0, 0}},
    {"$SPLINETYPE", {70, 0, 0}},
    {"$SPLINESEGS", {70, 0, 0}},
    {"$ATTDIA", {70, 0, 0}},
    {"$ATTREQ", {70, 0, 0}},
    {"$HANDLING", {70, 0, 0}},
    {"$HANDSEED", {5, 0, 0}},
    {"$SURFTAB1", {70, 0, 0}},
    {"$SURFTAB2", {70, 0, 0}},
    {"$SURFTYPE", {70, 0, 0}},
    {"$SURFU", {70, 0, 0}},
    {"$SURFV", {70, 0, 0}},
    {"$UCSBASE", {2, 0, 0}},
    {"$UCSNAME", {2, 0, 0}},
    {"$UCSORG", {10, 20, 30}},
    {"$UCSXDIR", {10, 20, 30}},
    {"$UCSYDIR", {10, 20, 30}},
    {"$UCSORTHOREF", {2, 0, 0}},
    {"$UCSORTHOVIEW", {70, 0, 0}},
    {"$UCSORGTOP", {10, 20, 30}},
    {"$UCSORGBOTTOM", {10, 20, 30}},
    {"$UCSORGLEFT", {10, 20, 30}},
    {"$UCSORGRIGHT", {10, 20, 30}},
    {"$UCSORGFRONT", {10, 20, 30}},
    {"$UCSORGBACK", {10, 20, 30}},
    {"$PUCSBASE", {2, 0, 0}},
    {"$PUCSNAME", {2, 0, 0}},
    {"$PUCSORG", {10, 20, 30}},
    {"$PUCSXDIR", {10, 20, 30}},
    {"$PUCSYDIR", {10, 20, 30}},
    {"$PUCSORTHOREF", {2, 0, 0}},
    {"$PUCSORTHOVIEW", {70, 0, 0}},
    {"$PUCSORGTOP", {10, 20, 30}},
    {"$PUCSORGBOTTOM", {10, 20, 30}},
    {"$PUCSORGLEFT", {10, 20, 30}},
    {"$PUCSORGRIGHT", {10, 20, 30}},
    {"$PUCSORGFRONT", {10, 20, 30}},
    {"$PUCSORGBACK", {10, 20, 30}},
    {"$USERI1", {70, 0, 0}},
    {"$USERI2", {70, 0, 0}},
    {"$USERI3", {70, 0, 0}},
    {"$USERI4", {70, 0, 0}},
    {"$USERI5", {70, 0, 0}},
    {"$USERR1", {40, 0, 0}},
    {"$USERR2", {40, 0, 0}},
    {"$USERR3", {40, 0, 0}},
    {"$USERR4", {40, 0, 0}},
    {"$USERR5", {40, 0, 0}},
    {"$WORLDVIEW", {70, 0, 0}},
    {"$SHADEDGE", {70, 0, 0}},
    {"$SHADEDIF", {70, 0, 0}},
    {"$TILEMODE", {70, 0, 0}},
    {"$MAXACTVP", {70, 0, 0}},
    {"$PINSBASE", {10, 20, 30}},
    {"$PLIMCHECK", {70, 0, 0}},
    {"$PEXTMIN", {10, 20, 30}},
    {"$PEXTMAX", {10, 20, 30}},
    {"$PLIMMIN", {10, 20, 0}},
    {"$PLIMMAX", {10, 20, 0}},
    {"$UNITMODE", {70, 0, 0}},
    {"$VISRETAIN", {70, 0, 0}},
    {"$PLINEGEN", {70, 0, 0}},
    {"$PSLTSCALE", {70, 0, 0}},
    {"$TREEDEPTH", {70, 0, 0}},
    {"$PICKSTYLE", {70, 0, 0}},
    {"$CMLSTYLE", {2, 0, 0}},
    {"$CMLJUST", {70, 0, 0}},
    {"$CMLSCALE", {40, 0, 0}},
    {"$SAVEIMAGES", {70, 0, 0}},
    {"$PROXYGRAPHICS", {70, 0, 0}},
    {"$MEASUREMENT", {70, 0, 0}},
    {"$CELWEIGHT", {370, 0, 0}},
    {"$ENDCAPS", {280, 0, 0}},
    {"$JOINSTYLE", {280, 0, 0}},
    {"$LWDISPLAY", {290, 0, 0}},
    {"$INSUNITS", {70, 0, 0}},
    {"$HYPERLINKBASE", {1, 0, 0}},
    {"$STYLESHEET", {1, 0, 0}},
    {"$XEDIT", {290, 0, 0}},
    {"$CEPSNTYPE", {380, 0, 0}},
    {"$PSTYLEMODE", {290, 0, 0}},
    {"$FINGERPRINTGUID", {2, 0, 0}},
    {"$VERSIONGUID", {2, 0, 0}},
    {"$EXTNAMES", {290, 0, 0}},
    {"$PSVPSCALE", {40, 0, 0}},
    {"$OLESTARTUP", {290, 0, 0}},
    {"$SORTENTS", {280, 0, 0}},
    {"$INDEXCTL", {280, 0, 0}},
    {"$HIDETEXT", {280, 0, 0}},
    {"$XCLIPFRAME", {280, 0, 0}},
    {"$HALOGAP", {280, 0, 0}},
    {"$OBSCOLOR", {70, 0, 0}},
    {"$OBSLTYPE", {280, 0, 0}},
    {"$INTERSECTIONDISPLAY", {280, 0, 0}},
    {"$INTERSECTIONCOLOR", {70, 0, 0}},
    {"$DIMASSOC", {280, 0, 0}},
    {"$PROJECTNAME", {1, 0, 0}},
    {"$CAMERADISPLAY", {290, 0, 0}},
    {"$LENSLENGTH", {40, 0, 0}},
    {"$CAMERAHEIGHT", {40, 0, 0}},
    {"$STEPSPERSEC", {40, 0, 0}},
    {"$STEPSIZE", {40, 0, 0}},
    {"$3DDWFPREC", {40, 0, 0}},
    {"$PSOLWIDTH", {40, 0, 0}},
    {"$PSOLHEIGHT", {40, 0, 0}},
    {"$LOFTANG1", {40, 0, 0}},
    {"$LOFTANG2", {40, 0, 0}},
    {"$LOFTMAG1", {40, 0, 0}},
    {"$LOFTMAG2", {40, 0, 0}},
    {"$LOFTPARAM", {70, 0, 0}},
    {"$LOFTNORMALS", {280, 0, 0}},
    {"$LATITUDE", {40, 0, 0}},
    {"$LONGITUDE", {40, 0, 0}},
    {"$NORTHDIRECTION", {40, 0, 0}},
    {"$TIMEZONE", {70, 0, 0}},
    {"$LIGHTGLYPHDISPLAY", {280, 0, 0}},
    {"$TILEMODELIGHTSYNCH", {280, 0, 0}},
    {"$CMATERIAL", {347, 0, 0}},
    {"$SOLIDHIST", {280, 0, 0}},
    {"$SHOWHIST", {280, 0, 0}},
    {"$DWFFRAME", {280, 0, 0}},
    {"$DGNFRAME", {280, 0, 0}},
    {"$REALWORLDSCALE", {290, 0, 0}},
    {"$INTERFERECOLOR", {62, 0, 0}},
    {"$INTERFEREOBJVS", {345, 0, 0}},
    {"$INTERFEREVPVS", {346, 0, 0}},
    {"$CSHADOW", {280, 0, 0}},
    {"$SHADOWPLANELOCATION", {40, 0, 0}},
};

// Finds a table entry by name, or null for a name the table lacks, such as $ISOLINES. The pointer
// must lie inside kVariables, since readHeader subtracts the start of the table from it to get an
// index.
const Variable* variable(std::string_view name) {
    // Built on the first call and kept; the keys are views of the string literals in the table,
    // which last as long as the program.
    static const std::unordered_map<std::string_view, const Variable*> byName = [] {
        std::unordered_map<std::string_view, const Variable*> map;
        for (const Variable& v : kVariables)
            map.emplace(v.name, &v);
        return map;
    }();
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

}  // namespace

// Reads the header's bit stream variable by variable into groups of its own; they are put in
// the DXF order once all are read.
class HeaderReader {
public:
    // Binds to the streams in s, which must therefore outlive the reader. From 2007 the texts come
    // from a stream of their own; before that m_strings is the same object as r, so reading a text
    // moves the main position too. m_vars draws on the budget of m_out, so these temporary groups
    // count against the same limit.
    HeaderReader(Decoder& d, SectionStreams& s)
        : r(s.dat), m_vars(d.m_out.budget()), m_d(d), m_strings(d.r2007() ? s.str : s.dat) {}
    // Keeps a copy of h and points m_handles at that copy. The pointer leads into this object, so
    // a reader that has one must stay where it is.
    void setHandleStream(const BitReader& h) {
        m_handleStream = h;
        m_handles = &m_handleStream;
    }

    // Starts a variable: looks it up and, if the table has it, writes the group 9 that readHeader
    // later takes as the boundary between variables. For an unknown name m_var is null and the
    // value must be left out, or it would be joined to the variable before it.
    void begin(const char* name) {
        m_var = variable(name);
        if (m_var) {
            m_vars.text(9, name);
        }
    }
    // Needs a begin that found its name, as m_var is dereferenced without a check.
    int code(int i = 0) const { return m_var->codes[i]; }

    // These one-line readers take the value from the stream as an argument, before begin decides
    // whether to keep it. A name missing from the table therefore still moves the stream past its
    // field.
    void bit(const char* name) { integer(name, r.B()); }
    void bs(const char* name) { integer(name, r.BS()); }
    void bl(const char* name) { integer(name, r.BL()); }
    void rc(const char* name) { integer(name, r.RC()); }
    void bd(const char* name) { real(name, r.BD()); }
    void integer(const char* name, int64_t v) {
        begin(name);
        if (m_var)
            m_vars.integer(code(), v);
    }
    void real(const char* name, double v) {
        begin(name);
        if (m_var)
            m_vars.real(code(), v);
    }
    void point3(const char* name) {
        // Read before the lookup, so that the position advances even if the point is dropped.
        const Point3 p = r.BD3();
        begin(name);
        if (m_var)
            m_vars.point(10, p.x, p.y, p.z);
    }
    void point2(const char* name) {
        const Point3 p = r.RD2();
        begin(name);
        if (m_var)
            m_vars.point2(10, p.x, p.y);
    }
    void text(const char* name) {
        const std::string s = m_d.text(m_strings);
        begin(name);
        if (m_var)
            m_vars.text(code(), s);
    }
    // The text is decoded and thrown away, because decoding is what moves m_strings on to the next
    // one.
    void skipText() { m_d.text(m_strings); }
    // Before 2007 the handles are in the one stream itself.
    uint64_t handle() { return m_handles ? m_handles->H().value : r.H().value; }
    // A handle written as the name of what it points to.
    void named(const char* name) {
        // A zero handle gives an empty name, and the variable is still written with that empty
        // text.
        const uint64_t h = handle();
        std::string value = h ? m_d.nameOf(h) : std::string();
        begin(name);
        if (m_var)
            m_vars.text(code(), value);
    }
    void date(const char* name) {
        // Two statements, because the days must be read before the milliseconds and C++ does not
        // fix the order of operands within one sum. Day 10 with 21600000 ms gives 10.25.
        const int32_t day = r.BL();
        const int32_t ms = r.BL();
        real(name, day + ms / 86400000.0);
    }
    // Stored the same way as a date: whole days, then the milliseconds left over.
    void timespan(const char* name) { date(name); }
    // A colour: its index (R13 to 2000), or index, true colour and names (2004 on).
    void color(const char* name) {
        int index = r.BS();
        // From 2004 the index read above may be replaced, as the top byte of rgb tells how the
        // colour is given. 0xC3000005 gives index 5, a top byte of 0xC0 gives 256 (by layer) and
        // 0xC1 gives 0 (by block); with another top byte the first index stands.
        if (m_d.r2004()) {
            const uint32_t rgb = uint32_t(r.BL());
            const int flags = r.RC();
            // The two low bits of flags announce one text each. Skipping a text that is not there,
            // or missing one that is, would hand the wrong string to the next text variable.
            if (flags & 1)
                skipText();
            if (flags & 2)
                skipText();
            if ((rgb >> 24) == 0xC3)
                index = rgb & 0xFF;
            else if ((rgb >> 24) == 0xC0)
                index = 256;
            else if ((rgb >> 24) == 0xC1)
                index = 0;
        }
        // Just the index goes out; the true colour and the names are not kept.
        integer(name, index);
    }

    // Public because readHeader also reads from it directly, for fields that no variable takes.
    BitReader& r;
    // Holds the variables in DWG order, a group 9 followed by the values, until readHeader copies
    // them out.
    GroupBuffer m_vars;

private:
    Decoder& m_d;
    BitReader& m_strings;
    BitReader m_handleStream;
    // Null until setHandleStream is called; as long as it is null, handle() reads from r.
    BitReader* m_handles = nullptr;
    // The entry found by the last begin, or null if that name is not in the table.
    const Variable* m_var = nullptr;
};

// Decodes the header section in one pass. The fields carry no tags, so a read gives the right
// value only if the fields before it were read with the types of the file's version; a value
// without a use is still read for that reason. On the way the handles of the control objects and
// of the two spaces go into m_refs. The variables gather in v.m_vars and reach m_out after the
// main stream has been read without overrun.
bool Decoder::readHeader() {
    SectionStreams s;
    if (!sectionStreams(m_layout.header, r2010(), r2007(), s))
        return fail(damaged("AcDb:Header"));
    HeaderReader v(*this, s);
    BitReader& r = v.r;
    if (r2007()) {
        // The handles follow the main data up to the end of the section.
        BitReader all(m_layout.header.data + (r2010() ? 24 : 20),
                      m_layout.header.size - (r2010() ? 24 : 20) - 2);
        // endBit is used as a position counted from where the reader above begins, byte 24 or 20
        // of the section, not from the start of the section.
        all.seek(s.endBit);
        v.setHandleStream(all);
    }
    auto H = [&v]() { return v.handle(); };
    if (r2013())
        v.integer("$REQUIREDVERSIONS", r.BLL());
    // Four numbers, four texts and two more numbers that no variable takes; they are read for the
    // position alone.
    r.BD();
    r.BD();
    r.BD();
    r.BD();
    v.skipText();
    v.skipText();
    v.skipText();
    v.skipText();
    r.BL();
    r.BL();
    if (r13_14())
        r.BS();
    // Before 2004 the handles sit in the main stream, so leaving this read out would shift $DIMASO
    // and what follows.
    if (!r2004())
        H();  // the current viewport entity header
    v.bit("$DIMASO");
    v.bit("$DIMSHO");
    if (r13_14())
        r.B();  // DIMSAV
    v.bit("$PLINEGEN");
    v.bit("$ORTHOMODE");
    v.bit("$REGENMODE");
    v.bit("$FILLMODE");
    v.bit("$QTEXTMODE");
    v.bit("$PSLTSCALE");
    v.bit("$LIMCHECK");
    // Read but not written, as the table has no $BLIPMODE.
    if (r13_14())
        v.bit("$BLIPMODE");
    if (r2004())
        r.B();
    v.bit("$USRTIMER");
    v.bit("$SKPOLY");
    v.bit("$ANGDIR");
    v.bit("$SPLFRAME");
    // These two, and further down $DELOBJ, $DRAGMODE, $OSMODE, $COORDS and $PICKSTYLE, are read
    // for R13 and R14 alone, so the header of a later file goes out without them.
    if (r13_14()) {
        v.bit("$ATTREQ");
        v.bit("$ATTDIA");
    }
    v.bit("$MIRRTEXT");
    v.bit("$WORLDVIEW");
    if (r13_14())
        r.B();  // WIREFRAME
    v.bit("$TILEMODE");
    v.bit("$PLIMCHECK");
    v.bit("$VISRETAIN");
    if (r13_14())
        v.bit("$DELOBJ");
    v.bit("$DISPSILH");
    r.B();  // PELLIPSE
    v.bs("$PROXYGRAPHICS");
    if (r13_14())
        v.bs("$DRAGMODE");
    v.bs("$TREEDEPTH");
    v.bs("$LUNITS");
    v.bs("$LUPREC");
    v.bs("$AUNITS");
    v.bs("$AUPREC");
    if (r13_14())
        v.bs("$OSMODE");
    v.bs("$ATTMODE");
    if (r13_14())
        v.bs("$COORDS");
    v.bs("$PDMODE");
    if (r13_14())
        v.bs("$PICKSTYLE");
    if (r2004()) {
        r.BL();
        r.BL();
        r.BL();
    }
    v.bs("$USERI1");
    v.bs("$USERI2");
    v.bs("$USERI3");
    v.bs("$USERI4");
    v.bs("$USERI5");
    v.bs("$SPLINESEGS");
    v.bs("$SURFU");
    v.bs("$SURFV");
    v.bs("$SURFTYPE");
    v.bs("$SURFTAB1");
    v.bs("$SURFTAB2");
    v.bs("$SPLINETYPE");
    v.bs("$SHADEDGE");
    v.bs("$SHADEDIF");
    v.bs("$UNITMODE");
    v.bs("$MAXACTVP");
    // $ISOLINES, and below it $TEXTQLTY and $FACETRES, are not in the table: their values are
    // passed over to reach the next field.
    v.bs("$ISOLINES");
    v.bs("$CMLJUST");
    v.bs("$TEXTQLTY");
    v.bd("$LTSCALE");
    v.bd("$TEXTSIZE");
    v.bd("$TRACEWID");
    v.bd("$SKETCHINC");
    v.bd("$FILLETRAD");
    v.bd("$THICKNESS");
    v.bd("$ANGBASE");
    v.bd("$PDSIZE");
    v.bd("$PLINEWID");
    v.bd("$USERR1");
    v.bd("$USERR2");
    v.bd("$USERR3");
    v.bd("$USERR4");
    v.bd("$USERR5");
    v.bd("$CHAMFERA");
    v.bd("$CHAMFERB");
    v.bd("$CHAMFERC");
    v.bd("$CHAMFERD");
    v.bd("$FACETRES");
    v.bd("$CMLSCALE");
    v.bd("$CELTSCALE");
    v.text("$MENU");
    v.date("$TDCREATE");
    v.date("$TDUPDATE");
    if (r2004()) {
        r.BL();
        r.BL();
        r.BL();
    }
    v.timespan("$TDINDWG");
    v.timespan("$TDUSRTIMER");
    v.color("$CECOLOR");
    // The next handle: always in the main stream.
    m_refs.handseed = r.H().value;
    // The seed is the next free handle: above every handle of the file, whatever it says.
    for (const uint64_t h : m_handles)
        m_refs.handseed = std::max(m_refs.handseed, h + 1);
    // Written only now that the seed may have been raised: a stored seed of 1F in a file with a
    // handle 2A goes out as "2B".
    v.begin("$HANDSEED");
    v.m_vars.handle(5, m_refs.handseed);
    // named asks for the name right away, while this pass sets the control handles in m_refs
    // further down; the lookup cannot count on this pass having set them.
    v.named("$CLAYER");
    v.named("$TEXTSTYLE");
    v.named("$CELTYPE");
    if (r2007())
        H();  // CMATERIAL
    v.named("$DIMSTYLE");
    v.named("$CMLSTYLE");
    if (r2000())
        v.bd("$PSVPSCALE");
    v.point3("$PINSBASE");
    v.point3("$PEXTMIN");
    v.point3("$PEXTMAX");
    v.point2("$PLIMMIN");
    v.point2("$PLIMMAX");
    v.bd("$PELEVATION");
    v.point3("$PUCSORG");
    v.point3("$PUCSXDIR");
    v.point3("$PUCSYDIR");
    v.named("$PUCSNAME");
    // From 2000 both coordinate systems, paper space here and model space below, have three more
    // fields and six origins. Before 2007 their handles and numbers share one stream, so the mixed
    // order has to stay.
    if (r2000()) {
        v.named("$PUCSORTHOREF");
        v.bs("$PUCSORTHOVIEW");
        v.named("$PUCSBASE");
        v.point3("$PUCSORGTOP");
        v.point3("$PUCSORGBOTTOM");
        v.point3("$PUCSORGLEFT");
        v.point3("$PUCSORGRIGHT");
        v.point3("$PUCSORGFRONT");
        v.point3("$PUCSORGBACK");
    }
    v.point3("$INSBASE");
    v.point3("$EXTMIN");
    v.point3("$EXTMAX");
    v.point2("$LIMMIN");
    v.point2("$LIMMAX");
    v.bd("$ELEVATION");
    v.point3("$UCSORG");
    v.point3("$UCSXDIR");
    v.point3("$UCSYDIR");
    v.named("$UCSNAME");
    if (r2000()) {
        v.named("$UCSORTHOREF");
        v.bs("$UCSORTHOVIEW");
        v.named("$UCSBASE");
        v.point3("$UCSORGTOP");
        v.point3("$UCSORGBOTTOM");
        v.point3("$UCSORGLEFT");
        v.point3("$UCSORGRIGHT");
        v.point3("$UCSORGFRONT");
        v.point3("$UCSORGBACK");
        // For R13 and R14 the same two texts are read later, after $DIMGAP.
        v.text("$DIMPOST");
        v.text("$DIMAPOST");
    }
    // R13 and R14 hold these dimension settings together and partly in other types than later
    // versions: $DIMTAD is read with rc here and with bs in the block for 2000 further down. A
    // change to one block does not carry over to the other.
    if (r13_14()) {
        v.bit("$DIMTOL");
        v.bit("$DIMLIM");
        v.bit("$DIMTIH");
        v.bit("$DIMTOH");
        v.bit("$DIMSE1");
        v.bit("$DIMSE2");
        v.bit("$DIMALT");
        v.bit("$DIMTOFL");
        v.bit("$DIMSAH");
        v.bit("$DIMTIX");
        v.bit("$DIMSOXD");
        v.rc("$DIMALTD");
        v.rc("$DIMZIN");
        v.bit("$DIMSD1");
        v.bit("$DIMSD2");
        v.rc("$DIMTOLJ");
        v.rc("$DIMJUST");
        v.rc("$DIMFIT");
        v.bit("$DIMUPT");
        v.rc("$DIMTZIN");
        v.rc("$DIMALTZ");
        v.rc("$DIMALTTZ");
        v.rc("$DIMTAD");
        v.bs("$DIMUNIT");
        v.bs("$DIMAUNIT");
        v.bs("$DIMDEC");
        v.bs("$DIMTDEC");
        v.bs("$DIMALTU");
        v.bs("$DIMALTTD");
        v.named("$DIMTXSTY");
    }
    v.bd("$DIMSCALE");
    v.bd("$DIMASZ");
    v.bd("$DIMEXO");
    v.bd("$DIMDLI");
    v.bd("$DIMEXE");
    v.bd("$DIMRND");
    v.bd("$DIMDLE");
    v.bd("$DIMTP");
    v.bd("$DIMTM");
    if (r2007()) {
        v.bd("$DIMFXL");
        v.bd("$DIMJOGANG");
        v.bs("$DIMTFILL");
        v.color("$DIMTFILLCLR");
    }
    // r2000() holds for later versions too, so a 2007 file goes through both this block and the
    // one before it.
    if (r2000()) {
        v.bit("$DIMTOL");
        v.bit("$DIMLIM");
        v.bit("$DIMTIH");
        v.bit("$DIMTOH");
        v.bit("$DIMSE1");
        v.bit("$DIMSE2");
        v.bs("$DIMTAD");
        v.bs("$DIMZIN");
        v.bs("$DIMAZIN");
    }
    if (r2007())
        v.bs("$DIMARCSYM");
    v.bd("$DIMTXT");
    v.bd("$DIMCEN");
    v.bd("$DIMTSZ");
    v.bd("$DIMALTF");
    v.bd("$DIMLFAC");
    v.bd("$DIMTVP");
    v.bd("$DIMTFAC");
    v.bd("$DIMGAP");
    if (r13_14()) {
        v.text("$DIMPOST");
        v.text("$DIMAPOST");
        // R13 and R14 store the arrow blocks by name; from 2000 they are handles, which the named
        // calls below turn into names. Both ways end in the same kind of text group.
        v.text("$DIMBLK");
        v.text("$DIMBLK1");
        v.text("$DIMBLK2");
    }
    if (r2000()) {
        v.bd("$DIMALTRND");
        v.bit("$DIMALT");
        v.bs("$DIMALTD");
        v.bit("$DIMTOFL");
        v.bit("$DIMSAH");
        v.bit("$DIMTIX");
        v.bit("$DIMSOXD");
    }
    v.color("$DIMCLRD");
    v.color("$DIMCLRE");
    v.color("$DIMCLRT");
    if (r2000()) {
        v.bs("$DIMADEC");
        v.bs("$DIMDEC");
        v.bs("$DIMTDEC");
        v.bs("$DIMALTU");
        v.bs("$DIMALTTD");
        v.bs("$DIMAUNIT");
        v.bs("$DIMFRAC");
        v.bs("$DIMLUNIT");
        v.bs("$DIMDSEP");
        v.bs("$DIMTMOVE");
        v.bs("$DIMJUST");
        v.bit("$DIMSD1");
        v.bit("$DIMSD2");
        v.bs("$DIMTOLJ");
        v.bs("$DIMTZIN");
        v.bs("$DIMALTZ");
        v.bs("$DIMALTTZ");
        v.bit("$DIMUPT");
        v.bs("$DIMATFIT");
    }
    if (r2007())
        v.bit("$DIMFXLON");
    // The two texts in this block have to be skipped along with the numbers, or $HYPERLINKBASE,
    // the next text to be read, would receive the first of them.
    if (r2010()) {
        v.bit("$DIMTXTDIRECTION");
        r.BD();  // DIMALTMZF
        v.skipText();
        r.BD();  // DIMMZF
        v.skipText();
    }
    if (r2000()) {
        v.named("$DIMTXSTY");
        v.named("$DIMLDRBLK");
        v.named("$DIMBLK");
        v.named("$DIMBLK1");
        v.named("$DIMBLK2");
    }
    if (r2007()) {
        v.named("$DIMLTYPE");
        v.named("$DIMLTEX1");
        v.named("$DIMLTEX2");
    }
    if (r2000()) {
        v.bs("$DIMLWD");
        v.bs("$DIMLWE");
    }
    // The control handles come in this fixed order with nothing here to tell one from another, so
    // a missed or extra read would give the later controls the handles of their neighbours.
    m_refs.blockControl = H();
    m_refs.layerControl = H();
    m_refs.styleControl = H();
    m_refs.ltypeControl = H();
    m_refs.viewControl = H();
    m_refs.ucsControl = H();
    m_refs.vportControl = H();
    m_refs.appidControl = H();
    m_refs.dimstyleControl = H();
    // From 2004 this handle is not read and m_refs.vpEntControl keeps the value it had.
    if (!r2004())
        m_refs.vpEntControl = H();
    H();  // ACAD_GROUP
    H();  // ACAD_MLINESTYLE
    m_refs.namedObjects = H();
    if (r2000()) {
        r.BS();  // TSTACKALIGN
        r.BS();  // TSTACKSIZE
        v.text("$HYPERLINKBASE");
        v.text("$STYLESHEET");
        m_refs.layouts = H();
        H();  // plot settings
        H();  // plot styles
    }
    if (r2004()) {
        H();  // materials
        H();  // colours
    }
    if (r2007())
        H();  // visual styles
    if (r2013())
        H();
    if (r2000()) {
        // One number packs eight settings. For example 0x2A9 gives weight index 9 and so 35, end
        // caps 1, join style 1, $LWDISPLAY 0 because bit 0x200 is set, and $XEDIT 1 because bit
        // 0x400 is clear.
        const int32_t flags = r.BL();
        static const int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
        // Five bits reach up to 31 but the table has 24 entries, in hundredths of a millimetre. 30
        // and 31 stand for the special weights -2 and -3, and what remains, 24 to 29, goes out as
        // -1.
        const int weight = flags & 0x1F;
        v.integer("$CELWEIGHT", weight < 24    ? kWeights[weight]
                                : weight == 30 ? -2
                                : weight == 31 ? -3
                                               : -1);
        v.integer("$ENDCAPS", (flags & 0x60) >> 5);
        v.integer("$JOINSTYLE", (flags & 0x180) >> 7);
        // This bit and the next are stored inverted, set for off; the three after them go out as
        // they are.
        v.integer("$LWDISPLAY", !(flags & 0x200));
        v.integer("$XEDIT", !(flags & 0x400));
        v.integer("$EXTNAMES", (flags & 0x800) != 0);
        v.integer("$PSTYLEMODE", (flags & 0x2000) != 0);
        v.integer("$OLESTARTUP", (flags & 0x4000) != 0);
        v.bs("$INSUNITS");
        const int cepsntype = r.BS();
        v.integer("$CEPSNTYPE", cepsntype);
        // A handle follows for type 3 alone. Reading it for another type would take a handle that
        // belongs further on, and m_refs.paperSpace and m_refs.modelSpace would come out wrong.
        if (cepsntype == 3)
            H();
        v.text("$FINGERPRINTGUID");
        v.text("$VERSIONGUID");
    }
    if (r2004()) {
        v.rc("$SORTENTS");
        v.rc("$INDEXCTL");
        v.rc("$HIDETEXT");
        v.rc("$XCLIPFRAME");
        v.rc("$DIMASSOC");
        v.rc("$HALOGAP");
        v.bs("$OBSCOLOR");
        v.bs("$INTERSECTIONCOLOR");
        v.rc("$OBSLTYPE");
        v.rc("$INTERSECTIONDISPLAY");
        v.text("$PROJECTNAME");
    }
    // Paper space is stored before model space, and nothing in this method would notice if the two
    // were swapped.
    m_refs.paperSpace = H();
    m_refs.modelSpace = H();
    H();  // BYLAYER, BYBLOCK, CONTINUOUS line types
    H();
    H();
    if (r2007()) {
        v.bit("$CAMERADISPLAY");
        // Three values that no variable takes lie between $CAMERADISPLAY and $STEPSPERSEC.
        r.BL();
        r.BL();
        r.BD();
        v.bd("$STEPSPERSEC");
        v.bd("$STEPSIZE");
        v.bd("$3DDWFPREC");
        v.bd("$LENSLENGTH");
        v.bd("$CAMERAHEIGHT");
        v.rc("$SOLIDHIST");
        v.rc("$SHOWHIST");
        v.bd("$PSOLWIDTH");
        v.bd("$PSOLHEIGHT");
        v.bd("$LOFTANG1");
        v.bd("$LOFTANG2");
        v.bd("$LOFTMAG1");
        v.bd("$LOFTMAG2");
        v.bs("$LOFTPARAM");
        v.rc("$LOFTNORMALS");
        v.bd("$LATITUDE");
        v.bd("$LONGITUDE");
        v.bd("$NORTHDIRECTION");
        v.bl("$TIMEZONE");
        v.rc("$LIGHTGLYPHDISPLAY");
        v.rc("$TILEMODELIGHTSYNCH");
        v.rc("$DWFFRAME");
        v.rc("$DGNFRAME");
        r.B();
        v.color("$INTERFERECOLOR");
        // $INTERFEREOBJVS and $INTERFEREVPVS are in the table, but their handles are dropped here,
        // so the output has neither.
        H();  // INTERFEREOBJVS, INTERFEREVPVS, DRAGVS
        H();
        H();
        v.rc("$CSHADOW");
        v.bd("$SHADOWPLANELOCATION");
    }
    // One check serves the many reads above: a main stream that ended early shows here. m_refs has
    // been changed by then, but m_out has not yet received a group from this method.
    if (r.overrun())
        return fail(damaged("AcDb:Header"));

    // Variables the DXF header has from elsewhere than the DWG header.
    GroupBuffer& vars = v.m_vars;
    // Values written straight into vars skip the check of m_var, so names handled this way must be
    // in the table.
    v.begin("$ACADVER");
    vars.text(1, m_layout.versionTag);
    v.begin("$ACADMAINTVER");
    // The code depends on the version: 90 from 2018, as in the table, and 70 before it.
    vars.integer(r2018() ? 90 : 70, m_layout.maintenance);
    // The code page of the file header (from 2007 the strings are UTF-16 whatever it says).
    v.begin("$DWGCODEPAGE");
    vars.text(3, TextDecoder::dxfName(m_layout.codePage));
    // A section too short for a length and a measurement is passed over, and $MEASUREMENT is then
    // left out.
    if (m_layout.templ.size >= 4) {
        BitReader t(m_layout.templ.data, m_layout.templ.size);
        // A description (UTF-16 from 2007), then the measurement.
        const size_t skip = size_t(t.RS()) * (r2007() ? 2 : 1);
        // The 4 covers the length before the text and the measurement after it: a length of 10 in
        // a 2007 file makes skip 20, so the section needs at least 24 bytes. skip counts bytes
        // while seek takes bits, hence the factor 8 below.
        if (skip + 4 <= m_layout.templ.size) {
            t.seek(t.pos() + skip * 8u);
            v.integer("$MEASUREMENT", t.RS());
        }
    }
    // Not read from the file: R13 and R14 get the fixed value 1, and later versions go without the
    // variable.
    if (r13_14())
        v.integer("$HANDLING", 1);

    // Out in the DXF order.
    std::vector<std::pair<size_t, size_t>> ranges(std::size(kVariables), {0, 0});
    // Cuts vars into runs that begin at a group 9 and end before the next. A name at record 4 with
    // its one value at 5 becomes [4, 6), and a 3D point after it, a name and three coordinates,
    // becomes [6, 10). This relies on no value being written with code 9.
    for (size_t i = 0; i < vars.size();) {
        size_t j = i + 1;
        while (j < vars.size() && vars.codeAt(j) != 9)
            ++j;
        const Variable* var = variable(vars.textAt(i));
        // The distance from the start of the table is the slot, so filling ranges sorts the
        // variables without comparing them. If a name came twice, the later run would replace the
        // earlier.
        if (var)
            ranges[size_t(var - kVariables)] = {i, j};
        i = j;
    }
    m_out.text(0, "SECTION");
    m_out.text(2, "HEADER");
    // Table entries that nothing was read for, $LASTSAVEDBY for one, keep the empty range {0, 0}
    // and are passed over.
    for (const auto& [from, to] : ranges)
        if (to > from)
            m_out.append(vars, from, to);
    m_out.text(0, "ENDSEC");
    // True even if the group budget ran out during the copying: append then stops early and the
    // budget's over mark records it. What vars took from the budget goes back when v is destroyed.
    return true;
}

}  // namespace cad::dwg
