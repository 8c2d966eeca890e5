// mrcad-convert as a server's script runs it: no display at all, its answers on standard
// error and in its exit code, the PDFs read back with poppler's tools.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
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
    testenv::writeFile(path(QStringLiteral("other.dxf")), planBytes);
    testenv::writeFile(path(QStringLiteral("drawing.pdf")), planBytes);
    const QByteArray dwgHead("AC1032\0\0\0\0\0\x1f\x01", 13);
    testenv::writeFile(path(QStringLiteral("dwg.PDF")), dwgHead);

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
         QStringLiteral(
             "mrcad-convert: 'old.dwg' 도면을 열 수 없습니다: DWG 파일 머리(file header) "
             "구역의 크기나 위치가 파일과 맞지 않습니다 (파일이 잘렸거나 "
             "손상되었습니다)\n")},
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
         2,
         QStringLiteral("mrcad-convert: './plan.dxf'에 PDF를 쓰지 않습니다: PDF 파일의 이름은 "
                        ".pdf로 끝나야 합니다") +
             usage},
        // A drawing that exists and one that would: neither is written over.
        {{QStringLiteral("plan.dxf"), QStringLiteral("other.dxf")},
         2,
         QStringLiteral("mrcad-convert: 'other.dxf'에 PDF를 쓰지 않습니다: PDF 파일의 이름은 "
                        ".pdf로 끝나야 합니다") +
             usage},
        {{QStringLiteral("plan.dxf"), QStringLiteral("drawing.pdf")},
         2,
         QStringLiteral("mrcad-convert: 'drawing.pdf'에 PDF를 쓰지 않습니다: 그 자리에 있는 도면을 "
                        "덮어쓰게 됩니다") +
             usage},
        {{QStringLiteral("plan.dxf"), QStringLiteral("first.pdf"), QStringLiteral("cut.dxf"),
          QStringLiteral("dwg.PDF")},
         2,
         QStringLiteral("mrcad-convert: 'dwg.PDF'에 PDF를 쓰지 않습니다: 그 자리에 있는 도면을 "
                        "덮어쓰게 됩니다") +
             usage},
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
    for (const char* drawing : {"other.dxf", "drawing.pdf"})
        EXPECT_EQ(testenv::readFile(path(QLatin1String(drawing))), planBytes) << drawing;
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("dwg.PDF"))), dwgHead);
    for (const char* none : {"missing.pdf", "old.pdf", "x.pdf", "deep.pdf", "first.pdf"})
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
              QStringLiteral("mrcad-convert: '%1' 폴더에 DWG나 DXF 도면이 없습니다\n").arg(empty));
}

// DWG drawings convert as DXF drawings do, alone and in folders, where a drawing kept both
// ways gives two PDFs rather than one over the other.
TEST_F(ConvertTool, DwgDrawingsConvertAndAFolderKeepsBothPdfsOfADrawingKeptTwoWays) {
    const QString shared = QStringLiteral(ORVELLE_SOURCE_DIR "/../shared/drawings/autocad");
    if (!QFile::exists(shared + QStringLiteral("/sample_2018.dwg")))
        GTEST_SKIP() << "../shared/drawings is missing beside the project";
    const QString drawings = path(QStringLiteral("both"));
    QDir().mkpath(drawings);
    ASSERT_TRUE(QFile::copy(shared + QStringLiteral("/sample_2018.dwg"),
                            drawings + QStringLiteral("/sample.dwg")));
    ASSERT_TRUE(QFile::copy(shared + QStringLiteral("/sample_2018.dxf"),
                            drawings + QStringLiteral("/sample.dxf")));
    ASSERT_TRUE(QFile::copy(shared + QStringLiteral("/sample_2000.dwg"),
                            drawings + QStringLiteral("/OTHER.DWG")));

    const Outcome single = convert(
        {drawings + QStringLiteral("/sample.dwg"), path(QStringLiteral("single.pdf"))}, folder);
    EXPECT_EQ(single.exitCode, 0) << single.errors.toStdString();
    EXPECT_FALSE(pdfText(path(QStringLiteral("single.pdf"))).isEmpty());

    const QString pdfs = path(QStringLiteral("both-pdfs"));
    const Outcome both = convert({drawings, pdfs}, folder);
    EXPECT_EQ(both.exitCode, 0) << both.errors.toStdString();
    EXPECT_EQ(QDir(pdfs).entryList(QDir::Files),
              QStringList({QStringLiteral("OTHER.pdf"), QStringLiteral("sample.dwg.pdf"),
                           QStringLiteral("sample.pdf")}));
    EXPECT_EQ(pdfText(pdfs + QStringLiteral("/sample.dwg.pdf")),
              pdfText(pdfs + QStringLiteral("/sample.pdf")));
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

namespace {

// What pdfimages lists of a PDF's pictures: "WIDTHxHEIGHT" each, page by page.
QStringList picturesIn(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    process.waitForFinished(60000);
    QStringList pictures;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() > 4)
            pictures << fields[3] + u'x' + fields[4];
    }
    return pictures;
}

// "WIDTH x HEIGHT" of the first page, as pdfinfo gives it in points.
QString pageSize(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).simplified().section(QLatin1String(" pts"), 0, 0);
    return {};
}

}  // namespace

// A server converting a member's drawing: with --confine its pictures come only from its own
// folder (a path or a link that leads outside is left out and named); a picture path naming
// a FIFO is no picture, with or without --confine, and holds nothing up.
TEST_F(ConvertTool, ConfinedPicturesComeOnlyFromTheDrawingsFolderAndAFifoNeverBlocks) {
    const QString site = path(QStringLiteral("site"));
    const QString secret = path(QStringLiteral("outside/secret.png"));
    QDir().mkpath(site);
    QDir().mkpath(path(QStringLiteral("outside")));
    const auto picture = [](const QString& file, int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(file));
    };
    picture(site + QStringLiteral("/inside.png"), 16);
    picture(secret, 32);
    ASSERT_TRUE(QFile::link(secret, site + QStringLiteral("/link.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(site + QStringLiteral("/pipe.png")).constData(), 0600), 0);
    const QString drawing =
        fixtures::writeWithPictures(site + QStringLiteral("/pictures.dxf"),
                                    {QStringLiteral("inside.png"), secret,
                                     QStringLiteral("link.png"), QStringLiteral("pipe.png")});

    struct Case {
        QStringList options;
        QStringList pictures;  // what the PDF embeds
        QString errors;
    };
    const Case cases[] = {
        {{}, {QStringLiteral("16x16"), QStringLiteral("32x32"), QStringLiteral("32x32")}, {}},
        {{QStringLiteral("--confine")},
         {QStringLiteral("16x16")},
         QStringLiteral("mrcad-convert: 'pictures.dxf': '%1'은(는) 도면의 폴더 밖에 있어 읽지 "
                        "않았습니다\nmrcad-convert: 'pictures.dxf': '%2'은(는) 도면의 폴더 밖에 "
                        "있어 읽지 않았습니다\n")
             .arg(secret, site + QStringLiteral("/link.png"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const QString pdf = path(QStringLiteral("pictures.pdf"));
        auto process = startConvert(c.options + QStringList{drawing, pdf}, folder);
        ASSERT_TRUE(process->waitForFinished(5000)) << "the FIFO held the conversion up";
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(process->readAllStandardError()), c.errors);
        EXPECT_EQ(picturesIn(pdf), c.pictures);
    }
}

// The model page takes the drawing's shape; --page names another size.
TEST_F(ConvertTool, PagesTakeTheDrawingsShapeUnlessASizeIsNamed) {
    const QString wide = path(QStringLiteral("wide.dxf"));
    testenv::writeFile(wide,
                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n400\n21\n100\n"
                       "0\nENDSEC\n0\nEOF\n");
    const QString tall = path(QStringLiteral("tall.dxf"));
    testenv::writeFile(tall,
                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n50\n21\n100\n"
                       "0\nENDSEC\n0\nEOF\n");
    const QString pdf = path(QStringLiteral("page.pdf"));
    struct Case {
        QStringList options;
        QString drawing;
        QString page;
    };
    const Case cases[] = {
        {{}, wide, QStringLiteral("1024 x 256")},
        {{}, tall, QStringLiteral("512 x 1024")},
        {{}, plan, QStringLiteral("1024 x 1024")},
        {{QStringLiteral("--page"), QStringLiteral("a4")}, wide, QStringLiteral("842 x 595")},
        {{QStringLiteral("--page=A4")}, tall, QStringLiteral("595 x 842")},
        {{QStringLiteral("--page"), QStringLiteral("300x500")}, wide, QStringLiteral("300 x 500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.options + QStringList{c.drawing}).join(u' ').toStdString());
        const Outcome outcome = convert(c.options + QStringList{c.drawing, pdf}, folder);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
        EXPECT_EQ(pageSize(pdf), c.page);
    }
    const Outcome wrong =
        convert({QStringLiteral("--page"), QStringLiteral("A7"), plan, pdf}, folder);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.errors.contains(QStringLiteral("'A7'은(는) 쪽 크기가 아닙니다")))
        << wrong.errors.toStdString();
}
