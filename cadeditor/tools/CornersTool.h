#pragma once

#include <optional>

#include "cadeditor/tools/InteractiveTool.h"

namespace cad {

// A tool that asks for two opposite corners, picked or typed, whose X and Y both differ; the
// rectangle between them follows the cursor once the first is given.
class CornersTool : public InteractiveTool {
protected:
    struct Prompts {
        QString first, second, flat;  // the two requests, and what a flat rectangle is told
    };
    CornersTool(QString name, Prompts prompts);

    // Both corners given; the tool is still running (call done() to end it).
    virtual void corners(Point2 first, Point2 second) = 0;
    const std::optional<Point2>& firstCorner() const { return m_first; }

    void drawPreview(Preview& preview) override;

private:
    void begin() override;
    void onPoint(Point2 p, const TypedPoint*) override;

    Prompts m_prompts;
    std::optional<Point2> m_first;
};

}  // namespace cad
