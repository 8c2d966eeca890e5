#pragma once

// The table entries the document interprets (LAYER, LTYPE, STYLE, BLOCK_RECORD) and the BLOCK
// and ENDBLK records around a block's entities: read into the document's tables with what they
// hold beyond its fields, and written back from there.

#include <cmath>

#include "cadeditor/formats/dxf/EntityKinds.h"

namespace cad::dxf {

// Reads one non-entity record: handle, owner and subclass markers here, the record's own
// groups through the function given, the rest kept.
class EntryReader {
public:
    void begin(CopyPtr<RawGroups>& residue, uint64_t& handle) {
        m_residue = &residue;
        m_handle = &handle;
        m_record.begin(residue.get());
        m_ownerSeen = false;
    }
    template <typename Own>
    void take(const Group& g, ReadContext& c, Own own) {
        if (!m_record.mustKeep(g)) {
            if (g.code == 100) {
                m_record.subclassMarker();
                m_record.interpreted(100);
                return;
            }
            if ((g.code == 5 || g.code == 105) && *m_handle == 0) {
                *m_handle = c.handle(g.text);
                m_record.interpreted(g.code);
                return;
            }
            if (g.code == 330 && !m_ownerSeen && m_record.subclass() == 0) {
                m_ownerSeen = true;
                c.handle(g.text);
                m_record.interpreted(330);
                return;
            }
            c.subclass = m_record.subclass();
            switch (own(g)) {
                case Taken::Yes:
                case Taken::Default:
                case Taken::Undrawable:
                    m_record.interpreted(g.code);
                    return;
                case Taken::Dropped:
                    return;
                case Taken::No:
                    break;
            }
        }
        if (valueTypeOf(g.code) == ValueType::Real && !std::isfinite(g.real)) {
            c.noteOutOfRange(g.code);  // beyond a double: nothing to keep
            return;
        }
        m_record.keep(g, [&]() -> RawGroups& { return m_residue->ensure(); });
    }

private:
    CopyPtr<RawGroups>* m_residue = nullptr;
    uint64_t* m_handle = nullptr;
    RecordReader m_record;
    bool m_ownerSeen = false;
};

// Entries read into a record of the document's kind, then put into the document.
Taken takeLayer(Layer& layer, const Group& g, ReadContext& c);
void putLayer(Layer layer, ReadContext& c);
Taken takeLinetype(Linetype& linetype, const Group& g, ReadContext& c);
void putLinetype(Linetype linetype, ReadContext& c);
Taken takeTextStyle(TextStyle& style, const Group& g, ReadContext& c);
void putTextStyle(TextStyle style, ReadContext& c);
// BLOCK_RECORD, BLOCK and ENDBLK into a block; the block is known once its name is read.
struct BlockRecord {
    QString name;
    SubRecord record;
    uint64_t layout = 0;
};
Taken takeBlockRecord(BlockRecord& record, const Group& g, ReadContext& c);
void putBlockRecord(BlockRecord record, ReadContext& c);
struct BlockBegin {
    QString name;
    SubRecord begin;
    Point2 base;
    int flags = 0;
    QString xrefPath, description;
};
Taken takeBlockBegin(BlockBegin& begin, const Group& g, ReadContext& c);

void writeLayer(const Layer& layer, uint64_t table, WriteContext& c);
void writeLinetype(const Linetype& linetype, uint64_t table, WriteContext& c);
void writeTextStyle(const TextStyle& style, uint64_t table, WriteContext& c);
void writeBlockRecord(const Block& block, uint64_t table, WriteContext& c);
void writeBlockBegin(const Block& block, WriteContext& c);
void writeBlockEnd(const Block& block, WriteContext& c);

}  // namespace cad::dxf
