#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/geometry/EntityCuts.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/PointInput.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

bool lineOrArc(const Entity& e) {
    return e.type() == EntityType::Line || e.type() == EntityType::Arc;
}

// Two lines or arcs rounded into each other with an arc of the fillet radius (which "R"
// sets and the editor remembers), or made to meet at radius 0.
class FilletTool : public InteractiveTool {
public:
    FilletTool() : InteractiveTool(QStringLiteral("Fillet")) {}

private:
    void begin() override { askFirst(); }

    void askFirst() {
        m_first.reset();
        Request r{QStringLiteral("첫 번째 객체 선택 (반지름 = %1)")
                      .arg(formatNumber(context().settings.filletRadius)),
                  AcceptEntity};
        r.keywords.push_back({QStringLiteral("R"), QStringLiteral("반지름")});
        r.pickable = lineOrArc;
        r.pickHint = QStringLiteral("선이나 호를 고르십시오");
        ask(r);
    }

    void onKeyword(const QString&) override {
        Request r{QStringLiteral("모깎기 반지름 지정 <%1>")
                      .arg(formatNumber(context().settings.filletRadius)),
                  AcceptNumber};
        ask(r);
    }

    void onNumber(double value) override {
        if (value < 0) {
            tell(QStringLiteral("반지름은 0 이상이어야 합니다"));
            return;
        }
        context().settings.filletRadius = value;
        askFirst();
    }

    void onEnter() override {
        if (request().accept == AcceptNumber)
            askFirst();
        else
            done();
    }

    void onEntity(const Entity& e, Point2 at) override {
        if (!m_first) {
            m_first = {e.id, at};
            Request r{QStringLiteral("두 번째 객체 선택"), AcceptEntity};
            r.pickable = lineOrArc;
            r.pickHint = QStringLiteral("선이나 호를 고르십시오");
            ask(r);
            return;
        }
        const Entity* first = document().findEntity(m_first->first);
        if (!first) {
            done();
            return;
        }
        QString why;
        std::optional<FilletResult> result =
            filletEntities(*first, m_first->second, e, at, context().settings.filletRadius, &why);
        if (!result) {
            tell(why);
            askFirst();
            return;
        }
        DrawingEdit edit(document());
        edit.replace(std::move(result->first));
        edit.replace(std::move(result->second));
        if (result->arc)
            edit.add(std::move(result->arc));
        commit(edit, QStringLiteral("모깎기"));
        done();
    }

    std::optional<std::pair<uint32_t, Point2>> m_first;
};

}  // namespace

std::unique_ptr<Tool> makeFilletTool() {
    return std::make_unique<FilletTool>();
}

}  // namespace cad
