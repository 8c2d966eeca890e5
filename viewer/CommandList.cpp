#include "viewer/CommandList.h"

#include <QRegularExpression>

#include "viewer/EditorEnvelope.h"

namespace {

bool isSwitchValue(const QString& item) {
    return item == QLatin1String("on") || item == QLatin1String("off") ||
           item == QLatin1String("true") || item == QLatin1String("false");
}

}  // namespace

QString CommandListText(const QString& arg) {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QString body;
    for (const QString& item : arg.split(separators, Qt::SkipEmptyParts)) {
        if (!isSwitchValue(item))
            body += QStringLiteral("\r\n    ");
        body += QStringLiteral("<command text=\"%1\"/>").arg(XmlAttributeValue(item));
    }
    return body;
}
