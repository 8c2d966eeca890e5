#pragma once

#include <memory>

#include <QObject>
#include <QPoint>

#include "cadeditor/tools/Tool.h"

namespace cad {

// Runs one tool at a time over the selection tool, which is there whenever no other runs.
// Keys typed over the view gather as dynamic input beside the cursor, with the running
// tool's prompt; Enter hands them on as the command line would. F8 switches ortho.
class ToolManager : public QObject {
    Q_OBJECT
public:
    explicit ToolManager(ToolContext context, QObject* parent = nullptr);
    ~ToolManager() override;

    ToolContext& context() { return m_context; }
    Tool& current();
    bool isIdle() const { return !m_tool || m_tool->finished(); }
    QString prompt() const { return m_prompt; }
    QString typed() const { return m_typed; }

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
    // Text typed over the view and ended with Enter: a command, or input for the tool.
    void typedEntered(const QString& text);
    // Enter with nothing typed and no tool running: the last command again.
    void repeatRequested();

private:
    template <typename F>
    bool forward(F f);
    void endIfFinished();
    bool takeTyping(QKeyEvent* event);
    void paintDynamicInput(QPainter& painter);

    ToolContext m_context;
    std::unique_ptr<Tool> m_selectTool;
    std::unique_ptr<Tool> m_tool;
    QString m_prompt;
    QString m_typed;
    QPoint m_mouse{-1, -1};
};

}  // namespace cad
