// Paints the conversion window's pictures into a folder (viewer/convert/pictures, which the
// viewer carries as resources). Run it again whenever their look changes:
//     make-convert-pictures viewer/convert/pictures

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include "tools/convertpainter/ConvertPictures.h"
#include "tools/convertpainter/GifWriter.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: make-convert-pictures <folder>\n";
        return 2;
    }
    QDir folder(arguments[1]);
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    const ConvertPictures pictures;
    bool saved = true;
    const auto save = [&](const QImage& image, const QString& name) {
        if (!image.save(folder.filePath(name), "PNG")) {
            QTextStream(stderr) << "make-convert-pictures: cannot write " << folder.filePath(name)
                                << '\n';
            saved = false;
        }
    };
    save(pictures.background(), QStringLiteral("Background.png"));
    save(pictures.closePicture(), QStringLiteral("Close.png"));
    save(pictures.cancelButton(false), QStringLiteral("Cancel.png"));
    save(pictures.cancelButton(true), QStringLiteral("CancelHover.png"));
    save(pictures.failedBackground(), QStringLiteral("BackgroundFailed.png"));
    save(pictures.failedPicture(), QStringLiteral("Failed.png"));
    save(pictures.closeButton(false), QStringLiteral("CloseButton.png"));
    save(pictures.closeButton(true), QStringLiteral("CloseButtonHover.png"));
    const QString gif = folder.filePath(QStringLiteral("Converting.gif"));
    if (!GifWriter(pictures.animationFrames(), ConvertPictures::kFrameDelay).save(gif)) {
        QTextStream(stderr) << "make-convert-pictures: cannot write " << gif << '\n';
        saved = false;
    }
    return saved ? 0 : 1;
}
