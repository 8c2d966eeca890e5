#include "cadeditor/output/PdfExporter.h"

#include <cstdio>

#include <QFileInfo>
#include <QPainter>

#include "cadeditor/output/PageSetup.h"
#include "cadeditor/output/PdfPaintDevice.h"
#include "cadeditor/output/SheetPainter.h"

namespace cad {

namespace {

// Device units per inch: strokes lie on whole units (1/1200 inch, finer than a printer's
// dot), and an entity smaller than a unit is printed as a dot.
constexpr int kResolution = 1200;
constexpr double kMaxPagePoints = 14400;  // the largest page a PDF reader must take

}  // namespace

std::vector<int> PdfExporter::pagesFor(const Document& document, int mode, int currentSpace) {
    std::vector<int> pages;
    const int layouts = static_cast<int>(document.layouts().size());
    switch (mode) {
        case 1:
            pages.push_back(-1);
            break;
        case 2:
            for (int i = 0; i < layouts; ++i)
                pages.push_back(i);
            if (pages.empty())
                pages.push_back(-1);
            break;
        case 3:
            pages.push_back(-1);
            for (int i = 0; i < layouts; ++i)
                pages.push_back(i);
            break;
        default:
            pages.push_back(currentSpace >= 0 && currentSpace < layouts ? currentSpace : -1);
            break;
    }
    return pages;
}

std::vector<PdfExporter::Page> PdfExporter::plan(const Document& document,
                                                 const ExportParams& params, int currentSpace) {
    const Box model = document.extents();
    QSizeF requested(params.pageWidth, params.pageHeight);
    if (!(requested.width() > 0 && requested.height() > 0)) {
        const bool landscape = model.isEmpty() || model.width() >= model.height();
        requested = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
    }
    // The model page (and a layout without a page setup) is the size asked for, its space's
    // extents fitted within margins of 3 % of the shorter side.
    auto fitted = [&](int space) {
        const QSizeF mm = requested * 25.4 / 72.0;
        const double margin = std::max(
            std::min(mm.width(), mm.height()) * 0.03,
            std::min(18.0, std::min(requested.width(), requested.height()) / 10) * 25.4 / 72.0);
        return Page{space, requested, fittedPaper(mm, margin, sheetExtents(document, space))};
    };
    std::vector<Page> pages;
    for (int space : pagesFor(document, params.layoutExportMode, currentSpace)) {
        if (space < 0) {
            pages.push_back(fitted(space));
            continue;
        }
        // A layout with nothing on it gives no page; one with a page setup its paper.
        const Layout& layout = document.layouts()[space];
        if (document.layoutExtents(layout).isEmpty())
            continue;
        if (const auto paper = layoutPaper(document, layout))
            pages.push_back({space, paper->paperMm * 72.0 / 25.4, *paper});
        else
            pages.push_back(fitted(space));
    }
    // A file holds a page at least: the model space's when every layout asked for is empty.
    if (pages.empty())
        pages.push_back(fitted(-1));
    return pages;
}

bool PdfExporter::exportFile(const Document& document, const ExportParams& params, int currentSpace,
                             QString* error) {
    const QString name = QFileInfo(params.fileName).fileName();
    auto fail = [&](const QString& reason) {
        *error = QStringLiteral("'%1' PDF 파일을 만들 수 없습니다: %2")
                     .arg(name.isEmpty() ? params.fileName : name, reason);
        return false;
    };
    if (params.fileName.isEmpty() || name.isEmpty())
        return fail(QStringLiteral("파일 이름이 없습니다"));
    if (QFileInfo(params.fileName).isDir())
        return fail(QStringLiteral("같은 이름의 폴더가 있습니다"));
    const double width = params.pageWidth, height = params.pageHeight;
    if ((width > 0 || height > 0) &&
        !(width >= 3 && height >= 3 && width <= kMaxPagePoints && height <= kMaxPagePoints))
        return fail(QStringLiteral("쪽 크기 %1 × %2가 3에서 14400 포인트 사이가 아닙니다")
                        .arg(width)
                        .arg(height));
    std::vector<Page> pages = plan(document, params, currentSpace);
    for (Page& page : pages)
        page.points =
            page.points.boundedTo(QSizeF(kMaxPagePoints, kMaxPagePoints)).expandedTo(QSizeF(3, 3));
    const QString partial = params.fileName + QStringLiteral(".part");
    const QString& drawingFile = document.fileName();
    pdf::PdfFile::Info info;
    info.title = params.title.isEmpty() ? QFileInfo(drawingFile).completeBaseName() : params.title;
    info.author = params.author;
    info.creator = info.producer = QStringLiteral("mrcad");
    // Dated as the drawing it shows, so that one drawing always gives the same file.
    const QFileInfo drawing(drawingFile);
    info.created = drawing.exists() ? drawing.lastModified() : QDateTime::currentDateTime();
    bool written = false;
    {
        pdf::PdfPaintDevice device(partial, pages.front().points, kResolution);
        QPainter painter;
        if (!device.isOpen() || !painter.begin(&device)) {
            QFile::remove(partial);
            return fail(QStringLiteral("그 폴더에 파일을 쓸 수 없습니다"));
        }
        const double unitsPerMm = kResolution / 25.4;
        const QString folder = QFileInfo(drawingFile).absolutePath();
        for (size_t i = 0; i < pages.size(); ++i) {
            const Page& page = pages[i];
            if (i > 0) {
                device.newPage(page.points);
                const QRect window(0, 0, device.width(), device.height());
                painter.setViewport(window);
                painter.setWindow(window);
            }
            paintSheet(painter, document, sheetOnPaper(page.paper, page.space, unitsPerMm),
                       unitsPerMm, folder, true);
        }
        written = painter.end() && device.finish(info);
    }
    if (!written || QFileInfo(partial).size() == 0) {
        QFile::remove(partial);
        return fail(QStringLiteral("쓰기에 실패했습니다"));
    }
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(params.fileName).constData()) != 0) {
        QFile::remove(partial);
        return fail(QStringLiteral("파일을 바꿀 수 없습니다"));
    }
    return true;
}

}  // namespace cad
