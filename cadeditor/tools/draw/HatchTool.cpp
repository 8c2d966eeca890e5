#include "cadeditor/geometry/BoundaryTrace.h"
#include "cadeditor/geometry/Measures.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/Tools.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

HatchLoop loopOf(const std::vector<Piece>& pieces) {
    HatchEdge edge;
    edge.type = HatchEdge::Polyline;
    edge.closed = true;
    for (const Piece& p : pieces)
        edge.vertices.push_back({p.a, p.bulgeValue()});
    HatchLoop loop;
    loop.edges.push_back(std::move(edge));
    return loop;
}

// The loop a closed entity draws, for hatching selected boundaries.
std::optional<std::vector<Piece>> closedOutline(const Document& document, const Entity& e) {
    if (const auto* c = entityCast<CircleEntity>(&e))
        return std::vector<Piece>{Piece::arc(c->center, c->radius, 0, kPi),
                                  Piece::arc(c->center, c->radius, kPi, kPi)};
    if (const auto* p = entityCast<PolylineEntity>(&e)) {
        if (!p->closed &&
            !(p->vertices.size() > 2 && p->vertices.front().p == p->vertices.back().p))
            return std::nullopt;
        PolylineEntity closed = *p;
        closed.closed = true;
        return polylinePieces(closed);
    }
    if (e.type() == EntityType::Ellipse || e.type() == EntityType::Spline) {
        if (!entityArea(e))
            return std::nullopt;
        return entityPieces(document, e);
    }
    return std::nullopt;
}

// A hatch inside the boundary around each picked point, or inside selected closed objects.
class HatchTool : public InteractiveTool {
public:
    HatchTool() : InteractiveTool(QStringLiteral("Hatch")) {}

private:
    void begin() override { askPoint(); }

    void askPoint() {
        Request r{
            QStringLiteral("내부 점 선택 (패턴 %1, 축척 %2)")
                .arg(context().settings.hatchPattern, formatNumber(context().settings.hatchScale))};
        r.keywords = {{QStringLiteral("S"), QStringLiteral("객체 선택")},
                      {QStringLiteral("P"), QStringLiteral("패턴")},
                      {QStringLiteral("SC"), QStringLiteral("축척")}};
        ask(r);
    }

    void onKeyword(const QString& key) override {
        if (key == QLatin1String("S")) {
            m_step = Step::Objects;
            ask({QStringLiteral("경계 객체 선택"), AcceptSelection});
        } else if (key == QLatin1String("P")) {
            m_step = Step::Pattern;
            ask({QStringLiteral("패턴 이름 입력 (SOLID, ANSI31, ANSI37, NET, BRICK, ...)"),
                 AcceptText});
        } else {
            m_step = Step::Scale;
            ask({QStringLiteral("패턴 축척 입력"), AcceptNumber});
        }
    }

    void onText(const QString& text) override {
        context().settings.hatchPattern = text.trimmed().toUpper();
        m_step = Step::Points;
        askPoint();
    }

    void onNumber(double value) override {
        if (!(value > 0)) {
            tell(QStringLiteral("축척은 0보다 커야 합니다"));
            return;
        }
        context().settings.hatchScale = value;
        m_step = Step::Points;
        askPoint();
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        // Boundaries from what is on screen, as the member sees the region.
        const Box visible = context().view.viewTransform().visibleWorld();
        std::vector<Piece> pieces;
        for (const Entity* e : context().view.index().query(visible)) {
            if (!document().isShown(*e) || e->type() == EntityType::Hatch)
                continue;
            for (const Piece& piece : entityPieces(document(), *e))
                pieces.push_back(piece);
        }
        const auto boundary = traceBoundary(pieces, p);
        if (!boundary) {
            tell(QStringLiteral("그 점을 둘러싼 닫힌 경계를 찾지 못했습니다"));
            return;
        }
        std::vector<HatchLoop> loops;
        for (const auto& loop : boundary->loops)
            loops.push_back(loopOf(loop));
        addHatch(std::move(loops));
        askPoint();
    }

    void onSelection(const std::vector<uint32_t>& ids) override {
        std::vector<HatchLoop> loops;
        int skipped = 0;
        for (uint32_t id : ids) {
            const Entity* e = document().findEntity(id);
            const auto outline = e ? closedOutline(document(), *e) : std::nullopt;
            if (outline)
                loops.push_back(loopOf(*outline));
            else
                ++skipped;
        }
        context().selection.clear();
        if (skipped)
            tell(QStringLiteral("닫히지 않은 객체 %1개는 경계가 될 수 없습니다").arg(skipped));
        if (!loops.empty())
            addHatch(std::move(loops));
        m_step = Step::Points;
        askPoint();
    }

    void addHatch(std::vector<HatchLoop> loops) {
        auto hatch = makeEntity<HatchEntity>();
        const QString pattern = context().settings.hatchPattern;
        hatch->solid = pattern == QLatin1String("SOLID");
        hatch->pattern = pattern;
        hatch->patternScale = context().settings.hatchScale;
        hatch->loops = std::move(loops);
        addEntity(std::move(hatch), QStringLiteral("해치"));
    }

    void onEnter() override {
        if (m_step == Step::Points) {
            done();
            return;
        }
        m_step = Step::Points;
        askPoint();
    }

    enum class Step { Points, Objects, Pattern, Scale };
    Step m_step = Step::Points;
};

}  // namespace

std::unique_ptr<Tool> makeHatchTool() {
    return std::make_unique<HatchTool>();
}

}  // namespace cad
