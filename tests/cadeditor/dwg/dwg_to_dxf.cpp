// Writes a DWG file's groups as ASCII DXF: dwg_to_dxf IN.dwg OUT.dxf. The table tests hand
// its output to ezdxf; it also shows a developer what the reader delivers.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "GroupDxfText.h"
#include "cadeditor/formats/dwg/DwgReader.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dwg_to_dxf IN.dwg OUT.dxf\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QString error;
    const auto start = std::chrono::steady_clock::now();
    auto groups = cad::dwg::DwgReader::open(bytes, QString::fromLocal8Bit(argv[1]), &error);
    const auto end = std::chrono::steady_clock::now();
    if (!groups) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::fprintf(stderr, "decoded in %.2f ms\n",
                 std::chrono::duration<double, std::milli>(end - start).count());
    std::ofstream(argv[2], std::ios::binary) << cad::test::dxfText(*groups);
    return 0;
}
