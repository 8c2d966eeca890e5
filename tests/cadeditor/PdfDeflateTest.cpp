// Page streams of an exported PDF are deflated at zlib's fastest level; every other deflate of
// the program gets the level it asks for.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>

#include "cadeditor/document/Document.h"
#include "cadeditor/output/PdfExporter.h"
#include "tests/common/TestEnvironment.h"

namespace {

// The second byte of a zlib header names its level: 0x01 fastest, 0x9C default, 0xDA best.
unsigned char levelByte(int level) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, level), Z_OK);
    const std::string input(4096, 'a');
    unsigned char out[8192];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out;
    stream.avail_out = sizeof out;
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    return out[1];
}

}  // namespace

TEST(cadPdfDeflate, ThePagesAreDeflatedFastAndOtherDeflatesAsTheyAsk) {
    cad::Document document;
    auto line = std::make_unique<cad::LineEntity>();
    line->end = {100, 50};
    cad::EntityList entities;
    entities.push_back(std::move(line));
    document.insertEntities(std::move(entities));
    QTemporaryDir folder;
    cad::ExportParams params;
    params.fileName = folder.filePath(QStringLiteral("page.pdf"));
    params.author = QStringLiteral("mrcad");
    QString error;
    ASSERT_TRUE(cad::PdfExporter::exportFile(document, params, -1, &error)) << error.toStdString();
    const QByteArray pdf = testenv::readFile(params.fileName);
    int streams = 0;
    for (qsizetype at = pdf.indexOf("/FlateDecode"); at >= 0;
         at = pdf.indexOf("/FlateDecode", at + 1)) {
        qsizetype data = pdf.indexOf("stream", at) + 6;
        while (pdf[data] == '\r' || pdf[data] == '\n')
            ++data;
        EXPECT_EQ(static_cast<unsigned char>(pdf[data + 1]), 0x01) << "stream at " << data;
        ++streams;
    }
    EXPECT_GT(streams, 0);

    EXPECT_EQ(levelByte(Z_DEFAULT_COMPRESSION), 0x9C) << "the program's own deflate as it asks";
    EXPECT_EQ(levelByte(9), 0xDA);
}
