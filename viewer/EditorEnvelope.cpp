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
    return SaveAsPDFText(AFileName, 1024, 1024);
}

QString SaveAsPDFText(const QString& AFileName, double width, double height) {
    return QStringLiteral(
               "<save><ExportParams FileName=\"%1\" Format=\".pdf\"><PageWidth>%2</PageWidth>"
               "<PageHeight>%3</PageHeight><Author>mrcad</Author><LayoutExportMode>3"
               "</LayoutExportMode><LayoutNameExportMode/></ExportParams></save>")
        // At once: a "%2" in the file name is part of the name.
        .arg(XmlAttributeValue(AFileName), QString::number(qRound(width)),
             QString::number(qRound(height)));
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
