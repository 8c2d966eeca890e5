#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QString>
#include <QStringList>

#include "cadeditor/document/Document.h"
#include "cadeditor/formats/TextCodec.h"
#include "cadeditor/formats/dxf/DxfGroup.h"

namespace cad::dxf {

// What the readers of one drawing share: the document being filled, the text codec the header
// chooses, the names seen so far, and the notes for the member about what was left out.
class ReadContext {
public:
    // Coordinates and sizes beyond this cannot be drawn: the entity is kept but not shown.
    static constexpr double kDrawableLimit = 1e15;

    ReadContext(Document& document, GroupSource& source);

    Document& doc;
    FileRecords& records;
    GroupSource& source;

    // $ACADVER and $DWGCODEPAGE, as the header gives them.
    void setVersion(std::string_view acadVersion);
    void setCodePage(std::string_view codePage);
    int version() const { return m_version; }  // 1009 for AC1009, ...
    bool utf8() const { return m_utf8; }

    QString decode(std::string_view bytes) const { return m_codec->decode(bytes); }
    // Names repeat on every entity: one lookup each.
    int layer(std::string_view name);
    int linetype(std::string_view name);  // BYLAYER, BYBLOCK or a table entry
    const QString& styleName(std::string_view name);
    int block(std::string_view name);  // made (empty) when the file names it before defining it

    // Table entries by handle, as the tables section gives them.
    std::unordered_map<uint64_t, int> blocksByRecord;
    std::unordered_map<uint64_t, QString> stylesByHandle;

    // The subclass the record's current group is in (0 before any marker, and in R12 files).
    int subclass = 0;

    uint64_t handle(std::string_view hex);  // 0 when none; the highest is remembered
    void sawHandle(uint64_t h) {
        if (h > records.highestHandle)
            records.highestHandle = h;
    }

    // Notes for the member, counted so that a file with many faults gives a few lines.
    void noteOutOfRange(int code);  // a value dropped: beyond a double, or its type's range
    void noteUndrawable(std::string_view kind);  // an entity kept but not drawn
    void note(const QString& text);
    QStringList notes() const;

private:
    Document& m_doc;
    std::unique_ptr<TextCodec> m_codec;
    std::string m_codePage = "ANSI_1252";
    int m_version = 0;
    bool m_utf8 = false;
    std::unordered_map<std::string, int> m_layers, m_linetypes;
    std::unordered_map<std::string, QString> m_styles;
    std::unordered_map<std::string, int> m_blocks;
    std::string m_lastLayer;
    int m_lastLayerIndex = -1;
    int m_outOfRange = 0;
    QString m_firstOutOfRange;
    int m_undrawable = 0;
    QString m_firstUndrawable;
    QStringList m_notes;
};

}  // namespace cad::dxf
