#include <QPointer>

#include "cadeditor/panels/TextEditorDialog.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A multiline text in the box between two corners, written in its editor.
class MultilineTextTool : public InteractiveTool {
public:
    MultilineTextTool() : InteractiveTool(QStringLiteral("MultilineText")) {}
    ~MultilineTextTool() override { closeQuietly(m_dialog); }

private:
    void begin() override { ask({QStringLiteral("첫 번째 구석 지정")}); }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (m_dialog)
            return;
        if (!m_corner) {
            m_corner = p;
            Request r{QStringLiteral("반대 구석 지정 <폭 없음>")};
            r.base = p;
            ask(r);
            return;
        }
        openEditor(std::abs(p.x - m_corner->x));
    }

    void onEnter() override {
        if (m_dialog)
            return;
        if (m_corner)
            openEditor(0.0);
        else
            done();
    }

    void openEditor(double width) {
        m_width = width;
        m_dialog = new TextEditorDialog(context().settings.textHeight, context().dialogParent);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(m_dialog, &QDialog::finished, m_dialog, [this](int result) {
            const QPointer<TextEditorDialog> dialog = m_dialog;
            m_dialog.clear();
            if (result == QDialog::Accepted && dialog && !dialog->text().trimmed().isEmpty()) {
                context().settings.textHeight = dialog->textHeight();
                auto e = makeEntity<MTextEntity>();
                e->position = *m_corner;
                e->attachment = 1;  // top left, at the first corner
                e->width = m_width;
                e->height = dialog->textHeight();
                e->text = mtextFromPlain(dialog->text());
                addEntity(std::move(e), QStringLiteral("문자"));
            } else {
                tell(QStringLiteral("*취소*"));
            }
            done();
        });
        context().say(QStringLiteral("문자를 입력하고 확인을 누르십시오:"));
        m_dialog->open();
    }

    void onCancel() override { closeQuietly(m_dialog); }

    void drawPreview(Preview& preview) override {
        if (!m_corner || !cursor() || m_dialog)
            return;
        const Point2 a = *m_corner, b = *cursor();
        preview.polygon({a, {b.x, a.y}, b, {a.x, b.y}}, true);
    }

    std::optional<Point2> m_corner;
    double m_width = 0.0;
    QPointer<TextEditorDialog> m_dialog;
};

}  // namespace

std::unique_ptr<Tool> makeMultilineTextTool() {
    return std::make_unique<MultilineTextTool>();
}

}  // namespace cad
