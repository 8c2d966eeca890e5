// Paints the pictures of the default skin (Skin/Default): the login window's frame atlas, the
// three picture buttons of the login window and the popup notifier's look. Run it again
// whenever the look changes:
//     make-default-skin Skin/Default
// It prints the frame pieces' rectangles in the atlas, as Default.xml lists them, and the
// notifier's look as TaskbarNotifier.xml lists it.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include "tools/skinpainter/ButtonPainter.h"
#include "tools/skinpainter/FramePainter.h"
#include "tools/skinpainter/NotifierPainter.h"

namespace {

// The template's button sizes at the dialog's base units (7 × 13 pixels per 4 × 8 units);
// the LOGIN button lines up with the edit boxes above it.
constexpr int kLoginWidth = 383;
constexpr int kLoginHeight = 48;
constexpr int kSmallWidth = 142;
constexpr int kSmallHeight = 36;

bool Save(const QImage& image, const QDir& folder, const QString& name) {
    if (image.save(folder.filePath(name), "PNG"))
        return true;
    QTextStream(stderr) << "make-default-skin: cannot write " << folder.filePath(name) << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: make-default-skin <skin folder>\n";
        return 2;
    }
    QDir folder(arguments[1]);
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    const FramePainter frame;
    bool saved = Save(frame.atlas(), folder, QStringLiteral("Frame.png"));
    saved &= Save(ButtonPainter(ButtonPainter::Kind::Primary, kLoginWidth, kLoginHeight,
                                QStringLiteral("로그인"))
                      .paint(),
                  folder, QStringLiteral("LoginButton.png"));
    saved &= Save(ButtonPainter(ButtonPainter::Kind::Secondary, kSmallWidth, kSmallHeight,
                                QStringLiteral("회원가입"))
                      .paint(),
                  folder, QStringLiteral("RegisterButton.png"));
    saved &= Save(ButtonPainter(ButtonPainter::Kind::Secondary, kSmallWidth, kSmallHeight,
                                QStringLiteral("비밀번호 찾기"))
                      .paint(),
                  folder, QStringLiteral("FindIdButton.png"));
    saved &= Save(NotifierPainter().paint(), folder, QStringLiteral("TaskbarNotifier.png"));

    QTextStream out(stdout);
    for (const auto& [name, rect] : frame.pieces())
        out << QStringLiteral(
                   "<Part Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\"/>\n")
                   .arg(name)
                   .arg(rect.x())
                   .arg(rect.y())
                   .arg(rect.width())
                   .arg(rect.height());
    const auto rect = [](const char* element, const QRect& area) {
        return QStringLiteral("<%1 Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\"/>\n")
            .arg(QLatin1String(element))
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height());
    };
    out << QStringLiteral(
               "<TaskbarNotifier Image=\"TaskbarNotifier.png\" Width=\"%1\" "
               "Height=\"%2\">\n")
               .arg(NotifierPainter::kWidth)
               .arg(NotifierPainter::kHeight)
        << rect("CloseButton", NotifierPainter::closeButton())
        << rect("Title", NotifierPainter::title()) << rect("Message", NotifierPainter::message());
    return saved ? 0 : 1;
}
