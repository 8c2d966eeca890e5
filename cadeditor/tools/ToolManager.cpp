#include "cadeditor/tools/ToolManager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "cadeditor/tools/SelectTool.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/view/CadView.h"

namespace cad {

ToolManager::ToolManager(ToolContext context, QObject* parent)
    : QObject(parent), m_context(context), m_selectTool(std::make_unique<SelectTool>()) {
    // The prompt is kept here too, for the dynamic input beside the cursor.
    m_context.prompt = [this, show = context.prompt](const QString& text) {
        m_prompt = text;
        if (show)
            show(text);
        m_context.view.update();
    };
    // Not at once: the tool is still running the code that finished it.
    m_context.finishedLater = [this] { QTimer::singleShot(0, this, [this] { endIfFinished(); }); };
}

ToolManager::~ToolManager() = default;

Tool& ToolManager::current() {
    return m_tool && !m_tool->finished() ? *m_tool : *m_selectTool;
}

void ToolManager::start(std::unique_ptr<Tool> tool) {
    if (m_tool) {
        m_tool->cancel(m_context);
        m_tool.reset();
    }
    m_typed.clear();
    m_tool = std::move(tool);
    if (m_tool)
        m_tool->start(m_context);
    emit toolChanged(current().name());
    endIfFinished();
}

void ToolManager::cancel() {
    m_typed.clear();
    if (!isIdle()) {
        m_tool->cancel(m_context);
        m_tool.reset();
        emit toolChanged(current().name());
    } else {
        m_tool.reset();
        m_selectTool->cancel(m_context);
        m_context.selection.clear();
    }
    m_context.view.update();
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
    m_mouse = e->position().toPoint();
    const bool taken = forward([&](Tool& t) { return t.mouseMove(m_context, e); });
    if (!isIdle() || !m_typed.isEmpty())
        m_context.view.update();
    return taken;
}
bool ToolManager::mouseRelease(QMouseEvent* e) {
    return forward([&](Tool& t) { return t.mouseRelease(m_context, e); });
}
bool ToolManager::input(const QString& text) {
    return forward([&](Tool& t) { return t.input(m_context, text); });
}

bool ToolManager::takeTyping(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Backspace && !m_typed.isEmpty()) {
        m_typed.chop(1);
        m_context.view.update();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !m_typed.isEmpty()) {
        const QString text = m_typed;
        m_typed.clear();
        m_context.view.update();
        emit typedEntered(text);
        endIfFinished();
        return true;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint() || text == QLatin1String(" "))
        return false;
    // Idle, +/- keep zooming the view; once something is typed they are part of it.
    if (isIdle() && m_typed.isEmpty() &&
        (key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Equal))
        return false;
    m_typed += text;
    m_context.view.update();
    return true;
}

bool ToolManager::keyPress(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !m_typed.isEmpty()) {
        m_typed.clear();
        m_context.view.update();
        return true;
    }
    if (e->key() == Qt::Key_F8) {
        m_context.snaps.ortho = !m_context.snaps.ortho;
        m_context.tell(m_context.snaps.ortho ? QStringLiteral("<직교 켜기>")
                                             : QStringLiteral("<직교 끄기>"));
        return true;
    }
    if (takeTyping(e))
        return true;
    if (forward([&](Tool& t) { return t.keyPress(m_context, e); }))
        return true;
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (isIdle() &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        emit repeatRequested();
        return true;
    }
    return false;
}

void ToolManager::paintOverlay(QPainter& painter) {
    current().paintOverlay(m_context, painter);
    paintDynamicInput(painter);
}

void ToolManager::paintDynamicInput(QPainter& painter) {
    if ((isIdle() && m_typed.isEmpty()) || m_mouse.x() < 0)
        return;
    const QString text = (!isIdle() ? m_prompt : QStringLiteral("명령:")) + QLatin1Char(' ') +
                         m_typed + QChar(0x2502);
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    QRect box = metrics.boundingRect(text).adjusted(-6, -3, 6, 3);
    box.moveTopLeft(m_mouse + QPoint(18, 18));
    const QRect area = m_context.view.rect();
    if (box.right() > area.right())
        box.moveRight(std::max(area.left(), m_mouse.x() - 18));
    if (box.bottom() > area.bottom())
        box.moveBottom(m_mouse.y() - 18);
    const bool dark = m_context.view.isBlackBackground();
    painter.setPen(dark ? QColor(120, 120, 120) : QColor(150, 150, 150));
    painter.setBrush(dark ? QColor(45, 45, 48, 235) : QColor(250, 250, 250, 240));
    painter.drawRect(box);
    painter.setPen(dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

}  // namespace cad
