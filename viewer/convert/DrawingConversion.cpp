#include "viewer/convert/DrawingConversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "cadeditor/CadEditor.h"
#include "cadeditor/document/Document.h"
#include "cadeditor/formats/FileSniffer.h"
#include "viewer/CADEditor.h"
#include "viewer/EditorEnvelope.h"
#include "viewer/ReportReader.h"

namespace {

QString pdfLabel(const QString& pdf) {
    const QString name = QFileInfo(pdf).fileName();
    return name.isEmpty() ? pdf : name;
}

}  // namespace

bool IsDrawingFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[1024];
    ssize_t size = -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        size = ::read(fd, head, sizeof head);
    ::close(fd);
    if (size <= 0)
        return false;
    switch (cad::sniffFileKind(head, size_t(size))) {
        case cad::FileKind::Dwg:
        case cad::FileKind::BinaryDxf:
            return true;
        case cad::FileKind::AsciiDxf: {
            // A text that merely starts with a number is no drawing: a DXF's first group
            // opens a section (or ends an empty file).
            const QByteArray text = QByteArray(head, qsizetype(size)).simplified();
            return text.contains("0 SECTION") || text.startsWith("0 EOF") ||
                   text.startsWith("999 ");
        }
        default:
            return false;
    }
}

void RefuseToOverwriteDrawing(const QString& drawing, const QString& pdf) {
    struct stat a {
    }, b{};
    const bool same = ::stat(QFile::encodeName(drawing).constData(), &a) == 0 &&
                      ::stat(QFile::encodeName(pdf).constData(), &b) == 0 && a.st_dev == b.st_dev &&
                      a.st_ino == b.st_ino;
    if (same)
        throw EditorError(
            QStringLiteral("'%1' PDF 파일을 만들 수 없습니다: 변환할 도면과 같은 파일입니다")
                .arg(pdfLabel(pdf))
                .toStdString());
    if (IsDrawingFile(pdf))
        throw EditorError(QStringLiteral("'%1' PDF 파일을 만들 수 없습니다: 그 자리에 있는 "
                                         "도면을 덮어쓰게 됩니다")
                              .arg(pdfLabel(pdf))
                              .toStdString());
}

std::optional<PageChoice> ParsePageChoice(const QString& text) {
    struct Paper {
        const char* name;
        double shortSide, longSide;
    };
    static const Paper papers[] = {
        {"A0", 2384, 3370},   {"A1", 1684, 2384},   {"A2", 1191, 1684},
        {"A3", 842, 1191},    {"A4", 595, 842},     {"A5", 420, 595},
        {"Letter", 612, 792}, {"Legal", 612, 1008}, {"Tabloid", 792, 1224},
    };
    const QString name = text.trimmed();
    for (const Paper& paper : papers)
        if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0)
            return PageChoice{paper.shortSide, paper.longSide, true};
    static const QRegularExpression size(
        QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)\\s*[xX×]\\s*([0-9]+(?:\\.[0-9]+)?)$"));
    const QRegularExpressionMatch match = size.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const double width = match.captured(1).toDouble(), height = match.captured(2).toDouble();
    if (!(width >= 3 && height >= 3 && width <= 14400 && height <= 14400))
        return std::nullopt;
    return PageChoice{width, height, false};
}

QSizeF PageFor(const PageChoice& choice, double width, double height) {
    const bool wide = !(height > width);
    if (choice.width > 0 && choice.height > 0) {
        if (!choice.turnsWithDrawing)
            return {choice.width, choice.height};
        const double shortSide = std::min(choice.width, choice.height);
        const double longSide = std::max(choice.width, choice.height);
        return wide ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
    }
    if (!(width > 0) || !(height > 0))
        return {kDrawingPageSide, kDrawingPageSide};
    // The drawing's proportions, but never narrower than an inch: a drawing of one long line
    // still gets a page a reader can show.
    const double ratio = std::min(width, height) / std::max(width, height);
    const double shortSide = std::max(72.0, std::round(kDrawingPageSide * ratio));
    return wide ? QSizeF(kDrawingPageSide, shortSide) : QSizeF(shortSide, kDrawingPageSide);
}

QStringList ConvertDrawing(TCADEditor& editor, const QString& drawing, const QString& pdf,
                           const ConvertOptions& options) {
    RefuseToOverwriteDrawing(drawing, pdf);
    QStringList notes;
    editor.ProcessXML(
        EnvelopeText(QStringLiteral("<command text=\"ConfineToDrawingFolder\"/>"
                                    "<command text=\"%1\"/>")
                         .arg(options.confine ? QStringLiteral("on") : QStringLiteral("off"))));
    notes << ReadReportNotes(editor.ProcessXML(EnvelopeText(LoadFromFileText(drawing))));
    const cad::Box extents = editor.control()->document().extents();
    const QSizeF page = extents.isEmpty()
                            ? PageFor(options.page, 0, 0)
                            : PageFor(options.page, extents.width(), extents.height());
    notes << ReadReportNotes(
        editor.ProcessXML(EnvelopeText(SaveAsPDFText(pdf, page.width(), page.height()))));
    return notes;
}
