// Drawings of every entity kind read, written and read again, by our reader and by
// ezdxf as an independent reader: the same layers and entities, geometry within 1e-9.

#include <gtest/gtest.h>

#include <QProcess>

#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "tests/cadeditor/DxfFixtures.h"
#include "tests/common/TestEnvironment.h"

using namespace fixtures;

namespace {

// One drawing and the number of entities its model space must hold after the first read. Entities
// inside blocks do not count, and a POLYLINE with its VERTEX and SEQEND records counts as one. The
// name also serves as test name and file name, so it must be unique and keep to letters, digits
// and underscores.
struct RoundTripCase {
    const char* name;
    fixtures::Drawing drawing;
    int modelEntities;
};

// gtest finds this function through the type's namespace, so it has to stay beside the struct.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

// Puts the group 0 that starts an entity in front of its other groups. The results can be joined
// with + because the next group 0 ends the entity before it.
std::string entity(const char* type, std::initializer_list<Group> rest) {
    return groups({{0, type}}) + groups(rest);
}

std::vector<RoundTripCase> cases() {
    std::vector<RoundTripCase> list;
    {
        Drawing d;
        d.version = "AC1009";  // R12: no handles, no subclass markers
        d.layers = layer("Walls", 1) + layer("Hidden", -3, "DASHED");
        // The end point's y of 0.0000001 is a hundred times the 1e-9 tolerance, so a writer that
        // cut numbers to six decimals would turn it into 0 and be caught. The point lies on a
        // layer with the negative colour -3, which in DXF means colour 3 and switched off; the
        // entity must be kept all the same.
        d.entities = entity("LINE", {{8, "Walls"},
                                     {10, "1.25"},
                                     {20, "-2.5"},
                                     {30, "0"},
                                     {11, "100.125"},
                                     {21, "0.0000001"},
                                     {31, "0"}}) +
                     entity("POINT", {{8, "Hidden"}, {10, "3"}, {20, "4"}, {30, "0"}});
        list.push_back({"r12_line_point_layers", d, 2});
    }
    {
        Drawing d;
        // The arc runs from 350 to 45.5 degrees through 0, a sweep of 55.5; putting the angles in
        // ascending order would give the other 304.5 degrees. Ellipse axes are relative to the
        // centre: (4, 3) has length 5, and the ratio 0.25 makes the short half-axis 1.25. The
        // first ellipse is whole, the second runs from parameter 0.5 to 2.5, in radians.
        d.entities = entity("CIRCLE", {{8, "0"}, {10, "10"}, {20, "20"}, {40, "5.5"}}) +
                     entity("ARC", {{8, "0"},
                                    {62, "3"},
                                    {10, "-1"},
                                    {20, "2"},
                                    {40, "3"},
                                    {50, "350"},
                                    {51, "45.5"}}) +
                     entity("ELLIPSE", {{8, "0"},
                                        {10, "0"},
                                        {20, "0"},
                                        {11, "4"},
                                        {21, "3"},
                                        {40, "0.25"},
                                        {41, "0"},
                                        {42, "6.283185307179586"}}) +
                     entity("ELLIPSE", {{8, "0"},
                                        {10, "7"},
                                        {20, "1"},
                                        {11, "0"},
                                        {21, "2"},
                                        {40, "0.5"},
                                        {41, "0.5"},
                                        {42, "2.5"}});
        list.push_back({"circle_arc_ellipses", d, 4});
    }
    {
        Drawing d;
        // A group 10 starts a new vertex, and the widths and bulge after it belong to that vertex.
        // The bulge is the tangent of a quarter of the arc's angle: 0.41421 is tan 22.5°, a
        // quarter circle, and -1 is a clockwise half circle. As the first polyline is closed, its
        // last bulge bends the side from (10, 10) back to (0, 0). The second has one width for all
        // in group 43, the third uses the older VERTEX form.
        d.entities = entity("LWPOLYLINE", {{8, "0"},
                                           {90, "3"},
                                           {70, "1"},
                                           {10, "0"},
                                           {20, "0"},
                                           {40, "0.5"},
                                           {41, "1.5"},
                                           {42, "0.414213562373095"},
                                           {10, "10"},
                                           {20, "0"},
                                           {10, "10"},
                                           {20, "10"},
                                           {42, "-1"}}) +
                     entity("LWPOLYLINE", {{8, "0"},
                                           {90, "2"},
                                           {70, "0"},
                                           {43, "0.75"},
                                           {10, "0"},
                                           {20, "20"},
                                           {10, "30"},
                                           {20, "20"}}) +
                     entity("POLYLINE", {{8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {70, "0"}}) +
                     entity("VERTEX", {{8, "0"}, {10, "1"}, {20, "1"}, {42, "0.5"}}) +
                     entity("VERTEX", {{8, "0"}, {10, "5"}, {20, "1"}, {40, "0.25"}, {41, "0.5"}}) +
                     entity("VERTEX", {{8, "0"}, {10, "9"}, {20, "3"}}) +
                     entity("SEQEND", {{8, "0"}});
        list.push_back({"polylines_bulges_widths", d, 3});
    }
    {
        Drawing d;
        // The first spline is given by control points: 4 points of degree 3 need 4 + 3 + 1 = 8
        // knots, as group 72 says. The second has no knots and no control points, just three fit
        // points in groups 11 and 21, so neither the reader nor the writer may take control points
        // for granted.
        d.entities =
            entity("SPLINE", {{8, "0"},  {70, "8"},  {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"},
                              {40, "0"}, {40, "0"},  {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"},
                              {40, "1"}, {40, "1"},  {10, "0"}, {20, "0"}, {10, "2"}, {20, "5"},
                              {10, "6"}, {20, "-3"}, {10, "9"}, {20, "2"}}) +
            entity("SPLINE", {{8, "0"},
                              {70, "8"},
                              {71, "3"},
                              {72, "0"},
                              {73, "0"},
                              {74, "3"},
                              {11, "0"},
                              {21, "10"},
                              {11, "5"},
                              {21, "14"},
                              {11, "10"},
                              {21, "10"}});
        list.push_back({"splines_control_and_fit", d, 2});
    }
    {
        Drawing d;
        // The strings hold codes that belong to the text: %%c for the diameter sign, and in the
        // MTEXT a font change, a paragraph break and a stacked fraction. The centred TEXT is
        // placed by its second point in groups 11 and 21, so that point must survive the writing
        // as well.
        d.entities =
            entity(
                "TEXT",
                {{8, "0"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "Plan A-1 %%c50"}, {50, "30"}}) +
            entity("TEXT", {{8, "0"},
                            {10, "5"},
                            {20, "5"},
                            {40, "1"},
                            {1, "centred"},
                            {72, "1"},
                            {11, "5"},
                            {21, "5"}}) +
            entity("MTEXT", {{8, "0"},
                             {10, "0"},
                             {20, "20"},
                             {40, "2"},
                             {41, "30"},
                             {71, "1"},
                             {1, "{\\fArial|b1;First} line\\PSecond \\S1/2; line"},
                             {50, "15"}});
        list.push_back({"texts", d, 3});
    }
    {
        Drawing d;
        // In a HATCH the order carries the meaning: 10/20 is first the elevation, then boundary
        // points, then a seed point, and the counts in 91, 93, 78 and 98 tell how much follows.
        // The first boundary is a closed polyline, a triangle. The second is made of two edges: a
        // line from (10, 0) to (20, 0) and an arc about (15, 0) with radius 5 from 0 to 180
        // degrees, which leads back to (10, 0).
        d.entities =
            entity("HATCH", {{8, "0"},  {62, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"},
                             {70, "1"}, {71, "0"}, {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"},
                             {93, "3"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {10, "5"},
                             {20, "5"}, {97, "0"}, {75, "1"}, {76, "1"}, {98, "0"}}) +
            entity("HATCH",
                   {{8, "0"},   {10, "0"},  {20, "0"},    {30, "0"},   {2, "ANSI31"}, {70, "0"},
                    {71, "0"},  {91, "1"},  {92, "1"},    {93, "2"},   {72, "1"},     {10, "10"},
                    {20, "0"},  {11, "20"}, {21, "0"},    {72, "2"},   {10, "15"},    {20, "0"},
                    {40, "5"},  {50, "0"},  {51, "180"},  {73, "1"},   {97, "0"},     {75, "1"},
                    {76, "1"},  {52, "0"},  {41, "1"},    {77, "0"},   {78, "1"},     {53, "45"},
                    {43, "0"},  {44, "0"},  {45, "-2.2"}, {46, "2.2"}, {79, "0"},     {98, "1"},
                    {10, "15"}, {20, "1"}}) +
            entity("SOLID", {{8, "0"},
                             {10, "0"},
                             {20, "10"},
                             {11, "2"},
                             {21, "10"},
                             {12, "0"},
                             {22, "12"},
                             {13, "2"},
                             {23, "12"}}) +
            entity("TRACE", {{8, "0"},
                             {10, "3"},
                             {20, "10"},
                             {11, "5"},
                             {21, "10"},
                             {12, "3"},
                             {22, "11"},
                             {13, "5"},
                             {23, "11"}});
        list.push_back({"hatches_solids", d, 4});
    }
    {
        Drawing d;
        // PLATE has the base point (5, 5), which is taken off before an insert scales, turns and
        // moves its contents. With the scales 2 and 3 below, the line's start (0, 0) becomes (-5,
        // -5) and then (-10, -15), before the turn by 30 degrees and the move to (100, 50). The
        // BOLT inside has scales of its own, so they add to those of PLATE by multiplication.
        d.blocks =
            block("BOLT", 0, 0,
                  entity("CIRCLE", {{8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}}) +
                      entity("LINE", {{8, "0"}, {10, "-1"}, {20, "0"}, {11, "1"}, {21, "0"}})) +
            block("PLATE", 5, 5,
                  entity("LINE", {{8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}) +
                      entity(
                          "INSERT",
                          {{8, "0"}, {2, "BOLT"}, {10, "2"}, {20, "2"}, {41, "0.5"}, {42, "0.5"}}));
        // The second insert is an array of 4 columns and 3 rows, 5 and 7 units apart. It shows
        // twelve bolts but remains a single entity, which is why the case expects 2 and not 13.
        d.entities = entity("INSERT", {{8, "0"},
                                       {2, "PLATE"},
                                       {10, "100"},
                                       {20, "50"},
                                       {41, "2"},
                                       {42, "3"},
                                       {50, "30"}}) +
                     entity("INSERT", {{8, "0"},
                                       {2, "BOLT"},
                                       {10, "0"},
                                       {20, "0"},
                                       {70, "4"},
                                       {71, "3"},
                                       {44, "5"},
                                       {45, "7"}});
        list.push_back({"nested_scaled_rotated_array_blocks", d, 2});
    }
    {
        Drawing d;
        // A dimension names the block that holds its picture in group 2, here *D1, and the two
        // must still match after writing. The measured points (0, 0) and (10, 0) lie 10 apart, the
        // same figure as the block's MTEXT shows.
        d.blocks = block(
            "*D1", 0, 0,
            entity("LINE", {{8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}) +
                entity("MTEXT", {{8, "0"}, {10, "5"}, {20, "1"}, {40, "1"}, {71, "5"}, {1, "10"}}));
        d.entities = entity("DIMENSION", {{8, "0"},
                                          {2, "*D1"},
                                          {10, "10"},
                                          {20, "2"},
                                          {11, "5"},
                                          {21, "2"},
                                          {70, "32"},
                                          {71, "5"},
                                          {3, "Standard"},
                                          {13, "0"},
                                          {23, "0"},
                                          {14, "10"},
                                          {24, "0"},
                                          {50, "0"}});
        list.push_back({"dimension_with_block", d, 1});
    }
    {
        Drawing d;
        // The image holds no path, just the handle B1 in group 340, which leads to the IMAGEDEF in
        // the objects section. That section comes after the entities, so the link can be made only
        // once both are read. One pixel is 0.1 units, so 640 by 480 pixels cover 64 by 48 units.
        // The picture file itself is not created, as the path is what has to survive.
        d.entities = entity("IMAGE", {{5, "A1"},
                                      {8, "0"},
                                      {10, "0"},
                                      {20, "0"},
                                      {11, "0.1"},
                                      {21, "0"},
                                      {12, "0"},
                                      {22, "0.1"},
                                      {13, "640"},
                                      {23, "480"},
                                      {340, "B1"},
                                      {281, "50"},
                                      {282, "50"},
                                      {283, "0"}});
        d.objects = groups(
            {{0, "IMAGEDEF"}, {5, "B1"}, {1, "pictures/site.png"}, {10, "640"}, {20, "480"}});
        list.push_back({"image_by_path", d, 1});
    }
    {
        Drawing d;
        d.codePage = "ANSI_949";
        // The layer name is encoded the same way in the table and in the entity, so both must be
        // decoded alike or the TEXT would lose its layer. The MTEXT mixes code page bytes with a
        // \U+ escape and a \P break, where decoding the bytes must leave the codes readable.
        d.layers = layer(encoded("벽체", "CP949"), 1);
        d.entities = entity("TEXT", {{8, encoded("벽체", "CP949")},
                                     {10, "0"},
                                     {20, "0"},
                                     {40, "3"},
                                     {1, encoded("평면도 1층", "CP949")}}) +
                     entity("MTEXT", {{8, "0"},
                                      {10, "0"},
                                      {20, "10"},
                                      {40, "2"},
                                      {1, encoded("거실\\P주방 \\U+C548", "CP949")}});
        list.push_back({"korean_ansi_949", d, 2});
    }
    {
        Drawing d;
        d.version = "AC1032";  // R2018: UTF-8 whatever the code page
        d.layers = layer("치수", 5);
        // The code page is left at ANSI_1252, which has no Hangul, so a reader that trusted it
        // here would garble the layer name and the text. The line's colour is by layer in group
        // 62, but the true colour in 420 takes precedence: 16744448 is hexadecimal FF8000, red
        // 255, green 128, blue 0.
        d.entities =
            entity("TEXT", {{8, "치수"}, {10, "0"}, {20, "0"}, {40, "3"}, {1, "단면 A–A"}}) +
            entity("LINE", {{8, "0"},
                            {62, "256"},
                            {420, "16744448"},
                            {370, "50"},
                            {6, "DASHED"},
                            {10, "0"},
                            {20, "0"},
                            {11, "1"},
                            {21, "1"}});
        list.push_back({"korean_utf8_r2018_true_colour", d, 2});
    }
    return list;
}

QStringList ezdxfDump(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CADEDITOR_TEST_DIR "/ezdxf_dump.py"), path});
    // Waits up to 60 seconds for the script. A failure is recorded with its error output, and the
    // function still returns whatever was printed, so the comparison that follows will probably
    // fail as well; the Python message is the one to look at first.
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Empty parts are dropped, so the line break after the last entity does not add an entry that
    // our own dump lacks.
    return QString::fromUtf8(python.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class cadDxfRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Follows a drawing from the source file to a first document, from there to a written file, and
// back through two readers. Both results are compared with the dump of the first document, so a
// fault in the writer cannot hide behind a matching fault in our reader: ezdxf would read the file
// differently.
TEST_P(cadDxfRoundTrip, ReadWriteReadAgainWithDxflibAndEzdxf) {
    const RoundTripCase& c = GetParam();
    const QString source = writeTemporary(QString::fromLatin1(c.name) + ".dxf", c.drawing.build());
    QString error;
    auto first = cad::DxfReader::readFile(source, &error);
    ASSERT_TRUE(first) << error.toStdString();
    // The expected count is set by hand in the case. It is needed because the comparisons below
    // start from this first document: an entity lost here would be absent from both sides and the
    // dumps would still agree.
    ASSERT_EQ(static_cast<int>(first->modelSpace().size()), c.modelEntities);

    const QString written = source + QStringLiteral(".out.dxf");
    ASSERT_TRUE(cad::DxfWriter::writeFile(*first, written, &error)) << error.toStdString();
    auto second = cad::DxfReader::readFile(written, &error);
    ASSERT_TRUE(second) << error.toStdString();

    const QStringList original = dump(*first);
    // An empty text means the dumps agree; otherwise the failure shows where they first differ.
    // EXPECT is used for both comparisons so that one run tells whether just one reader or both
    // disagree with the original.
    EXPECT_EQ(compareDumps(original, dump(*second)), QString()) << "our reader reading our file";
    EXPECT_EQ(compareDumps(original, ezdxfDump(written)), QString()) << "ezdxf reading our file";
}

INSTANTIATE_TEST_SUITE_P(Drawings, cadDxfRoundTrip, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(cadDxfCodePages, KoreanTextIsDecodedFromItsCodePage) {
    Drawing d;
    d.codePage = "ANSI_949";
    // Two decodings meet in one string: the first word is in CP949 bytes, the last syllable is the
    // escape \U+D55C in plain ASCII. Both must end up as ordinary characters, which gives the text
    // expected below. The drawing is read from memory, so the name k.dxf needs no file.
    d.entities = groups({{0, "TEXT"},
                         {8, "0"},
                         {10, "0"},
                         {20, "0"},
                         {40, "1"},
                         {1, encoded("도면 \\U+D55C", "CP949")}});
    QString error;
    auto doc = cad::DxfReader::readBytes(d.build(), QStringLiteral("k.dxf"), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const auto* text = cad::entityCast<cad::TextEntity>(doc->modelSpace().front().get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("도면 한"));
    // The code page is kept as the file spells it, even though the text is already Unicode by now.
    EXPECT_EQ(doc->codePage, QStringLiteral("ANSI_949"));
}
