#pragma once

// A CAD editor control driven as the viewer drives it: envelopes built as the viewer builds
// them, and the reports read as the viewer reads them.

#include <QString>
#include <QStringList>
#include <vector>

#include "cadeditor/CadEditor.h"

namespace harness {

// The viewer's envelope around a body.
QString envelope(const QString& body);
// The viewer's list of command elements: items split at commas, switch values on their
// command's line.
QString commands(const QString& list);
QString load(const QString& path);
QString savePdf(const QString& path, int mode = 3);

// One Result of a report: its instruction and the first child's attributes.
struct Result {
    QString instruction;
    QString element;
    QString text, value, error;
    QString command;  // a measurement's command word
    int selectedCount = -1;
    int count = -1;
};

// Reads a report as the viewer does: the root's first "Results", its "Result" children.
std::vector<Result> readReport(const QString& xml);

// Collects every OnProcess report of an editor.
class ReportLog {
public:
    explicit ReportLog(cad::CadEditor& editor);
    std::vector<Result> all() const;
    std::vector<Result> of(const QString& instruction) const;
    void clear() { m_reports.clear(); }

private:
    QStringList m_reports;
};

}  // namespace harness
