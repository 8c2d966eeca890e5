// Copy in one control, paste in another: in one process, and in two processes through the X
// clipboard of a real X server (the label x11 runs these).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QProcess>

#include "cadeditor/document/Document.h"
#include "cadeditor/envelope/CommandResult.h"
#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/tools/Clipboard.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/cadeditor/EditorHarness.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/X11Environment.h"

using fixtures::groups;

namespace {

// AddGlobalTestEnvironment runs while statics are initialised, before the tests start, and
// googletest takes ownership of the new object. The variable exists so that the call has somewhere
// to stand.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new testenv::X11Environment());

// Entities of several kinds, on layers of their own, with a block and a dimension.
QString sourceDrawing() {
    fixtures::Drawing d;
    d.layers = fixtures::layer("벽", 1) + fixtures::layer("Hidden", 5, "DASHED");
    d.blocks = fixtures::block(
        "Bolt", 0, 0, groups({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "0.5"}}));
    // Group order carries meaning here: in the LWPOLYLINE, 42 follows the first 10/20 pair, so the
    // bulge 0.4 belongs to vertex (0,10). Flag 70 = 1 closes the polyline, and the INSERT finds
    // its block by the name "Bolt" defined above.
    d.entities =
        groups({{0, "LINE"}, {8, "벽"}, {10, "0"}, {20, "0"}, {11, "30"}, {21, "0"}}) +
        groups(
            {{0, "ARC"}, {8, "Hidden"}, {10, "5"}, {20, "5"}, {40, "2"}, {50, "10"}, {51, "200"}}) +
        groups({{0, "LWPOLYLINE"},
                {8, "0"},
                {90, "3"},
                {70, "1"},
                {10, "0"},
                {20, "10"},
                {42, "0.4"},
                {10, "10"},
                {20, "10"},
                {10, "10"},
                {20, "20"}}) +
        groups({{0, "TEXT"}, {8, "벽"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "도면 A"}}) +
        groups({{0, "INSERT"}, {8, "0"}, {2, "Bolt"}, {10, "20"}, {20, "5"}});
    return fixtures::writeTemporary(QStringLiteral("clip-source.dxf"), d.build());
}

QStringList dumpOf(const QString& path) {
    QString error;
    // A file that can't be read records a failure and gives an empty list, so the caller goes on
    // to a comparison that names the first absent line.
    const auto document = cad::DxfReader::readFile(path, &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document ? fixtures::dump(*document) : QStringList();
}

// Lines of a dump that show entities (with their layers) and blocks.
QStringList contentOf(const QStringList& dump) {
    // Keeps the layer lines for 벽 and Hidden and drops the others, such as layer 0.
    QStringList out;
    for (const QString& line : dump)
        if (!line.startsWith(QLatin1String("LAYER")) || line.contains(QStringLiteral("벽")) ||
            line.contains(QStringLiteral("Hidden")))
            out << line;
    return out;
}

class Peer {
public:
    Peer(const QString& mode, const QString& file) {
        // Error output goes straight to the test's own, which leaves standard output free for the
        // lines that line() reads.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(CAD_CLIPBOARD_PEER), {mode, file});
    }
    ~Peer() {
        // Closing its input gives the peer an end of file. It then has ten seconds to exit before
        // it is killed, and the wait after that collects a killed process.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Its next line, while this process's events run (it may be serving the clipboard).
    QString line() {
        // Waiting also ends when the peer exits, so a crashed peer gives an empty line and a
        // failed comparison rather than the full 20 seconds of waiting.
        testenv::waitUntil(
            [&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
            20000);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

}  // namespace

TEST(cadClipboard, CopyInOneProcessPasteInAnother) {
    const QString source = sourceDrawing();
    // The expectation passes through the same reader and dump as the results, so both sides are
    // compared in one form.
    const QStringList expected = contentOf(dumpOf(source));
    {
        // An X clipboard is served by the process that owns it, so the copier has to live until
        // the paste and the text check below are done. The enclosing block sets that lifetime.
        Peer copier(QStringLiteral("copy"), source);
        ASSERT_EQ(copier.line(), QStringLiteral("copied"));
        testenv::waitUntil([] {
            return QApplication::clipboard()->mimeData()->hasFormat(
                QString::fromLatin1(cad::kDxfMimeType));
        });
        cad::CadEditor editor;
        editor.runCommand(QStringLiteral("Paste"));
        editor.runCommand(QString());
        const QString pasted = QDir(testenv::root()).filePath(QStringLiteral("pasted-here.dxf"));
        ASSERT_TRUE(editor.runCommand(QStringLiteral("SaveAs ") + pasted).ok);
        // compareDumps() gives an empty string for a match. On a mismatch the failure message
        // shows the first differing line.
        EXPECT_EQ(fixtures::compareDumps(expected, contentOf(dumpOf(pasted))), QString());
        // The plain text beside it names each entity.
        const QString text = QApplication::clipboard()->text();
        for (const char* kind : {"LINE", "ARC", "LWPOLYLINE", "TEXT", "INSERT"})
            EXPECT_TRUE(text.contains(QLatin1String(kind))) << kind;
    }
    // And the other way round: copied here, pasted there.
    cad::CadEditor editor;
    editor.ProcessXML(harness::load(source));
    editor.ProcessXML(harness::commands(QStringLiteral("Selectall, Copy")));
    ASSERT_FALSE(editor.lastProcessFailed()) << editor.lastError().toStdString();
    const QString there = QDir(testenv::root()).filePath(QStringLiteral("pasted-there.dxf"));
    Peer paster(QStringLiteral("paste"), there);
    // The file is read after the peer reports "pasted", not as soon as the peer has started.
    ASSERT_EQ(paster.line(), QStringLiteral("pasted"));
    EXPECT_EQ(fixtures::compareDumps(expected, contentOf(dumpOf(there))), QString());
}
