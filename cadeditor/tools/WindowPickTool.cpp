#include "cadeditor/tools/CornersTool.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Two opposite corners of a window on the drawing, handed on when the second is picked.
class WindowPickTool : public CornersTool {
public:
    explicit WindowPickTool(std::function<void(const Box&)> picked)
        : CornersTool(QStringLiteral("PrintWindow"),
                      {QStringLiteral("인쇄할 창의 첫 번째 구석점 지정"),
                       QStringLiteral("다른 구석점 지정"),
                       QStringLiteral("두 구석점의 X와 Y가 모두 달라야 합니다")}),
          m_picked(std::move(picked)) {}

private:
    void corners(Point2 first, Point2 second) override {
        Box window;
        window.add(first);
        window.add(second);
        done();
        m_picked(window);
    }

    std::function<void(const Box&)> m_picked;
};

}  // namespace

std::unique_ptr<Tool> makeWindowPickTool(std::function<void(const Box&)> picked) {
    return std::make_unique<WindowPickTool>(std::move(picked));
}

}  // namespace cad
