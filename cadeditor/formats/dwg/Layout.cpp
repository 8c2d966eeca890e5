/*
 * Turns the opening bytes of a DWG file into a choice of reader, then checks what that reader
 * delivered. readLayout() matches the six-character tag, stores version and decompression budget
 * in the Layout, and calls one reader; only when that succeeds does sentinelSection() narrow the
 * header and classes to their checked bytes. The readers for paged files share readSections(),
 * which fetches sections by name through the virtual section(). A failure travels as false plus a
 * sentence in *reason.
 */
#include "cadeditor/formats/dwg/Layout.h"

#include <cstring>
#include <utility>

namespace cad::dwg {

QString badCrc(const char* section) {
    return QStringLiteral("%1 구역의 CRC가 맞지 않습니다 (파일이 손상되었습니다)")
        .arg(QString::fromUtf8(section));
}

QString badSize(const char* section) {
    return QStringLiteral(
               "%1 구역의 크기나 위치가 파일과 맞지 않습니다 (파일이 잘렸거나 손상되었습니다)")
        .arg(QString::fromUtf8(section));
}

QString damaged(const char* section) {
    return QStringLiteral("%1 구역이 손상되었습니다").arg(QString::fromUtf8(section));
}

QString overBudget(const char* section) {
    return QStringLiteral(
               "%1 구역을 풀면 파일의 크기에 비해 지나치게 커집니다 (파일이 손상되었거나 "
               "조작되었습니다)")
        .arg(QString::fromUtf8(section));
}

QString groupsOverBudget() {
    return QStringLiteral(
        "도면의 내용이 파일의 크기에 비해 지나치게 많은 메모리를 요구합니다 (파일이 손상되었거나 "
        "조작되었습니다)");
}

bool PagedReader::readSections() {
    // Room for the six sections asked for below, should each add a buffer. Growing past it would
    // move the inner vectors, which leaves their heap bytes, and so the Bytes pointing at them, in
    // place.
    m_layout.storage.reserve(8);
    if (!section("AcDb:Header", m_layout.header, true) ||
        !section("AcDb:Classes", m_layout.classes, true) ||
        !section("AcDb:Handles", m_layout.handles, true) ||
        !section("AcDb:AcDbObjects", m_layout.objects, true))
        return false;
    for (auto [name, out] : {std::pair{"AcDb:Template", &m_layout.templ},
                             std::pair{"AcDb:AuxHeader", &m_layout.auxHeader}}) {
        // A failed section() may leave a reason and a half-set result. Both are undone, so that a
        // successful open carries no failure sentence.
        const QString reason = *m_reason;
        if (!section(name, *out, false)) {
            *m_reason = reason;
            *out = {};
        }
    }
    return true;
}

namespace {

struct Known {
    const char* tag;
    Version version;
};

constexpr Known kVersions[] = {
    {"AC1012", Version::R13},   {"AC1014", Version::R14},   {"AC1015", Version::R2000},
    {"AC1018", Version::R2004}, {"AC1021", Version::R2007}, {"AC1024", Version::R2010},
    {"AC1027", Version::R2013}, {"AC1032", Version::R2018},
};

}  // namespace

bool readLayout(std::string_view file, Layout& layout, QString* reason) {
    // Covers the fixed offsets read before any further size check: the tag and byte 0x0B here, the
    // code page and record count in readLayoutR13().
    if (file.size() < 0x100) {
        *reason = badSize("DWG 파일 머리(file header)");
        return false;
    }
    const std::string tag(file.substr(0, 6));
    const Known* known = nullptr;
    for (const Known& k : kVersions)
        if (tag == k.tag)
            known = &k;
    if (!known) {
        const bool acad = tag.size() == 6 && tag.compare(0, 2, "AC") == 0;
        // Four digits in a row also mean that std::stoi() below cannot throw. AC1035 gives 1035,
        // above 1032, and is reported as too new; AC1009 and AC2.10 fall to the older-format
        // sentence.
        const bool digits = acad && std::strspn(tag.c_str() + 2, "0123456789") == 4;
        if (digits && std::stoi(tag.substr(2)) > 1032)
            *reason = QStringLiteral("DWG 2018(AC1032)보다 새로운 형식(%1)이라 읽을 수 없습니다")
                          .arg(QString::fromLatin1(tag.c_str()));
        else if (acad && (digits || tag[3] == '.'))
            *reason = QStringLiteral("R13(AC1012)보다 오래된 DWG 형식(%1)은 읽을 수 없습니다")
                          .arg(QString::fromLatin1(tag.c_str()));
        else
            *reason = QStringLiteral("DWG 형식이 아닌 알 수 없는 형식입니다");
        return false;
    }
    layout.version = known->version;
    layout.versionTag = tag;
    layout.maintenance = static_cast<uint8_t>(file[0x0B]);
    // Set before a reader runs, because spendExpanded() draws on it. A 1 MiB file gets 16 + 16 =
    // 32 MiB.
    layout.expandedLeft = DecodeBudget::expanded(file.size());
    bool read = false;
    switch (layout.version) {
        case Version::R13:
        case Version::R14:
        case Version::R2000:
            read = readLayoutR13(file, layout, reason);
            break;
        case Version::R2007:
            read = readLayoutR2007(file, layout, reason);
            break;
        case Version::R2004:
        case Version::R2010:
        case Version::R2013:
        case Version::R2018:
            read = readLayoutR2004(file, layout, reason);
            break;
    }
    if (!read)
        return false;
    // Relies on the enumerators of Version standing in release order.
    const bool hiSize = layout.version >= Version::R2010;
    // Each section is passed as its own buffer at offset 0. Pointer and size go by value, so out
    // may be the very Bytes they came from.
    return sentinelSection(layout.header.data, layout.header.size, 0, layout.header.size,
                           kHeaderStart, "AcDb:Header", hiSize, layout.ignoreChecks, layout.header,
                           reason) &&
           sentinelSection(layout.classes.data, layout.classes.size, 0, layout.classes.size,
                           kClassesStart, "AcDb:Classes", hiSize, layout.ignoreChecks,
                           layout.classes, reason);
}

}  // namespace cad::dwg
