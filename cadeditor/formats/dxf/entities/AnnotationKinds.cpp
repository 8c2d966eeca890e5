// LEADER, MULTILEADER and MLINE.

#include <cmath>

#include "cadeditor/formats/dxf/entities/KindWriters.h"

namespace cad::dxf {

namespace {

constexpr size_t kMaxItems = 10'000'000;

const FieldTable<LeaderEntity>& leaderHead() {
    static const FieldTable<LeaderEntity> table{
        text(3, 2, &LeaderEntity::style),       flag(71, 2, &LeaderEntity::arrowhead),
        flag(72, 2, &LeaderEntity::spline),     integer(73, 2, &LeaderEntity::creation),
        flag(75, 2, &LeaderEntity::hookline),   length(40, 2, &LeaderEntity::textHeight),
        length(41, 2, &LeaderEntity::textWidth)};
    return table;
}

const FieldTable<LeaderEntity>& leaderTail() {
    static const FieldTable<LeaderEntity> table{handle(340, 2, &LeaderEntity::annotation),
                                                point(211, 2, &LeaderEntity::horizontalDirection),
                                                point(212, 2, &LeaderEntity::blockOffset),
                                                point(213, 2, &LeaderEntity::annotationOffset)};
    return table;
}

class LeaderReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        return std::make_unique<LeaderEntity>();
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<LeaderEntity&>(entity);
        switch (g.code) {
            case 76:
                return Taken::Yes;  // the count follows from the vertices
            case 10:
                if (e.vertices.size() >= kMaxItems)
                    return Taken::Dropped;
                e.vertices.emplace_back();
                [[fallthrough]];
            case 20:
            case 30:
                if (e.vertices.empty())
                    return Taken::No;
                return takePoint(e.vertices.back(), 10, g, c);
            default: {
                const Taken t = leaderHead().take(e, g, c);
                return t != Taken::No ? t : leaderTail().take(e, g, c);
            }
        }
    }
};

class MLineReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        m_items = 0;
        return std::make_unique<MLineEntity>();
    }
    Taken take(Entity& entity, const Group& g, ReadContext& c) override {
        auto& e = static_cast<MLineEntity&>(entity);
        if (++m_items > kMaxItems)
            return Taken::Dropped;
        MLineEntity::Vertex* v = e.vertices.empty() ? nullptr : &e.vertices.back();
        switch (g.code) {
            case 2:
                e.style = c.decode(g.text);
                return Taken::Yes;
            case 340:
                e.styleHandle = c.handle(g.text);
                return Taken::Yes;
            case 40:
                return takeReal(e.scale, g, c);
            case 70:
                e.justification = static_cast<int>(g.integer);
                return Taken::Yes;
            case 71:
                e.mlineFlags = static_cast<int>(g.integer);
                return Taken::Yes;
            case 72:
                return Taken::Yes;  // the count follows from the vertices
            case 73:
                e.elementCount = static_cast<int>(std::clamp<int64_t>(g.integer, 0, 1024));
                return Taken::Yes;
            case 10:
            case 20:
            case 30:
                return takePoint(e.start, 10, g, c);
            case 11:
                v = &e.vertices.emplace_back();
                [[fallthrough]];
            case 21:
            case 31:
                return v ? takePoint(v->position, 11, g, c) : Taken::No;
            case 12:
            case 22:
            case 32:
                return v ? takePoint(v->direction, 12, g, c) : Taken::No;
            case 13:
            case 23:
            case 33:
                return v ? takePoint(v->miter, 13, g, c) : Taken::No;
            case 74:
                if (!v)
                    return Taken::No;
                v->parameters.emplace_back();
                return Taken::Yes;
            case 41:
                if (!v || v->parameters.empty())
                    return Taken::No;
                return takeReal(v->parameters.back().emplace_back(), g, c);
            case 75:
                if (!v)
                    return Taken::No;
                v->fills.emplace_back();
                return Taken::Yes;
            case 42:
                if (!v || v->fills.empty())
                    return Taken::No;
                return takeReal(v->fills.back().emplace_back(), g, c);
            default:
                return Taken::No;
        }
    }

private:
    size_t m_items = 0;
};

// MULTILEADER keeps all its groups; what it draws is read from them.
class MultiLeaderReader : public KindReader {
public:
    std::unique_ptr<Entity> create(std::string_view) override {
        return std::make_unique<MultiLeaderEntity>();
    }
    Taken take(Entity&, const Group&, ReadContext&) override { return Taken::No; }
    bool finish(Entity& entity, ReadContext& c) override {
        auto& e = static_cast<MultiLeaderEntity&>(entity);
        if (e.residue)
            read(e, *e.residue, c);
        return true;
    }

private:
    static void read(MultiLeaderEntity& e, const RawGroups& groups, ReadContext& c) {
        enum class Level { Top, Context, Leader, Line } level = Level::Top;
        for (size_t i = 0; i < groups.size(); ++i) {
            const RawGroup& g = groups[i];
            if (g.subclass < kOwnSubclass || g.anchorCode == RawGroup::kRecordEnd)
                continue;
            const std::string_view text = groups.text(g);
            if (g.kind == RawGroup::Text) {
                if (g.code == 300 && text == "CONTEXT_DATA{") {
                    level = Level::Context;
                    continue;
                }
                if (g.code == 302 && text == "LEADER{" && level == Level::Context) {
                    level = Level::Leader;
                    if (e.branches.size() < kMaxItems)
                        e.branches.emplace_back();
                    continue;
                }
                if (g.code == 304 && text == "LEADER_LINE{" && level == Level::Leader) {
                    level = Level::Line;
                    if (!e.branches.empty() && e.branches.back().lines.size() < kMaxItems)
                        e.branches.back().lines.emplace_back();
                    continue;
                }
                if (text == "}") {
                    level = g.code == 305   ? Level::Leader
                            : g.code == 303 ? Level::Context
                                            : Level::Top;
                    continue;
                }
            }
            switch (level) {
                case Level::Line:
                    line(e, g);
                    break;
                case Level::Leader:
                    branch(e, g);
                    break;
                case Level::Context:
                    context(e, g, text, c);
                    break;
                case Level::Top:
                    if (g.code == 172)
                        e.contentType = static_cast<int>(g.integer);
                    break;
            }
        }
        const double length = std::hypot(e.textDirection.x, e.textDirection.y);
        e.textDirection = length > 0 ? e.textDirection * (1.0 / length) : Point2{1.0, 0.0};
    }

    static void line(MultiLeaderEntity& e, const RawGroup& g) {
        if (e.branches.empty() || e.branches.back().lines.empty())
            return;
        auto& vertices = e.branches.back().lines.back().vertices;
        if (g.code == 10 && vertices.size() < kMaxItems)
            vertices.push_back({g.real, 0.0});
        else if (g.code == 20 && !vertices.empty())
            vertices.back().y = g.real;
    }

    static void branch(MultiLeaderEntity& e, const RawGroup& g) {
        if (e.branches.empty())
            return;
        MultiLeaderEntity::Branch& b = e.branches.back();
        switch (g.code) {
            case 10:
                b.landing.x = g.real;
                break;
            case 20:
                b.landing.y = g.real;
                break;
            case 11:
                b.doglegDirection.x = g.real;
                break;
            case 21:
                b.doglegDirection.y = g.real;
                break;
            case 40:
                b.doglegLength = g.real;
                break;
            case 291:
                b.hasDogleg = g.integer != 0;
                break;
            default:
                break;
        }
    }

    static void context(MultiLeaderEntity& e, const RawGroup& g, std::string_view text,
                        ReadContext& c) {
        switch (g.code) {
            case 40:
                e.scale = g.real;
                break;
            case 41:
                e.textHeight = g.real;
                break;
            case 140:
                e.arrowSize = g.real;
                break;
            case 304:
                e.text = c.decode(text);
                break;
            case 340: {
                auto it = c.stylesByHandle.find(c.handle(text));
                if (it != c.stylesByHandle.end())
                    e.textStyle = it->second;
                break;
            }
            case 12:
                e.textPosition.x = g.real;
                break;
            case 22:
                e.textPosition.y = g.real;
                break;
            case 13:
                e.textDirection.x = g.real;
                break;
            case 23:
                e.textDirection.y = g.real;
                break;
            case 42:
                e.textRotation = g.real;
                break;
            case 43:
                e.textWidth = g.real;
                break;
            case 171:
                e.textAttachment = static_cast<int>(std::clamp<int64_t>(g.integer, 1, 9));
                break;
            case 341: {
                auto it = c.blocksByRecord.find(c.handle(text));
                if (it != c.blocksByRecord.end())
                    e.block = it->second;
                break;
            }
            case 15:
                e.blockPosition.x = g.real;
                break;
            case 25:
                e.blockPosition.y = g.real;
                break;
            case 16:
                e.blockScale.x = g.real;
                break;
            case 26:
                e.blockScale.y = g.real;
                break;
            case 46:
                e.blockRotation = g.real;
                break;
            default:
                break;
        }
    }
};

}  // namespace

std::unique_ptr<KindReader> makeAnnotationReader(std::string_view name) {
    if (name == "LEADER")
        return std::make_unique<LeaderReader>();
    if (name == "MLINE")
        return std::make_unique<MLineReader>();
    if (name == "MULTILEADER" || name == "MLEADER")
        return std::make_unique<MultiLeaderReader>();
    return nullptr;
}

void writeLeader(const LeaderEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "LEADER", c);
    w.subclass("AcDbLeader");
    leaderHead().write(e, w, 2);
    w.integer(76, static_cast<int64_t>(e.vertices.size()));
    for (const Point2& p : e.vertices)
        w.point(10, p, true);
    leaderTail().write(e, w, 2);
}

void writeMLine(const MLineEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "MLINE", c);
    w.subclass("AcDbMline");
    w.text(2, e.style);
    if (e.styleHandle != 0)
        w.handle(340, e.styleHandle);
    w.real(40, e.scale);
    w.integer(70, e.justification);
    w.integer(71, e.mlineFlags);
    w.integer(72, static_cast<int64_t>(e.vertices.size()));
    w.integer(73, e.elementCount);
    w.point(10, e.start, true);
    for (const MLineEntity::Vertex& v : e.vertices) {
        w.point(11, v.position, true);
        w.point(12, v.direction, true);
        w.point(13, v.miter, true);
        for (size_t i = 0; i < v.parameters.size() || i < v.fills.size(); ++i) {
            const std::vector<double> none;
            const std::vector<double>& parameters =
                i < v.parameters.size() ? v.parameters[i] : none;
            const std::vector<double>& fills = i < v.fills.size() ? v.fills[i] : none;
            w.integer(74, static_cast<int64_t>(parameters.size()));
            for (double p : parameters)
                w.real(41, p);
            w.integer(75, static_cast<int64_t>(fills.size()));
            for (double f : fills)
                w.real(42, f);
        }
    }
}

void writeMultiLeader(const MultiLeaderEntity& e, WriteContext& c) {
    RecordWriter w(c.out, e.residue.get(), c.markers());
    writeEntityHead(w, e, "MULTILEADER", c);
    w.subclass("AcDbMLeader");
}

}  // namespace cad::dxf
