#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// Points, one per pick, until Enter or Escape.
class PointTool : public InteractiveTool {
public:
    PointTool() : InteractiveTool(QStringLiteral("Point")) {}

private:
    void begin() override { ask({QStringLiteral("점 지정 (Enter로 마침)")}); }

    void onPoint(Point2 p, const TypedPoint*) override {
        auto e = makeEntity<PointEntity>();
        e->position = p;
        addEntity(std::move(e), QStringLiteral("점"));
        begin();
    }
};

}  // namespace

std::unique_ptr<Tool> makePointTool() {
    return std::make_unique<PointTool>();
}

}  // namespace cad
