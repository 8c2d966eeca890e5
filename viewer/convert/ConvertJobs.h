#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What mrcad-convert is asked to do, from its arguments: pairs of a drawing and its PDF; a
// folder of drawings and the folder for their PDFs; or a drawing and a folder for its PDF.
struct ConvertJob {
    QString drawing;
    QString pdf;
};

struct ConvertPlan {
    bool help = false;
    bool version = false;
    QString usageError;  // the arguments are wrong: nothing is converted
    std::vector<ConvertJob> jobs;
    QStringList failures;  // pairs that cannot be converted, each said in a line
};

// "--help", "--version" and "--" (after which nothing is an option) are the only options.
// Folders of PDFs are made when missing; the drawings of a folder are its *.dwg and *.dxf
// files (any case, not those of its subfolders), in the order of their names.
ConvertPlan PlanConversions(const QStringList& arguments);

QString ConvertUsage();
