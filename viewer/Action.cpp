#include "viewer/Action.h"

#include <QRegularExpression>

#include "viewer/ActionImages.h"

TAction::TAction(const ActionSpec& spec, QObject* parent) : QAction(parent), m_spec(spec) {
    const QString caption = QString::fromUtf8(spec.caption);
    setObjectName(QString::fromLatin1(spec.name));
    setText(caption);
    setIcon(ActionImage(ImageName()));
    if (*spec.shortcut)
        setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut), QKeySequence::PortableText));
    setCheckable(spec.kind == ActionKind::Toggle);
    QString hint = HintOf(caption);
    if (!shortcut().isEmpty())
        hint += QStringLiteral(" (%1)").arg(shortcut().toString(QKeySequence::NativeText));
    setToolTip(hint);
}

QString TAction::ImageName() const {
    const QString name = objectName();
    return name.mid(name.startsWith(QLatin1String("act")) ? 3 : 2);
}

QString HintOf(const QString& caption) {
    static const QRegularExpression accessKey(QStringLiteral("\\(&?[A-Z]\\)|\\.\\.\\.$"));
    QString hint = caption;
    hint.remove(accessKey);
    hint.remove(u'&');
    return hint.trimmed();
}
