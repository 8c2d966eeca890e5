#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "tests/common/TestEnvironment.h"
#include "viewer/EditorEnvelope.h"

namespace {

// What an XML reader makes of the document: the `attribute` of the element `element`, and the
// names of all elements, or the reader's error.
QString readBack(const QString& document, const QString& element, const QString& attribute) {
    QXmlStreamReader reader(document);
    QString value;
    QStringList elements;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        elements.append(reader.name().toString());
        if (reader.name() == element)
            value = reader.attributes().value(attribute).toString();
    }
    if (reader.hasError())
        return QStringLiteral("error: ") + reader.errorString();
    return elements.join(u' ') + QStringLiteral(": ") + value;
}

}  // namespace

TEST(EditorEnvelope, WrapsCommandsInTheFixedEnvelope) {
    EXPECT_EQ(EnvelopeText(QStringLiteral("<load file=\"/d/a.dxf\"/>")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<cadeditor version=\"2\"><load file=\"/d/a.dxf\"/>\r\n</cadeditor>"));
    EXPECT_EQ(LoadFromFileText(QStringLiteral("/home/m/도면 1.dxf")),
              QStringLiteral("<load file=\"/home/m/도면 1.dxf\"/>"));
    EXPECT_EQ(SaveAsPDFText(QStringLiteral("/out/a b.pdf")),
              QStringLiteral("<save><ExportParams FileName=\"/out/a b.pdf\" Format=\".pdf\">"
                             "<PageWidth>1024</PageWidth><PageHeight>1024</PageHeight>"
                             "<Author>mrcad</Author><LayoutExportMode>3</LayoutExportMode>"
                             "<LayoutNameExportMode/></ExportParams></save>"));
}

// A file name is data: whatever it holds, the control reads back exactly that name.
TEST(EditorEnvelope, AnyFileNameReachesTheControlUnchanged) {
    const QString names[] = {
        QStringLiteral("/d/plain.dxf"), QStringLiteral("/d/say \"hi\".dxf"),
        QStringLiteral("/d/R&D.dxf"),   QStringLiteral("/d/a<b>c.dxf"),
        QStringLiteral("/d/it's.dxf"),  QStringLiteral("/d/tab\there\nline\rcr.dxf"),
        QStringLiteral("/d/%1 %2.dxf"), QStringLiteral("/d/\"/><command text=\"Delete\"/>.dxf"),
        QStringLiteral("C:\\a\\b.dwg"), QStringLiteral("/d/한글 도면.dxf"),
    };
    for (const QString& name : names) {
        EXPECT_EQ(readBack(EnvelopeText(LoadFromFileText(name)), QStringLiteral("load"),
                           QStringLiteral("file")),
                  QStringLiteral("cadeditor load: ") + name);
        EXPECT_EQ(readBack(EnvelopeText(SaveAsPDFText(name)), QStringLiteral("ExportParams"),
                           QStringLiteral("FileName")),
                  QStringLiteral("cadeditor save ExportParams PageWidth PageHeight Author "
                                 "LayoutExportMode LayoutNameExportMode: ") +
                      name);
    }
}
