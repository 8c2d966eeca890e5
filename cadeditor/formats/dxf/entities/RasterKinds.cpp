// IMAGE and WIPEOUT: a frame of pixels placed by its corner, with a clip boundary.

#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

const FieldTable<RasterFrame>& frameTable() {
    static const FieldTable<RasterFrame> table{point(10, 2, &RasterFrame::position),
                                               point(11, 2, &RasterFrame::u),
                                               point(12, 2, &RasterFrame::v),
                                               real(13, 2, &RasterFrame::pixelWidth),
                                               real(23, 2, &RasterFrame::pixelHeight),
                                               handle(340, 2, &RasterFrame::definition),
                                               integer(70, 2, &RasterFrame::displayFlags),
                                               flag(280, 2, &RasterFrame::clipping),
                                               integer(281, 2, &RasterFrame::brightness),
                                               integer(282, 2, &RasterFrame::contrast),
                                               integer(283, 2, &RasterFrame::fade),
                                               handle(360, 2, &RasterFrame::reactor),
                                               integer(71, 2, &RasterFrame::clipType)};
    return table;
}

constexpr size_t kMaxClipPoints = 1'000'000;

class RasterReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view name) override {
        if (name == "WIPEOUT")
            return std::make_unique<WipeoutEntity>();
        return std::make_unique<ImageEntity>();
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        RasterFrame& f = frame(entity);
        switch (g.code) {
            case 91:
                return Taken::Yes;  // the count follows from the points
            case 14:
                if (f.clip.size() >= kMaxClipPoints)
                    return Taken::Dropped;
                f.clip.emplace_back();
                [[fallthrough]];
            case 24:
                if (f.clip.empty())
                    return Taken::No;
                return takePoint(f.clip.back(), 14, g, c);
            default:
                return frameTable().take(f, g, c);
        }
    }

    static RasterFrame& frame(Entity& e) {
        if (auto* w = entityCast<WipeoutEntity>(&e))
            return *w;
        return static_cast<ImageEntity&>(e);
    }
};

void writeFrame(RecordWriter& w, const RasterFrame& f) {
    w.point(10, f.position, true);
    w.point(11, f.u, true);
    w.point(12, f.v, true);
    w.real(13, f.pixelWidth);
    w.real(23, f.pixelHeight);
    if (f.definition != 0)
        w.handle(340, f.definition);
    w.integer(70, f.displayFlags);
    w.integer(280, f.clipping ? 1 : 0);
    w.integer(281, f.brightness);
    w.integer(282, f.contrast);
    w.integer(283, f.fade);
    if (f.reactor != 0)
        w.handle(360, f.reactor);
    w.integer(71, f.clipType);
    w.integer(91, static_cast<int64_t>(f.clip.size()));
    for (const Point2& p : f.clip)
        w.point(14, p, false);
}

}  // namespace

std::unique_ptr<KindReader> makeRasterReader(std::string_view name) {
    if (name == "IMAGE" || name == "WIPEOUT")
        return std::make_unique<RasterReader>();
    return nullptr;
}

void writeImage(const ImageEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "IMAGE", c);
    w.subclass("AcDbRasterImage");
    writeFrame(w, e);
}

void writeWipeout(const WipeoutEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "WIPEOUT", c);
    w.subclass("AcDbWipeout");  // one subclass, as the program that defined the kind writes it
    writeFrame(w, e);
}

}  // namespace cad::dxf
