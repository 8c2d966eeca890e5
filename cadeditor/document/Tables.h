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

    bool visible() const { return on && !frozen; }
};

struct Linetype {
    QString name;
    QString description;
    std::vector<double> dashes;  // drawing units; positive dash, negative gap, 0 dot
    double patternLength = 0.0;
};

struct TextStyle {
    QString name;
    QString fontFile;  // "txt", "romans.shx", "arial.ttf", ...
    QString bigFontFile;
    double fixedHeight = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    int flags = 0;
};

struct Block {
    QString name;
    Point2 base;
    int flags = 0;  // DXF 70: 1 anonymous, 4 xref, ...
    QString xrefPath;
    EntityList entities;
    mutable Box extentsCache;
    mutable bool extentsValid = false;

    bool isPaperSpace() const {
        return name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive);
    }
    bool isModelSpace() const {
        return name.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0;
    }
};

// A paper layout: a named sheet whose entities live in its block ("*Paper_Space", ...).
struct Layout {
    QString name;
    int32_t block = -1;
    int tabOrder = 0;
};

}  // namespace cad
