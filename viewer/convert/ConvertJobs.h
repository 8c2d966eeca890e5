#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "viewer/convert/DrawingConversion.h"

// What mrcad-convert is asked to do, from its arguments: pairs of a drawing and its PDF; a
// folder of drawings and the folder for their PDFs; or a drawing and a folder for its PDF.
struct ConvertJob {
    QString drawing;
    QString pdf;
};

struct ConvertPlan {
    bool help = false;
    bool version = false;
    ConvertOptions options;  // --confine, --page
    QString usageError;      // the arguments are wrong: nothing is converted
    std::vector<ConvertJob> jobs;
    QStringList failures;  // pairs that cannot be converted, each said in a line
};

// The options are "--help", "--version", "--confine", "--page SIZE" (or "--page=SIZE") and
// "--" (after which nothing is an option). Folders of PDFs are made when missing; the drawings
// of a folder are its *.dwg and *.dxf files (any case, not those of its subfolders), in the
// order of their names. A PDF whose name does not end in ".pdf", or where a drawing is, is a
// mistake in the arguments: nothing is converted.
ConvertPlan PlanConversions(const QStringList& arguments);

QString ConvertUsage();
