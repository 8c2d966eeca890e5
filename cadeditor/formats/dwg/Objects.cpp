// The objects of the OBJECTS section: dictionaries, extension records, layouts, groups,
// styles, image definitions and the other application objects.

#include <cmath>
#include <cstring>

#include "cadeditor/formats/dwg/ObjectTypes.h"
#include "cadeditor/formats/dwg/ObjectWriter.h"

#include "cadeditor/document/EntityColor.h"
#include "cadeditor/formats/dwg/TextDecoder.h"

namespace cad::dwg {

// Turns one opened object into DXF groups, choosing the writer by type number first and by class
// name after that. Decoder::writeObjects() makes an ObjectWriter for the object, calls object(),
// and writes its extended data only when that returned true. A writer with fields usually takes
// them in DWG order into locals, then calls common() and sub() and emits the groups in DXF order.
// The fields lie one behind another, so one that is not wanted must still be read.
// dictionaryEntries() stands apart: it emits nothing and only returns names and handles.
bool ObjectWriter::object() {
    std::string_view kind = d.typeName(o.type);
    int type = o.type;
    // Types from 500 up are numbered per file through the class list, so the number alone does not
    // tell the kind. A class name with a fixed type takes that number and shares its case below; a
    // result of 0 leaves the type as it is, to be chosen by name further down.
    if (type >= 500) {
        const int fixed = fixedTypeOfClass(kind);
        if (fixed)
            type = fixed;
    }
    switch (type) {
        case kDictionary:
            dictionary(false);
            return true;
        case kXrecord:
            xrecord();
            return true;
        case kGroup:
            group();
            return true;
        case kMlinestyle:
            mlinestyle();
            return true;
        case kLayout:
            layout();
            return true;
        case kPlaceholder:
            placeholder();
            return true;
        case kProxyObject:
            genericObject("ACAD_PROXY_OBJECT");
            return true;
        default:
            break;
    }
    // Reached only by types the switch does not handle. Without a class name there is nothing to
    // put in group 0, so no group is written, and the false result keeps writeObjects() from
    // writing extended data that would belong to no object.
    if (kind.empty())
        return false;
    if (kind == "ACDBDICTIONARYWDFLT")
        dictionary(true);
    else if (kind == "DICTIONARYVAR")
        dictionaryVar();
    else if (kind == "IMAGEDEF")
        imageDef();
    else if (kind == "IMAGEDEF_REACTOR")
        imageDefReactor();
    else if (kind == "RASTERVARIABLES" || kind == "WIPEOUTVARIABLES")
        rasterVariables(kind);
    else if (kind == "SCALE")
        scale();
    else if (kind == "VISUALSTYLE")
        visualStyle();
    else if (kind == "SORTENTSTABLE")
        sortentsTable();
    else if (kind == "PLOTSETTINGS")
        plotSettings();
    else if (kind == "FIELDLIST")
        fieldList();

    else
        genericObject(kind);
    return true;
}

// An object not decoded yet: its common groups and its class's subclass marker, which is the
// class's C++ name.
void ObjectWriter::genericObject(std::string_view kind) {
    common(kind);
    // A class name of four characters or fewer gives no marker: "AcDb" alone is left out, while
    // "AcDbX" would be written.
    if (const ClassInfo* c = d.classOf(o.type); c && c->cppName.size() > 4)
        sub(c->cppName);
}

// Reads the same head as dictionary(), and the two must stay in step when a version's fields
// change. Only the plain dictionary type is accepted; others give an empty list.
// Decoder::skipDataStorage() uses the result to mark handles as written, so that writeObjects()
// passes them over.
std::vector<std::pair<std::string, uint64_t>> ObjectWriter::dictionaryEntries() {
    std::vector<std::pair<std::string, uint64_t>> entries;
    if (o.type != kDictionary)
        return entries;
    int32_t count = r.BL();
    if (d.m_layout.version == Version::R14)
        r.RC();
    if (d.r2000()) {
        r.BS();
        r.RC();
    }
    BitReader& strings = d.r2007() ? o.str : r;
    // A name is taken to need at least two bits, so with 100 bits left a count of 50 passes and 51
    // is refused. This bounds the list before a damaged count can make it huge. The result is then
    // empty, as for a dictionary without entries.
    if (count < 0 || size_t(count) > strings.bitsLeft() / 2)
        return entries;
    // The names stand together and the handles follow in the same order, so it takes two passes:
    // the first makes the entries with handle 0, the second fills the handles in by position.
    for (int32_t i = 0; i < count; ++i)
        entries.emplace_back(T(), 0);
    for (auto& entry : entries)
        entry.second = H();
    return entries;
}

void ObjectWriter::dictionary(bool withDefault) {
    int32_t count = r.BL();
    int cloning = 1, hardOwner = 0;
    if (d.m_layout.version == Version::R14)
        r.RC();
    if (d.r2000()) {
        cloning = r.BS();
        hardOwner = r.RC();
    }
    BitReader& strings = d.r2007() ? o.str : r;
    // The same limit as in dictionaryEntries(), but here the reader is also marked as failed. With
    // the count at 0 the object still gets its common groups and marker, so handles that point to
    // it find an object in the DXF.
    if (count < 0 || size_t(count) > strings.bitsLeft() / 2) {
        r.fail();
        count = 0;
    }
    std::vector<std::string> names(static_cast<size_t>(count));
    for (std::string& n : names)
        n = T();
    common(withDefault ? "ACDBDICTIONARYWDFLT" : "DICTIONARY");
    sub("AcDbDictionary");
    // A nonzero value does two things: it is written as 280, and it makes the entries below hard
    // owner handles (360) instead of soft ones (350). Zero is not written.
    if (hardOwner)
        out.integer(280, hardOwner);
    out.integer(281, cloning);
    for (const std::string& n : names) {
        const uint64_t item = H();
        out.text(3, n);
        out.handle(hardOwner ? 360 : 350, item);
    }
    // The default entry's handle comes after those of the items, so it can be taken only once the
    // loop above has used up one handle per name.
    if (withDefault) {
        sub("AcDbDictionaryWithDefault");
        out.handle(340, H());
    }
}

// Copies the record's bytes out whole and then walks them as pairs of a two-byte group code and a
// value, whose length follows from the code. A value cut short ends the walk, since the next code
// could not be found; the groups written up to there stay.
void ObjectWriter::xrecord() {
    int32_t size = r.BL();
    // The size is in bytes, so it is held against the whole bytes left before the buffer is
    // allocated.
    if (size < 0 || size_t(size) > r.bitsLeft() / 8) {
        r.fail();
        size = 0;
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    r.bytes(data.data(), data.size());
    int cloning = 1;
    if (d.r2000())
        cloning = r.BS();
    common("XRECORD");
    sub("AcDbXrecord");
    out.integer(280, cloning);
    const uint8_t* p = data.data();
    const uint8_t* end = p + data.size();
    // Little-endian bytes to a number, whatever the order of the host: for 34 12 the loop starts
    // at the last byte, giving 0x12, and then shifts in the first, giving 0x1234.
    auto le = [](const uint8_t* q, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | q[i];
        return v;
    };
    // Copied rather than cast, because p can stand at any address: strings and single bytes before
    // it shift the alignment.
    auto rd = [](const uint8_t* q) {
        double v;
        std::memcpy(&v, q, 8);
        return v;
    };
    while (end - p >= 2) {
        // The code is signed: the bytes FB FF give 0xFFFB, which the cast turns into -5.
        const int code = int16_t(le(p, 2));
        p += 2;
        const size_t left = size_t(end - p);
        const dxf::ValueType type = dxf::valueTypeOf(code);
        // Points are taken out before the switch because one code here stands for three reals, 24
        // bytes, where the Real case would consume 8 and then read the second coordinate as a
        // group code.
        if (code >= 10 && code < 20) {
            if (left < 24)
                break;
            out.point(code, rd(p), rd(p + 8), rd(p + 16));
            p += 24;
            continue;
        }
        switch (type) {
            case dxf::ValueType::String: {
                std::string s;
                // From 2007 the length counts 16-bit units, not bytes: 02 00 41 00 42 00 is n = 2
                // and "AB", with four bytes after the length. Hence n * 2 in the check and in the
                // step.
                if (d.r2007()) {
                    if (left < 2)
                        return;
                    const size_t n = le(p, 2);
                    p += 2;
                    if (n * 2 > size_t(end - p))
                        return;
                    std::vector<uint16_t> units(n);
                    for (size_t i = 0; i < n; ++i)
                        units[i] = uint16_t(le(p + 2 * i, 2));
                    TextDecoder::fromUtf16(units.data(), n, s);
                    p += n * 2;
                } else {
                    // Before 2007 two bytes of length and one further byte precede the text: 03
                    // 00, that byte, then 41 42 43 is "ABC". Extended data also has three bytes
                    // before its text, but writeXData() takes the length from the first alone, so
                    // the two cannot share this step.
                    if (left < 3)
                        return;
                    const size_t n = le(p, 2);
                    p += 3;
                    if (n > size_t(end - p))
                        return;
                    d.m_text->fromCodePage(p, n, s);
                    p += n;
                }
                out.text(code, s);
                break;
            }
            case dxf::ValueType::Real:
                if (left < 8)
                    return;
                out.real(code, rd(p));
                p += 8;
                break;
            case dxf::ValueType::Int16:
                if (code >= 280 && code <= 289) {  // 8-bit integers: one byte in the DWG
                    if (left < 1)
                        return;
                    out.integer(code, *p++);
                    break;
                }
                if (left < 2)
                    return;
                out.integer(code, int16_t(le(p, 2)));
                p += 2;
                break;
            case dxf::ValueType::Int32:
                if (left < 4)
                    return;
                out.integer(code, int32_t(le(p, 4)));
                p += 4;
                break;
            case dxf::ValueType::Int64:
                if (left < 8)
                    return;
                out.integer(code, int64_t(le(p, 8)));
                p += 8;
                break;
            case dxf::ValueType::Bool:
                if (left < 1)
                    return;
                out.integer(code, *p++);
                break;
            case dxf::ValueType::Binary: {
                // The first byte is the length. Testing left first keeps left - 1 from wrapping
                // around at zero; with 5 bytes left, a length of up to 4 passes.
                if (left < 1 || p[0] > left - 1)
                    return;
                out.binary(code, p + 1, p[0]);
                p += 1 + p[0];
                break;
            }
            case dxf::ValueType::Handle:
                if (left < 8)
                    return;
                out.handle(code, le(p, 8));
                p += 8;
                break;
        }
    }
}

void ObjectWriter::group() {
    const std::string description = T();
    const int unnamed = r.BS(), selectable = r.BS();
    int32_t count = r.BL();
    // The members are handles, so the count is held against the handle stream and not the data: at
    // no less than 8 bits each, 80 bits left allow 10 members. A count beyond that marks the
    // stream as failed and writes the group empty.
    if (count < 0 || size_t(count) > h.bitsLeft() / 8) {
        h.fail();
        count = 0;
    }
    common("GROUP");
    sub("AcDbGroup");
    out.text(300, description);
    out.integer(70, unnamed);
    out.integer(71, selectable);
    for (int32_t i = 0; i < count; ++i)
        out.handle(340, H());
}

void ObjectWriter::mlinestyle() {
    const std::string styleName = T(), description = T();
    const int flags = r.BS();
    const int fill = r.BS();
    if (d.r2004()) {
        r.BL();
        const int nameFlags = r.RC();
        if (nameFlags & 1)
            T();
        if (nameFlags & 2)
            T();
    }
    const double start = r.BD(), end = r.BD();
    const int lines = r.RC();
    common("MLINESTYLE");
    sub("AcDbMlineStyle");
    out.text(2, styleName);
    out.integer(70, flags);
    out.text(3, description);
    out.integer(62, fill);
    // The DWG holds the angles in radians and the DXF wants degrees: 1.5708 becomes 90.
    out.real(51, start * 180 / M_PI);
    out.real(52, end * 180 / M_PI);
    out.integer(71, lines);
    // The overrun test ends the loop when the data runs out before the stated number of lines, so
    // no long tail of empty lines is written.
    for (int i = 0; i < lines && !r.overrun(); ++i) {
        const double offset = r.BD();
        int color = r.BS();
        if (d.r2004()) {
            const uint32_t rgb = uint32_t(r.BL());
            const int nameFlags = r.RC();
            if (nameFlags & 1)
                T();
            if (nameFlags & 2)
                T();
            // A high byte of 0xC3 means the low byte is a colour index: 0xC3000005 gives 5. With
            // another high byte the index read before it stays.
            if ((rgb >> 24) == 0xC3)
                color = rgb & 0xFF;
        }
        std::string linetype = "BYLAYER";
        if (d.r2018()) {
            const uint64_t lt = H();
            if (lt)
                linetype = d.nameOf(lt);
        } else {
            const int index = r.BS();
            if (index == 32766)
                linetype = "BYBLOCK";
        }
        out.real(49, offset);
        out.integer(62, color);
        out.text(6, linetype);
    }
}

void ObjectWriter::plotSettings() {
    common("PLOTSETTINGS");
    sub("AcDbPlotSettings");
}

void ObjectWriter::layout() {
    // The first two strings come before anything else in the data, but their groups belong after
    // the common ones and the marker. The buffer holds them until common() and sub() have been
    // written.
    GroupBuffer plot(out.budget());
    plot.text(1, T());
    plot.text(2, T());
    const int plotFlags = r.BS();
    // The braces matter: the values of an initializer list are evaluated from left to right, which
    // the arguments of a function call are not, so the six reads keep the order of the data.
    const double margins[6] = {r.BD(), r.BD(), r.BD(), r.BD(), r.BD(), r.BD()};
    const std::string paper = T();
    const Point3 origin = r.BD2();
    const int units = r.BS(), rotation = r.BS(), plotType = r.BS();
    const Point3 windowMin = r.BD2(), windowMax = r.BD2();
    std::string view;
    // Before 2004 the plot view is given by name here; from 2004 it is a handle, taken further
    // down with the other handles.
    if (!d.r2004())
        view = T();
    const double numerator = r.BD(), denominator = r.BD();
    const std::string sheet = T();
    const int scaleType = r.BS();
    const double factor = r.BD();
    const Point3 imageOrigin = r.BD2();
    int shadeMode = 0, shadeLevel = 0, shadeDpi = 0;
    if (d.r2004()) {
        shadeMode = r.BS();
        shadeLevel = r.BS();
        shadeDpi = r.BS();
    }
    const std::string layoutName = T();
    const int tab = r.BS(), flags = r.BS();
    const Point3 ucsOrigin = r.BD3();
    const Point3 limMin = r.RD2(), limMax = r.RD2();
    const Point3 insBase = r.BD3(), xdir = r.BD3(), ydir = r.BD3();
    const double elevation = r.BD();
    const int ortho = r.BS();
    const Point3 extMin = r.BD3(), extMax = r.BD3();
    int32_t viewports = 0;
    if (d.r2004())
        viewports = r.BL();
    uint64_t plotView = 0;
    if (d.r2004())
        plotView = H();
    // Dropped, but it has to be taken: otherwise block would get the visual style's handle,
    // lastViewport the block's, and so on down the row.
    if (d.r2007())
        H();  // visual style
    const uint64_t block = H();
    const uint64_t lastViewport = H();
    const uint64_t baseUcs = H();
    const uint64_t namedUcs = H();
    common("LAYOUT");
    sub("AcDbPlotSettings");
    out.append(plot, 0, plot.size());
    out.text(4, paper);
    // At most one of the two is set: plotView stays 0 before 2004, and view stays empty from 2004
    // on. With neither, the group is written with an empty name.
    out.text(6, plotView ? d.nameOf(plotView) : view);
    // The six values go to 40 to 45 in the order read, right before the origin's 46 and 47.
    for (int i = 0; i < 6; ++i)
        out.real(40 + i, margins[i]);
    out.real(46, origin.x);
    out.real(47, origin.y);
    out.real(48, windowMin.x);
    out.real(49, windowMin.y);
    out.real(140, windowMax.x);
    out.real(141, windowMax.y);
    out.real(142, numerator);
    out.real(143, denominator);
    out.integer(70, plotFlags);
    out.integer(72, units);
    out.integer(73, rotation);
    out.integer(74, plotType);
    out.text(7, sheet);
    out.integer(75, scaleType);
    out.real(147, factor);
    out.real(148, imageOrigin.x);
    out.real(149, imageOrigin.y);
    if (d.r2004()) {
        out.integer(76, shadeMode);
        out.integer(77, shadeLevel);
        out.integer(78, shadeDpi);
    }
    // The marker separates codes that both halves use: 70 above is plotFlags and here flags, 76
    // above is shadeMode and here ortho, and 1 is a different string in each. A group moved across
    // this line changes its meaning.
    sub("AcDbLayout");
    out.text(1, layoutName);
    out.integer(70, flags);
    out.integer(71, tab);
    out.point2(10, limMin.x, limMin.y);
    out.point2(11, limMax.x, limMax.y);
    pt(12, insBase);
    pt(14, extMin);
    pt(15, extMax);
    out.real(146, elevation);
    pt(13, ucsOrigin);
    pt(16, xdir);
    pt(17, ydir);
    out.integer(76, ortho);
    out.handle(330, block);
    if (lastViewport)
        out.handle(331, lastViewport);
    // The named UCS is written before the base one, the reverse of the order they are read in. A
    // zero handle leaves its group out.
    if (namedUcs)
        out.handle(345, namedUcs);
    if (baseUcs)
        out.handle(346, baseUcs);
    (void)viewports;
}

void ObjectWriter::placeholder() {
    common("ACDBPLACEHOLDER");
}

void ObjectWriter::dictionaryVar() {
    const int schema = r.RC();
    const std::string value = T();
    common("DICTIONARYVAR");
    sub("DictionaryVariables");
    out.integer(280, schema);
    out.text(1, value);
}

// The path lies between the two sizes in the data but goes before both in the DXF, so the fields
// are all read before the first group is written.
void ObjectWriter::imageDef() {
    const int32_t version = r.BL();
    const Point3 size = r.RD2();
    const std::string path = T();
    const int loaded = r.B();
    const int units = r.RC();
    const Point3 pixel = r.RD2();
    common("IMAGEDEF");
    sub("AcDbRasterImageDef");
    out.integer(90, version);
    out.text(1, path);
    out.point2(10, size.x, size.y);
    out.point2(11, pixel.x, pixel.y);
    out.integer(280, loaded);
    out.integer(281, units);
}

void ObjectWriter::imageDefReactor() {
    const int32_t version = r.BL();
    common("IMAGEDEF_REACTOR");
    sub("AcDbRasterImageDefReactor");
    out.integer(90, version);
}

void ObjectWriter::rasterVariables(std::string_view kind) {
    // The wipeout kind holds the frame setting alone, without the version before it, so it must be
    // told apart before the first read.
    if (kind == "WIPEOUTVARIABLES") {
        const int frame = r.BS();
        common(kind);
        sub("AcDbWipeoutVariables");
        out.integer(70, frame);
        return;
    }
    const int32_t version = r.BL();
    const int frame = r.BS();
    common(kind);
    sub("AcDbRasterVariables");
    const int quality = r.BS(), units = r.BS();
    out.integer(90, version);
    out.integer(70, frame);
    out.integer(71, quality);
    out.integer(72, units);
}

void ObjectWriter::scale() {
    const int flag = r.BS();
    const std::string scaleName = T();
    const double paper = r.BD(), drawing = r.BD();
    const int unit = r.B();
    common("SCALE");
    sub("AcDbScale");
    out.integer(70, flag);
    out.text(300, scaleName);
    out.real(140, paper);
    out.real(141, drawing);
    out.integer(290, unit);
}

namespace {

// The properties of a visual style from 2013 on, by the group code of their value, each
// followed by how it applies (176).
constexpr int16_t kVisualStyleProperties[] = {
    90, 90, 90, 90, 40,  40,  62, 90, 90,  62,  62,  90,  90,  40,  90,  62,  40,  90, 90, 90,
    62, 90, 90, 90, 290, 90,  40, 90, 290, 290, 290, 290, 290, 290, 290, 290, 290, 90, 40, 40,
    90, 62, 90, 90, 62,  290, 90, 90, 90,  290, 90,  62,  40,  90,  1,   290, 40,  40,
};

}  // namespace

// Its properties in the DWG order. Before 2013 that is the DXF order but for 62 and 45: the
// face colour 62 is not in the DWG (nor 45 before 2007); from 2010 each property is followed
// by how it applies (176), and the type by a version (177) and the internal flag (291). From
// 2013 the properties are a list of known length (kVisualStyleProperties), which the DXF
// counts (70).
void ObjectWriter::visualStyle() {
    // Collects the properties as they are read, so that write() can put the common groups and the
    // marker in front of them. Nothing reaches the output until then, and each of the two paths
    // below has to end with write().
    GroupBuffer values(out.budget());
    const bool applies = d.r2010();
    // Must follow each property exactly once: from 2010 it takes a value from the data, so a call
    // missing or too many shifts the properties after it. Before 2010 it does nothing, which lets
    // both layouts share the helpers.
    auto op = [&] {
        if (applies)
            values.integer(176, r.BS());
    };
    // trueColor: the code of the colour itself beside the index, from 2010.
    auto color = [&](int code, int trueColor) {
        const Color c = cmc();
        int index = c.index;
        switch (c.method) {
            case 0xC0:
                index = 256;
                break;
            case 0xC1:
                index = 0;
                break;
            case 0xC2:  // the nearest index, and from 2010 the colour itself beside it
                index = nearestAci(QRgb(0xFF000000 | uint32_t(c.rgb)));
                break;
            case 0xC8:  // none
                index = 257;
                break;
            default:
                break;
        }
        values.integer(code, index);
        // The member cmc() sets rgb only for method 0xC2, so the extra group goes with true
        // colours: 0xC2FF0000 gives 0xFF0000, written as 16711680.
        if (applies && c.rgb >= 0)
            values.integer(trueColor, c.rgb);
        op();
    };
    // Hides the member function cmc() from here on. The helper color() calls the member and so has
    // to stay above this line.
    auto cmc = [&](int code) { color(code, code + 358); };  // 63 -> 421, ..., 67 -> 425
    auto bl = [&](int code) {
        values.integer(code, r.BL());
        op();
    };
    auto bs = [&](int code) {
        values.integer(code, r.BS());
        op();
    };
    auto bd = [&](int code) {
        values.real(code, r.BD());
        op();
    };
    auto write = [&] {
        common("VISUALSTYLE");
        sub("AcDbVisualStyle");
        out.append(values, 0, values.size());
    };
    values.text(2, T());
    values.integer(70, r.BL());
    if (applies) {
        // The DXF gives the list of 2013 on as version 3 where the DWG keeps 2.
        const int version = r.BS();
        values.integer(177, d.r2013() ? 3 : version);
        values.integer(291, r.B());
    }
    if (d.r2013()) {
        // The second 70 of the object, after the style's type: the number of properties, 58, not
        // of groups. A property has its value and its 176, and a true colour has a 420 between
        // them.
        values.integer(70, int(std::size(kVisualStyleProperties)));
        for (const int code : kVisualStyleProperties) {
            switch (code) {
                case 90:
                    bl(90);
                    break;
                case 40:
                    bd(40);
                    break;
                case 62:
                    color(62, 420);
                    break;
                case 290:
                    values.integer(290, r.B());
                    op();
                    break;
                default:
                    values.text(code, T());
                    op();
                    break;
            }
        }
        write();
        return;
    }
    bs(71);
    bs(72);
    bs(73);
    // The place of 90 depends on the version: from 2010 it comes before 40 and 41, earlier only
    // after the colour 63.
    if (applies) {
        bl(90);
        bd(40);
        bd(41);
    } else {
        bd(40);
        bd(41);
    }
    cmc(63);
    if (!applies)
        bl(90);
    bs(74);
    bl(91);
    cmc(64);
    cmc(65);
    bs(75);
    // From 2010, 175 is read here; before that it comes after 290, behind a 174 that the later
    // layout does not have.
    if (applies)
        bs(175);
    bd(42);
    bl(92);
    cmc(66);
    bd(43);
    bs(76);
    bs(77);
    bs(78);
    cmc(67);
    bs(79);
    if (applies)
        bs(170);
    else
        values.integer(170, r.RC());
    bs(171);
    values.integer(290, r.B());
    op();
    if (!applies) {
        bs(174);
        bs(175);
    }
    bl(93);
    // Brightness: a whole number before 2010.
    if (applies)
        bd(44);
    else
        values.real(44, r.BL());
    bs(173);
    // These two close the older layout. From 2010 the 291 has already been read near the start,
    // beside the version, and 45 is not read.
    if (!applies) {
        if (d.r2007())
            bd(45);
        values.integer(291, r.B());
    }
    write();
}

// Before 2004 a colour is its index alone. From 2004 a value follows whose high byte is the
// method: 0xC3000007 sets the index to 7, 0xC2102030 sets rgb to 0x102030 and leaves the index as
// read. Two flag bits then tell whether one or two names follow, which are read and dropped.
ObjectWriter::Color ObjectWriter::cmc() {
    Color c;
    c.index = r.BS();
    if (d.r2004()) {
        const uint32_t value = uint32_t(r.BL());
        const int names = r.RC();
        if (names & 1)
            T();
        if (names & 2)
            T();
        c.method = value >> 24;
        if (c.method == 0xC2)
            c.rgb = value & 0xFFFFFF;
        else if (c.method == 0xC3)
            c.index = int(value & 0xFF);
    }
    return c;
}

// Pairs two lists by position: the sort handles lie in the object's data and are read first, while
// the block and the entities are taken with H(). The block comes before the entities, so it must
// be taken before the loop.
void ObjectWriter::sortentsTable() {
    int32_t count = r.BL();
    if (count < 0 || size_t(count) > r.bitsLeft() / 8) {
        r.fail();
        count = 0;
    }
    std::vector<uint64_t> sorts(static_cast<size_t>(count));
    for (uint64_t& s : sorts)
        s = r.H().value;
    const uint64_t block = H();
    common("SORTENTSTABLE");
    sub("AcDbSortentsTable");
    out.handle(330, block);
    for (const uint64_t s : sorts) {
        out.handle(331, H());
        out.handle(5, s);
    }
}

void ObjectWriter::fieldList() {
    int32_t count = r.BL();
    r.B();
    // The count comes from the data, but its handles lie in the handle stream, whose size limits
    // it. The check stands before the 90 group, so a refused count is written as 0 and agrees with
    // the empty list.
    if (count < 0 || size_t(count) > h.bitsLeft() / 8) {
        h.fail();
        count = 0;
    }
    common("FIELDLIST");
    sub("AcDbIdSet");
    out.integer(90, count);
    for (int32_t i = 0; i < count; ++i)
        out.handle(330, H());
    sub("AcDbFieldList");
}

void ObjectWriter::mleaderStyle() {
    common("MLEADERSTYLE");
}

}  // namespace cad::dwg
