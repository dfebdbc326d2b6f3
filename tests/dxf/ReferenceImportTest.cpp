// Reference drawings read into a floor: geometry against ezdxf's own expansion of the file, the
// conversion's worked examples, and the failures that must leave the floor's drawing alone.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

// An empty layer name takes the lines of every layer. The pointers lead into the drawing's own
// line lists, so they hold only as long as the drawing lives and no line is added; a test that
// converts more entities has to ask again.
std::vector<const SingleLine*> linesOf(const StrReferenceGraph& g, const std::string& layer = {})
{
    std::vector<const SingleLine*> out;
    for (const auto& [name, items] : g.entityLayerMap) {
        if (!layer.empty() && name != layer)
            continue;
        for (const auto& item : items)
            if (auto* s = dynamic_cast<Shape3D*>(item.get()); s && s->outline)
                for (const SingleLine& l : s->outline->lines)
                    out.push_back(&l);
    }
    return out;
}

struct Point2 {
    double x, y;
};

class ImportFixture : public ::testing::TestWithParam<const char*> {};

// The script writes the drawing to path in the version given by the parameter and prints the
// expected geometry. The test imports that same file and looks for every printed record among the
// converted lines, all in the file's own coordinates.
TEST_P(ImportFixture, GeometryMatchesEzdxfExpansion)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plan.dxf").string();
    std::string truth;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/dxf/reference_fixture.py", path,
                                       GetParam()},
                                      &truth),
              0)
        << truth;
    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &path));
    EXPECT_EQ(drawing.name, path);
    // After the import pointSum is used as the centre that was taken off every point, with no
    // division by a count. back() undoes the conversion: metres to millimetres, z back to -y,
    // centre added. With cx = 500 a drawing x of 1500 is held as 1, and 1 * 1000 + 500 gives 1500
    // again.
    const double cx = doc.pointSum[0], cy = doc.pointSum[1];
    auto back = [&](const SingleLine::Vertex& v) { return Point2{v.x * 1000.0 + cx, -v.z * 1000.0 + cy}; };
    auto near = [](const Point2& a, double x, double y) { return std::fabs(a.x - x) < 0.02 && std::fabs(a.y - y) < 0.02; };
    const auto lines = linesOf(drawing);
    // Either direction counts, as the conversion may turn a line round. Only edges between
    // neighbouring vertices are tried; the edge that closes a closed line is not among them.
    auto hasSegment = [&](double x0, double y0, double x1, double y1) {
        for (const SingleLine* l : lines)
            for (size_t i = 0; i + 1 < l->vertices.size(); ++i) {
                const Point2 a = back(l->vertices[i]), b = back(l->vertices[i + 1]);
                if ((near(a, x0, y0) && near(b, x1, y1)) || (near(a, x1, y1) && near(b, x0, y0)))
                    return true;
            }
        return false;
    };

    std::istringstream in(truth);
    int checked = 0;
    // Each branch has to read all the numbers of its record, for the next word in the stream is
    // taken as a kind. A number left behind would be read as one and shift everything after it.
    for (std::string kind; in >> kind;) {
        if (kind == "LINE" || kind == "SEGMENT") {
            double x0, y0, x1, y1;
            in >> x0 >> y0 >> x1 >> y1;
            EXPECT_TRUE(hasSegment(x0, y0, x1, y1)) << kind << " " << x0 << " " << y0 << " " << x1 << " " << y1;
        } else if (kind == "ARC") {
            // The arc is looked up by the chord between its two ends. The centre only names it in
            // the message, and r is read to reach the numbers behind it.
            double c0, c1, r, sx, sy, ex, ey;
            in >> c0 >> c1 >> r >> sx >> sy >> ex >> ey;
            EXPECT_TRUE(hasSegment(sx, sy, ex, ey)) << "arc " << c0 << " " << c1;
        } else if (kind == "CIRCLE") {
            double x, y, r;
            in >> x >> y >> r;
            bool found = false;
            // A circle is held as a closed line of two vertices at the ends of a diameter, so
            // their midpoint is the centre and half their distance the radius: (-500, 0) and (500,
            // 0) give centre (0, 0) and radius 500.
            for (const SingleLine* l : lines)
                if (l->closed && l->vertices.size() == 2) {
                    const Point2 a = back(l->vertices[0]), b = back(l->vertices[1]);
                    found = found || (near(Point2{(a.x + b.x) / 2, (a.y + b.y) / 2}, x, y) &&
                                      std::fabs(std::hypot(a.x - b.x, a.y - b.y) / 2 - r) < 0.02);
                }
            EXPECT_TRUE(found) << "circle " << x << " " << y << " " << r;
        } else if (kind == "TEXT") {
            double x, y;
            in >> x >> y;
            // Has to stop the test here: operator[] below would otherwise add an empty list, and
            // front() on it is undefined.
            ASSERT_EQ(drawing.textLayerMap.count("0"), 1u);
            auto elements = drawing.textLayerMap["0"].front()->snapshot();
            ASSERT_EQ(elements.size(), 1u);
            // Texts keep the drawing's y in position.y with its sign, unlike line vertices, which
            // carry it negated in z. That is why back() is not used here.
            EXPECT_NEAR(elements[0]->position.x * 1000 + cx, x, 0.02);
            EXPECT_NEAR(elements[0]->position.y * 1000 + cy, y, 0.02);
            EXPECT_NEAR(elements[0]->fontSize, 0.3325f, 1e-6);
            EXPECT_EQ(elements[0]->text.asUTF8(), "KL1");
        }
        ++checked;
    }
    // Guards against a script that succeeds but prints little or nothing, when the loop above
    // would have compared nothing and passed.
    EXPECT_GE(checked, 12);

    // Layer colours from the table; an off layer's negative number is a palette index too.
    for (const SingleLine* l : linesOf(drawing, "L1"))
        EXPECT_EQ(l->displayFlags & 0x1FF, 1u);
    // The loop below passes on an empty list, so the layer has to be shown to hold lines first: a
    // layer that is off is still imported.
    ASSERT_FALSE(linesOf(drawing, "OFF").empty());
    for (const SingleLine* l : linesOf(drawing, "OFF"))
        EXPECT_EQ(l->displayFlags & 0x1FF, 3u);
    EXPECT_EQ(console.lines.back().text, "导入完成");
}

// The names are handed to the script as they stand, so each one must be a version the script
// accepts.
INSTANTIATE_TEST_SUITE_P(Versions, ImportFixture, ::testing::Values("R12", "R2000", "R2007", "R2018"));

// ---------------------------------------------------------------------------------------------

class Convert : public ::testing::Test {
protected:
    // Sets the turn from the drawing's plane to the floor: x' = 0.001 x, y' = 0.001 z, z' = -0.001
    // y. The drawing point (0, 1000, 0) becomes (0, 0, -1). No shift is set, so the expected
    // values below need no centre added.
    void SetUp() override
    {
        doc.importTexts = 1;
        transform.m[1][1] = 0;
        transform.m[1][2] = 0.001;
        transform.m[2][1] = -0.001;
        transform.m[2][2] = 0;
        transform.m[0][0] = 0.001;
    }
    // Runs one entity through the conversion without a file. Blocks and styles are taken as they
    // are at the call, so a test fills them first. Results pile up in drawing over the calls of
    // one test; the next test starts with a new fixture.
    void convert(DRW_Entity& e) { doc.convertEntity(transform, zero, &e, drawing, blocks, styles, nullptr); }
    std::vector<const SingleLine*> lines() { return linesOf(drawing); }
    DXF_IO doc;
    StrReferenceGraph drawing;
    Matrix4d transform;
    double zero[3] = {0, 0, 0};
    std::vector<dx_ifaceBlock*> blocks;
    std::vector<DRW_MLineStyle*> styles;
};

// The checks go by position, and lines come out in the order of the convert calls: 0 and 1 the two
// lines, 2 the arc, 3 and 4 the ellipses, 5 the near solid. Seven entities give six lines because
// the far solid is dropped.
TEST_F(Convert, LinesArcsEllipsesAndSolids)
{
    DRW_Line x, y;
    x.secPoint = DRW_Coord(1000, 0, 0);
    y.secPoint = DRW_Coord(0, 1000, 0);
    convert(x);
    convert(y);
    DRW_Arc clockwise;
    clockwise.radious = 1000;
    clockwise.staangle = 0;
    clockwise.endangle = 3.14159265358979 / 2;
    clockwise.isccw = 0;
    convert(clockwise);
    DRW_Ellipse full, quarter;
    full.secPoint = quarter.secPoint = DRW_Coord(2000, 0, 0);
    full.ratio = quarter.ratio = 0.5;
    full.endparam = 2 * 3.14159265358979;
    quarter.endparam = 3.14159265358979 / 2;
    convert(full);
    convert(quarter);
    DRW_Solid far, near;
    // 600000 becomes 600 after the transform and is dropped, 400000 becomes 400 and stays. The
    // check for x = 400 on the last line shows which of the two was kept.
    far.basePoint = DRW_Coord(600000, 0, 0);
    near.basePoint = DRW_Coord(400000, 0, 0);
    convert(far);
    convert(near);

    auto l = lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_FLOAT_EQ(l[0]->vertices[1].x, 1);
    EXPECT_FLOAT_EQ(l[1]->vertices[1].z, -1);
    EXPECT_FLOAT_EQ(l[1]->vertices[1].y, 0);
    // The clockwise arc runs from 90 to 360 degrees: from (0, 1000) to (1000, 0).
    EXPECT_NEAR(l[2]->vertices[0].x, 0, 1e-6);
    EXPECT_NEAR(l[2]->vertices[0].z, -1, 1e-6);
    EXPECT_NEAR(l[2]->vertices[1].x, 1, 1e-6);
    // The arc value is the tangent of a quarter of the swept angle, negative in this frame: 270
    // degrees give -tan(67.5 degrees), about -2.414.
    EXPECT_NEAR(l[2]->vertices[1].arcValue, -std::tan(3 * 3.14159265358979 / 2 / 4), 1e-5);
    EXPECT_EQ(l[2]->arcMode, 1);
    // 33 points are 32 steps of 11.25 degrees over the full turn. The quarter takes the same step:
    // 90 / 11.25 = 8 steps, hence 9 points.
    EXPECT_EQ(l[3]->vertices.size(), 33u);
    EXPECT_EQ(l[4]->vertices.size(), 9u);
    EXPECT_FLOAT_EQ(l[5]->vertices[0].x, 400);
    EXPECT_TRUE(l[5]->closed);
}

TEST_F(Convert, InsertsScaleRotateAndTakeAttributesNotDefinitions)
{
    dx_ifaceBlock inner, outer;
    inner.name = "IN";
    // The block's base point is taken off before scaling. The circle's centre (100, 0) lies
    // exactly on it and becomes (0, 0), so the nested insert puts it at (1000, 0) whatever the
    // scale.
    inner.basePoint = DRW_Coord(100, 0, 0);
    auto* circle = new DRW_Circle;
    circle->basePoint = DRW_Coord(100, 0, 0);
    circle->radious = 500;
    inner.entities.push_back(circle);
    // An attribute among the block's entities is only the definition and must give no text. The
    // single text expected at the end comes from the insert's own attlist.
    auto* definition = new DRW_Attrib;
    definition->text = "DEF";
    inner.entities.push_back(definition);
    outer.name = "OUT";
    auto* nested = new DRW_Insert;
    nested->name = "IN";
    nested->basePoint = DRW_Coord(1000, 0, 0);
    nested->xscale = nested->yscale = 2;
    outer.entities.push_back(nested);
    blocks = {&inner, &outer};
    // The conversion is handed the blocks in order of name. IN comes before OUT already, so
    // nothing moves here; the sort keeps the order right when a block is added or renamed.
    std::sort(blocks.begin(), blocks.end(), [](auto* a, auto* b) { return a->name < b->name; });

    DRW_Insert insert;
    insert.name = "OUT";
    insert.basePoint = DRW_Coord(0, 2000, 0);
    insert.angle = 3.14159265358979 / 2;
    auto value = std::make_shared<DRW_Attrib>();
    value->text = "V1";
    value->height = 100;
    value->basePoint = DRW_Coord(5, 5, 0);
    insert.attlist.push_back(value);
    convert(insert);

    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    // Radius 500 x 2 = 1 m; the centre (1000, 0) turned a quarter and moved to (0, 3000) mm.
    const auto& v = l[0]->vertices;
    EXPECT_NEAR((v[0].x + v[1].x) / 2, 0, 1e-5);
    EXPECT_NEAR((v[0].z + v[1].z) / 2, -3, 1e-5);
    // The difference is taken with its sign: the second vertex lies to the right of the first even
    // though the insert is turned a quarter, so the circle's diameter stays along x.
    EXPECT_NEAR((v[1].x - v[0].x) / 2, 1, 1e-5);
    auto texts = drawing.textLayerMap["0"].front()->snapshot();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text.asUTF8(), "V1");
}

TEST_F(Convert, TextsWrapFromReferenceWidthNine)
{
    // The two texts differ in the reference width alone: 8 leaves wrapping off, 9 turns it on. \P
    // is the MTEXT paragraph break and becomes a newline; attachment point 5 is middle centre,
    // which gives 1 for both alignments.
    for (double width : {8.0, 9.0}) {
        DRW_MText m;
        m.text = "KL1\\P300x600";
        m.height = 350;
        m.textgen = 5;
        m.widthscale = width;
        convert(m);
    }
    auto texts = drawing.textLayerMap["0"].front()->snapshot();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FALSE(texts[0]->wordWrap);
    EXPECT_TRUE(texts[1]->wordWrap);
    EXPECT_EQ(texts[0]->hAlign, 1);
    EXPECT_EQ(texts[0]->vAlign, 1);
    EXPECT_EQ(texts[0]->text.asUTF8(), "KL1\n300x600");

    // A lone 0xC1 is no valid UTF-8, and in code page 936 it is a lead byte without its second
    // byte. Such a text is counted and adds no element, so the two from above remain.
    DRW_Text unreadable;
    unreadable.text = "\xC1";
    convert(unreadable);
    EXPECT_EQ(doc.unreadableTexts, 1);
    EXPECT_EQ(drawing.textLayerMap["0"].front()->snapshot().size(), 2u);
}

TEST_F(Convert, MLineWithCapsAndShortLists)
{
    DRW_MLineStyle style;
    style.name = "S";
    style.offsets = {0.5, -0.5};
    // The two flags ask for a straight cap at the start and at the end, which are the two end
    // lines counted below.
    style.flags = 0x10 | 0x100;
    styles = {&style};
    DRW_MLine m;
    m.style = "S";
    m.scale = 240;
    m.vertexX = {0, 3000};
    m.vertexY = {0, 0};
    m.directionX = {1, 1};
    m.directionY = {0, 0};
    m.miterX = {0, 0};
    m.miterY = {1, 1};
    convert(m);
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);  // the path, the offset line and the two end lines
    // The offset line lies 240 mm to the right of the direction of travel (drawing y -240).
    EXPECT_NEAR(l[1]->vertices[0].z, 0.24, 1e-6);
    EXPECT_NEAR(l[1]->vertices[1].x, 3, 1e-6);

    // Lists shorter than the vertex list: only what all of them describe; one vertex: nothing.
    DRW_MLine shortLists = m;
    shortLists.miterX = {0};
    shortLists.miterY = {1};
    convert(shortLists);
    EXPECT_EQ(lines().size(), 4u);
    // A miter along the direction: the path only, no offset line.
    DRW_MLine parallel = m;
    parallel.miterX = {1, 1};
    parallel.miterY = {0, 0};
    convert(parallel);
    // Four lines from the first call, then one path and two end lines: the caps are drawn even
    // though the offset line is left out.
    EXPECT_EQ(lines().size(), 4u + 1u + 2u);
}

// ---------------------------------------------------------------------------------------------

// A drawing that the floor already holds, for the failures to keep.
void seedDrawing(StrReferenceGraph& drawing)
{
    auto shape = std::make_shared<Shape3D>();
    shape->outline = std::make_shared<MultiLine>();
    SingleLine l;
    l.addPoint(Vector3(0, 0, 0));
    l.addPoint(Vector3(1, 0, 0));
    shape->outline->lines.push_back(l);
    // The layer KEEP and the name old.dxf are the marks by which a failed import is seen to have
    // left the drawing as it was.
    drawing.entityLayerMap["KEEP"].push_back(shape);
    drawing.name = "old.dxf";
}

TEST(ReferenceImportFailures, UnreadableAndDwgFilesKeepTheDrawing)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const auto garbage = dir.path() / "broken.dxf";
    // The value of group 10 is no number, and the section is never closed either.
    testsupport::writeFileBytes(garbage, "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n");
    const auto dwg = dir.path() / "plan.dwg";
    // The file starts with a DWG version mark and holds only zero bytes after it, so the refusal
    // can rest on nothing but those first six characters.
    testsupport::writeFileBytes(dwg, std::string("AC1032") + std::string(200, '\0'));
    for (const auto& path : {garbage, dwg}) {
        DXF_IO doc;
        StrReferenceGraph drawing;
        seedDrawing(drawing);
        const std::string p = path.string();
        EXPECT_FALSE(doc.importDrawing(false, drawing, &p)) << p;
        EXPECT_EQ(drawing.entityLayerMap.count("KEEP"), 1u);
        EXPECT_EQ(drawing.name, "old.dxf");
        ASSERT_FALSE(console.lines.empty());
        EXPECT_EQ(console.lines.back().level, kConsoleError);
    }
    // The console is shared by both files and the DWG comes second, so the last line is the one
    // about it. It has to name the version found and point to DXF. Changing the order of the files
    // breaks this check.
    EXPECT_NE(console.lines.back().text.find("AC1032"), std::string::npos);
    EXPECT_NE(console.lines.back().text.find("DXF"), std::string::npos);
}

TEST(ReferenceImportFailures, SelfInsertingBlocksAndHugeFanOutsEndWithAnError)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::string self = (dir.path() / "self.dxf").string();
    {
        DXF_IO w;
        ASSERT_TRUE(w.newDocument(self, false));
        {
            // addInsert refuses to put a block inside itself; other programs' files may do it.
            auto b = w.beginBlock("LOOP", Vector3(0, 0, 0), "0", false);
            w.addLine(Vector3(0, 0, 0), Vector3(10, 0, 0), "0", "BYLAYER", 256);
            // Two inserts of the block in itself double the work at each level, so the depth limit
            // has to stop many branches, not just a single chain.
            for (const double x : {5.0, -5.0}) {
                auto* insert = new DRW_Insert;
                insert->name = "LOOP";
                insert->layer = "0";
                insert->basePoint = DRW_Coord(x, 5, 0);
                w.addEntity(insert);
            }
        }
        // Stands outside the braces that hold b, so it goes into the drawing itself and not into
        // LOOP. Without it nothing would use the block and the recursion would never start.
        w.addInsert(Vector3(0, 0, 0), "0", "LOOP", 1, 0, Vector3(0, 0, 1));
        ASSERT_TRUE(w.save());
    }
    DXF_IO doc;
    StrReferenceGraph drawing;
    EXPECT_TRUE(doc.importDrawing(false, drawing, &self));
    // The cut inserts are skipped; the conversion goes on.
    EXPECT_TRUE(doc.insertDepthExceeded);
    // Reaching the depth limit and running out of vertices are told apart: this flag belongs to
    // the vertex budget, which the small drawing does not use up.
    EXPECT_FALSE(doc.conversionCutShort);
    EXPECT_GE(console.count(kConsoleError), 1);
    EXPECT_FALSE(linesOf(drawing).empty());

    const std::string fan = (dir.path() / "fan.dxf").string();
    {
        DXF_IO w;
        ASSERT_TRUE(w.newDocument(fan, false));
        {
            auto b = w.beginBlock("LEAF", Vector3(0, 0, 0), "0", false);
            w.addLine(Vector3(0, 0, 0), Vector3(10, 0, 0), "0", "BYLAYER", 256);
        }
        {
            auto b = w.beginBlock("ROW", Vector3(0, 0, 0), "0", false);
            for (int i = 0; i < 1000; ++i)
                w.addInsert(Vector3(float(i) * 20, 0, 0), "0", "LEAF", 1, 0, Vector3(0, 0, 1));
        }
        for (int i = 0; i < 200; ++i)
            w.addInsert(Vector3(0, float(i) * 20, 0), "0", "ROW", 1, 0, Vector3(0, 0, 1));
        ASSERT_TRUE(w.save());
    }
    DXF_IO fanDoc;
    // 200 rows of 1000 inserts are 200,000 lines, or 400,000 vertices, so a budget of 10,000 is
    // sure to run out.
    fanDoc.convertedVertexBudget = 10000;
    StrReferenceGraph fanDrawing;
    const size_t errorsBefore = console.count(kConsoleError);
    EXPECT_TRUE(fanDoc.importDrawing(false, fanDrawing, &fan));
    EXPECT_TRUE(fanDoc.conversionCutShort);
    // The bound leaves room for one line of two vertices past the budget.
    EXPECT_LE(fanDoc.convertedVertices, 10002u);
    // The cut is reported once, not for each insert left out. The count is compared with the one
    // taken before because the console already holds the errors of the first drawing.
    EXPECT_EQ(size_t(console.count(kConsoleError)), errorsBefore + 1);
}

TEST(ReferenceImportFailures, ABlockFanOutBeyondTheBudgetIsMeasuredAndConvertedOnlyThatFar)
{
    // Ten inserts a level, nine levels: 10^9 leaves, from a file of a few kilobytes. The measure
    // and the conversion share one budget, and no list takes room for what the budget leaves out.
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    // Written by hand: the program's own writer measures what it saves without a budget.
    std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
    // Level 0 holds a single line and every other level ten inserts of the level below. Going
    // upwards defines each block before the one that inserts it.
    for (int level = 0; level <= 9; ++level) {
        text += "  0\nBLOCK\n  8\n0\n  2\nL" + std::to_string(level) + "\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n";
        for (int i = 0; i < (level == 0 ? 1 : 10); ++i)
            text += level == 0 ? std::string("  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n")
                               : "  0\nINSERT\n  8\n0\n  2\nL" + std::to_string(level - 1) + "\n 10\n" +
                                     std::to_string(i * 20) + "\n 20\n0\n 30\n0\n";
        text += "  0\nENDBLK\n  8\n0\n";
    }
    text += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  8\n0\n  2\nL9\n 10\n0\n 20\n0\n 30\n0\n"
            "  0\nENDSEC\n  0\nEOF\n";
    const std::string fan = (dir.path() / "fan9.dxf").string();
    testsupport::writeFileBytes(fan, text);
    DXF_IO doc;
    doc.convertedVertexBudget = 10000;
    StrReferenceGraph drawing;
    EXPECT_TRUE(doc.importDrawing(false, drawing, &fan));
    EXPECT_TRUE(doc.measureCutShort);
    EXPECT_LE(doc.measuredPoints, 10001u);
    EXPECT_TRUE(doc.conversionCutShort);
    EXPECT_LE(doc.convertedVertices, 10002u);
    EXPECT_FALSE(linesOf(drawing).empty());
    // One message stands for both cuts, the one in the measure and the one in the conversion.
    EXPECT_EQ(console.count(kConsoleError), 1);
}

TEST(ReferenceImportFailures, WhatIsLeftOutOrWhyAFileIsRefusedIsSaid)
{
    struct Case {
        const char* what;
        std::string dxf;
        bool imports;
        // The number of entries counts as well: an error line beyond those listed fails the case.
        std::vector<std::string> says;  // parts of the console's error lines, in order
    };
    const std::string solid = "  0\n3DSOLID\n  8\n0\n  1\nACIS data\n";
    const std::string table = "  0\nACAD_TABLE\n  8\n0\n 10\n0\n 20\n0\n";
    const std::string line = "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1000\n 21\n0\n";
    // The first two cases show that ignored entities do not make an import fail, not even when
    // nothing is left to draw. The last two are refused for the file's structure, although the
    // line in them could be read.
    const Case cases[] = {
        {"only kinds the reader does not take",
         "  0\nSECTION\n  2\nENTITIES\n" + solid + solid + table + "  0\nENDSEC\n  0\nEOF\n", true,
         {"已忽略不支持的图元：3DSOLID 2个、ACAD_TABLE 1个", "图纸为空"}},
        {"a line beside them", "  0\nSECTION\n  2\nENTITIES\n" + solid + line + "  0\nENDSEC\n  0\nEOF\n", true,
         {"已忽略不支持的图元：3DSOLID 1个"}},
        {"entities outside every section", line + "  0\nEOF\n", false, {"DXF文件结构有误"}},
        {"a section never closed", "  0\nSECTION\n  2\nENTITIES\n" + line + "  0\nEOF\n", false,
         {"DXF文件结构有误"}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new console for each case, so the errors collected below are that case's alone.
        testsupport::RecordingConsole console;
        const std::string path = (dir.path() / "case.dxf").string();
        testsupport::writeFileBytes(path, c.dxf);
        DXF_IO doc;
        StrReferenceGraph drawing;
        EXPECT_EQ(doc.importDrawing(false, drawing, &path), c.imports);
        std::vector<std::string> errors;
        for (const auto& l : console.lines)
            if (l.level == kConsoleError)
                errors.push_back(l.text);
        // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(errors.size(), c.says.size());
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.says[i]), std::string::npos) << errors[i];
        for (const auto& e : errors)
            EXPECT_EQ(e.find("版本过高"), std::string::npos) << "blamed on the version: " << e;
    }
}

TEST(ReferenceImportLayers, TwoLayerNamesReadingAlikeKeepOneLayer)
{
    // "外墙" once as UTF-8 (a layer of the table, so it takes a colour) and once in code page 936:
    // both read "外墙", and the items of the name first in byte order stay.
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "alike.dxf").string();
    {
        DXF_IO w;
        ASSERT_TRUE(w.newDocument(path, false));
        // The lengths tell the two apart after the import: 1000 for the UTF-8 name, 3000 for the
        // one that will carry the code-page bytes.
        w.addLine(Vector3(0, 0, 0), Vector3(1000, 0, 0), "外墙", "BYLAYER", 256);
        w.addLine(Vector3(0, 500, 0), Vector3(3000, 500, 0), "QQ", "BYLAYER", 256);
        ASSERT_TRUE(w.save());
    }
    // The writer keeps names readable: the code-page bytes go into the file afterwards.
    const std::string gbk = "\xCD\xE2\xC7\xBD";
    // Looking for the newlines too replaces QQ only where it is a whole line, at every place the
    // name is written. Each replaced spot no longer matches, so searching on from the same
    // position ends. The new name is two bytes longer, which does no harm in a text file made of
    // lines.
    std::string bytes = testsupport::readFileBytes(path);
    for (size_t at = bytes.find("\nQQ\n"); at != std::string::npos; at = bytes.find("\nQQ\n", at))
        bytes.replace(at + 1, 2, gbk);
    testsupport::writeFileBytes(path, bytes);

    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &path));
    ASSERT_TRUE(doc.importData);
    // Makes sure the code-page bytes reached the entities unchanged. Had the reader converted
    // them, there would be one name from the start and nothing for the import to decide.
    bool rawNameRead = false;
    for (const DRW_Entity* e : doc.importData->modelSpace->entities)
        rawNameRead = rawNameRead || e->layer == gbk;
    ASSERT_TRUE(rawNameRead) << "the reader changed the code-page layer name";
    ASSERT_EQ(drawing.entityLayerMap.count("外墙"), 1u);
    const auto lines = linesOf(drawing, "外墙");
    ASSERT_EQ(lines.size(), 1u);
    // 3 m is the line under the code-page name: its first byte 0xCD sorts before 0xE5, the first
    // byte of the UTF-8 spelling, so its items stay and the line of 1 m goes.
    EXPECT_NEAR(lines[0]->vertices[1].position().x - lines[0]->vertices[0].position().x, 3.0f, 1e-5f);
}

}  // namespace
}  // namespace zel
