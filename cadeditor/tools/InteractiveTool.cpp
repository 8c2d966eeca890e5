/*
 * Runs a command as a chain of requests. start() stores the context and the current selection and
 * calls begin(), which issues the first request through ask(). Mouse, key and typed input are then
 * matched against the accept bits of that request and passed to one of the on...() hooks, which
 * asks for the next thing or calls done(). Mouse moves refresh the cursor, snap and hover state
 * that painting and typed distances read later. The context is kept as a bare pointer, so start()
 * has to run before the other calls and the context has to outlive the tool's use of it.
 */
#include "cadeditor/tools/InteractiveTool.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/SelectTool.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

constexpr double kAperturePixels = 10.0;
constexpr int kMarkerPixels = 6;

QColor markerColor(bool dark) {
    return dark ? QColor(255, 200, 0) : QColor(200, 110, 0);
}

}  // namespace

InteractiveTool::InteractiveTool(QString name) : m_name(std::move(name)) {}
InteractiveTool::~InteractiveTool() = default;

// The selection is copied before begin() runs, because begin() may call askObjects(), which
// answers from that copy at once.
void InteractiveTool::start(ToolContext& context) {
    m_context = &context;
    m_preselected = context.selection.sortedIds();
    begin();
}

Document& InteractiveTool::document() {
    return m_context->document;
}
const Document& InteractiveTool::document() const {
    return m_context->document;
}

// Builds the text from the request each time. With the prompt "P" and the keywords U (label Undo)
// and C (label Close) it gives "P [Undo(U)/Close(C)]:".
QString InteractiveTool::prompt() const {
    QString text = m_request.prompt;
    if (!m_request.keywords.empty()) {
        QStringList options;
        for (const Keyword& k : m_request.keywords)
            options << QStringLiteral("%1(%2)").arg(k.label, k.key);
        text += QStringLiteral(" [%1]").arg(options.join(QLatin1Char('/')));
    }
    return text + QLatin1Char(':');
}

// Replaces the whole request, so options, base point and pick filter do not carry over from the
// previous step. Snap and hover belong to the old request and are dropped, while m_cursor stays so
// that previews and typed distances have a direction before the mouse moves again.
void InteractiveTool::ask(Request request) {
    m_request = std::move(request);
    m_snap.reset();
    m_hover = 0;
    m_context->say(prompt());
    repaint();
}

// The flag is set before the callback and checked on entry, so a second call neither clears the
// message nor invokes finishedLater again.
void InteractiveTool::done() {
    if (m_finished)
        return;
    m_finished = true;
    m_context->say(QString());
    repaint();
    if (m_context->finishedLater)
        m_context->finishedLater();
}

void InteractiveTool::tell(const QString& text) {
    m_context->tell(text);
}

void InteractiveTool::closeQuietly(QDialog* dialog) {
    if (!dialog)
        return;
    // Has to come before close(), since closing a dialog emits its rejected and finished signals,
    // and the handlers connected to them would otherwise run.
    QObject::disconnect(dialog, nullptr, nullptr, nullptr);
    dialog->close();
}

bool InteractiveTool::commit(DrawingEdit& edit, const QString& text) {
    QUndoCommand* step = edit.take(text);
    if (!step)
        return false;
    // The undo stack takes ownership of the step and calls its redo() during the push.
    m_context->undoStack.push(step);
    return true;
}

uint32_t InteractiveTool::addEntity(std::unique_ptr<Entity> entity, const QString& text) {
    DrawingEdit edit(m_context->document);
    const uint32_t id = edit.add(std::move(entity));
    commit(edit, text);
    return id;
}

// A selection made beforehand is used up by the first call: the list is copied, emptied and handed
// on, so a later askObjects() in the same command prompts. The local copy keeps the ids valid
// while the hook runs, and preselected() is already empty by then.
void InteractiveTool::askObjects(const QString& text) {
    if (!m_preselected.empty()) {
        const std::vector<uint32_t> ids = m_preselected;
        m_preselected.clear();
        onSelection(ids);
        return;
    }
    Request r;
    r.prompt = text;
    r.accept = AcceptSelection;
    ask(r);
}

void InteractiveTool::repaint() {
    if (m_context)
        m_context->view.update();
}

void InteractiveTool::onPoint(Point2, const TypedPoint*) {}
void InteractiveTool::onNumber(double) {}
void InteractiveTool::onKeyword(const QString&) {}
void InteractiveTool::onEntity(const Entity&, Point2) {}
void InteractiveTool::onSelection(const std::vector<uint32_t>&) {}
void InteractiveTool::onText(const QString&) {}

// Turns a screen position into the point a pick takes: an object snap wins, then ortho, then the
// bare position. It also updates m_snap, which the marker is drawn from.
Point2 InteractiveTool::pickPoint(QPoint screen) {
    CadView& view = m_context->view;
    const Point2 world = view.viewTransform().toWorld(screen);
    // The aperture is fixed in pixels and divided by the view scale to get drawing units: at a
    // scale of 4, 10 pixels reach 2.5 units, so snapping feels the same at every zoom.
    m_snap = findSnap(m_context->document, view.index(), m_context->snaps, world,
                      kAperturePixels / view.viewTransform().scale(), m_request.base);
    if (m_snap)
        return m_snap->point;
    if (m_context->snaps.ortho && m_request.base) {
        const Point2 b = *m_request.base;
        // Ortho keeps the longer axis. From base (0,0), the position (5,3) becomes (5,0) and (2,3)
        // becomes (0,3); a tie goes to the horizontal.
        return std::abs(world.x - b.x) >= std::abs(world.y - b.y) ? Point2{world.x, b.y}
                                                                  : Point2{b.x, world.y};
    }
    return world;
}

bool InteractiveTool::mousePress(ToolContext& context, QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        answerEnter();
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint at = event->position().toPoint();
    // The kinds are tried in a fixed order, selection, point, entity, and the first one accepted
    // takes the click. A request that accepts both a point and an entity therefore gets points
    // from the mouse.
    const int accept = m_request.accept;
    if (accept & AcceptSelection) {
        if (!m_picker)
            m_picker = std::make_unique<SelectTool>();
        // Each pick adds to what is selected already, as a selection step does.
        QMouseEvent adding(event->type(), event->position(), event->globalPosition(),
                           event->button(), event->buttons(), Qt::ShiftModifier);
        return m_picker->mousePress(context, &adding);
    }
    if (accept & AcceptPoint) {
        const Point2 p = pickPoint(at);
        // Stored before the hook runs, so a request made inside onPoint() starts with the cursor
        // at the picked point.
        m_cursor = p;
        onPoint(p, nullptr);
        return true;
    }
    if (accept & AcceptEntity) {
        // The filtered search comes first, so an acceptable entity is found even when another kind
        // lies at the same spot. An id of 0 means nothing was hit.
        uint32_t id = context.view.entityAt(at, m_request.pickable);
        if (!id)
            id = context.view.entityAt(at);  // something else is there: say what would do
        const Entity* e = id ? context.document.findEntity(id) : nullptr;
        if (!e) {
            tell(QStringLiteral("선택된 객체가 없습니다"));
        } else if (m_request.pickable && !m_request.pickable(*e)) {
            tell(m_request.pickHint.isEmpty() ? QStringLiteral("그 객체는 고를 수 없습니다")
                                              : m_request.pickHint);
        } else {
            // The hook gets the unsnapped position of the click, which tells it where on the
            // entity the member pointed.
            onEntity(*e, context.view.viewTransform().toWorld(at));
        }
        return true;
    }
    return true;
}

bool InteractiveTool::mouseMove(ToolContext& context, QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The picker is created by the first left press of a selection request, so moves before that
    // press have nothing to forward.
    if ((m_request.accept & AcceptSelection) && m_picker)
        m_picker->mouseMove(context, event);
    if (m_request.accept & AcceptPoint) {
        m_cursor = pickPoint(at);
    } else {
        // Without a point request no snap is searched, and a leftover one must not stay behind to
        // be marked.
        m_snap.reset();
        m_cursor = context.view.viewTransform().toWorld(at);
    }
    m_hover = 0;
    if (m_request.accept & AcceptEntity)
        m_hover = context.view.entityAt(at, m_request.pickable);
    repaint();
    return true;
}

bool InteractiveTool::mouseRelease(ToolContext& context, QMouseEvent* event) {
    if ((m_request.accept & AcceptSelection) && m_picker && event->button() == Qt::LeftButton) {
        // Carries Shift like the press did, so that both ends of a drag reach the picker with the
        // same modifier.
        QMouseEvent adding(event->type(), event->position(), event->globalPosition(),
                           event->button(), event->buttons(), Qt::ShiftModifier);
        return m_picker->mouseRelease(context, &adding);
    }
    return event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
}

bool InteractiveTool::keyPress(ToolContext&, QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            answerEnter();
            return true;
        default:
            return false;
    }
}

bool InteractiveTool::input(ToolContext&, const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        answerEnter();
        return true;
    }
    return answerTyped(typed);
}

// For a selection request Enter hands over whatever is selected now, which may be an empty list;
// for the others it is left to onEnter(), which ends the command unless overridden.
void InteractiveTool::answerEnter() {
    if (m_request.accept & AcceptSelection)
        onSelection(m_context->selection.sortedIds());
    else
        onEnter();
}

// Tries the typed text from the most specific reading to the loosest: keywords, number, point,
// distance, the word for everything, free text. Keywords come first so that an option letter is
// not swallowed as text. False means that no accepted kind could read it.
bool InteractiveTool::answerTyped(const QString& text) {
    for (const Keyword& k : m_request.keywords)
        if (text.compare(k.key, Qt::CaseInsensitive) == 0 ||
            text.compare(k.label, Qt::CaseInsensitive) == 0) {
            onKeyword(k.key);
            return true;
        }
    const int accept = m_request.accept;
    if (accept & AcceptNumber) {
        if (const auto number = parseNumber(text)) {
            onNumber(*number);
            return true;
        }
    }
    if (accept & AcceptPoint) {
        if (const auto typed = parsePoint(text, m_request.base)) {
            // The second argument points to a local value, so a hook may use it during the call
            // but must not keep it.
            onPoint(typed->point, &*typed);
            return true;
        }
        const auto length = parseNumber(text);
        if (length && m_request.base) {
            // A distance along the rubber band, as the mouse points it.
            const Point2 b = *m_request.base;
            // The fallback direction along +x covers an unknown cursor and one lying on the base,
            // where the length would be zero and the division below would fail.
            Point2 toward = m_cursor && !(*m_cursor == b) ? *m_cursor - b : Point2{1, 0};
            const double len = std::hypot(toward.x, toward.y);
            // Scales the direction to the typed length: base (0,0), cursor (3,4) and a typed 10
            // give len 5, factor 2 and the point (6,8). A negative number goes the opposite way.
            onPoint(b + toward * (*length / len), nullptr);
            return true;
        }
    }
    if (accept & AcceptSelection) {
        if (text.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0 ||
            text == QStringLiteral("전체")) {
            std::vector<uint32_t> ids;
            for (const auto& e : m_context->document.modelSpace())
                if (m_context->document.isShown(*e))
                    ids.push_back(e->id);
            // Adds the shown entities to the selection without answering the request; Enter then
            // passes the selection to onSelection().
            m_context->selection.add(ids);
            return true;
        }
    }
    if (accept & AcceptText) {
        onText(text);
        return true;
    }
    return false;
}

// onCancel() goes first, so a tool that calls done() there counts as finished and no cancel
// message is told. The flag is set here directly rather than through done(), so cancelling does
// not itself invoke finishedLater.
void InteractiveTool::cancel(ToolContext& context) {
    onCancel();
    if (m_picker)
        m_picker->cancel(context);
    if (!m_finished)
        tell(QStringLiteral("*취소*"));
    m_finished = true;
    context.say(QString());
    context.view.update();
}

void InteractiveTool::paintOverlay(ToolContext& context, QPainter& painter) {
    painter.save();
    Preview preview(painter, context.view, context.document);
    // The hovered entity is looked up by id on each paint, so one removed since the last mouse
    // move is skipped.
    if (m_hover)
        if (const Entity* e = context.document.findEntity(m_hover))
            preview.highlight(*e);
    drawPreview(preview);
    painter.restore();
    if ((m_request.accept & AcceptSelection) && m_picker)
        m_picker->paintOverlay(context, painter);
    if (m_cursor && (m_request.accept & (AcceptEntity | AcceptSelection))) {
        // The pick box at the cursor.
        const QPointF c = context.view.viewTransform().toScreen(*m_cursor);
        painter.setPen(QPen(preview.ink(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
    }
    drawSnapMarker(painter);
    drawDistanceTip(painter);
}

void InteractiveTool::drawDistanceTip(QPainter& painter) const {
    if (!(m_request.accept & AcceptPoint) || !m_request.base || !m_cursor ||
        *m_cursor == *m_request.base)
        return;
    // How far and which way the rubber band reaches, beside its middle.
    const Point2 a = *m_request.base, b = *m_cursor;
    // Measured in drawing coordinates and brought from atan2's range of -180 to 180 into 0 to 360:
    // a cursor straight below the base gives -90, shown as 270.
    double angle = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi;
    if (angle < 0)
        angle += 360.0;
    const QString text =
        QStringLiteral("%1 < %2°").arg(formatNumber(distance(a, b)), formatNumber(angle));
    const ViewTransform& view = m_context->view.viewTransform();
    // The middle is taken in screen coordinates, so the offset of 8 pixels right and up does not
    // depend on the zoom.
    const QPointF middle = (view.toScreen(a) + view.toScreen(b)) / 2;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const bool dark = m_context->view.isBlackBackground();
    const QRectF box = QFontMetricsF(font)
                           .boundingRect(text)
                           .translated(middle + QPointF(8, -8))
                           .adjusted(-3, -1, 3, 1);
    painter.setPen(dark ? QColor(110, 110, 110) : QColor(160, 160, 160));
    painter.setBrush(dark ? QColor(30, 30, 30, 220) : QColor(245, 245, 245, 230));
    painter.drawRect(box);
    painter.setPen(dark ? QColor(200, 220, 255) : QColor(20, 60, 120));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

// Draws a shape for the snap kind around the snapped point, with s as half its width in pixels.
// Screen y grows downwards, so c.y() - s is the upper edge.
void InteractiveTool::drawSnapMarker(QPainter& painter) const {
    if (!m_snap || !(m_request.accept & AcceptPoint))
        return;
    const QPointF c = m_context->view.viewTransform().toScreen(m_snap->point);
    const double s = kMarkerPixels;
    const QColor color = markerColor(m_context->view.isBlackBackground());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    switch (m_snap->kind) {
        case SnapKind::Endpoint:
            painter.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
            break;
        case SnapKind::Midpoint:
            painter.drawPolygon(
                QPolygonF({QPointF(c.x(), c.y() - s), QPointF(c.x() + s, c.y() + s * 0.8),
                           QPointF(c.x() - s, c.y() + s * 0.8)}));
            break;
        case SnapKind::Intersection:
            painter.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
            painter.drawLine(QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() - s));
            break;
        case SnapKind::Perpendicular:
            painter.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() - s, c.y() + s));
            painter.drawLine(QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() + s));
            painter.drawPolyline(QPolygonF(
                {QPointF(c.x() - s, c.y()), QPointF(c.x(), c.y()), QPointF(c.x(), c.y() + s)}));
            break;
        case SnapKind::Nearest:
            // The corners run top left, top right, bottom left, bottom right, so the sides cross
            // in the centre and form an hourglass.
            painter.drawPolygon(
                QPolygonF({QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() - s),
                           QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() + s)}));
            break;
    }
    // The snap's name beside the marker, as a tip.
    const QString label = snapName(m_snap->kind);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QRectF box = QFontMetricsF(font)
                           .boundingRect(label)
                           .translated(c.x() + s + 6, c.y() - s - 8)
                           .adjusted(-4, -2, 4, 2);
    painter.setPen(QPen(color, 1));
    painter.setBrush(m_context->view.isBlackBackground() ? QColor(40, 40, 40, 230)
                                                         : QColor(255, 255, 225, 240));
    painter.drawRect(box);
    painter.setPen(m_context->view.isBlackBackground() ? QColor(255, 230, 150) : QColor(60, 40, 0));
    painter.drawText(box, Qt::AlignCenter, label);
    painter.restore();
}

}  // namespace cad
