#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <vector>

#include "cadeditor/document/Document.h"
#include "cadeditor/output/PageSetup.h"

class QSettings;

namespace cad {

// What the member chose to print and how, as the print dialog sets it; all but the window and
// the layout are kept between starts.
struct PrintChoices {
    enum class Area { Extents, View, Window, Layout };
    enum class Orientation { Automatic, Portrait, Landscape };

    Area area = Area::Extents;
    Box window;       // the view's or the picked window, in the space's drawing units
    int layout = -1;  // Area::Layout: which paper layout
    bool fit = true;
    double unitsPerMm = 1.0;  // not fitted: drawing units on a millimetre of paper (1:N)
    QString paper;            // a paper's key ("A4", "Letter"), empty: automatic
    Orientation orientation = Orientation::Automatic;
    bool monochrome = false;

    void load(const QSettings& settings);
    void save(QSettings& settings) const;
};

// A page to print: the space, its paper and how the space lands on it.
struct PrintPage {
    int space = -1;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    PaperPage paper;
    bool monochrome = false;
};

// The papers the print dialog offers, and one of them by its key (invalid when unknown).
const std::vector<QPageSize::PageSizeId>& printPapers();
QPageSize paperNamed(const QString& key);

// The page the choices give in the space on screen (-1 the model space). Automatic paper is
// a layout's page setup, or for the model space the smallest of A4 to A0 that holds the
// drawing at the chosen scale (`fallback` when fitted); automatic orientation follows the
// page setup or the drawing's shape. Margins of the model space's page are 10 mm.
PrintPage planPrint(const Document& document, int space, const PrintChoices& choices,
                    const QPageSize& fallback = QPageSize(QPageSize::A4));

}  // namespace cad
