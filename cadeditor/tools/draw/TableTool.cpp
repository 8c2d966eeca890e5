#include <QPointer>

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/panels/TableDialog.h"
#include "cadeditor/panels/TextEditorDialog.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

struct TableShape {
    int rows = 0, columns = 0;
    double cellWidth = 0, rowHeight = 0, textHeight = 0;
    std::vector<QString> cells;  // row by row
};

// A table of rows and columns, drawn as one block of lines and cell texts, placed by its
// top-left corner.
class TableTool : public InteractiveTool {
public:
    TableTool() : InteractiveTool(QStringLiteral("Table")) {}
    ~TableTool() override { closeQuietly(m_dialog); }

private:
    void begin() override {
        m_dialog = new TableDialog(context().dialogParent);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(m_dialog, &QDialog::finished, m_dialog, [this](int result) {
            const QPointer<TableDialog> dialog = m_dialog;
            m_dialog.clear();
            if (result != QDialog::Accepted || !dialog) {
                tell(QStringLiteral("*취소*"));
                done();
                return;
            }
            m_shape = {dialog->rows(),      dialog->columns(),    dialog->cellWidth(),
                       dialog->rowHeight(), dialog->textHeight(), {}};
            for (int r = 0; r < m_shape.rows; ++r)
                for (int c = 0; c < m_shape.columns; ++c)
                    m_shape.cells.push_back(dialog->cell(r, c));
            ask({QStringLiteral("표의 삽입점(왼쪽 위 구석) 지정")});
        });
        context().say(QStringLiteral("표의 행과 열을 정하십시오:"));
        m_dialog->open();
    }

    void onCancel() override { closeQuietly(m_dialog); }

    std::vector<Point2> outline(Point2 topLeft) const {
        const double w = m_shape.columns * m_shape.cellWidth, h = m_shape.rows * m_shape.rowHeight;
        return {topLeft,
                {topLeft.x + w, topLeft.y},
                {topLeft.x + w, topLeft.y - h},
                {topLeft.x, topLeft.y - h}};
    }

    EntityList picture() const {
        EntityList out;
        const double w = m_shape.columns * m_shape.cellWidth, h = m_shape.rows * m_shape.rowHeight;
        auto line = [&](Point2 a, Point2 b) {
            auto e = std::make_unique<LineEntity>();
            e->start = a;
            e->end = b;
            e->color.index = EntityColor::kByBlock;
            out.push_back(std::move(e));
        };
        for (int r = 0; r <= m_shape.rows; ++r)
            line({0, -r * m_shape.rowHeight}, {w, -r * m_shape.rowHeight});
        for (int c = 0; c <= m_shape.columns; ++c)
            line({c * m_shape.cellWidth, 0}, {c * m_shape.cellWidth, -h});
        for (int r = 0; r < m_shape.rows; ++r)
            for (int c = 0; c < m_shape.columns; ++c) {
                const QString& text = m_shape.cells[r * m_shape.columns + c];
                if (text.trimmed().isEmpty())
                    continue;
                auto e = std::make_unique<MTextEntity>();
                e->position = {(c + 0.5) * m_shape.cellWidth, -(r + 0.5) * m_shape.rowHeight};
                e->attachment = 5;  // middle centre
                e->height = m_shape.textHeight;
                e->text = mtextFromPlain(text);
                e->color.index = EntityColor::kByBlock;
                out.push_back(std::move(e));
            }
        return out;
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        DrawingEdit edit(document());
        auto block = std::make_unique<Block>();
        block->name = document().unusedBlockName(QStringLiteral("*U"));
        block->flags = 1;
        block->entities = picture();
        auto insert = makeEntity<InsertEntity>();
        insert->block = edit.addBlock(std::move(block));
        insert->position = p;
        edit.add(std::move(insert));
        commit(edit, QStringLiteral("표"));
        done();
    }

    void onEnter() override {
        if (!m_dialog)
            done();
    }

    void drawPreview(Preview& preview) override {
        if (m_shape.rows > 0 && cursor())
            preview.polygon(outline(*cursor()), true);
    }

    QPointer<TableDialog> m_dialog;
    TableShape m_shape;
};

}  // namespace

std::unique_ptr<Tool> makeTableTool() {
    return std::make_unique<TableTool>();
}

}  // namespace cad
