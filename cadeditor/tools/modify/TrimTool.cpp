/*
 * Cuts or lengthens picked entities against a set of edges, one committed edit per pick. The edge
 * choice is stored once, then askTarget and onEntity alternate until the user ends the command.
 * m_done counts the edits committed in this run and decides whether undo is offered, so it must
 * move with each commit and each undo.
 */
#include <QUndoStack>

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/geometry/EntityCuts.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Trim (or extend) lines, arcs, circles and polylines at (or to) the chosen edges: first the
// edges (Enter takes every object), then the objects, each at the part to cut off (or the
// end to carry on).
class TrimTool : public InteractiveTool {
public:
    explicit TrimTool(bool extend)
        : InteractiveTool(extend ? QStringLiteral("Extend") : QStringLiteral("Trim")),
          m_extend(extend) {}

private:
    void begin() override {
        askObjects(m_extend ? QStringLiteral("경계 모서리 선택 <모두 선택>")
                            : QStringLiteral("자르기 모서리 선택 <모두 선택>"));
    }

    void onSelection(const std::vector<uint32_t>& ids) override {
        // An empty selection makes every shown object an edge; edgesFor then walks the model space
        // at each pick instead of a stored list.
        m_all = ids.empty();
        m_edges = ids;
        context().selection.clear();
        askTarget();
    }

    void askTarget() {
        Request r{m_extend ? QStringLiteral("연장할 객체 선택 (Enter로 마침)")
                           : QStringLiteral("자를 객체 선택 (Enter로 마침)"),
                  AcceptEntity};
        if (m_done > 0)
            r.keywords.push_back({QStringLiteral("U"), QStringLiteral("명령취소")});
        r.pickable = [](const Entity& e) { return isCuttable(e); };
        r.pickHint = QStringLiteral("선, 호, 원, 폴리선을 고르십시오");
        ask(r);
    }

    // Built anew for each pick, so an edge trimmed earlier counts in its present shape and a
    // removed one drops out. The target's own pieces are left out, or it would be cut by itself.
    std::vector<Piece> edgesFor(const Entity& target) const {
        std::vector<Piece> pieces;
        auto add = [&](const Entity& e) {
            if (e.id == target.id || !document().isShown(e))
                return;
            for (const Piece& p : entityPieces(document(), e))
                pieces.push_back(p);
        };
        if (m_all) {
            for (const auto& e : document().modelSpace())
                add(*e);
        } else {
            for (uint32_t id : m_edges)
                if (const Entity* e = document().findEntity(id))
                    add(*e);
        }
        return pieces;
    }

    void onEntity(const Entity& target, Point2 at) override {
        QString why;
        DrawingEdit edit(document());
        if (m_extend) {
            std::unique_ptr<Entity> grown = extendEntity(target, at, edgesFor(target), &why);
            if (!grown) {
                tell(why);
                return;
            }
            edit.replace(std::move(grown));
        } else {
            // No value is a refusal with its reason in why, while an empty list means that nothing
            // is left. When a cut leaves two pieces, the one with the target's id replaces the
            // original and the other is added.
            std::optional<EntityList> left = trimEntity(target, at, edgesFor(target), &why);
            if (!left) {
                tell(why);
                return;
            }
            if (left->empty())
                edit.remove(target.id);
            for (auto& e : *left) {
                if (e->id == target.id)
                    edit.replace(std::move(e));
                else
                    edit.add(std::move(e));
            }
        }
        commit(edit, m_extend ? QStringLiteral("연장") : QStringLiteral("자르기"));
        ++m_done;
        askTarget();
    }

    // U is the one keyword offered. The count falls with each undo, so at 0 the next request no
    // longer offers it and the command does not undo work done before it began.
    void onKeyword(const QString&) override {
        context().undoStack.undo();
        --m_done;
        askTarget();
    }

    bool m_extend;
    bool m_all = false;
    std::vector<uint32_t> m_edges;
    int m_done = 0;
};

}  // namespace

std::unique_ptr<Tool> makeTrimTool(bool extend) {
    return std::make_unique<TrimTool>(extend);
}

}  // namespace cad
