// Paints the viewer's icons: every picture at 16 and 24 pixels into <folder>/16 and <folder>/24,
// and the resource file <folder>/actions.qrc that lists them. Run it again whenever the set
// changes:
//     make-viewer-icons viewer/icons
// With --sheet FILE it also writes a sheet of the whole set at both sizes on a light and a dark
// background, for reviewing them side by side.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include "tools/iconpainter/IconCanvas.h"
#include "tools/iconpainter/ViewerIcons.h"

namespace {

constexpr int kSizes[] = {16, 24};

bool writeIcons(const std::vector<ViewerIcon>& icons, const QDir& folder) {
    bool written = true;
    QString qrc = QStringLiteral(
        "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
        "<qresource prefix=\"/mrcad/actions\">\n");
    for (const int size : kSizes) {
        const QString sub = QString::number(size);
        if (!folder.mkpath(sub))
            return false;
        for (const ViewerIcon& icon : icons) {
            IconCanvas canvas(size);
            icon.draw(canvas);
            const QString file = sub + u'/' + icon.name + QStringLiteral(".png");
            if (!canvas.image().save(folder.filePath(file), "PNG")) {
                QTextStream(stderr) << "make-viewer-icons: cannot write " << file << '\n';
                written = false;
            }
            qrc += QStringLiteral("    <file>%1</file>\n").arg(file);
        }
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    QSaveFile out(folder.filePath(QStringLiteral("actions.qrc")));
    return written && out.open(QIODevice::WriteOnly) && out.write(qrc.toUtf8()) >= 0 &&
           out.commit();
}

bool writeSheet(const std::vector<ViewerIcon>& icons, const QString& path) {
    constexpr int kCell = 32;
    constexpr int kZoom = 4;
    const int columns = int(icons.size());
    QImage sheet(columns * kCell, 4 * kCell + 2 * 24 * kZoom, QImage::Format_ARGB32);
    sheet.fill(QColor(0xF3, 0xF4, 0xF6));
    QPainter painter(&sheet);
    painter.fillRect(0, 2 * kCell, sheet.width(), 2 * kCell, QColor(0x2B, 0x2F, 0x36));
    for (int i = 0; i < columns; ++i) {
        for (int row = 0; row < 4; ++row) {
            const int size = kSizes[row % 2];
            IconCanvas canvas(size);
            icons[size_t(i)].draw(canvas);
            painter.drawImage(i * kCell + (kCell - size) / 2, row * kCell + (kCell - size) / 2,
                              canvas.image());
        }
    }
    // The first icons again, magnified, to check their pixels.
    for (int i = 0; i < columns && (i + 1) * 24 * kZoom <= sheet.width(); ++i) {
        for (int row = 0; row < 2; ++row) {
            IconCanvas canvas(kSizes[row]);
            icons[size_t(i)].draw(canvas);
            painter.drawImage(QRect(i * 24 * kZoom, 4 * kCell + row * 24 * kZoom,
                                    kSizes[row] * kZoom, kSizes[row] * kZoom),
                              canvas.image());
        }
    }
    return sheet.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    // Painting needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString sheet;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--sheet")); at >= 0) {
        sheet = arguments.value(at + 1);
        arguments.remove(at, 2);
    }
    if (arguments.size() != 1) {
        QTextStream(stderr) << "usage: make-viewer-icons <icon folder> [--sheet FILE]\n";
        return 2;
    }
    const std::vector<ViewerIcon> icons = viewerIcons();
    bool ok = writeIcons(icons, QDir(arguments[0]));
    if (!sheet.isEmpty())
        ok &= writeSheet(icons, sheet);
    return ok ? 0 : 1;
}
