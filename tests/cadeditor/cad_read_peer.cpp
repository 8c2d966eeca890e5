// Opens a drawing and saves it again, for running the reader and the writer under valgrind.
// Usage: cad-read-peer DRAWING SAVED; exit 0 when both worked, 1 otherwise.

#include <cstdio>

#include <QString>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cad-read-peer DRAWING SAVED\n");
        return 2;
    }
    QString error;
    auto document = cad::DxfReader::readFile(QString::fromLocal8Bit(argv[1]), &error);
    if (!document ||
        !cad::DxfWriter::writeFile(*document, QString::fromLocal8Bit(argv[2]), &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
