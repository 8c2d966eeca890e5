/*
 * Applies one affine map to a set of picked entities, with five commands sharing one sequence of
 * steps. Objects come first, then a base point kept in m_base, then a second point or a number
 * that mapFor or onNumber turns into the map, and apply writes the result into one document edit.
 * Mirror adds a question in between and holds its map in m_mirrorLine until a keyword or Enter
 * answers it. The handlers tell the current step from which of m_base and m_mirrorLine is set, so
 * both must stay empty until their step is reached.
 */
#include <cmath>

#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/Tools.h"
#include "cadeditor/tools/modify/EntityCopies.h"

namespace cad {

namespace {

QString toolName(TransformKind kind) {
    switch (kind) {
        case TransformKind::Copy:
            return QStringLiteral("CopyObject");
        case TransformKind::Move:
            return QStringLiteral("Move");
        case TransformKind::Rotate:
            return QStringLiteral("Rotate");
        case TransformKind::Scale:
            return QStringLiteral("Scale");
        case TransformKind::Mirror:
            return QStringLiteral("Mirror");
    }
    return {};
}

QString undoText(TransformKind kind) {
    switch (kind) {
        case TransformKind::Copy:
            return QStringLiteral("복사");
        case TransformKind::Move:
            return QStringLiteral("이동");
        case TransformKind::Rotate:
            return QStringLiteral("회전");
        case TransformKind::Scale:
            return QStringLiteral("축척");
        case TransformKind::Mirror:
            return QStringLiteral("대칭");
    }
    return {};
}

// Copy, move, rotate, scale and mirror the selection: a base point, then the second point,
// angle, factor or mirror line, with the selection following the cursor meanwhile.
class TransformTool : public InteractiveTool {
public:
    // The base class is built before m_kind, so toolName works from the argument and not from the
    // member.
    explicit TransformTool(TransformKind kind) : InteractiveTool(toolName(kind)), m_kind(kind) {}

private:
    void begin() override { askObjects(); }

    void onSelection(const std::vector<uint32_t>& ids) override {
        if (ids.empty()) {
            tell(QStringLiteral("선택된 객체가 없습니다"));
            done();
            return;
        }
        // Kept here because apply clears the shared selection, and a repeated copy still needs the
        // ids for its next point.
        m_ids = ids;
        ask({m_kind == TransformKind::Mirror ? QStringLiteral("대칭선의 첫 번째 점 지정")
                                             : QStringLiteral("기준점 지정")});
    }

    void askSecond() {
        Request r;
        r.base = m_base;
        switch (m_kind) {
            case TransformKind::Move:
                r.prompt = QStringLiteral("두 번째 점 지정 또는 <첫 번째 점을 변위로 사용>");
                break;
            case TransformKind::Copy:
                r.prompt = QStringLiteral("두 번째 점 지정 (Enter로 마침)");
                break;
            case TransformKind::Rotate:
                r.prompt = QStringLiteral("회전 각도 지정");
                r.accept = AcceptPoint | AcceptNumber;
                r.keywords.push_back({QStringLiteral("C"), QStringLiteral("복사")});
                break;
            case TransformKind::Scale:
                r.prompt = QStringLiteral("축척 비율 지정");
                r.accept = AcceptPoint | AcceptNumber;
                r.keywords.push_back({QStringLiteral("C"), QStringLiteral("복사")});
                break;
            case TransformKind::Mirror:
                r.prompt = QStringLiteral("대칭선의 두 번째 점 지정");
                break;
        }
        // Shows that the C keyword was taken. Copy is left out, since it copies anyway.
        if (m_copy && m_kind != TransformKind::Copy)
            r.prompt += QStringLiteral(" (복사본)");
        ask(r);
    }

    // The map for a second point (or a typed one).
    std::optional<Affine> mapFor(Point2 p, const TypedPoint* typed) const {
        switch (m_kind) {
            case TransformKind::Copy:
            case TransformKind::Move:
                return Affine::translation(p - *m_base);
            case TransformKind::Rotate: {
                // This test comes before the typed angle is looked at, so a polar input of zero
                // length is refused too. Past it, base (0,0) and point (0,5) give atan2(5, 0),
                // which is 90 degrees. A typed 270 stays 270, where atan2 would give -90.
                if (p == *m_base)
                    return std::nullopt;
                // A polar input relative to the base gives its angle as typed.
                const double angle =
                    typed && typed->relative && typed->angle
                        ? *typed->angle
                        : std::atan2(p.y - m_base->y, p.x - m_base->x) * 180.0 / kPi;
                return Affine::rotation(*m_base, angle);
            }
            case TransformKind::Scale: {
                // The distance itself is the factor: base (0,0) and point (3,4) scale by 5. The
                // negated comparison also turns away NaN.
                const double factor = distance(p, *m_base);
                if (!(factor > 0))
                    return std::nullopt;
                return Affine::scaling(*m_base, factor);
            }
            case TransformKind::Mirror:
                if (p == *m_base)
                    return std::nullopt;
                return Affine::mirror(*m_base, p);
        }
        return std::nullopt;
    }

    void onPoint(Point2 p, const TypedPoint* typed) override {
        if (!m_base) {
            m_base = p;
            askSecond();
            return;
        }
        // The question about the originals takes no points. Without this check a further point
        // would replace the mirror line already fixed.
        if (m_mirrorLine) {
            return;
        }
        const std::optional<Affine> m = mapFor(p, typed);
        if (!m) {
            tell(QStringLiteral("기준점과 다른 점을 지정하십시오"));
            return;
        }
        if (m_kind == TransformKind::Mirror) {
            m_mirrorLine = *m;
            Request r{QStringLiteral("원본 객체를 지우시겠습니까? <아니오>"), 0};
            r.keywords = {{QStringLiteral("Y"), QStringLiteral("예")},
                          {QStringLiteral("N"), QStringLiteral("아니오")}};
            ask(r);
            return;
        }
        // Each further copy is measured from the same base and made from the original ids, not
        // from the last copy: base (0,0) with points (10,0) and (20,0) puts copies at offsets 10
        // and 20.
        apply(*m, m_copy || m_kind == TransformKind::Copy);
        if (m_kind == TransformKind::Copy)
            askSecond();
        else
            done();
    }

    void onNumber(double value) override {
        if (m_kind == TransformKind::Rotate) {
            apply(Affine::rotation(*m_base, value), m_copy);
            done();
        } else if (m_kind == TransformKind::Scale) {
            if (!(value > 0)) {
                tell(QStringLiteral("축척 비율은 0보다 커야 합니다"));
                return;
            }
            apply(Affine::scaling(*m_base, value), m_copy);
            done();
        }
    }

    // Before a mirror line exists the keyword offered is C, which turns copying on and asks again
    // with the base kept. Once the line exists, Y erases the originals and a different key keeps
    // them.
    void onKeyword(const QString& key) override {
        if (m_mirrorLine) {
            apply(*m_mirrorLine, key != QLatin1String("Y"));
            done();
            return;
        }
        m_copy = true;
        askSecond();
    }

    void onEnter() override {
        if (m_mirrorLine) {
            // Enter takes the default answer, no, so the originals stay.
            apply(*m_mirrorLine, true);
        } else if (m_kind == TransformKind::Move && m_base) {
            // The base point is itself the displacement: a first point of (10,5) moves the objects
            // by 10 and 5. With the other kinds, or before a base is given, Enter ends the command
            // without applying anything.
            apply(Affine::translation(*m_base), false);
        }
        done();
    }

    void apply(const Affine& m, bool copy) {
        // One edit gathers the whole selection before the commit. The ids are looked up again on
        // each call, so entities no longer in the document are skipped.
        DrawingEdit edit(document());
        for (uint32_t id : m_ids)
            if (const Entity* e = document().findEntity(id))
                putTransformed(edit, *e, m, copy);
        commit(edit, undoText(m_kind));
        context().selection.clear();
    }

    void drawPreview(Preview& preview) override {
        if (!m_base || !cursor() || m_mirrorLine)
            return;
        // There is no typed point here, so the angle follows the cursor. With the cursor on the
        // base, Rotate, Scale and Mirror have no map and show nothing.
        const std::optional<Affine> m = mapFor(*cursor(), nullptr);
        if (!m)
            return;
        std::vector<const Entity*> entities;
        for (uint32_t id : m_ids)
            if (const Entity* e = document().findEntity(id))
                entities.push_back(e);
        preview.entities(entities, *m);
        preview.rubberBand(*m_base, *cursor());
    }

    TransformKind m_kind;
    std::vector<uint32_t> m_ids;
    std::optional<Point2> m_base;
    std::optional<Affine> m_mirrorLine;
    bool m_copy = false;
};

}  // namespace

std::unique_ptr<Tool> makeTransformTool(TransformKind kind) {
    return std::make_unique<TransformTool>(kind);
}

}  // namespace cad
