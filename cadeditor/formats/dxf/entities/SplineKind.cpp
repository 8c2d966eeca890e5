// SPLINE: its lists of knots, weights, control and fit points after the plain fields.

#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

constexpr size_t kMaxItems = 10'000'000;

class SplineReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        return std::make_unique<SplineEntity>();
    }

    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<SplineEntity&>(entity);
        const bool room =
            e.controlPoints.size() + e.fitPoints.size() + e.knots.size() + e.weights.size() <
            kMaxItems;
        switch (g.code) {
            case 70:
                e.flags = static_cast<int>(g.integer);
                return Taken::Yes;
            case 71:
                if (g.integer < 1 || g.integer > 64)
                    return Taken::No;
                e.degree = static_cast<int>(g.integer);
                return Taken::Yes;
            case 72:
            case 73:
            case 74:
                return Taken::Yes;  // the counts follow from the lists
            case 40:
                if (!room)
                    return Taken::Dropped;
                return takeReal(e.knots.emplace_back(), g, c) == Taken::Yes ? Taken::Yes
                                                                            : dropLast(e.knots);
            case 41:
                if (!room)
                    return Taken::Dropped;
                return takeReal(e.weights.emplace_back(), g, c) == Taken::Yes ? Taken::Yes
                                                                              : dropLast(e.weights);
            case 10:
                if (!room)
                    return Taken::Dropped;
                e.controlPoints.emplace_back();
                [[fallthrough]];
            case 20:
            case 30:
                if (e.controlPoints.empty())
                    return Taken::No;
                return takePoint(e.controlPoints.back(), 10, g, c);
            case 11:
                if (!room)
                    return Taken::Dropped;
                e.fitPoints.emplace_back();
                [[fallthrough]];
            case 21:
            case 31:
                if (e.fitPoints.empty())
                    return Taken::No;
                return takePoint(e.fitPoints.back(), 11, g, c);
            default:
                return Taken::No;
        }
    }

    bool finish(Entity& entity, ReadContext&) override {
        auto& e = static_cast<SplineEntity&>(entity);
        if (!e.weights.empty() && e.weights.size() != e.controlPoints.size())
            e.weights.resize(e.controlPoints.size(), 1.0);
        return true;
    }

private:
    template <typename T>
    static Taken dropLast(std::vector<T>& items) {
        items.pop_back();
        return Taken::Dropped;
    }
};

}  // namespace

std::unique_ptr<KindReader> makeSplineReader() {
    return std::make_unique<SplineReader>();
}

void writeSpline(const SplineEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "SPLINE", c);
    w.subclass("AcDbSpline");
    w.integer(70, e.flags);
    w.integer(71, e.degree);
    w.integer(72, static_cast<int64_t>(e.knots.size()));
    w.integer(73, static_cast<int64_t>(e.controlPoints.size()));
    w.integer(74, static_cast<int64_t>(e.fitPoints.size()));
    for (double k : e.knots)
        w.real(40, k);
    for (double weight : e.weights)
        w.real(41, weight);
    for (const Point2& p : e.controlPoints)
        w.point(10, p, true);
    for (const Point2& p : e.fitPoints)
        w.point(11, p, true);
}

}  // namespace cad::dxf
