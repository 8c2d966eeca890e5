// The main window's side of the hand-over and of the restore notification, with the real control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QXmlStreamReader>

#include "cadeditor/CadEditor.h"
#include "cadeditor/document/Document.h"
#include "platform/ipc/IpcClient.h"
#include "platform/text/WideText.h"
#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/TinyDrawing.h"
#include "tests/e2e/ConvertFixtures.h"
#include "tests/platform/PeerProcess.h"
#include "viewer/CADEditor.h"
#include "viewer/frmMiruonCAD.h"
#include "viewer/instances/AppInstances.h"

namespace {

using testenv::drawing;

// The control's load results, as it reports them: "File Result".
class Reports {
public:
    explicit Reports(TCADEditor* editor) {
        QObject::connect(editor, &TCADEditor::OnProcess,
                         [this](QObject*, const QString& xml) { m_xml.append(xml); });
    }
    QStringList loads() const {
        QStringList found;
        for (const QString& xml : m_xml) {
            QXmlStreamReader reader(xml);
            while (!reader.atEnd()) {
                if (reader.readNext() == QXmlStreamReader::StartElement &&
                    reader.name() == QLatin1String("Load")) {
                    const QXmlStreamAttributes load = reader.attributes();
                    found.append(load.value(QLatin1String("File")).toString() + u' ' +
                                 load.value(QLatin1String("Result")).toString());
                }
            }
        }
        return found;
    }

private:
    QStringList m_xml;
};

std::optional<qint64> handOver(const TfrmMiruonCAD& form, const QString& text,
                               platform::WindowHandle from = platform::kNoWindow,
                               quint64 kind = kCmdLineDataKind) {
    return platform::sendCopyData(form.handle(), from, kind, platform::toWideBytes(text));
}

// Lets the events run for a moment, for what must not happen.
void settle() {
    testenv::waitUntil([] { return false; }, 300);
}

}  // namespace

TEST(frmMiruonCAD, OpensTheDrawingOfItsOneParameterOnly) {
    const QString path = drawing(QStringLiteral("one.dxf"));
    const struct {
        QStringList parameters;
        QString opened;
    } cases[] = {{{path}, path}, {{}, QString()}, {{path, path, path}, QString()}};
    for (const auto& c : cases) {
        TfrmMiruonCAD form(c.parameters, nullptr);
        EXPECT_EQ(form.windowTitle(), c.opened.isEmpty() ? QStringLiteral("미르캐드[*]")
                                                         : QStringLiteral("미르캐드 - one.dxf[*]"));
        EXPECT_EQ(form.editor()->control()->fileName(), c.opened) << c.parameters.size();
    }
}

TEST(frmMiruonCAD, LoadsTheFirstLineOfAHandOverAfterAnsweringIt) {
    TfrmMiruonCAD form({}, nullptr);
    Reports reports(form.editor());
    const QString first = drawing(QStringLiteral("한글 \"도면\" & co.dxf"));
    const QString second = drawing(QStringLiteral("second.dxf"));

    EXPECT_EQ(handOver(form, first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n")), 1);
    EXPECT_EQ(reports.loads(), QStringList()) << "the sender has its answer before the load";
    EXPECT_TRUE(testenv::waitUntil([&] { return !reports.loads().isEmpty(); }));
    EXPECT_EQ(reports.loads(), QStringList{first + QStringLiteral(" ok")});

    EXPECT_EQ(handOver(form, second + QStringLiteral("\n")), 1) << "LF alone breaks a line";
    EXPECT_TRUE(testenv::waitUntil([&] { return reports.loads().size() == 2; }));
    EXPECT_EQ(reports.loads().last(), second + QStringLiteral(" ok"));
}

TEST(frmMiruonCAD, RefusesItsOwnHandOversAndIgnoresEmptyOnesAndOtherKinds) {
    TfrmMiruonCAD form({}, nullptr);
    Reports reports(form.editor());
    const QString path = drawing(QStringLiteral("a.dxf")) + QStringLiteral("\r\n");
    EXPECT_EQ(handOver(form, path, form.handle()), 0);
    EXPECT_EQ(handOver(form, path, platform::kNoWindow, 103), 0);
    EXPECT_EQ(handOver(form, QString()), 1);
    settle();
    EXPECT_EQ(reports.loads(), QStringList());
}

TEST(frmMiruonCAD, AHandOverTheControlCannotOpenShowsTheErrorBoxAndTheWindowStays) {
    TfrmMiruonCAD form({}, nullptr);
    form.show();
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle() + u'|' + box->text();
            box->accept();
        }
    });
    closer.start(20);
    const QString missing = testenv::root() + QStringLiteral("/missing.dxf");
    EXPECT_EQ(handOver(form, missing + QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(testenv::waitUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.startsWith(QCoreApplication::applicationName() + u'|'))
        << "the program's name as title: " << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("missing.dxf"))) << shown.toStdString();
    EXPECT_TRUE(form.isVisible());
}

TEST(frmMiruonCAD, TheUserNotificationShowsAndMaximisesTheWindow) {
    AppInstances instances(QStringLiteral("mrcad"));
    ASSERT_TRUE(instances.CheckInstance(1));
    TfrmMiruonCAD form({}, &instances);
    ASSERT_FALSE(form.isVisible());

    instances.UserNotify(2);  // consumed, and nothing happens
    settle();
    EXPECT_FALSE(form.isVisible());

    instances.UserNotify(1);
    EXPECT_TRUE(testenv::waitUntil([&] { return form.isVisible() && form.isMaximized(); }));
}

TEST(frmMiruonCAD, ADrawingNestedWithoutEndHandedOverLeavesTheOpenOneAsItWas) {
    const QString open = drawing(QStringLiteral("open.dxf"));
    TfrmMiruonCAD form({open}, nullptr);
    form.show();
    cad::CadEditor& control = *form.editor()->control();
    ASSERT_EQ(control.fileName(), open);
    const size_t entities = control.document().modelSpace().size();
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start(20);
    const QString deep =
        fixtures::writeDeeplyNested(testenv::root() + QStringLiteral("/drawings/deep.dxf"), 20000);
    EXPECT_EQ(handOver(form, deep + QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(testenv::waitUntil([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_TRUE(shown.contains(QStringLiteral("deep.dxf")) &&
                shown.contains(QStringLiteral("1000단계")))
        << shown.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(control.fileName(), open);
    EXPECT_EQ(control.document().modelSpace().size(), entities);
}
