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
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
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
    return plan;
}

QString ConvertUsage() {
    return QStringLiteral(R"(Usage: mrcad-convert DRAWING PDF [DRAWING PDF ...]
       mrcad-convert FOLDER PDF-FOLDER

Converts DWG and DXF drawings to PDF files as "mrcad DRAWING PDF" does, without a window and
without a display: pages of 1024 x 1024 points, the model space and then every layout, the
author "mrcad". DWG files from R13 to 2018 are read.

  DRAWING PDF         the drawing into that PDF file; when PDF is a folder, into it, named
                      after the drawing with .pdf
  FOLDER PDF-FOLDER   every .dwg and .dxf file of FOLDER (not of its subfolders) into
                      PDF-FOLDER, which is made when missing; a drawing there as both
                      NAME.dwg and NAME.dxf gives NAME.pdf and NAME.dwg.pdf
  --help              this text
  --version           the version of the suite, as the programs' files carry it
  --                  everything after it is a path, also when it begins with "-"

A PDF file that is there is replaced; a failed conversion leaves it as it was. Each drawing
that cannot be converted is one line on standard error, and the others are still converted.
Exit status: 0 when every drawing was converted, 1 when one or more were not, 2 for a
mistake in the arguments.
)");
}
