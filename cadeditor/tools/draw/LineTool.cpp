#include <QUndoStack>

#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Lines from point to point, each its own entity and its own undo step.
class LineTool : public InteractiveTool {
public:
    LineTool() : InteractiveTool(QStringLiteral("Line")) {}

private:
    void begin() override { askFirst(); }

    void askFirst() {
        m_points.clear();
        ask({QStringLiteral("첫 번째 점 지정")});
    }
    void askNext() {
        Request r{QStringLiteral("다음 점 지정")};
        if (m_drawn > 0)
            r.keywords.push_back({QStringLiteral("U"), QStringLiteral("명령취소")});
        if (m_drawn >= 2)
            r.keywords.push_back({QStringLiteral("C"), QStringLiteral("닫기")});
        r.base = m_points.back();
        ask(r);
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_points.empty()) {
            if (p == m_points.back()) {
                tell(QStringLiteral("길이가 0인 선은 그리지 않습니다"));
                return;
            }
            addLine(m_points.back(), p);
        }
        m_points.push_back(p);
        askNext();
    }

    void onKeyword(const QString& key) override {
        if (key == QLatin1String("U")) {
            context().undoStack.undo();
            --m_drawn;
            m_points.pop_back();
            askNext();
        } else if (key == QLatin1String("C")) {
            addLine(m_points.back(), m_points.front());
            done();
        }
    }

    void addLine(Point2 a, Point2 b) {
        auto line = makeEntity<LineEntity>();
        line->start = a;
        line->end = b;
        addEntity(std::move(line), QStringLiteral("선"));
        ++m_drawn;
    }

    void drawPreview(Preview& preview) override {
        if (m_points.empty() || !cursor())
            return;
        LineEntity line;
        line.layer = document().currentLayer();
        line.start = m_points.back();
        line.end = *cursor();
        preview.entity(line);
    }

    std::vector<Point2> m_points;
    int m_drawn = 0;
};

}  // namespace

std::unique_ptr<Tool> makeLineTool() {
    return std::make_unique<LineTool>();
}

}  // namespace cad
