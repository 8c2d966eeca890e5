#include "viewer/convert/ConvertJobs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// The PDF of a drawing in a folder: the drawing's name with ".pdf" for its last suffix.
QString PdfIn(const QString& folder, const QString& drawing) {
    return QDir(folder).filePath(QFileInfo(drawing).completeBaseName() + QStringLiteral(".pdf"));
}

void PlanFolder(const QString& drawings, const QString& pdfs, ConvertPlan& plan) {
    if (QFileInfo(pdfs).exists() && !QFileInfo(pdfs).isDir()) {
        plan.failures << QStringLiteral(
                             "'%1' 폴더에 PDF를 만들 수 없습니다: 폴더가 아니라 파일입니다")
                             .arg(pdfs);
        return;
    }
    const QFileInfoList found =
        QDir(drawings).entryInfoList({QStringLiteral("*.dxf"), QStringLiteral("*.dwg")},
                                     QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    if (found.isEmpty()) {
        plan.failures << QStringLiteral("'%1' 폴더에 DWG나 DXF 도면이 없습니다").arg(drawings);
        return;
    }
    if (!QDir().mkpath(pdfs)) {
        plan.failures << QStringLiteral("'%1' 폴더를 만들 수 없습니다").arg(pdfs);
        return;
    }
    // A drawing kept both as plan.dwg and plan.dxf: the DXF's PDF is plan.pdf, as before, and
    // the DWG's plan.dwg.pdf, so that neither replaces the other.
    QSet<QString> dxfNames;
    for (const QFileInfo& drawing : found)
        if (drawing.suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0)
            dxfNames.insert(drawing.completeBaseName().toLower());
    for (const QFileInfo& drawing : found) {
        const bool dwg = drawing.suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0;
        const QString pdf = dwg && dxfNames.contains(drawing.completeBaseName().toLower())
                                ? QDir(pdfs).filePath(drawing.fileName() + QStringLiteral(".pdf"))
                                : PdfIn(pdfs, drawing.fileName());
        plan.jobs.push_back({drawing.filePath(), pdf});
    }
}

}  // namespace

ConvertPlan PlanConversions(const QStringList& arguments) {
    ConvertPlan plan;
    QStringList paths;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--confine")) {
            plan.options.confine = true;
        } else if (options && (argument == QLatin1String("--page") ||
                               argument.startsWith(QLatin1String("--page=")))) {
            QString size = argument.mid(7);
            if (argument == QLatin1String("--page")) {
                if (i + 1 == arguments.size()) {
                    plan.usageError = QStringLiteral("--page 뒤에 쪽 크기가 없습니다");
                    return plan;
                }
                size = arguments[++i];
            }
            const std::optional<PageChoice> page = ParsePageChoice(size);
            if (!page) {
                plan.usageError = QStringLiteral(
                                      "'%1'은(는) 쪽 크기가 아닙니다: A4, Letter 같은 용지 "
                                      "이름이나 포인트로 너비x높이(3에서 14400)를 주십시오")
                                      .arg(size);
                return plan;
            }
            plan.options.page = *page;
        } else if (options &&
                   (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            plan.help = true;
        } else if (options && argument == QLatin1String("--version")) {
            plan.version = true;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            plan.usageError = QStringLiteral("모르는 옵션입니다: %1").arg(argument);
            return plan;
        } else {
            paths << argument;
        }
    }
    if (plan.help || plan.version)
        return plan;
    if (paths.isEmpty() || paths.size() % 2 != 0) {
        plan.usageError = paths.isEmpty() ? QStringLiteral("도면과 PDF 파일을 짝지어 주십시오")
                                          : QStringLiteral(
                                                "'%1'의 PDF 파일이 없습니다: 도면과 PDF 파일을 "
                                                "짝지어 주십시오")
                                                .arg(paths.last());
        return plan;
    }
    for (qsizetype i = 0; i < paths.size(); i += 2) {
        const QString& drawing = paths[i];
        const QString& pdf = paths[i + 1];
        if (QFileInfo(drawing).isDir())
            PlanFolder(drawing, pdf, plan);
        else if (QFileInfo(pdf).isDir())
            plan.jobs.push_back({drawing, PdfIn(pdf, drawing)});
        else
            plan.jobs.push_back({drawing, pdf});
    }
    // A PDF over a drawing (or a name a drawing is saved under, such as plan.dxf) would lose
    // what is there: the arguments are taken for a mistake before anything is written.
    for (const ConvertJob& job : plan.jobs) {
        if (!job.pdf.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            plan.usageError =
                QStringLiteral("'%1'에 PDF를 쓰지 않습니다: PDF 파일의 이름은 .pdf로 끝나야 합니다")
                    .arg(job.pdf);
            return plan;
        }
        if (IsDrawingFile(job.pdf)) {
            plan.usageError =
                QStringLiteral("'%1'에 PDF를 쓰지 않습니다: 그 자리에 있는 도면을 덮어쓰게 됩니다")
                    .arg(job.pdf);
            return plan;
        }
    }
    return plan;
}

QString ConvertUsage() {
    return QStringLiteral(
        R"(Usage: mrcad-convert [--confine] [--page SIZE] DRAWING PDF [DRAWING PDF ...]
       mrcad-convert [--confine] [--page SIZE] FOLDER PDF-FOLDER

Converts DWG and DXF drawings to PDF files as "mrcad DRAWING PDF" does, without a window and
without a display: the model space and then every layout, the author "mrcad", on pages of the
drawing's shape (1024 points along its longer side). DWG files from R13 to 2018 are read.

  DRAWING PDF         the drawing into that PDF file; when PDF is a folder, into it, named
                      after the drawing with .pdf
  FOLDER PDF-FOLDER   every .dwg and .dxf file of FOLDER (not of its subfolders) into
                      PDF-FOLDER, which is made when missing; a drawing there as both
                      NAME.dwg and NAME.dxf gives NAME.pdf and NAME.dwg.pdf
  --page SIZE         pages of that size instead: a paper (A0 to A5, Letter, Legal,
                      Tabloid), its longer side along the drawing's, or WIDTHxHEIGHT in
                      points (1/72 inch)
  --confine           for servers converting drawings they do not trust: pictures and
                      external references are read only from the drawing's folder and
                      below (links followed); each one left out is a line on standard error
  --help              this text
  --version           the version of the suite, as the programs' files carry it
  --                  everything after it is a path, also when it begins with "-"

A PDF file that is there is replaced; a failed conversion leaves it as it was. A PDF path
that does not end in .pdf, or where a drawing is, is refused before anything is converted.
Only regular files are read: a picture path naming a FIFO or a device is left out. Each
drawing that cannot be converted is one line on standard error, and the others are still
converted.
Exit status: 0 when every drawing was converted, 1 when one or more were not, 2 for a
mistake in the arguments.
)");
}
