#include "cadeditor/formats/dxf/ReadContext.h"

#include <charconv>

namespace cad::dxf {

ReadContext::ReadContext(Document& document, GroupSource& src)
    : doc(document),
      records(document.ensureRecords()),
      source(src),
      m_doc(document),
      m_codec(std::make_unique<TextCodec>()) {
    m_utf8 = src.stringsAreUtf8();
    if (m_utf8)
        m_codec = std::make_unique<TextCodec>(QStringLiteral("ANSI_1252"), true);
    records.utf8 = m_utf8;
}

void ReadContext::setVersion(std::string_view acadVersion) {
    m_doc.acadVersion =
        QString::fromLatin1(acadVersion.data(), static_cast<int>(acadVersion.size()));
    int number = 0;
    if (acadVersion.size() > 2)
        std::from_chars(acadVersion.data() + 2, acadVersion.data() + acadVersion.size(), number);
    m_version = number;
    // AutoCAD 2007 (AC1021) and later write UTF-8 whatever the code page says.
    if (number >= 1021)
        m_utf8 = true;
    m_codec = std::make_unique<TextCodec>(QString::fromStdString(m_codePage), m_utf8);
    records.utf8 = m_utf8;
    m_layers.clear();
    m_linetypes.clear();
    m_styles.clear();
    m_blocks.clear();
    m_lastLayerIndex = -1;
}

void ReadContext::setCodePage(std::string_view codePage) {
    m_codePage = std::string(codePage);
    m_doc.codePage = QString::fromStdString(m_codePage);
    records.codePage = m_codePage;
    m_codec = std::make_unique<TextCodec>(m_doc.codePage, m_utf8);
    m_layers.clear();
    m_linetypes.clear();
    m_styles.clear();
    m_blocks.clear();
    m_lastLayerIndex = -1;
}

int ReadContext::layer(std::string_view name) {
    if (m_lastLayerIndex >= 0 && name == m_lastLayer)
        return m_lastLayerIndex;
    const std::string key(name);
    auto it = m_layers.find(key);
    if (it == m_layers.end())
        it = m_layers
                 .emplace(key, m_doc.ensureLayer(name.empty() ? QStringLiteral("0") : decode(name)))
                 .first;
    m_lastLayer = key;
    m_lastLayerIndex = it->second;
    return it->second;
}

int ReadContext::linetype(std::string_view name) {
    if (name.empty())
        return Entity::kLinetypeByLayer;
    const std::string key(name);
    auto it = m_linetypes.find(key);
    if (it != m_linetypes.end())
        return it->second;
    const QString decoded = decode(name);
    int index;
    if (decoded.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0) {
        index = Entity::kLinetypeByLayer;
    } else if (decoded.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0) {
        index = Entity::kLinetypeByBlock;
    } else {
        index = m_doc.linetypeIndex(decoded);
        if (index < 0) {
            Linetype unknown;
            unknown.name = decoded;
            index = m_doc.addLinetype(unknown);
        }
    }
    m_linetypes.emplace(key, index);
    return index;
}

const QString& ReadContext::styleName(std::string_view name) {
    auto it = m_styles.find(std::string(name));
    if (it == m_styles.end())
        it = m_styles
                 .emplace(std::string(name),
                          name.empty() ? QStringLiteral("Standard") : decode(name))
                 .first;
    return it->second;
}

int ReadContext::block(std::string_view name) {
    auto it = m_blocks.find(std::string(name));
    if (it == m_blocks.end())
        it = m_blocks.emplace(std::string(name), m_doc.ensureBlock(decode(name))).first;
    return it->second;
}

uint64_t ReadContext::handle(std::string_view hex) {
    uint64_t h = 0;
    const auto [stop, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), h, 16);
    if (ec != std::errc() || stop != hex.data() + hex.size())
        return 0;
    sawHandle(h);
    return h;
}

void ReadContext::noteOutOfRange(int code) {
    if (m_outOfRange++ == 0)
        m_firstOutOfRange = QStringLiteral("%1, 그룹 코드 %2").arg(source.where()).arg(code);
}

void ReadContext::noteUndrawable(std::string_view kind) {
    if (m_undrawable++ == 0)
        m_firstUndrawable = QStringLiteral("%1, %2").arg(
            source.where(), QString::fromLatin1(kind.data(), static_cast<int>(kind.size())));
}

void ReadContext::note(const QString& text) {
    if (!m_notes.contains(text))
        m_notes.push_back(text);
}

QStringList ReadContext::notes() const {
    QStringList all = m_notes;
    if (m_outOfRange > 0)
        all.push_back(QStringLiteral("범위를 벗어난 값 %1개를 버렸습니다 (처음: %2)")
                          .arg(m_outOfRange)
                          .arg(m_firstOutOfRange));
    if (m_undrawable > 0)
        all.push_back(
            QStringLiteral(
                "그릴 수 없는 좌표를 가진 객체 %1개는 화면에 나타나지 않습니다 (처음: %2)")
                .arg(m_undrawable)
                .arg(m_firstUndrawable));
    return all;
}

}  // namespace cad::dxf
