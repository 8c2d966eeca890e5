/*
 * Asks for one path in a modal QFileDialog whose file kinds and column widths are adjusted.
 * chooseFile sets the mode and starting place, fits the columns once before the dialog opens and
 * again whenever its file system model has loaded a folder. The list and the side bar are found by
 * the object names Qt gives them inside its dialog, and a part that is not found is left as it is.
 */
#include "cadeditor/panels/FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QTreeView>

namespace cad {

namespace {

// The kind of a file as the dialog's "형식" column shows it.
class KoreanFileKinds : public QFileIconProvider {
public:
    // A drive's root is also a directory, so it has to be tested first. The lookup ignores case:
    // "PLAN.DXF" gives "DXF 도면". An unlisted suffix is shown in capitals, "a.bak" as "BAK 파일", and
    // a name without one is just "파일".
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("드라이브");
        if (info.isDir())
            return QStringLiteral("폴더");
        static const QHash<QString, QString> kinds = {
            {QStringLiteral("dxf"), QStringLiteral("DXF 도면")},
            {QStringLiteral("dwg"), QStringLiteral("DWG 도면")},
            {QStringLiteral("pdf"), QStringLiteral("PDF 문서")},
            {QStringLiteral("png"), QStringLiteral("PNG 그림")},
            {QStringLiteral("jpg"), QStringLiteral("JPEG 그림")},
            {QStringLiteral("jpeg"), QStringLiteral("JPEG 그림")},
            {QStringLiteral("bmp"), QStringLiteral("BMP 그림")},
            {QStringLiteral("gif"), QStringLiteral("GIF 그림")},
            {QStringLiteral("tif"), QStringLiteral("TIFF 그림")},
            {QStringLiteral("tiff"), QStringLiteral("TIFF 그림")},
            {QStringLiteral("txt"), QStringLiteral("텍스트 문서")},
        };
        const QString suffix = info.suffix().toLower();
        if (const auto kind = kinds.find(suffix); kind != kinds.end())
            return *kind;
        return suffix.isEmpty() ? QStringLiteral("파일")
                                : QStringLiteral("%1 파일").arg(info.suffix().toUpper());
    }
};

// Columns as wide as their texts, the name taking what is left; the places at the side as wide
// as their names.
void fitColumns(QFileDialog& dialog) {
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // The last column would otherwise stretch too and share the spare width with the name
        // column.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        // The hint is not positive when there is nothing to measure, and the width is then left
        // alone. Names 120 pixels wide in a 1 pixel frame give a minimum of 120 + 2 + 8 = 130.
        const int names = places->sizeHintForColumn(0);
        if (names > 0)
            places->setMinimumWidth(names + 2 * places->frameWidth() + 8);
    }
}

}  // namespace

QString chooseFile(QWidget* parent, const QString& title, const QString& start,
                   const QString& filter, bool save) {
    QFileDialog dialog(parent, title, QString(), filter);
    KoreanFileKinds kinds;
    // The dialog keeps only a pointer to the provider, so the provider has to live until exec()
    // returns.
    dialog.setIconProvider(&kinds);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Saving may start from a folder, which is only opened, or from a file, whose name is also
        // filled in.
        if (QFileInfo(start).isDir())
            dialog.setDirectory(start);
        else
            dialog.selectFile(start);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(start);
    }
    // Folders are read in the background, so their texts can arrive after the first fit. The
    // dialog is also the connection's context, which ends the connection along with the dialog the
    // lambda refers to.
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                         [&dialog] { fitColumns(dialog); });
    fitColumns(dialog);
    // Wide enough for the columns of a folder of drawings, within the screen.
    QSize size(860, 520);
    // On a screen with 800 × 600 available the bound is 720 × 540, so the dialog becomes 720 ×
    // 520. Without a parent no bound is applied.
    if (const QScreen* screen = parent ? parent->screen() : nullptr)
        size = size.boundedTo(screen->availableSize() * 0.9);
    dialog.resize(size);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace cad
