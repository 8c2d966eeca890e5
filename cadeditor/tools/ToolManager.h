#pragma once

#include <memory>

#include <QObject>

#include "cadeditor/tools/Tool.h"

namespace cad {

// Runs one tool at a time over the selection tool, which is there whenever no other runs.
class ToolManager : public QObject {
    Q_OBJECT
public:
    explicit ToolManager(ToolContext context, QObject* parent = nullptr);
    ~ToolManager() override;

    ToolContext& context() { return m_context; }
    Tool& current();
    bool isIdle() const { return !m_tool; }

    void start(std::unique_ptr<Tool> tool);
    void cancel();  // ends a running tool; with none, clears the selection

    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
    bool keyPress(QKeyEvent* event);
    bool input(const QString& text);
    void paintOverlay(QPainter& painter);

signals:
    void toolChanged(const QString& name);

private:
    template <typename F>
    bool forward(F f);
    void endIfFinished();

    ToolContext m_context;
    std::unique_ptr<Tool> m_selectTool;
    std::unique_ptr<Tool> m_tool;
};

}  // namespace cad
