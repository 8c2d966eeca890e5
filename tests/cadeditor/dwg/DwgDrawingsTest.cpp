// The DWG reader against the CAD program's own files: each example and sample drawing, and
// each drawing of a version folder kept as DXF too, read by ezdxf from our groups gives what
// ezdxf reads from the program's DXF of it, and each one-entity drawing gives the program's
// listing of that entity.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "DwgTestFiles.h"
#include "GroupDxfText.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "cadeditor/formats/dwg/DwgReader.h"

namespace {

using cad::test::drawingsFolder;
using cad::test::readBytes;

// Runs a checking script on our DXF text of a DWG and the program's file beside it; the
// script's output (its list of differences) is the failure message. Lines that begin with one
// of accepted are differences known and explained where the test names them.
void expectSameAsProgram(const QString& dwg, const QString& script, const QString& reference,
                         const QStringList& accepted = {}) {
    const std::string bytes = readBytes(dwg);
    ASSERT_FALSE(bytes.empty()) << dwg.toStdString();
    QString error;
    auto groups = cad::dwg::DwgReader::open(bytes, dwg, &error);
    ASSERT_TRUE(groups) << error.toStdString();
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.dxf"));
    {
        QFile out(ours);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const std::string text = cad::test::dxfText(*groups);
        out.write(text.data(), qint64(text.size()));
    }
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CADEDITOR_DWG_TEST_DIR "/") + script, ours, reference});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QString report = QString::fromUtf8(python.readAll());
    QStringList unexplained;
    for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (std::none_of(accepted.begin(), accepted.end(),
                         [&](const QString& known) { return line.startsWith(known); }))
            unexplained << line;
    EXPECT_TRUE(python.exitCode() == 0 || (python.exitCode() == 1 && unexplained.isEmpty()))
        << QFileInfo(dwg).fileName().toStdString() << ":\n"
        << report.toStdString();
}

QStringList drawingPairs() {
    QStringList names;
    const QString folder = drawingsFolder();
    if (folder.isEmpty())
        return names;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("example_*.dwg"), QStringLiteral("sample_*.dwg")},
                                QDir::Files, QDir::Name))
        if (QFileInfo::exists(folder + QLatin1Char('/') + QFileInfo(name).completeBaseName() +
                              QStringLiteral(".dxf")))
            names << name;
    return names;
}

// The drawings of the version folders that the folder also holds as DXF, R13 and later.
QStringList folderPairs() {
    QStringList names;
    const QString folder = drawingsFolder();
    if (folder.isEmpty())
        return names;
    for (const QString& version : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(folder + QLatin1Char('/') + version);
        for (const QString& dwg : dir.entryList({QStringLiteral("*.dwg")}, QDir::Files)) {
            const QString base = QFileInfo(dwg).completeBaseName();
            const std::string head = readBytes(dir.filePath(dwg)).substr(0, 6);
            if (dir.exists(base + QStringLiteral(".dxf")) && head >= "AC1012" && head <= "AC1032")
                names << version + QLatin1Char('/') + base;
        }
    }
    return names;
}

QStringList listedEntities() {
    QStringList names;
    const QString folder = drawingsFolder();
    if (folder.isEmpty())
        return names;
    for (const QString& version : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(folder + QLatin1Char('/') + version);
        for (const QString& txt : dir.entryList({QStringLiteral("*.txt")}, QDir::Files))
            if (dir.exists(QFileInfo(txt).completeBaseName() + QStringLiteral(".dwg")))
                names << version + QLatin1Char('/') + QFileInfo(txt).completeBaseName();
    }
    return names;
}

std::string testName(const QString& name) {
    std::string out;
    for (const QChar c : name)
        out += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
    return out;
}

class DwgAgainstDxf : public testing::TestWithParam<QString> {};

TEST_P(DwgAgainstDxf, EzdxfReadsTheSameDrawing) {
    const QString dwg = drawingsFolder() + QLatin1Char('/') + GetParam();
    const QString dxf =
        drawingsFolder() + QLatin1Char('/') + QFileInfo(GetParam()).completeBaseName() + ".dxf";
    expectSameAsProgram(dwg, QStringLiteral("ezdxf_compare.py"), dxf);
}

INSTANTIATE_TEST_SUITE_P(Drawings, DwgAgainstDxf, testing::ValuesIn(drawingPairs()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DwgAgainstDxf);

class DwgFolderAgainstDxf : public testing::TestWithParam<QString> {};

TEST_P(DwgFolderAgainstDxf, EzdxfReadsTheSameDrawing) {
    // Differences between the DWG and the program's DXF of it that are not the reader's.
    const QStringList accepted =
        GetParam() == QLatin1String("2000/PolyLine2D")
            // The DWG keeps this factor at single precision; the program writes it rounded.
            ? QStringList{QStringLiteral("header $DIMALTF: 25.399999618530273 != 25.4")}
            : GetParam() == QLatin1String("2010/Leader")
                  // The program's DXF adds the hook line's vertex to the leader of a tolerance,
                  // which the DWG does not keep.
                  ? QStringList{QStringLiteral("LEADER 9DD: geometry ")}
                  : QStringList();
    const QString base = drawingsFolder() + QLatin1Char('/') + GetParam();
    expectSameAsProgram(base + ".dwg", QStringLiteral("ezdxf_compare.py"), base + ".dxf", accepted);
}

INSTANTIATE_TEST_SUITE_P(Drawings, DwgFolderAgainstDxf, testing::ValuesIn(folderPairs()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DwgFolderAgainstDxf);

class DwgAgainstListing : public testing::TestWithParam<QString> {};

TEST_P(DwgAgainstListing, EntityHasTheListedProperties) {
    const QString base = drawingsFolder() + QLatin1Char('/') + GetParam();
    expectSameAsProgram(base + ".dwg", QStringLiteral("listing_check.py"), base + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Drawings, DwgAgainstListing, testing::ValuesIn(listedEntities()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DwgAgainstListing);

// Every DWG of the folder the reader opens, R13 and later, by its path in the folder.
QStringList readableDwgs() {
    QStringList names;
    const QString folder = drawingsFolder();
    if (folder.isEmpty())
        return names;
    const QDir root(folder);
    QStringList dirs{QString()};
    dirs += root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : dirs) {
        const QDir dir(root.filePath(sub));
        for (const QString& dwg :
             dir.entryList({QStringLiteral("*.dwg")}, QDir::Files, QDir::Name)) {
            const std::string head = readBytes(dir.filePath(dwg)).substr(0, 6);
            if (head >= "AC1012" && head <= "AC1032")
                names << root.relativeFilePath(dir.filePath(dwg));
        }
    }
    return names;
}

// Each DWG opened and saved as DXF gives a file that ezdxf reads as it stands (no recovery)
// and audits clean, with the entities of each kind in model space and in each layout that
// the reader's groups of the DWG hold.
class DwgSavedAsDxf : public testing::TestWithParam<QString> {};

TEST_P(DwgSavedAsDxf, EzdxfReadsItWithTheSameEntities) {
    const QString dwg = drawingsFolder() + QLatin1Char('/') + GetParam();
    QTemporaryDir dir;
    const QString groups = dir.filePath(QStringLiteral("groups.dxf"));
    const QString saved = dir.filePath(QStringLiteral("saved.dxf"));
    QString error;
    {
        const std::string bytes = readBytes(dwg);
        auto source = cad::dwg::DwgReader::open(bytes, dwg, &error);
        ASSERT_TRUE(source) << error.toStdString();
        QFile file(groups);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(cad::test::dxfText(*source)));
    }
    const std::unique_ptr<cad::Document> document = cad::DxfReader::readFile(dwg, &error);
    ASSERT_TRUE(document) << error.toStdString();
    ASSERT_TRUE(cad::DxfWriter::writeFile(*document, saved, &error)) << error.toStdString();
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CADEDITOR_DWG_TEST_DIR "/ezdxf_counts.py"), groups, saved});
    ASSERT_TRUE(python.waitForFinished(120000));
    const std::string report = python.readAll().toStdString();
    if (python.exitCode() == 2)
        GTEST_SKIP() << GetParam().toStdString() << " " << report;
    EXPECT_EQ(python.exitCode(), 0) << GetParam().toStdString() << ":\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Drawings, DwgSavedAsDxf, testing::ValuesIn(readableDwgs()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DwgSavedAsDxf);

TEST(DwgDrawings, FolderIsThere) {
    if (drawingsFolder().isEmpty())
        GTEST_SKIP() << "../shared/drawings is missing beside the project: the DWG reader's "
                        "drawing tests are skipped";
    EXPECT_FALSE(drawingPairs().isEmpty());
    EXPECT_FALSE(listedEntities().isEmpty());
}

}  // namespace
