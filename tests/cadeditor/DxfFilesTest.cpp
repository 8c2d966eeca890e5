// The real drawings of the shared folder, opened and saved unchanged: ezdxf, as the
// independent reader, finds in what we wrote the same entities by handle and kind, the same
// geometry, tables and layouts, and no audit error the drawing did not have.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "tests/cadeditor/SharedDrawings.h"
#include "tests/common/TestEnvironment.h"

namespace {

QStringList drawingsToSave() {
    QStringList files =
        shared::drawings({QStringLiteral("example_*.dxf"), QStringLiteral("sample_*.dxf"),
                          QStringLiteral("*.dxfb")});
    if (files.isEmpty())
        files << QString();  // one case, which says why it is skipped
    return files;
}

class cadDxfFiles : public ::testing::TestWithParam<QString> {};

std::string caseName(const ::testing::TestParamInfo<QString>& info) {
    std::string name = QFileInfo(info.param).fileName().toStdString();
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name.empty() ? std::string("shared_drawings_missing") : name;
}

// Opens the drawing, saves it unchanged and has ezdxf compare the two.
void expectSavedUnchanged(const QString& source) {
    QString error;
    QStringList notes;
    auto document = cad::DxfReader::readFile(source, &error, &notes);
    ASSERT_TRUE(document) << error.toStdString();
    QTemporaryDir folder;
    const QString written = folder.filePath(QStringLiteral("saved.dxf"));
    ASSERT_TRUE(cad::DxfWriter::writeFile(*document, written, &error)) << error.toStdString();

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_compare.py"), source, written});
    ASSERT_TRUE(python.waitForFinished(240000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QString differences = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
}

TEST_P(cadDxfFiles, SavedUnchangedEzdxfFindsTheSameDrawing) {
    if (GetParam().isEmpty())
        GTEST_SKIP() << "no shared drawings at ../shared/drawings/autocad";
    expectSavedUnchanged(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shared, cadDxfFiles, ::testing::ValuesIn(drawingsToSave()), caseName);

struct MadeDrawing {
    const char* name;
    const char* version;
    const char* codePage;
    bool korean;
};

class cadDxfMade : public ::testing::TestWithParam<MadeDrawing> {};

// Drawings ezdxf makes with every kind of entity its version has, tables, layouts, XDATA and
// extension dictionaries.
TEST_P(cadDxfMade, SavedUnchangedEzdxfFindsTheSameDrawing) {
    const MadeDrawing& made = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("made.dxf"));
    QStringList arguments{QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_make.py"),
                          QLatin1String(made.version), QLatin1String(made.codePage), path};
    if (made.korean)
        arguments << QStringLiteral("korean");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    expectSavedUnchanged(path);
}

INSTANTIATE_TEST_SUITE_P(
    Made, cadDxfMade,
    ::testing::Values(MadeDrawing{"r12", "R12", "ANSI_1252", false},
                      MadeDrawing{"r2018", "R2018", "ANSI_1252", false},
                      MadeDrawing{"r2000_korean_ansi_949", "R2000", "ANSI_949", true},
                      MadeDrawing{"r2018_korean_utf8", "R2018", "ANSI_1252", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class cadDxfMemcheck : public ::testing::TestWithParam<QString> {};

// The reader and the writer touch no memory they did not set, on every real drawing.
TEST_P(cadDxfMemcheck, ReadingAndWritingRunCleanUnderValgrind) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "valgrind does not run programs built with AddressSanitizer";
#endif
    if (GetParam().isEmpty())
        GTEST_SKIP() << "no shared drawings at ../shared/drawings/autocad";
    QTemporaryDir folder;
    QProcess valgrind;
    valgrind.start(
        QStringLiteral("valgrind"),
        {QStringLiteral("--error-exitcode=99"), QStringLiteral("--quiet"),
         QStringLiteral("--suppressions=" CADEDITOR_TEST_DIR "/valgrind.supp"),
         QStringLiteral(CAD_READ_PEER), GetParam(), folder.filePath(QStringLiteral("saved.dxf"))});
    if (!valgrind.waitForStarted())
        GTEST_SKIP() << "valgrind is not installed";
    ASSERT_TRUE(valgrind.waitForFinished(280000));
    EXPECT_EQ(valgrind.exitCode(), 0) << valgrind.readAllStandardError().toStdString();
}

QStringList drawingsForMemcheck() {
    QStringList files = shared::drawings({QStringLiteral("*.dxf"), QStringLiteral("*.dxfb")});
    if (files.isEmpty())
        files << QString();
    return files;
}

INSTANTIATE_TEST_SUITE_P(Shared, cadDxfMemcheck, ::testing::ValuesIn(drawingsForMemcheck()),
                         caseName);

}  // namespace
