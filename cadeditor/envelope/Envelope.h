#pragma once

#include <optional>

#include <QString>

#include "cadeditor/envelope/CommandRegistry.h"
#include "cadeditor/envelope/Report.h"

namespace cad {

// The <ExportParams> of a <save>: where and how to export.
struct ExportParams {
    QString fileName;
    QString format;        // ".pdf", ".dxf"
    double pageWidth = 0;  // PDF points; 0 takes the drawing's proportions on an A4 side
    double pageHeight = 0;
    QString author;
    QString title;
    int layoutExportMode = 0;
};

// What the instructions of an envelope are carried out by.
class EnvelopeHandler {
public:
    virtual ~EnvelopeHandler() = default;
    virtual CommandResult command(const CommandCall& call) = 0;
    virtual CommandResult load(const QString& fileName) = 0;
    // <save/> saves where the drawing came from; <save file=".."/> saves a DXF there;
    // <save><ExportParams .../></save> exports.
    virtual CommandResult save(const QString& fileName,
                               const std::optional<ExportParams>& params) = 0;
    virtual CommandResult signToEvent(const QString& event, bool enabled) = 0;
};

// Reads an XML envelope (root "cadeditor", version 2) and carries out its instructions in
// document order: command (with a following "on"/"off" element as its switch), load, save
// and signtoevent. It stops at the first instruction that fails; the report holds one result
// per instruction carried out, the failing one last.
class Envelope {
public:
    struct Outcome {
        Report report;
        bool failed = false;
        QString error;
    };

    static Outcome process(const QString& xml, EnvelopeHandler& handler);
};

}  // namespace cad
