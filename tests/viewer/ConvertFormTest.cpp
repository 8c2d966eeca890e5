// The conversion window in the test process: its shape, where its pictures lie, and what it
// refuses to do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <tuple>

#include "tests/common/EventWait.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/TinyDrawing.h"
#include "viewer/ConvertForm.h"
#include "viewer/convert/AnimatedPicture.h"
#include "viewer/convert/ConvertFormShape.h"
#include "viewer/convert/ImageButton.h"
#include "viewer/convert/PictureBox.h"

namespace {

// Every error box that comes up while it lives: its text noted, the box closed.
class ErrorBoxes {
public:
    ErrorBoxes() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->accept();
            }
        });
        m_poll.start(20);
    }
    QStringList texts;

private:
    QTimer m_poll;
};

}  // namespace

// GDI's rule for an elliptic region: the pixels whose centres lie inside the ellipse.
TEST(ConvertFormShape, TheEllipseOfACornerHoldsThePixelsWhoseCentresLieInIt) {
    const QRegion ellipse = EllipticRegion(QRect(0, 0, 8, 8));
    const std::vector<std::pair<int, int>> rows = {{2, 6}, {1, 7}, {0, 8}, {0, 8},
                                                   {0, 8}, {0, 8}, {1, 7}, {2, 6}};
    for (int y = 0; y < 8; ++y)
        for (int x = -1; x <= 8; ++x)
            EXPECT_EQ(ellipse.contains(QPoint(x, y)), x >= rows[y].first && x < rows[y].second)
                << x << ", " << y;
    EXPECT_EQ(ellipse.boundingRect(), QRect(0, 0, 8, 8));
}

TEST(ConvertFormShape, TheWindowsMaskIsItsRectangleWithThreePixelsCutFromEachCorner) {
    TConvertForm form({});
    ASSERT_EQ(form.size(), QSize(219, 233));
    const QRegion mask = form.mask();

    struct Corner {
        int x, y;
        bool in;
    };
    // Each corner as seen from outside: the corner pixel and its two neighbours along the
    // edges are cut; the next ones along the edges and the one inside are the window's.
    const std::vector<Corner> table = {
        {0, 0, false},     {1, 0, false},     {0, 1, false},    {2, 0, true},     {0, 2, true},
        {1, 1, true},      {4, 4, true},      {218, 0, false},  {217, 0, false},  {218, 1, false},
        {216, 0, true},    {218, 2, true},    {217, 1, true},   {0, 232, false},  {1, 232, false},
        {0, 231, false},   {2, 232, true},    {0, 230, true},   {1, 231, true},   {218, 232, false},
        {217, 232, false}, {218, 231, false}, {216, 232, true}, {218, 230, true}, {217, 231, true},
        {109, 0, true},    {0, 116, true},    {218, 116, true}, {109, 232, true}, {219, 116, false},
        {109, 233, false},
    };
    for (const Corner& c : table)
        EXPECT_EQ(mask.contains(QPoint(c.x, c.y)), c.in) << c.x << ", " << c.y;
    int outside = 0;
    for (int y = 0; y < 233; ++y)
        for (int x = 0; x < 219; ++x)
            outside += !mask.contains(QPoint(x, y));
    EXPECT_EQ(outside, 12) << "nothing but the corners is cut";
}

TEST(ConvertForm, ABorderlessFixedWindowAboveOthersWithItsPicturesInPlace) {
    TConvertForm form({});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("PDF로 변환중..."));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.minimumSize(), QSize(219, 233));
    EXPECT_EQ(form.maximumSize(), QSize(219, 233));
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form.font().pixelSize(), 11);

    // Each picture is painted for its place.
    const std::vector<std::tuple<const char*, QRect, QStringList>> places = {
        {"imgBackground", QRect(0, 0, 219, 233), {QStringLiteral("Background.png")}},
        {"imgClose", QRect(189, 13, 20, 19), {QStringLiteral("Close.png")}},
        {"aniConverting", QRect(43, 32, 133, 133), {QStringLiteral("Converting.gif")}},
        {"btnCancel",
         QRect(63, 183, 94, 27),
         {QStringLiteral("Cancel.png"), QStringLiteral("CancelHover.png")}},
    };
    for (const auto& [name, place, pictures] : places) {
        const QWidget* widget = form.findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_EQ(widget->geometry(), place) << name;
        for (const QString& picture : pictures)
            EXPECT_EQ(QImage(QStringLiteral(":/convert/") + picture).size(), place.size())
                << picture.toStdString();
    }
    const auto* animation = form.findChild<AnimatedPicture*>(QStringLiteral("aniConverting"));
    EXPECT_GE(animation->frameCount(), 12);
}

// Off X11 QMovie plays the animation on the window's thread, from its first frame on.
TEST(ConvertForm, TheAnimationPlaysFromTheStart) {
    TConvertForm form({});
    auto* animation = form.findChild<AnimatedPicture*>(QStringLiteral("aniConverting"));
    EXPECT_EQ(animation->currentFrame(), 0);
    form.show();
    EXPECT_TRUE(testenv::waitUntil([&] { return animation->currentFrame() >= 3; }));
    form.close();
}

// A PDF written over a drawing would lose it: the window stops, shows why and stays, and the
// drawings are as they were.
TEST(ConvertForm, APdfOverADrawingIsRefusedAndTheWindowStopsAndStays) {
    const QString drawing = testenv::root() + QStringLiteral("/same.dxf");
    const QString other = testenv::root() + QStringLiteral("/other drawing.pdf");
    testenv::writeFile(drawing, testenv::kTinyDrawing);
    testenv::writeFile(other, testenv::kTinyDrawing);
    const std::pair<QString, QString> cases[] = {
        {testenv::root() + QStringLiteral("/./same.dxf"),
         QStringLiteral("'same.dxf' PDF 파일을 만들 수 없습니다: 변환할 도면과 같은 파일입니다")},
        {other, QStringLiteral("'other drawing.pdf' PDF 파일을 만들 수 없습니다: 그 자리에 있는 "
                               "도면을 덮어쓰게 됩니다")},
    };
    for (const auto& [pdf, error] : cases) {
        SCOPED_TRACE(pdf.toStdString());
        TConvertForm form({drawing, pdf});
        auto* animation = form.findChild<AnimatedPicture*>(QStringLiteral("aniConverting"));
        ErrorBoxes boxes;
        form.show();
        ASSERT_TRUE(testenv::waitUntil([&] { return animation->isPlaying(); }));
        ASSERT_TRUE(testenv::waitUntil([&] { return !boxes.texts.isEmpty(); }));
        testenv::pumpEvents(300);
        EXPECT_EQ(boxes.texts, QStringList{error});
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.hasFailed());
        EXPECT_FALSE(animation->isPlaying());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("PDF로 변환하지 못했습니다"));
        EXPECT_EQ(testenv::readFile(drawing), testenv::kTinyDrawing);
        EXPECT_EQ(testenv::readFile(other), testenv::kTinyDrawing);
    }
}
