#pragma once

// Readers of the records that belong to an entity before them: VERTEX to its POLYLINE, SEQEND
// to the polyline or insert it closes. They read into stand-in entities that carry the
// record's handle and kept groups; the section reader hands those to the owner.

#include "cadeditor/formats/dxf/EntityKinds.h"

namespace cad::dxf {

class VertexReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view name) override;
    Taken take(Entity& entity, const Group& g, ReadContext& c) override;
    bool readsCommon() const override { return false; }
    // The vertex just read, onto its polyline.
    void addTo(PolylineEntity& polyline, PointEntity& vertex) const;

private:
    double m_startWidth = 0.0, m_endWidth = 0.0, m_bulge = 0.0;
    int m_flags = 0;
};

class SequenceEndReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        return std::make_unique<OtherEntity>();
    }
    Taken take(Entity&, const Group&, ReadContext&) override { return Taken::No; }
    bool readsCommon() const override { return false; }
};

}  // namespace cad::dxf
