/*
 * Writes a text DXF drawing straight to disk, one print call per entity, so even a million
 * entities are never held in memory. A fixed preamble defines the WALLS layer and the DOOR block
 * that the entities later refer to by name, then the loop emits the entities and a trailer ends
 * the section and the file. Kind, place and text all follow from the entity's index, so equal
 * counts give equal drawings.
 */
#include "bench/GridDrawing.h"

#include <cmath>
#include <cstdio>

#include <QFile>

void writeGridDrawing(const QString& path, long count) {
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
    // Rounding up makes the square large enough for all entities: a count of 10 gives side 4, with
    // rows of 4, 4 and 2.
    const long side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::fputs(
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  "
        "6\nCONTINUOUS\n"
        "  0\nLAYER\n  2\nWALLS\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nDOOR\n 70\n0\n 10\n0\n 20\n0\n"
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n4\n 21\n0\n  0\nARC\n  8\n0\n 10\n0\n 20\n0\n "
        "40\n4\n 50\n0\n 51\n90\n"
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n0\n 21\n4\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n",
        f);
    for (long i = 0; i < count; ++i) {
        // Integer division and remainder pick the row and column before scaling: with side 100,
        // entity 205 lands at x 50, y 20.
        const double x = (i % side) * 10.0, y = (i / side) * 10.0;
        switch (i % 6) {
            case 0:
                std::fprintf(f,
                             "  0\nLINE\n  8\nWALLS\n 10\n%.3f\n 20\n%.3f\n 11\n%.3f\n 21\n%.3f\n",
                             x, y, x + 8, y + 6);
                break;
            case 1:
                std::fprintf(f, "  0\nCIRCLE\n  8\n0\n 10\n%.3f\n 20\n%.3f\n 40\n3.5\n", x + 5,
                             y + 5);
                break;
            case 2:
                std::fprintf(f,
                             "  0\nARC\n  8\n0\n 10\n%.3f\n 20\n%.3f\n 40\n4\n 50\n15\n 51\n250\n",
                             x + 5, y + 5);
                break;
            // Flag 70 set to 1 closes the outline; the count after 90 must match the number of
            // coordinate pairs that follow.
            case 3:
                std::fprintf(f,
                             "  0\nLWPOLYLINE\n  8\nWALLS\n 90\n4\n 70\n1\n 10\n%.3f\n 20\n%.3f\n "
                             "10\n%.3f\n 20\n%.3f\n"
                             " 10\n%.3f\n 20\n%.3f\n 10\n%.3f\n 20\n%.3f\n",
                             x + 1, y + 1, x + 9, y + 1, x + 9, y + 9, x + 1, y + 9);
                break;
            case 4:
                std::fprintf(f, "  0\nTEXT\n  8\n0\n 10\n%.3f\n 20\n%.3f\n 40\n2\n  1\nR%ld\n",
                             x + 1, y + 4, i);
                break;
            // Index 5 of each six. Turned by 30 degrees, the block still fits its cell, reaching
            // from x + 0 to about x + 5.5.
            default:
                std::fprintf(f, "  0\nINSERT\n  8\n0\n  2\nDOOR\n 10\n%.3f\n 20\n%.3f\n 50\n30\n",
                             x + 2, y + 2);
                break;
        }
    }
    std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
    std::fclose(f);
}
