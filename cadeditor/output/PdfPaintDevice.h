#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QHash>
#include <QPaintDevice>
#include <QSizeF>

#include "cadeditor/output/PdfFile.h"

namespace cad::pdf {

class PdfFonts;
class PdfPaintEngine;

// A PDF file to paint into with QPainter, page after page: paths stay paths (m/l/c/re with
// S/f/B), pens keep their widths, caps, joins and dash arrays, texts stay text in embedded
// subsets of their fonts, images become deflated image objects. Device units are 1/resolution
// inch with y down, as on a printer; pages are of the size given for each, in points.
class PdfPaintDevice : public QPaintDevice {
public:
    PdfPaintDevice(const QString& path, QSizeF pagePoints, int resolution);
    ~PdfPaintDevice() override;

    bool isOpen() const;  // false when the file could not be made
    void newPage();       // while a painter is active on the device
    // A page of its own size; the painter's viewport and window are the caller's to set.
    void newPage(QSizeF pagePoints);
    // After the painter has ended: the fonts, the page tree and the information; false when
    // anything could not be written.
    bool finish(const PdfFile::Info& info);

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PdfPaintEngine;
    int imageObject(const QImage& image);
    int alphaState(int strokeAlpha, int fillAlpha);  // alphas of 0..255
    void pageWritten(int pageObject) { m_pages.push_back(pageObject); }

    std::unique_ptr<PdfFile> m_file;
    std::unique_ptr<PdfFonts> m_fonts;
    std::unique_ptr<PdfPaintEngine> m_engine;
    QSizeF m_page;
    int m_resolution;
    int m_pagesObject = 0;
    std::vector<int> m_pages;
    QHash<qint64, int> m_images;
    std::map<std::pair<int, int>, int> m_alphaStates;
};

}  // namespace cad::pdf
