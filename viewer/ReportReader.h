#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QAction;

// What a report of the CAD editor control says, in document order.
struct ReportEntry {
    enum class Kind {
        Selection,  // an "OnSelectEntity" result: the number of selected entities
        Command     // a "command" result: its value, such as "on", "off" or "ok"
    };
    Kind kind;
    int selectedCount = 0;
    QString result;
};

// Reads the "Result" children (the name in any case) of the root's first "Results" element.
// Only results whose "Instruction" (in any case) is "OnSelectEntity" or "command" and that have
// a first child count; that child's "SelectedCount" (0 unless a decimal integer) or "Result"
// is the entry's value. A text that is not well-formed XML gives no entries.
std::vector<ReportEntry> ReadReport(const QString& AXML);

// The "Text" of every "Note" under the results of a report, in document order: what a load or
// an export left out.
QStringList ReadReportNotes(const QString& AXML);

// The main window's reading of the control's reports: the number of selected entities as last
// reported, and the check marks of the snap toggles Endpoint, Intersection, Midpoint, Nearest
// and Normal, set from the first five on/off command results (exactly "on" or "off") — the
// answers to the status queries sent when the window is created. Later results change nothing.
class ReportReader {
public:
    explicit ReportReader(const std::array<QAction*, 5>& snapToggles);

    void read(const QString& AXML);
    int selectedCount() const { return FSelectedCount; }

private:
    std::array<QAction*, 5> m_snapToggles;
    int FSelectedCount = 0;
    int FResultCount = 0;
};
