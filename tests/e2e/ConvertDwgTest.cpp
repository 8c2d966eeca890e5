// mrcad-convert on every DWG of the shared drawings folder: a drawing of R13 or later gives a
// PDF, and where the folder holds the same drawing's DXF, each page of the DWG's PDF, rendered
// by poppler, matches the DXF's PDF page within a small pixel tolerance. Older DWG files are
// refused with their version named.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

// Test parameters print as the text they hold.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

QString drawingsFolder() {
    const QString folder =
        QDir::cleanPath(QStringLiteral(ORVELLE_SOURCE_DIR "/../shared/drawings/autocad"));
    return QDir(folder).exists() ? folder : QString();
}

// Every DWG below the folder, relative to it; one empty name when the folder is missing.
QStringList dwgFiles() {
    QStringList files;
    const QString folder = drawingsFolder();
    if (!folder.isEmpty()) {
        QDirIterator it(folder, {QStringLiteral("*.dwg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    if (files.isEmpty())
        files << QString();
    return files;
}

struct Outcome {
    int exitCode = -1;
    QString errors;
};

Outcome run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// The pages of a PDF as grey images, 36 pixels per inch (a 1024-point page is 512 pixels).
std::vector<QImage> pages(const QString& pdf, const QString& prefix) {
    const Outcome rendered = run(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-r"), QStringLiteral("36"),
                                  QStringLiteral("-gray"), QStringLiteral("-png"), pdf, prefix});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.errors.toStdString();
    std::vector<QImage> images;
    const QFileInfo info(prefix);
    QStringList names =
        QDir(info.path())
            .entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        images.push_back(
            QImage(info.path() + u'/' + name).convertToFormat(QImage::Format_Grayscale8));
    return images;
}

// Pixels whose grey differs by more than a quarter of the range.
long differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return long(a.width()) * a.height();
    long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(int(p[x]) - int(q[x])) > 64;
    }
    return count;
}

bool olderThanR13(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray tag = file.read(6);
    return tag[3] == '.' || tag < QByteArray("AC1012");
}

class ConvertDwg : public testing::TestWithParam<QString> {};

TEST_P(ConvertDwg, GivesThePdfOfItsDxf) {
    if (GetParam().isEmpty())
        GTEST_SKIP() << "../shared/drawings is missing beside the project";
    const QString dwg = drawingsFolder() + u'/' + GetParam();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("dwg.pdf"));
    // Square pages of one size whatever the drawing's shape, so that both PDFs render alike.
    const QStringList square = {QStringLiteral("--page"), QStringLiteral("1024x1024")};
    const Outcome converted =
        run(QStringLiteral(MRCAD_CONVERT_PATH), square + QStringList{dwg, pdf});
    if (olderThanR13(dwg)) {
        EXPECT_EQ(converted.exitCode, 1);
        EXPECT_TRUE(converted.errors.contains(QStringLiteral("R13(AC1012)보다 오래된 DWG 형식")))
            << converted.errors.toStdString();
        return;
    }
    ASSERT_EQ(converted.exitCode, 0) << converted.errors.toStdString();
    const QString dxf =
        QFileInfo(dwg).path() + u'/' + QFileInfo(dwg).completeBaseName() + QStringLiteral(".dxf");
    const std::vector<QImage> ours = pages(pdf, folder.filePath(QStringLiteral("dwg")));
    ASSERT_FALSE(ours.empty());
    if (!QFile::exists(dxf))
        return;
    const QString reference = folder.filePath(QStringLiteral("dxf.pdf"));
    const Outcome fromDxf =
        run(QStringLiteral(MRCAD_CONVERT_PATH), square + QStringList{dxf, reference});
    ASSERT_EQ(fromDxf.exitCode, 0) << fromDxf.errors.toStdString();
    const std::vector<QImage> theirs = pages(reference, folder.filePath(QStringLiteral("dxf")));
    ASSERT_EQ(ours.size(), theirs.size()) << "pages";
    for (size_t i = 0; i < ours.size(); ++i) {
        // At most one pixel in two thousand: the edges of a line drawn a hair apart.
        const long limit = long(ours[i].width()) * ours[i].height() / 2000;
        EXPECT_LE(differingPixels(ours[i], theirs[i]), limit) << "page " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Drawings, ConvertDwg, testing::ValuesIn(dwgFiles()),
                         [](const testing::TestParamInfo<QString>& info) {
                             std::string name;
                             for (const QChar c : info.param)
                                 name += c.isLetterOrNumber() ? char(c.toLatin1()) : '_';
                             return name.empty() ? std::string("shared_drawings_missing") : name;
                         });

}  // namespace
