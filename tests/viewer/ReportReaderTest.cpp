// How the main window reads the control's reports: the selected count, and the five snap
// toggles' marks from the first five on/off command results.

#include <gtest/gtest.h>

#include <QAction>
#include <memory>

#include "viewer/ReportReader.h"

namespace {

QString report(const QString& results) {
    return QStringLiteral("<cadeditor version=\"2\"><Results>%1</Results></cadeditor>")
        .arg(results);
}
QString command(const char* value, const char* name = "Result",
                const char* instruction = "command") {
    return QStringLiteral(
               "<%1 Instruction=\"%2\"><Command Text=\"GetCommandStatus X\" "
               "Result=\"%3\"/></%1>")
        .arg(QLatin1String(name), QLatin1String(instruction), QLatin1String(value));
}
QString selection(const char* count) {
    return QStringLiteral(
               "<Result Instruction=\"OnSelectEntity\"><Selection "
               "SelectedCount=\"%1\"/></Result>")
        .arg(QLatin1String(count));
}

struct Toggles {
    Toggles() {
        for (auto& action : actions) {
            action = std::make_unique<QAction>();
            action->setCheckable(true);
        }
    }
    std::array<QAction*, 5> pointers() const {
        return {actions[0].get(), actions[1].get(), actions[2].get(), actions[3].get(),
                actions[4].get()};
    }
    // The marks of Endpoint, Intersection, Midpoint, Nearest and Normal.
    QString marks() const {
        QString m;
        for (const auto& action : actions)
            m += action->isChecked() ? u'x' : u'.';
        return m;
    }
    std::array<std::unique_ptr<QAction>, 5> actions;
};

}  // namespace

TEST(ReportReader, TheFirstFiveOnOffResultsSetTheSnapMarksInOrderAndTheRestNothing) {
    const auto five = [](const char* a, const char* b, const char* c, const char* d,
                         const char* e) {
        return command(a) + command(b) + command(c) + command(d) + command(e);
    };
    const struct {
        const char* what;
        QStringList reports;
        const char* marks;
    } cases[] = {
        {"one report", {report(five("on", "off", "on", "off", "on"))}, "x.x.x"},
        {"one report each",
         {report(command("off")), report(command("on")), report(command("on")),
          report(command("off")), report(command("on"))},
         ".xx.x"},
        {"a sixth result changes nothing",
         {report(five("off", "off", "off", "off", "off")), report(command("on"))},
         "....."},
        {"\"On\" and \"OFF\" are not counted",
         {report(command("On") + command("OFF") + five("on", "on", "off", "off", "off"))},
         "xx..."},
        {"ok and other values are not counted",
         {report(command("ok") + command("failed") + command(" on") + command("on"))},
         "x...."},
        {"\"RESULT\" is read like \"Result\", and the instruction in any case",
         {report(command("on", "RESULT") + command("on", "result", "COMMAND"))},
         "xx..."},
        {"other elements and instructions are passed over",
         {report(command("on", "Resultat") + command("on", "Result", "OnCreateEntities") +
                 QStringLiteral("<Result Instruction=\"command\"/>") +
                 QStringLiteral("<Result><Command Result=\"on\"/></Result>") + command("on"))},
         "x...."},
        {"reports that are not read",
         {QStringLiteral("<cadeditor><Results>") + command("on"),
          QStringLiteral("<cadeditor>") + command("on") + QStringLiteral("</cadeditor>"),
          QStringLiteral("<cadeditor><Other>") + command("on") +
              QStringLiteral("</Other></cadeditor>"),
          QString(), QStringLiteral("on")},
         "....."},
        {"the root's name does not matter, white space between elements neither",
         {QStringLiteral("<answer>\n  <Results>\n    ") + command("on") +
          QStringLiteral("\n  </Results>\n</answer>")},
         "x...."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Toggles toggles;
        ReportReader reader(toggles.pointers());
        for (const QString& r : c.reports)
            reader.read(r);
        EXPECT_EQ(toggles.marks(), QLatin1String(c.marks));
    }
}

TEST(ReportReader, TheSelectedCountIsTheLastReportedOne) {
    const struct {
        QString reports;
        int count;
    } cases[] = {
        {report(selection("3")), 3},
        {report(selection("3") + selection("0") + selection("5")), 5},
        {report(selection("abc")), 0},
        {report(selection("")), 0},
        {report(QStringLiteral("<Result Instruction=\"onselectentity\"><Selection/></Result>")), 0},
        {report(selection("7") + QStringLiteral("<Result Instruction=\"OnSelectEntity\"/>")), 7},
        {report(selection("2") + command("on")), 2},
    };
    for (const auto& c : cases) {
        Toggles toggles;
        ReportReader reader(toggles.pointers());
        reader.read(report(selection("9")));
        reader.read(c.reports);
        EXPECT_EQ(reader.selectedCount(), c.count) << c.reports.toStdString();
    }
}
