#include "cadeditor/output/PrintService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "cadeditor/output/PageTiling.h"
#include "cadeditor/output/SheetPainter.h"

namespace cad {

namespace {

QString folderOf(const Document& document) {
    return QFileInfo(document.fileName()).absolutePath();
}

double pixelsPerMm(const QPrinter& printer) {
    return printer.resolution() / 25.4;
}

QSizeF printableMm(QPrinter& printer) {
    const QRectF r = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    return r.size();
}

}  // namespace

void PrintService::paintPage(QPainter& painter, const Document& document, const PrintPage& page,
                             double unitsPerMm) {
    paintSheet(painter, document, sheetOnPaper(page.paper, page.space, unitsPerMm), unitsPerMm,
               folderOf(document), false, page.monochrome);
}

QImage PrintService::pageImage(const Document& document, const PrintPage& page, double dpi) {
    const double unitsPerMm = dpi / 25.4;
    const QSize size(qRound(page.paper.paperMm.width() * unitsPerMm),
                     qRound(page.paper.paperMm.height() * unitsPerMm));
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, document, page, unitsPerMm);
    return image;
}

bool PrintService::printPage(QPrinter& printer, const Document& document, const PrintPage& page) {
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(page.pageSize, page.orientation, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintPage(painter, document, page, printer.resolution() / 25.4);
    return painter.end();
}

void PrintService::printTiled(QPrinter& printer, const Document& document, int space,
                              double unitsPerMm) {
    const std::vector<Box> tiles =
        tilePages(sheetExtents(document, space), unitsPerMm, printableMm(printer));
    QPainter painter;
    if (tiles.empty() || !painter.begin(&printer))
        return;
    const QRectF page =
        printer.pageLayout()
            .paintRectPixels(printer.resolution())
            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i > 0)
            printer.newPage();
        paintSheet(painter, document, {space, tiles[i], page, {}}, pixelsPerMm(printer),
                   folderOf(document));
    }
    painter.end();
}

CommandResult PrintService::multipage(QWidget* parent, const Document& document, int space) {
    QPrinter printer(QPrinter::HighResolution);
    const Box extents = sheetExtents(document, space);
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("여러 쪽 인쇄"));
    auto* form = new QFormLayout(&dialog);
    auto* scale = new QDoubleSpinBox(&dialog);
    scale->setRange(0.001, 1e7);
    scale->setDecimals(3);
    const double fitting = extents.isEmpty()
                               ? 1.0
                               : std::max(extents.width() / printableMm(printer).width(),
                                          extents.height() / printableMm(printer).height());
    scale->setValue(std::max(0.001, fitting / 2));
    auto* pages = new QLabel(&dialog);
    auto update = [&] {
        const size_t count = tilePages(extents, scale->value(), printableMm(printer)).size();
        pages->setText(count ? QStringLiteral("%1쪽").arg(count)
                             : QStringLiteral("너무 많은 쪽입니다 (1000쪽까지)"));
    };
    QObject::connect(scale, &QDoubleSpinBox::valueChanged, &dialog, update);
    update();
    form->addRow(QStringLiteral("축척 (용지 1 mm에 든 도면 단위)"), scale);
    form->addRow(QStringLiteral("쪽 수"), pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return CommandResult::success(QStringLiteral("cancelled"));
    QPrintDialog printDialog(&printer, parent);
    if (printDialog.exec() != QDialog::Accepted)
        return CommandResult::success(QStringLiteral("cancelled"));
    printTiled(printer, document, space, scale->value());
    return CommandResult::success();
}

}  // namespace cad
