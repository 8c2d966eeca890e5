#include "bench/GridDrawing.h"

#include <cmath>
#include <cstdio>

#include <string>

#include <QFile>

#include "cadeditor/formats/dxf/NewDrawing.h"

namespace {

// The grid's entities in the form ezdxf writes R2010 files, in an empty drawing's tables,
// blocks and objects (with the block DOOR and the layer WALLS).
void writeEzdxfStyle(std::FILE* f, long count, long side) {
    std::string head(cad::dxf::newDrawingDxf());
    head.replace(head.find("AC1015"), 6, "AC1024");
    const std::string entities = "ENTITIES\n";
    const size_t at = head.find(entities) + entities.size();
    std::string tail = head.substr(at);
    head.resize(at);
    // The block and the layer, behind the last block and layer of the empty drawing.
    const std::string door =
        "  0\nBLOCK\n  5\n40\n330\n41\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nDOOR\n"
        " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nDOOR\n  1\n\n"
        "  0\nLINE\n  5\n42\n330\n41\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n"
        " 30\n0.0\n 11\n4.0\n 21\n0.0\n 31\n0.0\n"
        "  0\nENDBLK\n  5\n43\n330\n41\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
    head.insert(head.rfind("  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES"), door);
    const std::string record =
        "  0\nBLOCK_RECORD\n  5\n41\n330\n1\n100\nAcDbSymbolTableRecord\n100\n"
        "AcDbBlockTableRecord\n  2\nDOOR\n";
    head.insert(head.find("  0\nENDTAB", head.find("BLOCK_RECORD")), record);
    const std::string walls =
        "  0\nLAYER\n  5\n44\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
        "  2\nWALLS\n 70\n0\n 62\n1\n  6\nContinuous\n";
    head.insert(head.find("  0\nENDTAB", head.find("AcDbLayerTableRecord")), walls);
    const size_t seed = head.find("$HANDSEED\n  5\n") + 15;
    char handseed[24];
    std::snprintf(handseed, sizeof handseed, "%lX", 0x100 + count);
    head.replace(seed, head.find('\n', seed) - seed, handseed);
    std::fputs(head.c_str(), f);
    long handle = 0x100;
    for (long i = 0; i < count; ++i, ++handle) {
        const double x = (i % side) * 10.0, y = (i / side) * 10.0;
        switch (i % 6) {
            case 0:
                std::fprintf(f,
                             "  0\nLINE\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\nWALLS\n100\n"
                             "AcDbLine\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 11\n%.3f\n 21\n%.3f\n"
                             " 31\n0.0\n",
                             handle, x, y, x + 8, y + 6);
                break;
            case 1:
                std::fprintf(f,
                             "  0\nCIRCLE\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\n"
                             "AcDbCircle\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n3.5\n",
                             handle, x + 5, y + 5);
                break;
            case 2:
                std::fprintf(f,
                             "  0\nARC\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\n"
                             "AcDbCircle\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n4.0\n100\nAcDbArc\n"
                             " 50\n15.0\n 51\n250.0\n",
                             handle, x + 5, y + 5);
                break;
            case 3:
                std::fprintf(f,
                             "  0\nLWPOLYLINE\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\nWALLS\n"
                             "100\nAcDbPolyline\n 90\n4\n 70\n1\n 10\n%.3f\n 20\n%.3f\n 10\n%.3f\n"
                             " 20\n%.3f\n 10\n%.3f\n 20\n%.3f\n 10\n%.3f\n 20\n%.3f\n",
                             handle, x + 1, y + 1, x + 9, y + 1, x + 9, y + 9, x + 1, y + 9);
                break;
            case 4:
                std::fprintf(
                    f,
                    "  0\nTEXT\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n"
                    " 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n2.0\n  1\nR%ld\n100\nAcDbText\n",
                    handle, x + 1, y + 4, i);
                break;
            default:
                std::fprintf(f,
                             "  0\nINSERT\n  5\n%lX\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\n"
                             "AcDbBlockReference\n  2\nDOOR\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n"
                             " 50\n30.0\n",
                             handle, x + 2, y + 2);
                break;
        }
    }
    std::fputs(tail.c_str(), f);
}

}  // namespace

void writeGridDrawing(const QString& path, long count, GridStyle style) {
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
    const long side = static_cast<long>(std::ceil(std::sqrt(static_cast<double>(count))));
    if (style == GridStyle::Ezdxf) {
        writeEzdxfStyle(f, count, side);
        std::fclose(f);
        return;
    }
    std::fputs(
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$LTSCALE\n 40\n2.0\n"
        "  0\nENDSEC\n"
        "  0\nSECTION\n  2\nTABLES\n"
        "  0\nTABLE\n  2\nLTYPE\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n 72\n65\n 73\n0\n"
        " 40\n0.0\n  0\nLTYPE\n  2\nDASHED\n 70\n0\n 72\n65\n 73\n2\n 40\n0.75\n 49\n0.5\n"
        " 49\n-0.25\n  0\nENDTAB\n"
        "  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  "
        "6\nCONTINUOUS\n"
        // The walls, a third of the entities, are dashed.
        "  0\nLAYER\n  2\nWALLS\n 70\n0\n 62\n1\n  6\nDASHED\n  0\nENDTAB\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nDOOR\n 70\n0\n 10\n0\n 20\n0\n"
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n4\n 21\n0\n  0\nARC\n  8\n0\n 10\n0\n 20\n0\n "
        "40\n4\n 50\n0\n 51\n90\n"
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n0\n 21\n4\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n",
        f);
    for (long i = 0; i < count; ++i) {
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
            default:
                std::fprintf(f, "  0\nINSERT\n  8\n0\n  2\nDOOR\n 10\n%.3f\n 20\n%.3f\n 50\n30\n",
                             x + 2, y + 2);
                break;
        }
    }
    std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
    std::fclose(f);
}
