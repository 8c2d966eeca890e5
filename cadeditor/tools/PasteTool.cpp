/*
 * Two tools that place clipboard content at a picked point. One holds a drawing fragment, previews
 * it at the cursor and pushes a single paste step when a point or Enter arrives; the other turns
 * plain text into one multiline text entity. Both ask for a point in begin() and call done() after
 * the paste, so each instance pastes once.
 */
#include <QUndoStack>

#include "cadeditor/panels/TextEditorDialog.h"
#include "cadeditor/tools/Clipboard.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// The clipboard's entities placed by the lower-left corner of their extents at a picked
// point, or with Enter where they were copied from.
class PasteTool : public InteractiveTool {
public:
    explicit PasteTool(std::unique_ptr<Document> fragment)
        : InteractiveTool(QStringLiteral("Paste")), m_fragment(std::move(fragment)) {
        // Reads the member, because the parameter has been moved from by now; the fragment must
        // not be null. Empty extents have no usable corner, so the origin serves as base.
        const Box extents = m_fragment->extents();
        m_base = extents.isEmpty() ? Point2{} : Point2{extents.minX, extents.minY};
    }

private:
    void begin() override {
        Request r{QStringLiteral("삽입점 지정 <원래 위치>")};
        ask(r);
    }

    // Moves the base corner onto the point: base (10,5) and point (30,25) shift everything by
    // (20,20).
    void onPoint(Point2 p, const TypedPoint*) override { place(Affine::translation(p - m_base)); }
    void onEnter() override { place(Affine()); }

    void place(const Affine& m) {
        context().undoStack.push(pasteCommand(document(), *m_fragment, m));
        tell(QStringLiteral("객체 %1개를 붙여 넣었습니다").arg(m_fragment->modelSpace().size()));
        done();
    }

    void drawPreview(Preview& preview) override {
        // The cursor is unknown until the mouse has moved over the view.
        if (!cursor())
            return;
        // Borrowed pointers; m_fragment keeps the entities alive for the length of the call.
        std::vector<const Entity*> entities;
        for (const auto& e : m_fragment->modelSpace())
            entities.push_back(e.get());
        preview.entitiesOf(*m_fragment, entities, Affine::translation(*cursor() - m_base));
    }

    std::unique_ptr<Document> m_fragment;
    Point2 m_base;
};

// Plain text from another program becomes a multiline text where the member puts it.
class PasteTextTool : public InteractiveTool {
public:
    explicit PasteTextTool(QString text)
        : InteractiveTool(QStringLiteral("Paste")), m_text(std::move(text)) {}

private:
    void begin() override { ask({QStringLiteral("문자의 삽입점 지정")}); }

    // Enter is not overridden here, so it ends the command without adding any text.
    void onPoint(Point2 p, const TypedPoint*) override {
        auto e = makeEntity<MTextEntity>();
        e->position = p;
        e->height = context().settings.textHeight;
        e->text = mtextFromPlain(m_text);
        addEntity(std::move(e), QStringLiteral("붙여넣기"));
        done();
    }

    QString m_text;
};

}  // namespace

std::unique_ptr<Tool> makePasteTool(std::unique_ptr<Document> fragment) {
    return std::make_unique<PasteTool>(std::move(fragment));
}

std::unique_ptr<Tool> makePasteTextTool(const QString& text) {
    return std::make_unique<PasteTextTool>(text);
}

}  // namespace cad
