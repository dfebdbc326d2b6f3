// The column's outline, orientation, body sections, key faces, simplified outlines, identifier
// data, bar groups, weight and lifting capacities.
#include <gtest/gtest.h>

#include <cmath>

#include "RecordingConsole.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"

using namespace zel;

namespace {

// Gives a test one building with one floor, plus helpers that make section records and columns on
// it. The section and ring libraries are shared and outlive the fixture, so the destructor empties
// them; otherwise a later test could find records of the same name with other sizes.
struct Site {
    ObjectManager manager;

    Site() { manager.currentBuilding().addFloor(1); }
    ~Site()
    {
        getPropertyLibrary(kPropertyColumnSection).clear();
        getPropertyLibrary(kPropertyRingRebar).clear();
    }
    // Relies on the constructor having added the floor, since floors[0] is read without a check.
    FloorLayer& floor() { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]); }

    // Writes to the record that the library hands out under this name, and a column finds it again
    // through the columnSettingName of its search result. The record must therefore exist before
    // the column's render data is updated.
    std::shared_ptr<Column2D_Data> detail(const std::string& name, float sx, float sy, bool circular = false)
    {
        auto d = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate(name));
        d->size_x = sx;
        d->size_y = sy;
        d->isCycle = circular;
        d->autoSizeByPlane = false;
        return d;
    }

    // A column made from a recognised outline: a rectangle of the two sizes centred at (cx, cz),
    // its first side turned by the angle (degrees) from +x.
    std::shared_ptr<Column2> column(float along, float across, float degrees, const std::string& detailName,
                                    float cx = 2, float cz = 1)
    {
        // Made with the first column of the floor; later columns of the same test add their
        // results to the same search.
        if (!floor().search)
            floor().search = std::make_shared<BPCSearch>();
        auto result = floor().search->createResult(1);
        const float a = float(degrees * M_PI / 180.0);
        // u runs along the first side and v across it, at a right angle in plan. The corners
        // follow in the order (-,-), (+,-), (+,+), (-,+), so the first edge points along u. For
        // 0.6 by 0.6 at 0 degrees around (2, 1) they are (1.7, 0.7), (2.3, 0.7), (2.3, 1.3) and
        // (1.7, 1.3).
        const VORN::Vector3 u(std::cos(a), 0, -std::sin(a)), v(std::sin(a), 0, std::cos(a));
        for (auto [s, t] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            result->recognisedOutline.push_back(VORN::Vector3(cx, 0, cz) + u * (s * along / 2) + v * (t * across / 2));
        result->columnSettingName = detailName;
        auto c = makeObject<Column2>();
        floor().addChild(c);
        c->linkReference(result);
        c->setDetailFlag(true);
        // The geometry is left to the test, which calls updateRenderData itself and can change the
        // column's setting before that.
        c->markRenderDataDirty();
        return c;
    }
};

// Reads the y values of the first sweep line in path order, or gives an empty list if there is no
// path. The heights are relative to the column's own origin, and each belongs to the entry of
// profiles at the same index.
std::vector<float> profileHeights(const Column2& c)
{
    std::vector<float> out;
    if (c.sweepPath && !c.sweepPath->lines.empty())
        for (const auto& v : c.sweepPath->lines.front().vertices)
            out.push_back(v.y);
    return out;
}

// Gives the largest |x| of the first line, which is half the width only for an outline centred on
// x = 0. The outline must have at least one line.
float halfX(const MultiLine& m)
{
    float h = 0;
    for (const auto& v : m.lines.front().vertices)
        h = std::max(h, std::fabs(v.x));
    return h;
}

}  // namespace

TEST(ColumnBody, SquareColumnWithBothKeys)
{
    Site site;
    site.detail("Z1", 0.6f, 0.6f);
    auto c = site.column(0.6f, 0.6f, 0, "Z1");
    c->updateRenderData();
    // H is the column height and b0 the height at which the body starts, so the concrete is 2.98
    // high.
    const float H = 3.0f, b0 = 0.02f;
    EXPECT_FLOAT_EQ(c->columnHeight(), H);
    EXPECT_TRUE(c->getOrientation() == VORN::Quaternion::IDENTITY);
    EXPECT_NEAR(c->getPosition().x, 2, 1e-5);
    EXPECT_NEAR(c->getPosition().y, -3, 1e-5);
    EXPECT_NEAR(c->getPosition().z, 1, 1e-5);
    const std::vector<float> heights = profileHeights(*c);
    // The path starts inside the bottom recess at 0.07, comes down to its mouth at 0.02, goes out
    // to the outline at the same height, up to 3.0, in to the mouth of the top recess and down to
    // its inner face at 2.95. Two entries of equal height form the flat rim around a recess.
    const std::vector<float> expected = {0.05f + b0, b0, b0, H, H, H - 0.05f};
    ASSERT_EQ(heights.size(), expected.size());
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i], expected[i], 1e-6) << i;
    ASSERT_EQ(c->profiles.size(), 6u);
    // The mouth of a recess lies 0.1 inside the edge, at half size 0.2. Over the depth of 0.05 the
    // sides lean inwards by tan(22.5 degrees) x 0.05 = 0.0207, which leaves 0.1793 at the inner
    // face.
    const float inner = 0.3f - 0.1f - std::tan(float(M_PI / 8)) * 0.05f;
    EXPECT_NEAR(halfX(*c->profiles[0]), inner, 1e-6);
    EXPECT_NEAR(halfX(*c->profiles[1]), 0.2f, 1e-6);
    // Compares pointers: both body sections must be the outline object itself, not equal copies.
    EXPECT_EQ(c->profiles[2], c->outline);
    EXPECT_EQ(c->profiles[3], c->outline);
    EXPECT_NEAR(halfX(*c->profiles[4]), 0.2f, 1e-6);
    EXPECT_NEAR(halfX(*c->profiles[5]), inner, 1e-6);

    // Volume: the prism less the two recesses (prismatoids).
    const double mouth = 0.4 * 0.4, in = 4.0 * inner * inner, mid = std::pow(0.2 + inner, 2.0);
    // Prismatoid rule: depth / 6 x (mouth + 4 x middle + inner area). The middle side is the mean
    // of 0.4 and 2 x inner, that is 0.2 + inner. One recess comes to about 0.0072, so the column
    // keeps about 1.0728 - 0.0144 = 1.0584.
    const double recess = 0.05 / 6 * (mouth + 4 * mid + in);
    EXPECT_NEAR(c->getVolume(), 0.36 * (H - b0) - 2 * recess, 1e-5);

    // The key faces: caps first (bottom, top), then the strips bottom to top.
    ASSERT_TRUE(c->mesh);
    EXPECT_FALSE(c->bottomKeyHoleIndices.empty());
    EXPECT_FALSE(c->topKeyHoleIndices.empty());
    for (const auto& v : c->bottomKeyHoleVertices) {
        EXPECT_GE(v.y, b0 - 1e-5f);
        EXPECT_LE(v.y, b0 + 0.05f + 1e-5f);
        EXPECT_LE(std::fabs(v.x), 0.2f + 1e-5f);
    }
    for (const auto& v : c->topKeyHoleVertices) {
        EXPECT_GE(v.y, H - 0.05f - 1e-5f);
        EXPECT_LE(std::fabs(v.x), 0.2f + 1e-5f);
    }
    // Bottom cap, top cap, the four bottom recess sides, ..., the four top recess sides.
    const auto& polys = *c->mesh->polygons;
    // Two caps and four sides for each recess make ten; the checks below index from both ends of
    // the list and need at least these.
    ASSERT_GE(polys.size(), 10u);
    // Gives the lowest and highest y of a polygon's first loop, so a level face has two equal
    // values and a recess side spans the depth of its recess.
    auto heightsOf = [&](size_t p) {
        float lo = 1e9f, hi = -1e9f;
        for (int k : polys[p].loops.front())
            lo = std::min(lo, (*c->mesh->positions)[size_t(k)].y), hi = std::max(hi, (*c->mesh->positions)[size_t(k)].y);
        return std::pair{lo, hi};
    };
    // The caps close the sweep at its two ends, which lie inside the recesses: 0.07 and 2.95
    // rather than 0.02 and 3.0.
    EXPECT_NEAR(heightsOf(0).first, b0 + 0.05f, 1e-5);
    EXPECT_NEAR(heightsOf(1).first, H - 0.05f, 1e-5);
    for (size_t p : {size_t(2), size_t(5)}) {
        EXPECT_NEAR(heightsOf(p).first, b0, 1e-5);
        EXPECT_NEAR(heightsOf(p).second, b0 + 0.05f, 1e-5);
    }
    for (size_t p = polys.size() - 4; p < polys.size(); ++p) {
        EXPECT_NEAR(heightsOf(p).first, H - 0.05f, 1e-5);
        EXPECT_NEAR(heightsOf(p).second, H, 1e-5);
    }
}

// Each case puts a recognised rectangle beside a section record whose sides may be listed the
// other way round. Record R is 0.4 by 0.6, so the orientation has to bring its long side onto the
// recognised one, whichever of the two sides that is.
TEST(ColumnBody, OrientationFollowsTheRecognisedOutline)
{
    Site site;
    site.detail("Z1", 0.6f, 0.6f);
    site.detail("R", 0.4f, 0.6f);
    struct Case {
        const char* what;
        float along, across, degrees;
        const char* detail;
    } cases[] = {
        {"square turned 30", 0.6f, 0.6f, 30, "Z1"},
        {"square turned -30", 0.6f, 0.6f, -30, "Z1"},
        {"long side along x", 0.6f, 0.4f, 0, "R"},
        {"long side along z", 0.4f, 0.6f, 0, "R"},
        {"long side turned 20", 0.6f, 0.4f, 20, "R"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = site.column(k.along, k.across, k.degrees, k.detail);
        c->updateRenderData();
        const VORN::Quaternion q = c->getOrientation();
        const VORN::Vector3 x = q * VORN::Vector3::UNIT_X;
        // Of two orientations half a turn apart, the one whose x axis does not point to negative x
        // is expected. The margin admits a quarter turn, where x.x is zero up to rounding.
        EXPECT_GE(x.x, -1e-4f);
        // The section's long side lies along the recognised long side.
        float longest = 0;
        VORN::Vector3 longDirection;
        const auto& v = c->outline->lines.front().vertices;
        for (size_t i = 0; i < v.size(); ++i) {
            const VORN::Vector3 e = q * (v[(i + 1) % v.size()].position() - v[i].position());
            // The margin keeps the first of several equally long edges, so rounding cannot switch
            // to the opposite side.
            if (e.length() > longest + 1e-4f)
                longest = e.length(), longDirection = e / e.length();
        }
        const float a = float(k.degrees * M_PI / 180.0);
        const VORN::Vector3 first(std::cos(a), 0, -std::sin(a));
        // The second choice is the first side turned by a right angle, the same direction as v in
        // Site::column.
        const VORN::Vector3 recognisedLong = k.along >= k.across ? first : VORN::Vector3(-first.z, 0, first.x);
        if (std::string(k.detail) == "R") {
            // The absolute value accepts both senses, since a side has no direction of its own.
            EXPECT_NEAR(std::fabs(longDirection.dotProduct(recognisedLong)), 1.0f, 1e-4f);
        } else {
            // A square may match after any quarter turn, so x has to lie along one of the two
            // sides. The sum |cos| + |sin| is 1 only then; an error of 30 degrees would give
            // 1.366.
            EXPECT_NEAR(std::fabs(x.dotProduct(first)) + std::fabs(x.dotProduct(VORN::Vector3(-first.z, 0, first.x))),
                        1.0f, 1e-3f);
        }
    }
    // An axis-aligned square keeps the identity.
    auto plain = site.column(0.6f, 0.6f, 0, "Z1");
    plain->updateRenderData();
    EXPECT_TRUE(plain->getOrientation() == VORN::Quaternion::IDENTITY);
}

TEST(ColumnBody, SmallKeysAreLeftOutAndCavitiesHaveOneSection)
{
    Site site;
    site.detail("Z1", 0.6f, 0.6f);
    auto c = site.column(0.6f, 0.6f, 0, "Z1");
    c->setting->mKeyHole_EdgeDistance_Bottom = 0.27f;  // inner half size 0.0093
    c->updateRenderData();
    // Only the bottom key is dropped. Its two sections are gone from the six, so the list now
    // begins with the outline, and the path begins at 0.02 instead of 0.07.
    ASSERT_EQ(c->profiles.size(), 4u);
    EXPECT_EQ(c->profiles[0], c->outline);
    EXPECT_EQ(c->profiles[1], c->outline);
    EXPECT_NEAR(profileHeights(*c).front(), 0.02f, 1e-6);

    auto cavity = site.column(0.6f, 0.6f, 0, "Z1");
    // This type gives the outline a second line, the round hole, and the body is then swept with a
    // single section and without a bottom key.
    cavity->setting->mColumnType = 1;
    cavity->updateRenderData();
    ASSERT_EQ(cavity->outline->lines.size(), 2u);
    EXPECT_EQ(cavity->profiles.size(), 1u);
    EXPECT_NEAR(cavity->outline->lines[1].vertices[0].arcValue, -0.24f, 1e-6);  // circle of 0.3 - 0.06
    EXPECT_TRUE(cavity->bottomKeyHoleIndices.empty());
    // The hole as the mesh has it: a circle drawn with 24 segments.
    const double hole = 12 * 0.24 * 0.24 * std::sin(2 * M_PI / 24);
    // A polygon of 24 segments has the area 24 / 2 x r^2 x sin(15 degrees), here 0.1789. The full
    // circle would have 0.1810 and miss the volume by about 0.006, far beyond the tolerance.
    EXPECT_NEAR(cavity->getVolume(), (0.36 - hole) * (3.0 - 0.02), 1e-5);
}

// A triangle is too small an outline for the detailed body. The column must fall back to the
// simplified display, keep its bars and leave the pending bar work marked, so that it can still be
// done later.
TEST(ColumnBody, FewerThanFourVerticesKeepTheDetailByte)
{
    Site site;
    testsupport::RecordingConsole console;
    auto result = std::make_shared<SearchResult>(1);
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, {0.6f, 0.0f}, {0.3f, 0.5f}})
        result->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
    auto c = makeObject<Column2>();
    site.floor().addChild(c);
    c->linkReference(result);
    c->ensureBarCount(ColumnBarSlot::VerticalCornerBars, 4, 8);
    // Clears the dirty flags first, so that the single one set next is known to be pending when
    // regenerate runs.
    c->setSixFlags(0);
    c->verticalBarsDirty = 1;
    c->markRenderDataDirty();
    c->regenerate();
    EXPECT_EQ(c->layerColours, 1);
    EXPECT_TRUE(c->isSimplified());
    EXPECT_EQ(c->verticalBarsDirty, 1);  // the bar steps wait for a sound outline
    EXPECT_EQ(console.count(kConsoleHint), 1);
    ASSERT_TRUE(c->mesh);  // shown as the plain outline
    EXPECT_EQ(c->verticalCornerBars->copyRebarList(true).size(), 4u);
    c->markRenderDataDirty();
    // The column was marked dirty again before this call, so the unchanged hint count comes from a
    // repeated pass over the same bad outline.
    c->regenerate();
    EXPECT_EQ(console.count(kConsoleHint), 1);  // reported once
}

TEST(ColumnIdData, SizesByOrientationIndex)
{
    Site site;
    site.detail("R", 0.4f, 0.6f);
    auto c = site.column(0.4f, 0.6f, 0, "R");
    c->updateRenderData();
    auto a = c->makeIdData(0), b = c->makeIdData(1);
    EXPECT_EQ(a->typeFlag, 8192u);
    // Lengths are stored as 32000 plus millimetres: 0.4 gives 32400, 0.6 gives 32600 and the
    // height of 3 m gives 35000. Orientation index 1 swaps the two plan sizes and leaves the
    // height in place.
    EXPECT_EQ(a->lists[0], (std::vector<uint32_t>{32400, 32600, 35000}));
    EXPECT_EQ(b->lists[0], (std::vector<uint32_t>{32600, 32400, 35000}));
    EXPECT_EQ(a->lists[1], (std::vector<uint32_t>{1}));
    // The two indices describe the column a quarter turn apart; the remainder keeps the angle
    // below 360.
    EXPECT_EQ((a->lists[17][0] + 90) % 360, b->lists[17][0]);

    // Vertical bars sorted by their first coordinate, then the second.
    auto bars = c->ensureBarCount(ColumnBarSlot::VerticalCornerBars, 3, 8);
    // Deliberately out of order. Sorted by x and then z, the bars become (-0.1, -0.2), (-0.1, 0.2)
    // and (0.1, 0).
    const float xs[3] = {0.1f, -0.1f, -0.1f}, zs[3] = {0, 0.2f, -0.2f};
    for (int k = 0; k < 3; ++k) {
        MultiLine shape;
        SingleLine line;
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0, 0, 0)));
        line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0, 2, 0)));
        shape.lines.push_back(line);
        bars[size_t(k)]->setShape(shape);
        bars[size_t(k)]->assignOffset(VORN::Vector3(xs[k], 0.02f, zs[k]));
        bars[size_t(k)]->assignRadius(0.01f);
    }
    auto withBars = c->makeIdData(0);
    // Six numbers for each of the three bars, so the bars start at 0, 6 and 12. Entry 8 is
    // therefore the z of the second bar, 32000 + 200, and entry 12 the x of the third, 32000 +
    // 100.
    ASSERT_EQ(withBars->lists[9].size(), 18u);
    EXPECT_EQ(withBars->lists[9][0], 32000u - 100u);
    EXPECT_EQ(withBars->lists[9][2], 32000u - 200u);
    EXPECT_EQ(withBars->lists[9][8], 32000u + 200u);
    EXPECT_EQ(withBars->lists[9][12], 32100u);
    EXPECT_EQ(withBars->lists[7][0], 34000u);
    EXPECT_EQ(withBars->lists[8][0], 32020u);

    // Without the detail byte the identifier is empty.
    c->setDetailFlag(false);
    auto empty = c->getIdData();
    for (const auto& list : empty->lists)
        EXPECT_TRUE(list.empty());
    // The type flag stays although the lists are empty.
    EXPECT_EQ(empty->typeFlag, 8192u);
}

// Bars are not deleted when a count drops or the kind changes: they are marked removed and stay in
// the group, and a later request for their kind takes them back before new ones are made.
TEST(ColumnGroups, EnsureBarCountRevivesOldestFirst)
{
    auto c = makeObject<Column2>();
    auto group = c->ensureRebarBatch(ColumnBarSlot::Hoops, false);
    EXPECT_EQ(group->layerIndex, 22);
    // Kept so that the end of the test can compare identities and not just counts.
    auto eight = c->ensureBarCount(ColumnBarSlot::Hoops, 2, 8);
    c->ensureBarCount(ColumnBarSlot::Hoops, 2, 1);
    // Another kind: the kind-8 bars stay in the list, removed.
    EXPECT_EQ(group->copyRebarList(true).size(), 2u);
    for (const auto& bar : group->copyRebarList(true))
        EXPECT_EQ(bar->kindFlag, 1);
    EXPECT_TRUE(eight[0]->removed);
    c->ensureBarCount(ColumnBarSlot::Hoops, 0, 1);
    EXPECT_TRUE(group->copyRebarList(true).empty());
    auto again = c->ensureBarCount(ColumnBarSlot::Hoops, 3, 8);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], eight[0]);
    EXPECT_EQ(again[1], eight[1]);
    // Two bars of kind 8, two of kind 1 and the one new bar that the last request for three
    // needed. The raw list counts removed bars too, unlike copyRebarList(true).
    EXPECT_EQ(group->rebars.size(), 5u);

    // Display rules by slot.
    auto rings = c->ensureRebarBatch(ColumnBarSlot::LiftingRings, false);
    EXPECT_EQ(rings->layerIndex, 23);
    const auto& colour = columnBarColour(7);
    // The second colour is the slot's colour as it is, and the first one the same colour darkened
    // to 0.7.
    EXPECT_NEAR(rings->secondCustomColour[0], colour[0], 1e-6);
    EXPECT_NEAR(rings->customColour[1], colour[1] * 0.7f, 1e-6);
    EXPECT_NEAR(columnBarColour(1)[0], 199 / 255.0f, 1e-6);
}

TEST(ColumnGroups, DetailFlagWeightAndCapacities)
{
    Site site;
    auto c = makeObject<Column2>();
    // Clears the flags so that the next checks show what setDetailFlag marks by itself. It marks
    // work only when the value changes, which is why setting the same value again leaves
    // hoopsDirty at 0.
    c->setSixFlags(0);
    c->setDetailFlag(true);  // already set: nothing
    EXPECT_EQ(c->verticalBarsDirty, 0);
    c->setDetailFlag(false);
    EXPECT_EQ(c->verticalBarsDirty, 1);
    EXPECT_EQ(c->labelDirty, 1);
    c->setSixFlags(0);
    c->setDetailFlag(false);
    EXPECT_EQ(c->hoopsDirty, 0);

    // Set directly instead of through a mesh: 1 cubic metre at 2500 kg gives a round figure to
    // which the steel is added.
    c->volume = 1.0f;
    EXPECT_FLOAT_EQ(c->getWeight(), 2500.0f);
    auto bars = c->ensureBarCount(ColumnBarSlot::VerticalCornerBars, 1, 8);
    MultiLine shape;
    SingleLine line;
    line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0, 0, 0)));
    line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(0, 3, 0)));
    shape.lines.push_back(line);
    bars[0]->setShape(shape);
    bars[0]->setRadius(0.01f);
    c->ensureBarCount(ColumnBarSlot::AirOutlets, 1, 0x200000)[0]->setShape(shape);
    EXPECT_FLOAT_EQ(c->getWeight(), 2500.0f);  // the bar-weight switch is off
    site.manager.includeBarWeight = 1;
    const float steel = c->verticalCornerBars->totalRebarWeight();
    EXPECT_GT(steel, 1.0f);
    EXPECT_FLOAT_EQ(c->getWeight(), 2500.0f + steel);  // air outlets never count

    // Capacities: one per ring, from the ring record.
    auto& rings = getPropertyLibrary(kPropertyRingRebar);
    auto anchor = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("A1"));
    anchor->type = 3;
    anchor->anchorSize = 0;
    c->setting->mRingTypeName = "A1";
    // The number of capacities follows the number of lifting ring bars, so two bars give two equal
    // values.
    c->ensureBarCount(ColumnBarSlot::LiftingRings, 2, 0x4000);
    EXPECT_EQ(c->getLiftingCapacities(), (std::vector<float>{1300.0f, 1300.0f}));
    auto ring = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("R14"));
    // With type 0 the capacity is computed from the bar radius instead of being the 1300 of the
    // anchor above. Radius 0.007 is a diameter of 14 mm, and 0.785 x 196 x 13 = 2000.2.
    ring->type = 0;
    ring->rebarRadius = 0.007f;
    c->setting->mRingTypeName = "R14";
    ASSERT_EQ(c->getLiftingCapacities().size(), 2u);
    EXPECT_NEAR(c->getLiftingCapacities()[0], 2000.2f, 0.1f);
    // Ring sizes of the lifting checks: 0.785 d^2 x 13 kg.
    for (auto [radius, kg] : {std::pair{0.004f, 653.0f}, {0.007f, 2000.0f}, {0.010f, 4082.0f}}) {
        // The record is changed in place and nothing is marked dirty, so the capacities must be
        // computed from the library record on each call.
        ring->rebarRadius = radius;
        EXPECT_NEAR(c->getLiftingCapacities()[0], kg, 1.0f) << radius;
    }
}

TEST(ColumnGroups, HoopLoopPlanBox)
{
    // A single point spans no box, which is reported by a null loop pointer.
    const std::vector<std::array<float, 4>> one = {{{0.1f, 0, 0.2f, 0}}};
    EXPECT_EQ(hoopLoopPlanBox(one).loop, nullptr);
    const std::vector<std::array<float, 4>> loop = {{{0.1f, 0, 0.2f, 0}}, {{-0.3f, 1, 0.5f, 0}}, {{0.2f, 0, -0.1f, 0}}};
    const HoopLoopBox box = hoopLoopPlanBox(loop);
    // The box points to the caller's vector and holds no copy, so the vector must outlive it.
    EXPECT_EQ(box.loop, &loop);
    // Entries 0 and 2 of a point are its x and z. The 1 in the second point is a height and must
    // not reach the box, whose x runs from -0.3 to 0.2 and z from -0.1 to 0.5.
    EXPECT_FLOAT_EQ(box.minX, -0.3f);
    EXPECT_FLOAT_EQ(box.minZ, -0.1f);
    EXPECT_FLOAT_EQ(box.maxX, 0.2f);
    EXPECT_FLOAT_EQ(box.maxZ, 0.5f);
}
