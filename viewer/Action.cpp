#include "viewer/Action.h"

#include <QRegularExpression>

#include "viewer/ActionImages.h"

TAction::TAction(const ActionRow& row, QObject* parent) : QAction(parent), m_row(row) {
    const QString caption = QString::fromUtf8(row.caption);
    setObjectName(QString::fromLatin1(row.name));
    setText(caption);
    setIcon(ActionImage(ImageName()));
    if (*row.shortcut)
        setShortcut(QKeySequence(QString::fromLatin1(row.shortcut), QKeySequence::PortableText));
    setCheckable(row.kind == ActionKind::Toggle || row.kind == ActionKind::Panel);
    QString hint = row.hint ? QString::fromUtf8(row.hint) : HintOf(caption);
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
