#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// The source object's layer, colour, line type and line weight given to the objects picked
// after it, one undo step each.
class MatchPropertiesTool : public InteractiveTool {
public:
    MatchPropertiesTool() : InteractiveTool(QStringLiteral("MatchProperties")) {}

private:
    void begin() override {
        const std::vector<uint32_t> before = preselected();
        if (before.size() == 1)
            if (const Entity* e = document().findEntity(before.front())) {
                takeSource(*e);
                return;
            }
        Request r{QStringLiteral("원본 객체 선택"), AcceptEntity};
        ask(r);
    }

    void takeSource(const Entity& e) {
        m_source = e.id;
        context().selection.clear();
        ask({QStringLiteral("대상 객체 선택 (Enter로 마침)"), AcceptEntity});
    }

    void onEntity(const Entity& e, Point2) override {
        if (!m_source) {
            takeSource(e);
            return;
        }
        const Entity* source = document().findEntity(*m_source);
        if (!source || e.id == source->id)
            return;
        std::unique_ptr<Entity> changed = e.clone();
        changed->layer = source->layer;
        changed->color = source->color;
        changed->linetype = source->linetype;
        changed->lineweight = source->lineweight;
        if (auto* text = entityCast<TextEntity>(changed.get()))
            if (const auto* from = entityCast<TextEntity>(source)) {
                text->height = from->height;
                text->style = from->style;
            }
        DrawingEdit edit(document());
        edit.replace(std::move(changed));
        commit(edit, QStringLiteral("특성 일치"));
    }

    std::optional<uint32_t> m_source;
};

}  // namespace

std::unique_ptr<Tool> makeMatchPropertiesTool() {
    return std::make_unique<MatchPropertiesTool>();
}

}  // namespace cad
