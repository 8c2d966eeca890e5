#include "viewer/EditorEnvelope.h"

QString EnvelopeText(const QString& arg) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cadeditor version=\"2\">") +
           arg + QStringLiteral("\r\n</cadeditor>");
}

QString LoadFromFileText(const QString& AFileName) {
    return QStringLiteral("<load file=\"%1\"/>").arg(XmlAttributeValue(AFileName));
}

QString SaveAsPDFText(const QString& AFileName) {
    return QStringLiteral(
               "<save><ExportParams FileName=\"%1\" Format=\".pdf\"><PageWidth>1024</PageWidth>"
               "<PageHeight>1024</PageHeight><Author>mrcad</Author><LayoutExportMode>3"
               "</LayoutExportMode><LayoutNameExportMode/></ExportParams></save>")
        .arg(XmlAttributeValue(AFileName));
}

QString XmlAttributeValue(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                escaped += QLatin1String("&amp;");
                break;
            case u'<':
                escaped += QLatin1String("&lt;");
                break;
            case u'>':
                escaped += QLatin1String("&gt;");
                break;
            case u'"':
                escaped += QLatin1String("&quot;");
                break;
            default:
                if (c.unicode() < 0x20)
                    escaped += QStringLiteral("&#%1;").arg(c.unicode());
                else
                    escaped += c;
        }
    }
    return escaped;
}
