#pragma once

// The drawing's named tables: layers, line types, text styles, blocks and layouts.

#include <cstdint>
#include <vector>

#include <QString>

#include "cadeditor/document/Entities.h"

namespace cad {

struct Layer {
    QString name;
    EntityColor color{7, false, 0};
    int32_t linetype = -1;  // index into the line types, -1 continuous
    int16_t lineweight = Entity::kLineweightDefault;
    bool on = true;
    bool frozen = false;
    bool locked = false;
    bool plot = true;
    int otherFlags = 0;  // DXF 70 beyond frozen and locked (16 xref-dependent, ...)
    uint64_t handle = 0;
    CopyPtr<RawGroups> residue;
    bool fromXref = false;  // brought in by an external reference: not the drawing's own

    bool visible() const { return on && !frozen; }
    // On paper: the plot flag on, and not Defpoints, the layer of dimensions' definition points.
    bool plotted() const {
        return plot && name.compare(QLatin1String("Defpoints"), Qt::CaseInsensitive) != 0;
    }
};

// One element of a line type's pattern: a dash (positive), a gap (negative) or a dot (0), and
// for complex line types the text or shape drawn at its start.
struct LinetypeElement {
    double length = 0.0;
    int flags = 0;          // DXF 74: 1 rotation is absolute, 2 a text, 4 a shape
    int shape = 0;          // 75: the shape's number, or the text's index
    uint64_t style = 0;     // 340: the text style (or shape file)
    double scale = 1.0;     // 46
    double rotation = 0.0;  // 50, degrees
    Point2 offset;          // 44, 45
    QString text;           // 9

    bool hasText() const { return (flags & 2) != 0; }
    bool hasShape() const { return (flags & 4) != 0; }
};

struct Linetype {
    QString name;
    QString description;
    std::vector<double> dashes;  // drawing units; positive dash, negative gap, 0 dot
    double patternLength = 0.0;
    std::vector<LinetypeElement> elements;  // what dashes holds, with text and shapes
    int flags = 0;
    uint64_t handle = 0;
    CopyPtr<RawGroups> residue;
    bool fromXref = false;
};

struct TextStyle {
    QString name;
    QString fontFile;  // "txt", "romans.shx", "arial.ttf", ...
    QString bigFontFile;
    double fixedHeight = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    int flags = 0;
    int generationFlags = 0;  // 71
    double lastHeight = 2.5;  // 42
    uint64_t handle = 0;
    CopyPtr<RawGroups> residue;
    bool fromXref = false;
};

struct Block {
    QString name;
    Point2 base;
    int flags = 0;  // DXF 70: 1 anonymous, 4 xref, ...
    QString xrefPath;
    QString description;
    EntityList entities;
    // Its three records in the file: BLOCK_RECORD, BLOCK and ENDBLK.
    SubRecord record, begin, end;
    uint64_t layout = 0;  // the record's 340
    bool fromXref = false;
    // An external reference's drawing, loaded into entities (never written: the file keeps the
    // reference only).
    bool xrefLoaded = false;
    mutable Box extentsCache;
    mutable bool extentsValid = false;

    bool isXref() const { return (flags & 4) != 0; }

    // R12 names them $MODEL_SPACE and $PAPER_SPACE.
    bool isPaperSpace() const {
        return name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) ||
               name.compare(QLatin1String("$PAPER_SPACE"), Qt::CaseInsensitive) == 0;
    }
    bool isModelSpace() const {
        return name.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("$MODEL_SPACE"), Qt::CaseInsensitive) == 0;
    }
    // The paper layout whose entities the entities section holds.
    bool isActivePaperSpace() const {
        return name.compare(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("$PAPER_SPACE"), Qt::CaseInsensitive) == 0;
    }
};

// A paper layout: a named sheet whose entities live in its block ("*Paper_Space", ...).
struct Layout {
    QString name;
    int32_t block = -1;
    int tabOrder = 0;
    uint64_t handle = 0;  // its LAYOUT object, kept with the file's objects
    // The page setup (AcDbPlotSettings), in millimetres where the file says so.
    QString paperName;
    double paperWidth = 0.0, paperHeight = 0.0;           // 44, 45
    double marginLeft = 0.0, marginBottom = 0.0;          // 40, 41
    double marginRight = 0.0, marginTop = 0.0;            // 42, 43
    Point2 plotOrigin;                                    // 46, 47
    Point2 windowMin, windowMax;                          // 48/49, 140/141
    double scaleNumerator = 1.0, scaleDenominator = 1.0;  // 142, 143
    int plotFlags = 0;                                    // 70
    int paperUnits = 1;                                   // 72: 0 inches, 1 millimetres, 2 pixels
    int rotation = 0;                                     // 73: 0, 1 (90°), 2, 3
    int plotType = 5;                                     // 74
    Point2 limitsMin, limitsMax;                          // 10/20, 11/21 (AcDbLayout)
};

}  // namespace cad
