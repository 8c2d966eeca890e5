/*
 * Builds the XML envelopes that tests pass to the control and turns its XML reports back into
 * plain structs. The builders end in envelope(), which adds the XML declaration and the versioned
 * root element. In the other direction readReport() parses one report into Result values.
 * ReportLog keeps the raw text of each OnProcess report and parses it on request, so a test
 * usually clears the log after its set-up and then asks for the results of one instruction.
 */
#include "tests/cadeditor/EditorHarness.h"

#include <tinyxml2.h>

#include <QRegularExpression>

namespace harness {

QString envelope(const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cadeditor version=\"2\">") +
           body + QStringLiteral("\r\n</cadeditor>");
}

// "Explorer, off, ZoomIn" gives three command elements, with off on Explorer's line and ZoomIn on
// the next. Only lower-case switch words are recognised here, so "ON" gets a line of its own.
QString commands(const QString& list) {
    QString body;
    static const QStringList switches = {QStringLiteral("on"), QStringLiteral("off"),
                                         QStringLiteral("true"), QStringLiteral("false")};
    for (const QString& item :
         list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        if (!switches.contains(item))
            body += QStringLiteral("\r\n    ");
        body += QStringLiteral("<command text=\"%1\"/>").arg(item);
    }
    return envelope(body);
}

QString load(const QString& path) {
    // The path goes in without XML escaping; the test with an ampersand in its path relies on
    // that.
    return envelope(QStringLiteral("<load file=\"%1\"/>").arg(path));
}

QString savePdf(const QString& path, int mode) {
    return envelope(
        QStringLiteral(
            "<save><ExportParams FileName=\"%1\" Format=\".pdf\"><PageWidth>1024</PageWidth>"
            "<PageHeight>1024</PageHeight><Author>mrcad</Author><LayoutExportMode>%2</"
            "LayoutExportMode>"
            "<LayoutNameExportMode/></ExportParams></save>")
            .arg(path)
            .arg(mode));
}

// Returns an empty list for text that doesn't parse or has no Results element.
std::vector<Result> readReport(const QString& xml) {
    std::vector<Result> results;
    tinyxml2::XMLDocument doc;
    const QByteArray bytes = xml.toUtf8();
    if (doc.Parse(bytes.constData(), bytes.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return results;
    const tinyxml2::XMLElement* list = doc.RootElement()->FirstChildElement("Results");
    if (!list)
        return results;
    for (const tinyxml2::XMLElement* r = list->FirstChildElement(); r;
         r = r->NextSiblingElement()) {
        if (QString::fromUtf8(r->Name()).compare(QLatin1String("Result"), Qt::CaseInsensitive) !=
                0 ||
            !r->Attribute("Instruction"))
            continue;
        Result result;
        result.instruction = QString::fromUtf8(r->Attribute("Instruction"));
        if (const tinyxml2::XMLElement* first = r->FirstChildElement()) {
            result.element = QString::fromUtf8(first->Name());
            result.text =
                QString::fromUtf8(first->Attribute("Text") ? first->Attribute("Text") : "");
            result.value =
                QString::fromUtf8(first->Attribute("Result") ? first->Attribute("Result") : "");
            result.error =
                QString::fromUtf8(first->Attribute("Error") ? first->Attribute("Error") : "");
            if (first->Attribute("Command"))
                result.command = QString::fromUtf8(first->Attribute("Command"));
            // Counts stay at -1 when the attribute is absent, so a reported 0 can be told apart.
            if (first->Attribute("SelectedCount"))
                result.selectedCount = QString::fromUtf8(first->Attribute("SelectedCount")).toInt();
            if (first->Attribute("Count"))
                result.count = QString::fromUtf8(first->Attribute("Count")).toInt();
        }
        results.push_back(result);
    }
    return results;
}

// The connection captures this log by address, so the log must stay in place while the editor can
// still report.
ReportLog::ReportLog(cad::CadEditor& editor) {
    QObject::connect(&editor, &cad::CadEditor::OnProcess, &editor,
                     [this](const QString& xml) { m_reports << xml; });
}

std::vector<Result> ReportLog::all() const {
    std::vector<Result> out;
    for (const QString& xml : m_reports)
        for (const Result& r : readReport(xml))
            out.push_back(r);
    return out;
}

std::vector<Result> ReportLog::of(const QString& instruction) const {
    std::vector<Result> out;
    for (const Result& r : all())
        if (r.instruction == instruction)
            out.push_back(r);
    return out;
}

}  // namespace harness
