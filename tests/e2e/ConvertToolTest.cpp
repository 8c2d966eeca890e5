// mrcad-convert as a server's script runs it: no display at all, its answers on standard
// error and in its exit code, the PDFs read back with poppler's tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <vector>

#include "tests/common/TestEnvironment.h"
#include "tests/e2e/ConvertFixtures.h"

namespace {

struct Outcome {
    int exitCode = -1;
    QString output, errors;
};

QProcessEnvironment headless() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform that needs a display: the program runs without one all the same.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

std::unique_ptr<QProcess> startConvert(const QStringList& arguments, const QString& folder) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(headless());
    process->setWorkingDirectory(folder);
    process->start(QStringLiteral(MRCAD_CONVERT_PATH), arguments);
    return process;
}

Outcome finish(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Outcome convert(const QStringList& arguments, const QString& folder) {
    return finish(*startConvert(arguments, folder));
}

QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

class ConvertTool : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testenv::root() + QStringLiteral("/convert-") +
                 QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(folder);
        plan = fixtures::writePlan(path(QStringLiteral("plan.dxf")));
    }
    QString path(const QString& name) const { return folder + u'/' + name; }

    QString folder;
    QString plan;
};

}  // namespace

TEST_F(ConvertTool, EachInputHasItsExitCodeAndItsLineOnStandardError) {
    testenv::writeFile(path(QStringLiteral("old.dwg")), "AC1018 binary junk");
    QByteArray truncated = testenv::readFile(plan);
    truncated.truncate(truncated.size() / 2);
    testenv::writeFile(path(QStringLiteral("cut.dxf")), truncated);
    testenv::writeFile(path(QStringLiteral("kept.pdf")), "an older PDF");
    testenv::writeFile(path(QStringLiteral("-dash.dxf")), testenv::readFile(plan));
    fixtures::writeDeeplyNested(path(QStringLiteral("deep.dxf")), 20000);
    QDir().mkpath(path(QStringLiteral("pdfs")));
    const QByteArray planBytes = testenv::readFile(plan);

    struct Case {
        QStringList arguments;
        int exitCode;
        QString errors;  // what standard error says, line by line
        QString pdf{};   // the PDF a good conversion makes
    };
    const QString usage = QStringLiteral(" (쓰는 법: mrcad-convert --help)\n");
    const std::vector<Case> cases = {
        {{QStringLiteral("plan.dxf"), QStringLiteral("plan.pdf")},
         0,
         {},
         QStringLiteral("plan.pdf")},
        {{QStringLiteral("plan.dxf"), QStringLiteral("pdfs")},
         0,
         {},
         QStringLiteral("pdfs/plan.pdf")},
        {{QStringLiteral("--"), QStringLiteral("-dash.dxf"), QStringLiteral("-dash.pdf")},
         0,
         {},
         QStringLiteral("-dash.pdf")},
        {{QStringLiteral("missing.dxf"), QStringLiteral("missing.pdf")},
         1,
         QStringLiteral("mrcad-convert: 'missing.dxf' 도면을 열 수 없습니다: 파일이 없습니다\n")},
        {{QStringLiteral("old.dwg"), QStringLiteral("old.pdf")},
         1,
         QStringLiteral("mrcad-convert: 'old.dwg' 도면을 열 수 없습니다: DWG 형식(AC1018)의 도면은 "
                        "열 수 없습니다. DXF로 저장해서 여십시오\n")},
        {{QStringLiteral("cut.dxf"), QStringLiteral("kept.pdf")},
         1,
         QStringLiteral("mrcad-convert: 'cut.dxf' 도면을 열 수 없습니다: %1번째 줄에서 파일이 "
                        "끝나지만 끝 표시(EOF)가 없습니다: 잘렸거나 손상된 파일입니다\n")
             .arg(truncated.count('\n') + 1)},
        {{QStringLiteral("deep.dxf"), QStringLiteral("deep.pdf")},
         1,
         QStringLiteral("mrcad-convert: 'deep.dxf' 도면을 열 수 없습니다: 블록이 20000단계까지 "
                        "겹쳐 있습니다: 1000단계를 넘는 도면은 열 수 없습니다\n")},
        {{QStringLiteral("plan.dxf"), QStringLiteral("/proc/plan.pdf")},
         1,
         QStringLiteral("mrcad-convert: 'plan.pdf' PDF 파일을 만들 수 없습니다: 그 폴더에 파일을 "
                        "쓸 수 없습니다\n")},
        {{QStringLiteral("plan.dxf"), QStringLiteral("no such folder/plan.pdf")},
         1,
         QStringLiteral("mrcad-convert: 'plan.pdf' PDF 파일을 만들 수 없습니다: 그 폴더에 파일을 "
                        "쓸 수 없습니다\n")},
        {{QStringLiteral("plan.dxf"), QStringLiteral("./plan.dxf")},
         1,
         QStringLiteral("mrcad-convert: 'plan.dxf' PDF 파일을 만들 수 없습니다: 변환할 도면과 같은 "
                        "파일입니다\n")},
        {{QStringLiteral("plan.dxf")},
         2,
         QStringLiteral("mrcad-convert: 'plan.dxf'의 PDF 파일이 없습니다: 도면과 PDF 파일을 "
                        "짝지어 주십시오") +
             usage},
        {{}, 2, QStringLiteral("mrcad-convert: 도면과 PDF 파일을 짝지어 주십시오") + usage},
        {{QStringLiteral("--pages"), QStringLiteral("plan.dxf"), QStringLiteral("x.pdf")},
         2,
         QStringLiteral("mrcad-convert: 모르는 옵션입니다: --pages") + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = convert(c.arguments, folder);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.errors, c.errors);
        EXPECT_EQ(outcome.output, QString());
        if (!c.pdf.isEmpty()) {
            EXPECT_TRUE(pdfText(path(c.pdf)).contains(QStringLiteral("평면도")));
        }
    }
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("kept.pdf"))), "an older PDF")
        << "a failed conversion leaves the PDF there as it was";
    EXPECT_EQ(testenv::readFile(plan), planBytes) << "nor does it touch the drawing";
    for (const char* none : {"missing.pdf", "old.pdf", "x.pdf", "deep.pdf"})
        EXPECT_FALSE(QFile::exists(path(QLatin1String(none)))) << none;
}

TEST_F(ConvertTool, PairsAndFoldersConvertEveryDrawingThatCanBeAndNameTheOthers) {
    const QString second =
        fixtures::writePlan(path(QStringLiteral("second.dxf")), QStringLiteral("Second floor"));
    const Outcome pairs =
        convert({plan, path(QStringLiteral("1.pdf")), path(QStringLiteral("gone.dxf")),
                 path(QStringLiteral("2.pdf")), second, path(QStringLiteral("3.pdf"))},
                folder);
    EXPECT_EQ(pairs.exitCode, 1);
    EXPECT_EQ(pairs.errors.count(u'\n'), 1) << pairs.errors.toStdString();
    EXPECT_TRUE(pairs.errors.contains(QStringLiteral("'gone.dxf'")));
    EXPECT_TRUE(pdfText(path(QStringLiteral("1.pdf"))).contains(QStringLiteral("Ground floor")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("2.pdf"))));
    EXPECT_TRUE(pdfText(path(QStringLiteral("3.pdf"))).contains(QStringLiteral("Second floor")));

    // The .dxf files of the folder itself, in any case; the PDF folder is made.
    const QString drawings = path(QStringLiteral("drawings"));
    fixtures::writePlan(drawings + QStringLiteral("/A.DXF"), QStringLiteral("Alpha"));
    fixtures::writePlan(drawings + QStringLiteral("/b.plan.dxf"), QStringLiteral("Beta"));
    fixtures::writePlan(drawings + QStringLiteral("/sub/c.dxf"), QStringLiteral("Gamma"));
    testenv::writeFile(drawings + QStringLiteral("/notes.txt"), "not a drawing");
    testenv::writeFile(drawings + QStringLiteral("/broken.dxf"), "0\nSECTION\n2\nENTITIES\n");
    const QString pdfs = path(QStringLiteral("made/pdfs"));
    const Outcome folders = convert({drawings, pdfs}, folder);
    EXPECT_EQ(folders.exitCode, 1);
    EXPECT_TRUE(
        folders.errors.startsWith(QStringLiteral("mrcad-convert: 'broken.dxf' 도면을 열 "
                                                 "수 없습니다: ")))
        << folders.errors.toStdString();
    EXPECT_EQ(folders.errors.count(u'\n'), 1);
    EXPECT_EQ(QDir(pdfs).entryList(QDir::Files),
              QStringList({QStringLiteral("A.pdf"), QStringLiteral("b.plan.pdf")}));
    EXPECT_TRUE(pdfText(pdfs + QStringLiteral("/A.pdf")).contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(pdfText(pdfs + QStringLiteral("/b.plan.pdf")).contains(QStringLiteral("Beta")));

    const QString empty = path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const Outcome none = convert({empty, pdfs}, folder);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.errors,
              QStringLiteral("mrcad-convert: '%1' 폴더에 DXF 도면이 없습니다\n").arg(empty));
}

TEST_F(ConvertTool, TwentyConversionsAtOnceEachWriteTheirOwnCorrectFile) {
    constexpr int kRuns = 20;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
        const QString label = QStringLiteral("Plan number %1").arg(i);
        const QString drawing =
            fixtures::writePlan(path(QStringLiteral("plan-%1.dxf").arg(i)), label);
        runs.push_back(startConvert({drawing, path(QStringLiteral("plan-%1.pdf").arg(i))}, folder));
    }
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        const Outcome outcome = finish(*runs[i]);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        const QString text = pdfText(path(QStringLiteral("plan-%1.pdf").arg(i)));
        EXPECT_TRUE(text.contains(QStringLiteral("Plan number %1\n").arg(i))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Plan number")), 1);
        EXPECT_TRUE(text.contains(QStringLiteral("평면도")));
    }
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.part")}).isEmpty());
}
