// mrcad started with a DWG drawing and a PDF, as a caller starts it: the conversion window
// converts it as it converts a DXF drawing, to the PDF that mrcad-convert makes of it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/common/TestEnvironment.h"
#include "tests/common/X11Session.h"
#include "tests/e2e/ConvertFixtures.h"

namespace {

QString sample() {
    const QString path = QDir::cleanPath(
        QStringLiteral(ORVELLE_SOURCE_DIR "/../shared/drawings/autocad/sample_2018.dwg"));
    return QFile::exists(path) ? path : QString();
}

// Runs a program to its end; its exit code, -1 when it did not end in time.
int runToEnd(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(ConvertModeDwg, ADwgAndAPdfMakeThePdfMrcadConvertMakesOfIt) {
    if (sample().isEmpty())
        GTEST_SKIP() << "../shared/drawings is missing beside the project";
    testenv::X11Session session;
    ASSERT_TRUE(session.isRunning());
    const QString pdf = testenv::root() + QStringLiteral("/dwg out/sample.pdf");
    QDir().mkpath(QFileInfo(pdf).path());
    ASSERT_EQ(runToEnd(QStringLiteral(MRCAD_PATH), {sample(), pdf},
                       session.environmentFor(QProcessEnvironment::systemEnvironment())),
              0);
    ASSERT_TRUE(QFile::exists(pdf));

    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove(QStringLiteral("DISPLAY"));
    const QString again = testenv::root() + QStringLiteral("/dwg out/again.pdf");
    // The window keeps the envelope's 1024 × 1024 page; mrcad-convert is told the same page.
    ASSERT_EQ(runToEnd(QStringLiteral(MRCAD_CONVERT_PATH),
                       {QStringLiteral("--page"), QStringLiteral("1024x1024"), sample(), again},
                       headless),
              0);
    EXPECT_EQ(fixtures::withoutDates(testenv::readFile(pdf)),
              fixtures::withoutDates(testenv::readFile(again)));
}

}  // namespace
