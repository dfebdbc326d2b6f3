// The entity writers: the records they build, read from the document.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "catalogue/PropertyLibrary.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

namespace zel {
namespace {

using VORN::Vector3;

// Calls the entity writers of DXF_IO and checks the records they leave in memory, without saving a
// file. The fixture opens a new document for each test; a writer returns the record it added, or
// null when it refuses the input, and model() shows what reached the model space. The last two
// tests use no fixture: they feed the same random input to two documents, one for each way of
// writing, and compare the entity lists entry by entry. Lengths of lines and segments go in as
// metres and are stored as millimetres.
class Writers : public ::testing::Test {
protected:
    // Without newDocument there is no data and model() would dereference null; a fatal failure
    // here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(doc.newDocument("unused.dxf", false)); }
    // Returned by reference, so a size taken before a call and one taken after it show whether the
    // call added an entity.
    std::vector<DRW_Entity*>& model() { return doc.data->modelSpace->entities; }
    DXF_IO doc;
};

TEST_F(Writers, NothingWithoutData)
{
    // Never given newDocument, so its data stays null, and each writer has to check for that
    // before it touches the model space.
    DXF_IO empty;
    EXPECT_EQ(empty.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256), nullptr);
    EXPECT_EQ(empty.addCircle(Vector3(0, 0, 0), 1.0f, "0", "BYLAYER", 256), nullptr);
    EXPECT_EQ(empty.addText("a", Vector3(0, 0, 0), 1, "0", 256, 1), nullptr);
    // This writer returns a list, as long texts are cut into several entities; refusal shows as an
    // empty list, not as null.
    EXPECT_TRUE(empty.addMText("a", Vector3(0, 0, 0), 1, 1, 1, "0", 0, 256, 1).empty());
    EXPECT_EQ(empty.addInsert(Vector3(0, 0, 0), "0", "b", 1, 0, Vector3(0, 0, 1)), nullptr);
    EXPECT_EQ(empty.addLinearDimension(Vector3(), Vector3(), Vector3(), Vector3(), "0", 0, 0), nullptr);
    EXPECT_EQ(empty.addHatch(Vector3(), "0", "SOLID"), nullptr);
    // An entity handed over before newDocument is deleted, not kept.
    empty.addEntity(new DRW_Line);
    EXPECT_EQ(empty.data, nullptr);
}

TEST_F(Writers, LineArgumentRules)
{
    // The stored type and colour are compared only when added is true; refused rows leave them
    // blank.
    struct Case {
        Vector3 start, end;
        const char* lineType;
        int colour;
        bool added;
        const char* storedType;
        int storedColour;
    };
    // Each comparison with NaN is false, so a plain "greater than the limit" test would let it
    // through; its row makes sure it is refused as well.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, "BYLAYER", 256, true, "BYLAYER", 256},
        {{0, 0, 0}, {1, 2, 3}, "BYBLOCK", 0, true, "BYBLOCK", 0},
        {{0, 0, 0}, {1, 2, 3}, "DASHED", 5, true, "DASHED", 5},
        {{0, 0, 0}, {1e12f, 0, 0}, "BYLAYER", 256, false, "", 0},   // end beyond 1e11
        {{0, 0, -2e11f}, {0, 0, 0}, "BYLAYER", 256, false, "", 0},  // start z beyond
        {{0, nan, 0}, {0, 0, 0}, "BYLAYER", 256, false, "", 0},
        {{9.9e10f, -9.9e10f, 0}, {0, 0, 0}, "BYLAYER", 256, true, "BYLAYER", 256},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the accepted lines of earlier cases stay in the model
        // space.
        const size_t before = model().size();
        DRW_Line* line = doc.addLine(c.start, c.end, "PC-板", c.lineType, c.colour);
        EXPECT_EQ(line != nullptr, c.added) << c.lineType << " " << c.end.x;
        EXPECT_EQ(model().size(), before + (c.added ? 1 : 0));
        if (!line)
            continue;
        EXPECT_EQ(line->layer, "PC-板");
        EXPECT_EQ(line->lineType, c.storedType);
        EXPECT_EQ(line->color, c.storedColour);
        EXPECT_EQ(line->lWeight, DRW_LW_Conv::widthByLayer);
        // Every float converts to double exactly, so equality needs no tolerance.
        EXPECT_EQ(line->basePoint.x, double(c.start.x));
        EXPECT_EQ(line->secPoint.z, double(c.end.z));
    }
}

TEST_F(Writers, TextWidthFactorOnlyWhenNotOne)
{
    DRW_Text* plain = doc.addText("A", Vector3(1, 2, 0), 3.5f, "PC-text", 256, 1.0f);
    DRW_Text* narrow = doc.addText("B", Vector3(1, 2, 0), 3.5f, "PC-text", 7, 0.8f);
    ASSERT_TRUE(plain && narrow);
    EXPECT_EQ(plain->widthscale, 1.0);
    // Compared as float: 0.8f widened to double is not the double 0.8.
    EXPECT_FLOAT_EQ(float(narrow->widthscale), 0.8f);
    EXPECT_EQ(plain->secPoint, plain->basePoint);
    EXPECT_EQ(plain->color, 256);
    EXPECT_EQ(narrow->color, 7);
    EXPECT_EQ(plain->style, "STANDARD");
}

TEST_F(Writers, MTextLinesAndGroups)
{
    // The line feed must come out as the paragraph code \P. Two lines are few enough for one
    // entity, which keeps the given position and the full box height.
    auto two = doc.addMText("first\nsecond", Vector3(10, 20, 0), 100, 50, 5, "PC-text", 0, 256, 5);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0]->text, "first\\Psecond");
    EXPECT_EQ(two[0]->basePoint.y, 20.0);
    EXPECT_EQ(two[0]->defHeight, 50.0);
    EXPECT_EQ(two[0]->widthscale, 100.0);
    EXPECT_EQ(two[0]->textgen, 5);
    EXPECT_EQ(two[0]->alignV, 1);
    EXPECT_EQ(two[0]->interlin, 1.0);

    std::string text;
    // Each line holds its own number, so the first line of a part tells how many lines went before
    // it: 0, 41 and 82.
    for (int i = 0; i < 120; ++i)
        text += (i ? "\n" : "") + std::to_string(i);
    auto parts = doc.addMText(text, Vector3(0, 0, 0), 100, 1200, 5, "PC-text", 0, 3, 1);
    ASSERT_EQ(parts.size(), 3u);
    const int counts[] = {41, 41, 38};
    int before = 0;
    for (size_t g = 0; g < 3; ++g) {
        // A part has one line more than it has breaks; the search moves on by 2 to step over the
        // code it has just found.
        size_t lines = 1;
        for (size_t p = parts[g]->text.find("\\P"); p != std::string::npos; p = parts[g]->text.find("\\P", p + 2))
            ++lines;
        EXPECT_EQ(int(lines), counts[g]);
        EXPECT_EQ(parts[g]->text.substr(0, parts[g]->text.find("\\P")), std::to_string(before));
        // Each part takes its share of the box height: 41 of 120 lines give 410, the last 38 give
        // 380.
        EXPECT_DOUBLE_EQ(parts[g]->defHeight, 1200.0 * counts[g] / 120);
        // Parts are placed around the given point with integer halves. At 10 per line the first
        // gets 60 - 20 - 0 = 40 lines, so y is 400; the second 60 - 20 - 41 = -1, so -10; the
        // third 60 - 19 - 82 = -41, so -410.
        EXPECT_DOUBLE_EQ(parts[g]->basePoint.y, double(120 / 2 - counts[g] / 2 - before) * 1200.0 / 120);
        EXPECT_EQ(parts[g]->color, 3);
        before += counts[g];
    }
}

TEST_F(Writers, InsertRotationAndNormal)
{
    // With a rotation of 0 the given normal is not used, and the extrusion stays (0, 0, 1). The
    // scale of 2 goes to x and y only.
    DRW_Insert* flat = doc.addInsert(Vector3(5, 6, 0), "0", "dd_point", 2.0f, 0.0f, Vector3(0, 1, 0));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->angle, 0.0);
    EXPECT_EQ(flat->extPoint(), DRW_Coord(0, 0, 1));
    EXPECT_EQ(flat->xscale, 2.0);
    EXPECT_EQ(flat->yscale, 2.0);
    EXPECT_EQ(flat->zscale, 1.0);
    DRW_Insert* turned = doc.addInsert(Vector3(5, 6, 0), "0", "dd_point", 1.0f, 0.5f, Vector3(0, 0, -3));
    ASSERT_TRUE(turned);
    EXPECT_FLOAT_EQ(float(turned->angle), 0.5f);
    EXPECT_EQ(turned->extPoint(), DRW_Coord(0, 0, -1));  // normalised
    // A zero vector has no direction to normalise, so the default extrusion is kept instead of
    // dividing by a length of 0.
    DRW_Insert* zeroNormal = doc.addInsert(Vector3(), "0", "dd_point", 1.0f, 0.5f, Vector3(0, 0, 0));
    ASSERT_TRUE(zeroNormal);
    EXPECT_EQ(zeroNormal->extPoint(), DRW_Coord(0, 0, 1));
    // A scale that is no number refuses the insert, and the loss is counted so that a caller can
    // notice it after drawing.
    EXPECT_EQ(doc.addInsert(Vector3(), "0", "dd_point", std::nanf(""), 0, Vector3(0, 0, 1)), nullptr);
    EXPECT_GT(doc.droppedEntities(), 0);
}

TEST_F(Writers, LinearDimensionKinds)
{
    // The four points differ from each other, so the checks below would show two of them swapped:
    // p1 goes to defPoint, p2 to textPoint, o1 and o2 to def1 and def2.
    const Vector3 p1(0, 10, 0), p2(5, 12, 0), o1(0, 0, 0), o2(100, 0, 0);
    struct Case {
        unsigned kind;
        double angle;
        DRW::ETYPE type;
        int flags;
        double storedAngle;
    };
    // Only kind 0 keeps the given angle. Kind 1 stores 0 even for -30 and adds 128 to the flags
    // (32 + 128 = 160). Kinds 2 and 7 both become aligned dimensions, with flags 32 + 1 = 33.
    const Case cases[] = {{0, 90, DRW::DIMLINEAR, 32, 90},
                          {1, 0, DRW::DIMLINEAR, 160, 0},
                          {1, -30, DRW::DIMLINEAR, 160, 0},
                          {2, 45, DRW::DIMALIGNED, 33, 0},
                          {7, 45, DRW::DIMALIGNED, 33, 0}};
    for (const Case& c : cases) {
        DRW_DimAligned* dim = doc.addLinearDimension(p1, p2, o1, o2, "PC-dim1", c.kind, c.angle);
        ASSERT_TRUE(dim);
        EXPECT_EQ(dim->eType, c.type) << c.kind;
        EXPECT_EQ(dim->type, c.flags) << c.kind;
        EXPECT_EQ(dim->angle, c.storedAngle) << c.kind;
        EXPECT_EQ(dim->defPoint, DRW_Coord(0, 10, 0));
        EXPECT_EQ(dim->textPoint, DRW_Coord(5, 12, 0));
        EXPECT_EQ(dim->def1, DRW_Coord(0, 0, 0));
        EXPECT_EQ(dim->def2, DRW_Coord(100, 0, 0));
        EXPECT_EQ(dim->style, "JZ_25");
        EXPECT_EQ(dim->align, 5);
        EXPECT_EQ(dim->linesty, 1);
    }
}

TEST_F(Writers, SegmentsScaleToMillimetresAndReturnTheExtent)
{
    // A missing list gives a zero extent and adds nothing; the single entity counted below
    // confirms that.
    auto none = doc.addSegments(nullptr, "0", "BYLAYER");
    EXPECT_EQ(none.first, VORN::Vector2(0, 0));
    EXPECT_EQ(none.second, VORN::Vector2(0, 0));
    auto pts = std::make_shared<std::vector<VORN::Vector2>>(
        std::vector<VORN::Vector2>{{1, 2}, {3, -1}, {7, 7}});  // the last point has no partner
    auto ext = doc.addSegments(pts, "PC-板", "DASHED");
    // The extent stays in the units of the input, while the line itself is scaled by 1000. The
    // unpaired (7, 7) does not widen it, so the upper corner is (3, 2).
    EXPECT_EQ(ext.first, VORN::Vector2(1, -1));
    EXPECT_EQ(ext.second, VORN::Vector2(3, 2));
    ASSERT_EQ(model().size(), 1u);
    auto* line = static_cast<DRW_Line*>(model()[0]);
    EXPECT_EQ(line->basePoint, DRW_Coord(1000, 2000, 0));
    EXPECT_EQ(line->secPoint, DRW_Coord(3000, -1000, 0));
    EXPECT_EQ(line->lineType, "DASHED");
}

// Builds a line from x, y, z and arc value per vertex. The arc value describes the edge that ends
// at its vertex: with arcMode 0 it is a radius, with 1 a bulge.
SingleLine lineOf(std::initializer_list<std::array<float, 4>> vertices, bool closed, uint8_t arcMode = 0)
{
    SingleLine l;
    for (const auto& v : vertices)
        l.addPoint(Vector3(v[0], v[1], v[2]), v[3]);
    l.closed = closed;
    l.arcMode = arcMode;
    return l;
}

TEST_F(Writers, SingleLineCircleDetection)
{
    // Closed, two vertices and equal arc values: two half circles that together form one circle.
    // The vertices are its diameter, so the centre is (1, 0) and the radius 1.
    const SingleLine circle = lineOf({{0, 0, 0, 1}, {2, 0, 0, 1}}, true);
    auto* c = dynamic_cast<DRW_Circle*>(doc.addSingleLine(circle, Vector3(1, 1, 0), "PC-洞", 0, 0.5f, false));
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->radious, 1.0 * 0.5 * 1000.0);
    // The scale is applied before the offset, and metres become millimetres last: (1 * 0.5 + 1) *
    // 1000 = 1500. The offset does not change the radius of 500.
    EXPECT_DOUBLE_EQ(c->basePoint.x, (1.0 * 0.5 + 1.0) * 1000.0);
    EXPECT_EQ(doc.addSingleLine(circle, Vector3(), "PC-洞", 0, 1.0f, true), nullptr);  // suppressed
    // The same vertices left open are no circle, so they are written as a polyline even with
    // circles suppressed.
    const SingleLine open = lineOf({{0, 0, 0, 1}, {2, 0, 0, 1}}, false);
    EXPECT_NE(dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(open, Vector3(), "0", 0, 1.0f, true)), nullptr);
    // Different arc values cannot form one circle; the line stays a polyline with two vertices and
    // the closed bit set.
    const SingleLine different = lineOf({{0, 0, 0, 1}, {2, 0, 0, 2}}, true);
    auto* p = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(different, Vector3(), "0", 0, 1.0f, false));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vertlist.size(), 2u);
    EXPECT_EQ(p->flags & 1, 1);
    // One vertex makes no edge, so nothing is written.
    EXPECT_EQ(doc.addSingleLine(lineOf({{0, 0, 0, 0}}, false), Vector3(), "0", 0, 1.0f, false), nullptr);
}

TEST_F(Writers, SingleLineRadiusModeBulges)
{
    struct Case {
        float r;         // arc value of the edge ending at the second vertex
        double bulge;    // expected bulge of the first vertex
    };
    // Chord (0,0)-(2,0): r = 1 is a half circle (|bulge| 1); r = 0 straight.
    const Case cases[] = {{0.0f, 0.0}, {1.0f, -1.0}, {-1.0f, 1.0}, {2.0f, -std::tan(std::asin(0.5) / 2)},
                          {-2.0f, std::tan(std::asin(0.5) / 2)}};
    for (const Case& c : cases) {
        // DXF keeps a bulge at the vertex where the edge starts, so the arc value of the second
        // vertex has to appear on the first. The third has none, which leaves the second at 0.
        const SingleLine l = lineOf({{0, 0, 0, 0}, {2, 0, 0, c.r}, {2, 5, 0, 0}}, false);
        auto* p = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(l, Vector3(), "0", 0, 1.0f, false));
        ASSERT_TRUE(p);
        // The bulge is the tangent of a quarter of the arc's angle. For chord 2 and radius 2, half
        // the angle is asin(1 / 2) = 30 degrees, so the bulge is tan(15 degrees), about 0.268.
        // Magnitudes are compared here; bulge mode below also checks the sign.
        EXPECT_NEAR(std::fabs(p->vertlist[0].bulge), std::fabs(c.bulge), 1e-6) << c.r;
        EXPECT_EQ(p->vertlist[1].bulge, 0.0);
    }
    // Coincident vertices with an arc value: no division by zero, bulge 0.
    const SingleLine same = lineOf({{1, 1, 0, 0}, {1, 1, 0, 3}}, false);
    auto* p = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(same, Vector3(), "0", 0, 1.0f, false));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vertlist[0].bulge, 0.0);
    // Bulge mode: the negated arc value of the next vertex.
    const SingleLine bulged = lineOf({{0, 0, 0, 0}, {2, 0, 0, 0.5f}}, false, 1);
    p = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(bulged, Vector3(), "0", 0, 1.0f, false));
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(float(p->vertlist[0].bulge), -0.5f);
    // Plane selector 1 takes z as the second coordinate.
    const SingleLine xz = lineOf({{1, 9, 2, 0}, {3, 9, 4, 0}}, false);
    p = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(xz, Vector3(), "0", 1, 1.0f, false));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->vertlist[0].y, 2000.0);
}

TEST_F(Writers, WaterStopLinesTakeTheCatalogueColour)
{
    // The library is reached by reference and outlives the test, so it is emptied first: entries
    // from elsewhere would shift the order that the colours depend on.
    PropertyLibrary& stops = getPropertyLibrary(3);
    stops.clear();
    for (const char* name : {"WS-1", "WS-2", "WS-3", "WS-4", "WS-5", "WS-6"})
        stops.getOrCreate(name);
    struct Case {
        int kind;
        const char* name;
        int colour;
    };
    // For kind 4 the colour is the place of the name in the library, counted from 1: WS-3 gives 3.
    // A name that is not there gets 6, the same as WS-6. Other kinds, here 0, ignore the name and
    // keep 256, the colour of the layer.
    const Case cases[] = {{4, "WS-3", 3}, {4, "WS-1", 1}, {4, "WS-5", 5}, {4, "WS-6", 6}, {4, "unknown", 6},
                          {0, "WS-3", 256}};
    for (const Case& c : cases) {
        SingleLine l = lineOf({{0, 0, 0, 0}, {1, 0, 0, 0}}, false);
        l.kind = c.kind;
        l.refName2 = c.name;
        auto* p = dynamic_cast<DRW_LWPolyline*>(doc.addSingleLine(l, Vector3(), "PC-止水节", 0, 1.0f, false));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->color, c.colour) << c.name;
    }
    stops.clear();
}

TEST_F(Writers, MultiLineWritesEachLine)
{
    MultiLine lines;
    lines.lines.push_back(lineOf({{0, 0, 0, 0}, {1, 0, 0, 0}}, false));
    lines.lines.push_back(lineOf({{0, 0, 0, 1}, {2, 0, 0, 1}}, true));  // a circle
    lines.lines.push_back(lineOf({{0, 0, 0, 0}}, false));                // too short: skipped
    // The straight line and the circle are written and the single vertex is skipped, which makes
    // 2; suppressing circles leaves 1.
    EXPECT_EQ(doc.addMultiLine(lines, Vector3(), "0", 1.0f, false).size(), 2u);
    EXPECT_EQ(doc.addMultiLine(lines, Vector3(), "0", 1.0f, true).size(), 1u);
}

TEST_F(Writers, HatchRegistersAndTakesABoundary)
{
    DRW_LWPolyline* outline =
        doc.addPolyline({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0)}, "PC-填充", 0.5f, "BYLAYER", 256);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->width, 0.5);
    // The outline is written open; a caller that wants it closed sets bit 1 itself.
    EXPECT_EQ(outline->flags, 0);
    // The z of the given point is kept as the elevation of the hatch.
    DRW_Hatch* hatch = doc.addHatch(Vector3(0, 0, 3), "PC-填充", "SOLID");
    ASSERT_TRUE(hatch);
    DXF_IO::addHatchBoundary(hatch, outline);
    EXPECT_EQ(hatch->solid, 1);
    EXPECT_EQ(hatch->associative, 1);
    EXPECT_EQ(hatch->basePoint.z, 3.0);
    ASSERT_EQ(hatch->looplist.size(), 1u);
    EXPECT_EQ(hatch->looplist[0]->type, 7);
    // The loop refers to the outline itself and not to a copy, so the two stay linked in the
    // document.
    EXPECT_EQ(hatch->looplist[0]->objlist[0].get(), outline);
    EXPECT_NE(std::find(doc.hatches.begin(), doc.hatches.end(), hatch), doc.hatches.end());
}

// A line written moved by a vector against its moved copy written as it is: random lines of both
// arc modes, open and closed, with full-circle pairs, coincident and degenerate vertices, and lines
// of fewer than two vertices; written in either plane, scaled and offset.
TEST(SingleLineMovedWriter, WritesWhatTheMovedCopyWrites)
{
    // A fixed seed repeats the same rounds on each run of a build, so a round number printed by a
    // failure can be found again.
    std::mt19937 rng(6307);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // One draw picks the range: a tenth zeros, a twentieth negative zeros, a twentieth within 5e-8
    // of zero, then two fifths each within 2 and within 2000. Tiny and huge values together bring
    // out differences in rounding.
    auto coordinate = [&] {
        const float r = unit(rng);
        if (r < 0.1f)
            return 0.0f;
        if (r < 0.15f)
            return -0.0f;
        if (r < 0.2f)
            return 1e-7f * (unit(rng) - 0.5f);
        return (unit(rng) - 0.5f) * (r < 0.6f ? 4.0f : 4000.0f);
    };
    // Each way of writing has its own document, so entity i of one list belongs to entity i of the
    // other.
    DXF_IO moved, copied;
    ASSERT_TRUE(moved.newDocument("moved.dxf", false));
    ASSERT_TRUE(copied.newDocument("copied.dxf", false));
    size_t written = 0;
    for (int round = 0; round < 6000; ++round) {
        SingleLine line;
        line.arcMode = uint8_t(unit(rng) < 0.5f ? 0 : 1);
        line.closed = unit(rng) < 0.4f;
        line.kind = unit(rng) < 0.05f ? 4 : 0;
        // From 0 to 6 vertices; with fewer than two, both writers have to refuse.
        const int n = int(unit(rng) * 7.0f);
        if (n == 2 && unit(rng) < 0.3f) {
            // A full circle of two vertices.
            const float arc = unit(rng) < 0.5f ? 1.0f : -0.5f;
            line.addPoint(Vector3(coordinate(), coordinate(), coordinate()), arc);
            line.addPoint(Vector3(coordinate(), coordinate(), coordinate()), arc);
            line.closed = true;
        } else {
            for (int k = 0; k < n; ++k) {
                Vector3 p(coordinate(), coordinate(), coordinate());
                // The first vertex has none before it, and back() on an empty list is undefined.
                if (k > 0 && unit(rng) < 0.1f)
                    p = line.vertices.back().position();  // coincident with the one before
                const float arc = unit(rng) < 0.3f ? (unit(rng) - 0.5f) * (line.arcMode ? 2.0f : 3.0f) : 0.0f;
                line.addPoint(p, arc);
            }
        }
        const Vector3 move(coordinate(), coordinate(), coordinate());
        const Vector3 offset = unit(rng) < 0.5f ? Vector3(0, 0, 0) : Vector3(coordinate(), coordinate(), 0);
        const int plane = unit(rng) < 0.7f ? 0 : 1;
        const float scale = unit(rng) < 0.6f ? 1.0f : 0.001f + unit(rng);
        const bool suppress = unit(rng) < 0.2f;
        SingleLine copy = line;
        // The move is added in float before scale and offset. The other writer must round in the
        // same order, or the bit comparison below fails.
        for (auto& v : copy.vertices) {
            v.x += move.x;
            v.y += move.y;
            v.z += move.z;
        }
        const bool a = moved.addSingleLineMoved(line, move, offset, "PC-符号", plane, scale, suppress) != nullptr;
        const bool b = copied.addSingleLine(copy, offset, "PC-符号", plane, scale, suppress) != nullptr;
        ASSERT_EQ(a, b) << round;
        // Adds 1 for a written line and 0 for a refused one; the total must equal the number of
        // entities, so no call may leave more than one.
        written += a;
    }
    const auto& x = moved.data->modelSpace->entities;
    const auto& y = copied.data->modelSpace->entities;
    ASSERT_EQ(x.size(), y.size());
    ASSERT_EQ(x.size(), written);
    size_t circles = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(x[i]->eType, y[i]->eType) << i;
        EXPECT_EQ(x[i]->layer.str(), y[i]->layer.str());
        EXPECT_EQ(x[i]->color, y[i]->color);
        if (x[i]->eType == DRW::CIRCLE) {
            ++circles;
            auto* c = static_cast<DRW_Circle*>(x[i]);
            auto* d = static_cast<DRW_Circle*>(y[i]);
            // The bits are compared because == takes 0.0 and -0.0 as equal, and the two could be
            // printed differently.
            for (auto [u, v] : {std::pair{c->basePoint.x, d->basePoint.x}, {c->basePoint.y, d->basePoint.y},
                                {c->radious, d->radious}})
                ASSERT_EQ(std::bit_cast<uint64_t>(u), std::bit_cast<uint64_t>(v)) << i;
            continue;
        }
        ASSERT_EQ(x[i]->eType, DRW::LWPOLYLINE);
        auto* p = static_cast<DRW_LWPolyline*>(x[i]);
        auto* q = static_cast<DRW_LWPolyline*>(y[i]);
        ASSERT_EQ(p->flags, q->flags) << i;
        ASSERT_EQ(p->vertlist.size(), q->vertlist.size()) << i;
        for (size_t k = 0; k < p->vertlist.size(); ++k)
            for (auto [u, v] : {std::pair{p->vertlist[k].x, q->vertlist[k].x}, {p->vertlist[k].y, q->vertlist[k].y},
                                {p->vertlist[k].bulge, q->vertlist[k].bulge}}) {
                // NaN is unequal even to itself and may have different bits, so it is enough that
                // both values are NaN.
                if (std::isnan(u) || std::isnan(v))
                    ASSERT_TRUE(std::isnan(u) && std::isnan(v)) << i << " " << k;
                else
                    ASSERT_EQ(std::bit_cast<uint64_t>(u), std::bit_cast<uint64_t>(v)) << i << " " << k;
            }
    }
    // Makes sure the random input reached both branches. About 257 of the 6000 rounds build a
    // circle pair on purpose and a fifth of those are suppressed, so 20 leaves a wide margin.
    EXPECT_GT(circles, 20u);
    EXPECT_GT(x.size(), 3000u);
}

// MTEXTs written in one pass against the split into lines: random texts of line feeds, paragraph
// codes, lone and doubled backslashes, a P without one, multi-byte letters and plain letters, from
// empty to well over 50 lines (which the split cuts into several MTEXTs), at positions with -0.0 and
// the other fields random.
TEST(MTextWriter, OnePassWritesWhatTheSplitWrites)
{
    std::mt19937 rng(5119);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The two real line breaks come first, so that pick(2) can choose just between them.
    const char* const pieces[] = {"\n", "\\P", "\\", "P", "a", "KB", "中", " ", "\\\\P", "\\\n"};
    DXF_IO onePass, split;
    ASSERT_TRUE(onePass.newDocument("one.dxf", false));
    ASSERT_TRUE(split.newDocument("split.dxf", false));
    // Sends this document through the split into lines; the other keeps the single pass.
    split.textSplitIntoLines = true;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // One text in six may have up to 239 pieces, enough to be cut into several entities; the
        // others stay below 12.
        const int length = pick(6) == 0 ? pick(240) : pick(12);
        const int breakShare = pick(4);
        // In 0 to 3 of ten draws a line break is forced; otherwise any of the ten pieces may come,
        // breaks included.
        for (int i = 0; i < length; ++i)
            text += pieces[pick(10) < breakShare ? pick(2) : pick(10)];
        const float y = pick(8) == 0 ? -0.0f : unit(rng) * 1000.0f;
        const Vector3 at(unit(rng) * 1000.0f, y, pick(4) == 0 ? -0.0f : 0.0f);
        const float box = unit(rng) * 500.0f, height = pick(5) == 0 ? 0.0f : unit(rng) * 3000.0f;
        const float charHeight = unit(rng) * 60.0f, rotation = unit(rng) * 3.0f;
        const int colour = pick(3) == 0 ? 256 : pick(255), attachment = 1 + pick(9);
        const char* layer = pick(2) ? "PC-标注文字" : "PC-text";
        auto a = onePass.addMText(text, at, box, height, charHeight, layer, rotation, colour, attachment);
        auto b = split.addMText(text, at, box, height, charHeight, layer, rotation, colour, attachment);
        // Both ways must cut the text into the same number of entities, or the loop below would
        // index past the shorter list.
        ASSERT_EQ(a.size(), b.size()) << round;
        for (size_t i = 0; i < a.size(); ++i) {
            const DRW_MText& m = *a[i];
            const DRW_MText& n = *b[i];
            ASSERT_EQ(m.text, n.text) << round;
            for (auto [u, v] : {std::pair{m.basePoint.x, n.basePoint.x}, {m.basePoint.y, n.basePoint.y},
                                {m.basePoint.z, n.basePoint.z}, {m.secPoint.x, n.secPoint.x},
                                {m.widthscale, n.widthscale}, {m.defHeight, n.defHeight}, {m.height, n.height},
                                {m.angle, n.angle}, {m.interlin, n.interlin}})
                ASSERT_EQ(std::bit_cast<uint64_t>(u), std::bit_cast<uint64_t>(v)) << round;
            ASSERT_EQ(m.textgen, n.textgen);
            ASSERT_EQ(m.alignV, n.alignV);
            ASSERT_EQ(m.color, n.color);
            ASSERT_EQ(m.layer, n.layer);
            ASSERT_EQ(m.lineType, n.lineType);
        }
    }
    // Entities added to the model space but left out of the returned lists would show up here.
    ASSERT_EQ(onePass.data->modelSpace->entities.size(), split.data->modelSpace->entities.size());
}

}  // namespace
}  // namespace zel
