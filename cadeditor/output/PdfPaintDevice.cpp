/*
 * Owns the file, the fonts and the paint engine of one document and keeps what outlives a page:
 * the list of page objects and the image and alpha objects already written, so that later uses
 * share them. The engine writes the pages through it while a painter is active. Only after that
 * can finish write the fonts, the page tree and the catalog, since these depend on everything the
 * pages used.
 */
#include "cadeditor/output/PdfPaintDevice.h"

#include <QImage>

#include "cadeditor/output/PdfFonts.h"
#include "cadeditor/output/PdfPaintEngine.h"

namespace cad::pdf {

PdfPaintDevice::PdfPaintDevice(const QString& path, QSizeF pagePoints, int resolution)
    : m_file(std::make_unique<PdfFile>(path)),
      m_fonts(std::make_unique<PdfFonts>()),
      m_page(pagePoints),
      m_resolution(std::max(1, resolution)) {
    m_engine = std::make_unique<PdfPaintEngine>(*this);
    // Each page names its parent when it is written, long before the list of pages is complete, so
    // the number of the tree is reserved here and filled in by finish.
    m_pagesObject = m_file->reserve();
}

PdfPaintDevice::~PdfPaintDevice() = default;

bool PdfPaintDevice::isOpen() const {
    return m_file->isOpen() && !m_file->failed();
}

QPaintEngine* PdfPaintDevice::paintEngine() const {
    return m_engine.get();
}

void PdfPaintDevice::newPage() {
    if (m_engine->isActive())
        m_engine->newPage();
}

void PdfPaintDevice::newPage(QSizeF pagePoints) {
    if (!m_engine->isActive())
        return;
    // The order matters: finishPage puts m_page into the old page's MediaBox, and startPage takes
    // the new height to flip the y axis.
    m_engine->finishPage();
    m_page = pagePoints;
    m_engine->startPage();
}

int PdfPaintDevice::metric(PaintDeviceMetric metric) const {
    // Device units per point: a page 595 points wide at 600 dpi is 595 * 600 / 72, rounded to 4958
    // units, and 210 mm.
    const double pixels = m_resolution / 72.0;
    switch (metric) {
        case PdmWidth:
            return qRound(m_page.width() * pixels);
        case PdmHeight:
            return qRound(m_page.height() * pixels);
        case PdmWidthMM:
            return qRound(m_page.width() * 25.4 / 72);
        case PdmHeightMM:
            return qRound(m_page.height() * 25.4 / 72);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_resolution;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

int PdfPaintDevice::alphaState(int strokeAlpha, int fillAlpha) {
    // Keyed by the integer alphas, so equal pairs always meet in one object; 128 is written as
    // 0.502.
    const auto key = std::make_pair(strokeAlpha, fillAlpha);
    if (auto it = m_alphaStates.find(key); it != m_alphaStates.end())
        return it->second;
    const int object = m_file->reserve();
    m_file->writeObject(object, "<</Type/ExtGState/CA " +
                                    QByteArray::number(strokeAlpha / 255.0, 'f', 3) + "/ca " +
                                    QByteArray::number(fillAlpha / 255.0, 'f', 3) + ">>");
    m_alphaStates.emplace(key, object);
    return object;
}

// RGB samples, with the alpha channel as a soft mask where the image has one. One object
// for every use of the same image.
int PdfPaintDevice::imageObject(const QImage& image) {
    if (auto it = m_images.constFind(image.cacheKey()); it != m_images.constEnd())
        return *it;
    const int width = image.width(), height = image.height();
    const QByteArray size =
        "/Width " + QByteArray::number(width) + "/Height " + QByteArray::number(height);
    int mask = 0;
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        std::string samples;
        samples.reserve(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            samples.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), width);
        // The mask goes first because the image's dictionary refers to its number; 0 stands for no
        // mask.
        mask = m_file->reserve();
        m_file->writeStream(
            mask,
            "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceGray/BitsPerComponent 8",
            std::move(samples));
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string samples;
    samples.reserve(size_t(width) * height * 3);
    // Copied row by row, since QImage pads its scan lines to four bytes while PDF samples run on
    // without such padding: five RGB pixels take 15 bytes here but 16 in the image.
    for (int y = 0; y < height; ++y)
        samples.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), size_t(width) * 3);
    const int object = m_file->reserve();
    m_file->writeStream(object,
                        "/Type/XObject/Subtype/Image" + size +
                            "/ColorSpace/DeviceRGB/BitsPerComponent 8" +
                            (mask ? "/SMask " + QByteArray::number(mask) + " 0 R" : QByteArray()),
                        std::move(samples));
    m_images.insert(image.cacheKey(), object);
    return object;
}

bool PdfPaintDevice::finish(const PdfFile::Info& info) {
    if (m_engine->isActive())
        return false;  // the painter must have ended
    // The pages refer to the fonts by reserved numbers; the subsets can be written only now that
    // no page can add a glyph.
    m_fonts->writeAll(*m_file);
    QByteArray kids;
    for (int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    m_file->writeObject(m_pagesObject, "<</Type/Pages/Kids[" + kids + "]/Count " +
                                           QByteArray::number(qsizetype(m_pages.size())) + ">>");
    const int catalog = m_file->reserve();
    m_file->writeObject(catalog,
                        "<</Type/Catalog/Pages " + QByteArray::number(m_pagesObject) + " 0 R>>");
    return m_file->finish(catalog, info);
}

}  // namespace cad::pdf
