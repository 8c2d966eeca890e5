#include "viewer/ReportReader.h"

#include <tinyxml2.h>

#include <QAction>
#include <algorithm>

namespace {

bool sameIgnoringCase(const char* utf8, QLatin1String expected) {
    return QString::fromUtf8(utf8).compare(expected, Qt::CaseInsensitive) == 0;
}

// An attribute of a node that may not be an element (then it has none).
QString attributeOf(const tinyxml2::XMLNode* node, const char* name) {
    const tinyxml2::XMLElement* element = node->ToElement();
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

std::vector<ReportEntry> ReadReport(const QString& AXML) {
    std::vector<ReportEntry> entries;
    tinyxml2::XMLDocument document;
    const QByteArray text = AXML.toUtf8();
    if (document.Parse(text.constData(), size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return entries;
    const tinyxml2::XMLElement* root = document.RootElement();
    const tinyxml2::XMLElement* results = root ? root->FirstChildElement("Results") : nullptr;
    if (!results)
        return entries;
    for (const tinyxml2::XMLNode* node = results->FirstChild(); node; node = node->NextSibling()) {
        const tinyxml2::XMLElement* result = node->ToElement();
        if (!result || !sameIgnoringCase(result->Name(), QLatin1String("Result")))
            continue;
        const char* instruction = result->Attribute("Instruction");
        const tinyxml2::XMLNode* detail = result->FirstChild();
        if (!instruction || !detail)
            continue;
        if (sameIgnoringCase(instruction, QLatin1String("OnSelectEntity"))) {
            bool ok = false;
            const int count = attributeOf(detail, "SelectedCount").toInt(&ok, 10);
            entries.push_back({ReportEntry::Kind::Selection, ok ? count : 0, {}});
        } else if (sameIgnoringCase(instruction, QLatin1String("command"))) {
            entries.push_back({ReportEntry::Kind::Command, 0, attributeOf(detail, "Result")});
        }
    }
    return entries;
}

QStringList ReadReportNotes(const QString& AXML) {
    QStringList notes;
    tinyxml2::XMLDocument document;
    const QByteArray text = AXML.toUtf8();
    if (document.Parse(text.constData(), size_t(text.size())) != tinyxml2::XML_SUCCESS)
        return notes;
    const tinyxml2::XMLElement* root = document.RootElement();
    const tinyxml2::XMLElement* results = root ? root->FirstChildElement("Results") : nullptr;
    for (const tinyxml2::XMLElement* result = results ? results->FirstChildElement() : nullptr;
         result; result = result->NextSiblingElement())
        for (const tinyxml2::XMLElement* detail = result->FirstChildElement(); detail;
             detail = detail->NextSiblingElement())
            for (const tinyxml2::XMLElement* note = detail->FirstChildElement("Note"); note;
                 note = note->NextSiblingElement("Note"))
                if (const char* value = note->Attribute("Text"))
                    notes << QString::fromUtf8(value);
    return notes;
}

ReportReader::ReportReader(const std::array<QAction*, 5>& snapToggles)
    : m_snapToggles(snapToggles) {}

void ReportReader::read(const QString& AXML) {
    for (const ReportEntry& entry : ReadReport(AXML)) {
        if (entry.kind == ReportEntry::Kind::Selection) {
            FSelectedCount = entry.selectedCount;
        } else if (entry.result == QLatin1String("on") || entry.result == QLatin1String("off")) {
            // Counting stops where it can change nothing more.
            if (FResultCount < int(m_snapToggles.size()))
                m_snapToggles[size_t(FResultCount)]->setChecked(entry.result ==
                                                                QLatin1String("on"));
            FResultCount = std::min(FResultCount + 1, int(m_snapToggles.size()) + 1);
        }
    }
}
