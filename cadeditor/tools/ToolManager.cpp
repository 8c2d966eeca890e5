#include "cadeditor/tools/ToolManager.h"

#include <QKeyEvent>

#include "cadeditor/tools/SelectTool.h"
#include "cadeditor/tools/Selection.h"

namespace cad {

ToolManager::ToolManager(ToolContext context, QObject* parent)
    : QObject(parent), m_context(context), m_selectTool(std::make_unique<SelectTool>()) {}

ToolManager::~ToolManager() = default;

Tool& ToolManager::current() {
    return m_tool ? *m_tool : *m_selectTool;
}

void ToolManager::start(std::unique_ptr<Tool> tool) {
    if (m_tool)
        m_tool->cancel(m_context);
    m_tool = std::move(tool);
    if (m_tool)
        m_tool->start(m_context);
    emit toolChanged(current().name());
    endIfFinished();
}

void ToolManager::cancel() {
    if (m_tool) {
        m_tool->cancel(m_context);
        m_tool.reset();
        emit toolChanged(current().name());
    } else {
        m_selectTool->cancel(m_context);
        m_context.selection.clear();
    }
}

void ToolManager::endIfFinished() {
    if (m_tool && m_tool->finished()) {
        m_tool.reset();
        emit toolChanged(current().name());
    }
}

template <typename F>
bool ToolManager::forward(F f) {
    const bool taken = f(current());
    endIfFinished();
    return taken;
}

bool ToolManager::mousePress(QMouseEvent* e) {
    return forward([&](Tool& t) { return t.mousePress(m_context, e); });
}
bool ToolManager::mouseMove(QMouseEvent* e) {
    return forward([&](Tool& t) { return t.mouseMove(m_context, e); });
}
bool ToolManager::mouseRelease(QMouseEvent* e) {
    return forward([&](Tool& t) { return t.mouseRelease(m_context, e); });
}
bool ToolManager::input(const QString& text) {
    return forward([&](Tool& t) { return t.input(m_context, text); });
}

bool ToolManager::keyPress(QKeyEvent* e) {
    if (forward([&](Tool& t) { return t.keyPress(m_context, e); }))
        return true;
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return false;
}

void ToolManager::paintOverlay(QPainter& painter) {
    current().paintOverlay(m_context, painter);
}

}  // namespace cad
