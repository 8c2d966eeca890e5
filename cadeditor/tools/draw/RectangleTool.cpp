#include "cadeditor/tools/CornersTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A closed four-sided polyline from two opposite corners.
class RectangleTool : public CornersTool {
public:
    RectangleTool()
        : CornersTool(QStringLiteral("Rectangle"),
                      {QStringLiteral("첫 번째 구석점 지정"), QStringLiteral("다른 구석점 지정"),
                       QStringLiteral("두 구석점의 X와 Y가 모두 달라야 합니다")}) {}

private:
    void corners(Point2 first, Point2 second) override {
        addEntity(rectangle(first, second), QStringLiteral("직사각형"));
        done();
    }

    std::unique_ptr<PolylineEntity> rectangle(Point2 a, Point2 c) {
        auto e = makeEntity<PolylineEntity>();
        e->vertices = {{a}, {{c.x, a.y}}, {c}, {{a.x, c.y}}};
        e->closed = true;
        return e;
    }

    void drawPreview(Preview& preview) override {
        if (firstCorner() && cursor())
            preview.entity(*rectangle(*firstCorner(), *cursor()));
    }
};

}  // namespace

std::unique_ptr<Tool> makeRectangleTool() {
    return std::make_unique<RectangleTool>();
}

}  // namespace cad
