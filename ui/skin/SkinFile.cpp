#include "ui/skin/SkinFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include <QGuiApplication>
#include <QScreen>

#include "platform/files/RegularFile.h"

namespace Ux {

namespace {

constexpr int kClassNameCompareLength = 260;

// Digits in base after optional white space and sign, as strtol reads them, saturating at
// the bounds of a 32-bit long as Windows' long is.
std::int64_t ReadInteger(const char* text, int base) {
    if (!text)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[2])))
        text += 2;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (;; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        int digit = -1;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        if (digit < 0 || digit >= base)
            break;
        value = std::min(value * base + digit, kLimit);
    }
    if (negative)
        return -value;
    return std::min(value, kLimit - 1);
}

}  // namespace

bool SkinFile::Load(const QString& path) {
    m_document.Clear();
    const std::optional<QByteArray> bytes = platform::readRegularFile(path, kMaxFileSize);
    return bytes && Parse(*bytes);
}

bool SkinFile::Parse(const QByteArray& bytes) {
    m_document.Clear();
    return m_document.Parse(bytes.constData(), size_t(bytes.size())) == tinyxml2::XML_SUCCESS;
}

const tinyxml2::XMLElement* SkinFile::Root() const {
    return m_document.FirstChildElement("Skin");
}

const tinyxml2::XMLElement* SkinFile::Section(const char* name) const {
    const tinyxml2::XMLElement* root = Root();
    return root ? root->FirstChildElement(name) : nullptr;
}

SkinFile::WindowMatch SkinFile::FindWindow(const QString& className) const {
    const tinyxml2::XMLElement* windows = Section("Windows");
    if (!windows)
        return {};
    const QString wanted = className.left(kClassNameCompareLength);
    for (const auto* window = windows->FirstChildElement("Window"); window;
         window = window->NextSiblingElement("Window")) {
        if (!Has(window, "Image"))
            return {};
        for (const auto* target = window->FirstChildElement("Target"); target;
             target = target->NextSiblingElement("Target")) {
            if (!Has(target, "Name"))
                break;
            if (Text(target, "Name").left(kClassNameCompareLength) == wanted)
                return {window, target};
        }
    }
    return {};
}

QString SkinFile::Text(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

bool SkinFile::Has(const tinyxml2::XMLElement* element, const char* name) {
    return element && element->Attribute(name) != nullptr;
}

int SkinFile::Number(const tinyxml2::XMLElement* element, const char* name) {
    return Number(element ? element->Attribute(name) : nullptr);
}

int SkinFile::Extent(const tinyxml2::XMLElement* element, const char* name, int screens) {
    return OnScreen(Number(element, name), screens);
}

int SkinFile::OnScreen(int value, int screens) {
    // Without a screen (a program without a display), the largest screens made.
    int side = 16384;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            side = std::max(screen->geometry().width(), screen->geometry().height());
    }
    return std::clamp(value, -side * screens, side * screens);
}

int SkinFile::Number(const char* text) {
    const std::int64_t value = ReadInteger(text, 10);
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

COLORREF SkinFile::Colour(const char* text) {
    // The skipped character is one UTF-16 unit of the text, as the rule reads wide text.
    const QByteArray rest = QString::fromUtf8(text ? text : "").mid(1).toUtf8();
    const auto value = static_cast<std::uint32_t>(ReadInteger(rest.constData(), 16));
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

}  // namespace Ux
