/*
 * Declares one write function per entity kind and the factories that hand out a KindReader for a
 * kind or a group of related names. Each writer takes its entity as const and puts it out through
 * the WriteContext, while a factory gives its caller ownership of a new reader. TableKindReader
 * serves kinds simple enough that a field table can handle all their groups, with no state between
 * them.
 */
#pragma once

// The writer of each entity kind, and the readers behind makeKindReader.

#include <memory>

#include "cadeditor/formats/dxf/EntityKinds.h"

namespace cad::dxf {

void writeLine(const LineEntity& e, WriteContext& c);
void writePoint(const PointEntity& e, WriteContext& c);
void writeCircle(const CircleEntity& e, WriteContext& c);
void writeArc(const ArcEntity& e, WriteContext& c);
void writeEllipse(const EllipseEntity& e, WriteContext& c);
void writePolyline(const PolylineEntity& e, WriteContext& c);
void writeSpline(const SplineEntity& e, WriteContext& c);
void writeText(const TextEntity& e, WriteContext& c);
void writeMText(const MTextEntity& e, WriteContext& c);
void writeHatch(const HatchEntity& e, WriteContext& c);
void writeSolid(const SolidEntity& e, WriteContext& c);
void writeInsert(const InsertEntity& e, WriteContext& c);
void writeDimension(const DimensionEntity& e, WriteContext& c);
void writeImage(const ImageEntity& e, WriteContext& c);
void writeViewport(const ViewportEntity& e, WriteContext& c);
void writeFace(const FaceEntity& e, WriteContext& c);
void writeXLine(const XLineEntity& e, WriteContext& c);
void writeLeader(const LeaderEntity& e, WriteContext& c);
void writeMultiLeader(const MultiLeaderEntity& e, WriteContext& c);
void writeMLine(const MLineEntity& e, WriteContext& c);
void writeWipeout(const WipeoutEntity& e, WriteContext& c);
void writeTable(const TableEntity& e, WriteContext& c);
void writeTolerance(const ToleranceEntity& e, WriteContext& c);
void writeOther(const OtherEntity& e, WriteContext& c);

std::unique_ptr<KindReader> makeBasicReader(std::string_view name);
std::unique_ptr<KindReader> makeTextReader(std::string_view name);
// Returns null for a name it does not know, so the result has to be checked before use.
std::unique_ptr<KindReader> makePolylineReader(std::string_view name);
std::unique_ptr<KindReader> makeSplineReader();
std::unique_ptr<KindReader> makeHatchReader();
std::unique_ptr<KindReader> makeBlockReferenceReader(std::string_view name);
std::unique_ptr<KindReader> makeRasterReader(std::string_view name);
std::unique_ptr<KindReader> makeAnnotationReader(std::string_view name);

// A kind with nothing but a field table.
template <typename E>
class TableKindReader : public KindReader {
public:
    // Keeps a reference and no copy, so the table must outlive the reader; a temporary passed here
    // would leave it dangling.
    explicit TableKindReader(const FieldTable<E>& table) : m_table(table) {}
    std::unique_ptr<Entity> create(std::string_view) override { return std::make_unique<E>(); }
    Taken take(Entity& e, const Group& g, ReadContext& c) override {
        // The cast is unchecked and relies on the entity being an E, as the one from create() is.
        return m_table.take(static_cast<E&>(e), g, c);
    }

private:
    const FieldTable<E>& m_table;
};

}  // namespace cad::dxf
