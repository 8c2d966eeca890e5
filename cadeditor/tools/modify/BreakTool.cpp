#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/geometry/EntityCuts.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Break an object between two points, or at one ("@" or Enter for the second point).
class BreakTool : public InteractiveTool {
public:
    BreakTool() : InteractiveTool(QStringLiteral("Break")) {}

private:
    void begin() override {
        Request r{QStringLiteral("끊을 객체 선택"), AcceptEntity};
        r.pickable = [](const Entity& e) { return isCuttable(e); };
        r.pickHint = QStringLiteral("선, 호, 원, 폴리선을 고르십시오");
        ask(r);
    }

    void askSecond() {
        Request r{QStringLiteral("두 번째 끊기점 지정 <같은 점에서 끊기>")};
        r.keywords.push_back({QStringLiteral("F"), QStringLiteral("첫 번째 점")});
        r.base = m_first;
        ask(r);
    }

    void onEntity(const Entity& e, Point2 at) override {
        m_target = e.id;
        m_first = at;
        askSecond();
    }

    void onKeyword(const QString&) override {
        m_first.reset();
        ask({QStringLiteral("첫 번째 끊기점 지정")});
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_first) {
            m_first = p;
            askSecond();
            return;
        }
        breakBetween(*m_first, p);
    }

    void onEnter() override {
        if (m_target && m_first)
            breakBetween(*m_first, *m_first);
        else
            done();
    }

    void breakBetween(Point2 first, Point2 second) {
        const Entity* target = document().findEntity(*m_target);
        if (!target) {
            done();
            return;
        }
        QString why;
        std::optional<EntityList> parts = breakEntity(*target, first, second, &why);
        if (!parts) {
            tell(why);
            askSecond();
            return;
        }
        DrawingEdit edit(document());
        if (parts->empty())
            edit.remove(target->id);
        for (auto& e : *parts) {
            if (e->id == target->id)
                edit.replace(std::move(e));
            else
                edit.add(std::move(e));
        }
        commit(edit, QStringLiteral("끊기"));
        done();
    }

    std::optional<uint32_t> m_target;
    std::optional<Point2> m_first;
};

}  // namespace

std::unique_ptr<Tool> makeBreakTool() {
    return std::make_unique<BreakTool>();
}

}  // namespace cad
