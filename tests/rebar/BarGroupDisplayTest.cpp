/*
 * Checks the arrays a bar group is drawn from: positions, frames, index lists, and run records of
 * radius, style and point count. Tests build a group with barWith, set its state, call rebuild and
 * compare group->display with numbers worked out by hand; others call the tube functions directly
 * or run the collision updates on a group with nothing to draw. The arrays depend on one another:
 * the run counts add up to the number of positions, and the indices count points across the whole
 * group. A change in drawing order or in points per part therefore shifts the expected values of
 * several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "geometry/MultiLine.h"
#include "model/ObjectRefresh.h"
#include "rebar/AnchorPlate.h"
#include "rebar/BarGroupDisplay.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Copies the indices into a plain vector, so that they compare with a braced list and gtest can
// print both sides when they differ.
std::vector<int32_t> listOf(const IndexArray& a) { return std::vector<int32_t>(a.begin(), a.end()); }

// Adds a plain bar with exactly one line. The pending flag is cleared after the shape and radius
// are set, so whatever those edits leave in it has no effect on the later rebuild.
std::shared_ptr<RebarData> barWith(RebarBatch& group, const std::vector<Vector3>& points, bool closed = false,
                                   float radius = 0.004f)
{
    auto bar = group.addRebar(RebarKind::Plain);
    SingleLine line;
    for (const Vector3& p : points) line.addPoint(p);
    line.closed = closed;
    bar->editShape().lines = {line};
    bar->assignRadius(radius);
    bar->rebuildPending = false;  // keep the drawn line as given
    return bar;
}

// The tests write public fields such as activeLine, selected lines or a plate's removed flag
// directly, so the group is marked by hand before the update. This lets a test call it again after
// a further change.
void rebuild(RebarBatch& group)
{
    group.markRenderDataDirty();
    group.updateRenderData();
}

// A group whose one bar has no line: nothing to draw, its display due again.
std::shared_ptr<RebarBatch> groupWithoutDrawablePoints()
{
    auto group = makeObject<RebarBatch>();
    auto bar = group->addRebar(RebarKind::Plain);
    bar->editShape().lines.clear();
    bar->rebuildPending = false;
    group->markRenderDataDirty();
    return group;
}

}  // namespace

// The side count depends on radius divided by distance: 0.014 at 0.5 is 0.028 and gives 12 sides,
// while 0.025 at 1 still gives 8. Input without a usable ratio (zero or negative radius, zero
// distance, NaN) gets 26, the same count as the largest ratio tested.
TEST(BarGroupDisplayTest, TubeSidesFollowRadiusOverDistance)
{
    const struct {
        float radius, distance;
        int32_t sides;
    } cases[] = {
        {0.001f, 1.0f, 6},   {0.01f, 1.0f, 6},    {0.011f, 1.0f, 8},  {0.025f, 1.0f, 8},  {0.03f, 1.0f, 12},
        {0.014f, 0.5f, 12},  {0.05f, 1.0f, 16},   {0.07f, 1.0f, 20},  {0.1f, 1.0f, 24},   {0.13f, 1.0f, 24},
        {0.2f, 1.0f, 26},    {0.0f, 1.0f, 26},    {0.01f, 0.0f, 26},  {-0.01f, 1.0f, 26}, {0.01f, NAN, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " / " << c.distance);
        EXPECT_EQ(tubeSegmentsFor(c.radius, c.distance), c.sides);
    }
}

// The word keeps the sides in its top byte, a sum in the 16 bits below and zero in the lowest
// byte. The sum adds the whole numbers from 6 up to sides - 1: for 8 sides 6 + 7 = 13, so the word
// is 0x08000D00. For 26 sides it reaches 310, more than one byte could hold.
TEST(BarGroupDisplayTest, TessellationWordHoldsSidesAndTheirSum)
{
    const std::pair<int32_t, int32_t> cases[] = {{6, 0}, {8, 13}, {12, 51}, {16, 105}, {20, 175}, {24, 261}, {26, 310}};
    for (const auto& [sides, sum] : cases) {
        const auto word = uint32_t(tubeTessellationWord(sides));
        EXPECT_EQ(word >> 24, uint32_t(sides));
        EXPECT_EQ((word >> 8) & 0xFFFF, uint32_t(sum));
        EXPECT_EQ(word & 0xFF, 0u);
    }
}

// segmentIndices holds one pair per point, the point and its successor. The last point of an open
// line has no successor and is paired with itself, hence 0,1 then 1,1. pickIndices holds a pair
// only for each real segment, and endIndices names the first and last point.
TEST(BarGroupDisplayTest, OpenStraightLineLayout)
{
    auto group = makeObject<RebarBatch>();
    auto bar = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0)}, false, 0.006f);
    bar->assignOffset(Vector3(0, 2, 0));
    rebuild(*group);
    const BarDisplayArrays& d = group->display;
    ASSERT_EQ(d.positions->size(), 2u);
    EXPECT_EQ((*d.positions)[1], Vector3(1, 2, 0));
    EXPECT_EQ(listOf(*d.segmentIndices), (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(listOf(*d.pickIndices), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(listOf(*d.endIndices), (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(d.runs->size(), 1u);
    EXPECT_EQ((*d.runs)[0], (BarRunRecord{0.006f, 256, 2}));
    // Frames carry the radius across the axis and follow it.
    ASSERT_EQ(d.frames->size(), 2u);
    // The frame's X and Y axes are scaled by the radius, while Z runs along the bar. Z is
    // normalised before the check and its sign ignored, so neither its length nor its direction
    // along the line is fixed here.
    for (const auto& f : *d.frames) {
        EXPECT_NEAR((f * Vector3::UNIT_X).length(), 0.006f, 1e-6f);
        EXPECT_NEAR((f * Vector3::UNIT_Y).length(), 0.006f, 1e-6f);
        EXPECT_NEAR(std::abs((f * Vector3::UNIT_Z).normalisedCopy().x), 1.0f, 1e-5f);
    }
    // The box holds the tube, radius included.
    EXPECT_NEAR(group->displayBounds.getHalfSize().x, 0.506f, 1e-6f);
    EXPECT_NEAR(group->displayBounds.getHalfSize().y, 0.006f, 1e-6f);
    EXPECT_EQ(group->displayBounds.getCenter(), Vector3(0.5f, 2, 0));
    // Picking sees the same arrays and maps back to the line.
    ASSERT_TRUE(group->collisionMesh);
    EXPECT_EQ(group->collisionMesh->linePositions, d.positions);
    EXPECT_EQ(group->collisionMesh->lineIndices, d.pickIndices);
    EXPECT_FLOAT_EQ(group->collisionMesh->pickMargin, 0.006f);
    const auto picked = group->rebarLinesFromPickIndices({0});
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked.begin()->first, bar);
    EXPECT_EQ(picked.begin()->second, (std::vector<int32_t>{0}));
}

// On a closed line the last point's successor is point 0, so no point is paired with itself.
// Segment and pick lists then coincide, with four pairs for four points, and there are no ends to
// cap.
TEST(BarGroupDisplayTest, ClosedLineWrapsAroundWithoutEnds)
{
    auto group = makeObject<RebarBatch>();
    barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1)}, true);
    rebuild(*group);
    const BarDisplayArrays& d = group->display;
    EXPECT_EQ(listOf(*d.segmentIndices), (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 0}));
    EXPECT_EQ(listOf(*d.pickIndices), (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 0}));
    EXPECT_TRUE(d.endIndices->empty());
}

// Indices run on from bar to bar: the first bar takes points 0 to 2, the second 3 and 4. No pair
// joins point 2 to point 3, so the bars stay separate when drawn and when picked.
TEST(BarGroupDisplayTest, LinesOfSeveralBarsFollowOneAnother)
{
    auto group = makeObject<RebarBatch>();
    auto a = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)});
    auto b = barWith(*group, {Vector3(0, 0, 1), Vector3(1, 0, 1)});
    rebuild(*group);
    const BarDisplayArrays& d = group->display;
    EXPECT_EQ(listOf(*d.segmentIndices), (std::vector<int32_t>{0, 1, 1, 2, 2, 2, 3, 4, 4, 4}));
    EXPECT_EQ(listOf(*d.pickIndices), (std::vector<int32_t>{0, 1, 1, 2, 3, 4}));
    EXPECT_EQ(listOf(*d.endIndices), (std::vector<int32_t>{0, 2, 3, 4}));
    // The arguments are places in pickIndices, not point numbers: place 2 starts the pair 1,2 of
    // the first bar and place 4 starts the pair 3,4 of the second. The line numbers returned count
    // within each bar, so both are 0.
    const auto picked = group->rebarLinesFromPickIndices({2, 4});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked.at(a), (std::vector<int32_t>{0}));
    EXPECT_EQ(picked.at(b), (std::vector<int32_t>{0}));
}

TEST(BarGroupDisplayTest, StyleCodesOfBarLines)
{
    const struct {
        int32_t active;
        std::vector<int32_t> highlighted, selected;
        bool clash;
        uint32_t colourFlags;
        int32_t style;
    } cases[] = {
        {-1, {}, {}, false, 0, 256},  {0, {}, {}, false, 0, 257},    {-1, {0}, {}, false, 0, 258},
        {-1, {}, {0}, false, 0, 259}, {-1, {}, {0}, true, 0, 263},   {0, {0}, {0}, false, 0, 257},
        {-1, {0}, {0}, true, 0, 262}, {-1, {}, {0}, true, 0x8, 256}, {1, {1}, {1}, true, 0, 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << " clash " << c.clash << " flags " << c.colourFlags);
        auto group = makeObject<RebarBatch>();
        group->colourFlags = c.colourFlags;
        auto bar = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0)});
        bar->activeLine = c.active;
        bar->editHighlightedLines() = c.highlighted;
        bar->editSelectedLines() = c.selected;
        // A default entry is enough, as it is the presence of an entry that sets the clash part of
        // the style.
        if (c.clash) bar->clashEntries.push_back(ClashEntry{});
        rebuild(*group);
        ASSERT_EQ(group->display.runs->size(), 1u);
        EXPECT_EQ((*group->display.runs)[0].style, c.style);
    }
}

// A sweepRadius of zero means the line has no radius of its own and takes the bar's 0.004. The
// group's maxBarRadius does not drop below 0.005, so it reads 0.005 in the first case and 0.01 in
// the second.
TEST(BarGroupDisplayTest, LineRadiusFallsBackToTheBarRadius)
{
    for (const auto& [own, drawn] : {std::pair{0.0f, 0.004f}, {0.01f, 0.01f}}) {
        auto group = makeObject<RebarBatch>();
        auto bar = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0)});
        bar->editShape().lines[0].sweepRadius = own;
        rebuild(*group);
        EXPECT_FLOAT_EQ((*group->display.runs)[0].radius, drawn);
        EXPECT_NEAR(((*group->display.frames)[0] * Vector3::UNIT_X).length(), drawn, 1e-6f);
        EXPECT_FLOAT_EQ(group->maxBarRadius, std::max(drawn, 0.005f));
    }
}

TEST(BarGroupDisplayTest, ArcBendsAreDrawnWithTheirInteriorPoints)
{
    auto group = makeObject<RebarBatch>();
    auto bar = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 1)});
    bar->editShape().lines[0].vertices[2].arcValue = -1.0f;
    // The arc value was written straight into the vertex, so the line has to be told that its arc
    // data is out of date before the rebuild reads it.
    bar->editShape().lines[0].markArcsStale();
    rebuild(*group);
    const BarDisplayArrays& d = group->display;
    EXPECT_GT(d.positions->size(), 3u);
    EXPECT_EQ((*d.runs)[0].pointCount, int32_t(d.positions->size()));
    EXPECT_EQ(d.frames->size(), d.positions->size());
    // The interior arc points count as ordinary points: an open line of n drawn points has n - 1
    // pickable segments, each with two indices.
    EXPECT_EQ(d.pickIndices->size(), 2 * (d.positions->size() - 1));
}

// A plate adds one run of a single point for each profile vertex, placed after the bar line's own
// run. The runs take the style of the line they belong to, here 259 for selected. Each profile
// line that has vertices adds two end indices to the bar's two.
TEST(BarGroupDisplayTest, EndPlatesFollowTheirLineWithItsStyle)
{
    auto group = makeObject<RebarBatch>();
    auto bar = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0)}, false, 0.008f);
    bar->editSelectedLines() = {0};
    auto plate = makeAnchorPlate();
    plate->type = 4;
    plate->barRadius = 0.008f;
    plate->position = Vector3(1, 0, 0);
    bar->editEndPlate() = plate;
    const MultiLine* profile = plate->getShapeRecord();
    ASSERT_NE(profile, nullptr);
    size_t vertices = 0, lines = 0;
    for (const SingleLine& line : profile->lines) {
        vertices += line.vertices.size();
        lines += line.vertices.empty() ? 0 : 1;
    }
    // Without this the counts below would also hold for a plate that draws nothing.
    ASSERT_GT(vertices, 0u);
    rebuild(*group);
    const BarDisplayArrays& d = group->display;
    ASSERT_EQ(d.runs->size(), 1 + vertices);
    for (size_t r = 1; r < d.runs->size(); ++r) {
        EXPECT_EQ((*d.runs)[r].style, 259);
        EXPECT_EQ((*d.runs)[r].pointCount, 1);
    }
    EXPECT_EQ(d.positions->size(), 2 + vertices);
    EXPECT_EQ(d.endIndices->size(), 2 + 2 * lines);
    EXPECT_GE(group->maxBarRadius, plate->getOuterRadius());
    // A removed plate is left out.
    plate->removed = true;
    rebuild(*group);
    EXPECT_EQ(group->display.positions->size(), 2u);
}

TEST(BarGroupDisplayTest, GroupWithoutDrawablePointsClearsAndWaitsForRefresh)
{
    auto group = groupWithoutDrawablePoints();
    // Cleared first, so that the 1 expected below can only come from the update, which asks for
    // another refresh as long as there is nothing to draw.
    group->needsRefresh = 0;
    group->updateCollisionData();
    EXPECT_TRUE(group->display.empty());
    EXPECT_EQ(group->needsRefresh, 1);
    EXPECT_EQ(group->lineRenderable, nullptr);
    // The object lists are global and outlive the test, so they are emptied before the next one
    // runs.
    clearObjectLists();
}

// A group still without drawable points is refreshed every pass until its bars arrive: a pass
// that changes nothing it shows asks for no frame; one after a change of its display asks again.
TEST(BarGroupDisplayTest, AGroupStillWithoutDrawablePointsAsksForAFrameOnlyWhenItsDisplayChanges)
{
    auto group = groupWithoutDrawablePoints();
    // One full pass before measuring lets the group settle, so that changes made by its first
    // update are not counted as redraw requests in the loop.
    group->updateCollisionData();
    group->updateCollisionDataEx();
    ASSERT_TRUE(group->display.empty());
    const uint32_t shownMask = group->queryMask;
    for (int pass = 0; pass < 3; ++pass) {
        // The counter is global and is zeroed in each pass, so that a pending redraw can only stem
        // from the two calls that follow.
        redrawCounter = 0;
        group->updateCollisionData();
        group->updateCollisionDataEx();
        EXPECT_FALSE(isRedrawPending()) << pass;
        EXPECT_EQ(group->queryMask, shownMask);
        EXPECT_EQ(group->needsRefresh, 1);
    }
    // Flipping one bit of the base mask changes what the group should show. The second update
    // alone has to notice it, recompute queryMask and ask for a frame.
    group->baseQueryMask ^= 0x1u;
    redrawCounter = 0;
    group->updateCollisionDataEx();
    EXPECT_TRUE(isRedrawPending());
    EXPECT_EQ(group->queryMask, group->computeQueryFlags());
    redrawCounter = 0;
    clearObjectLists();
}

// With 6 sides the straight bar has 4 + 2 * 6 = 16 vertices, with 26 sides 56. The segment's share
// stays at 4 whatever the side count; only the cap rings grow. The closed square has no caps, so
// its 4 * 4 = 16 does not depend on the sides at all.
TEST(BarGroupDisplayTest, TubeVerticesPerLevelOfDetail)
{
    // A straight bar: one segment (4 corners) and a cap ring at each end of as many vertices as
    // the tube has sides.
    auto group = makeObject<RebarBatch>();
    barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0)});
    rebuild(*group);
    for (int32_t sides : {6, 8, 12, 16, 20, 24, 26}) {
        SCOPED_TRACE(sides);
        DynamicRenderable r(1, nullptr, nullptr);
        ASSERT_TRUE(setTubesOn(r, group->display, tubeTessellationWord(sides), group->displayBounds, true));
        EXPECT_EQ(r.vertexCount(), size_t(4 + 2 * sides));
    }
    // A closed square: four segments and no caps.
    auto square = makeObject<RebarBatch>();
    barWith(*square, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1)}, true);
    rebuild(*square);
    DynamicRenderable r(1, nullptr, nullptr);
    ASSERT_TRUE(setTubesOn(r, square->display, tubeTessellationWord(12), square->displayBounds, true));
    EXPECT_EQ(r.vertexCount(), 16u);
    // Nothing to draw clears the renderable.
    BarDisplayArrays none;
    none.renew();
    // The renderable still holds the square from above, so hasGeometry turning false shows that
    // the failed call removed the old geometry and did not merely skip the new.
    EXPECT_FALSE(setTubesOn(r, none, tubeTessellationWord(12), square->displayBounds, true));
    EXPECT_FALSE(r.hasGeometry());
}

// A truss is drawn as one run per live member bar, and all of them share the style of truss run 0.
// The codes match those of bar lines: in the last case segment 1 is hovered, not 0, so only the
// clash counts and gives 260.
TEST(BarGroupDisplayTest, TrussBarsDrawEveryLiveMemberBarPerRun)
{
    const struct {
        int32_t reserved;
        std::vector<int32_t> hovered, selected;
        bool clash;
        int32_t style;
    } cases[] = {
        {-1, {}, {}, false, 256}, {0, {0}, {}, false, 257}, {-1, {0}, {0}, false, 258},
        {-1, {}, {0}, true, 263}, {-1, {1}, {}, true, 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto group = makeObject<RebarBatch>();
        auto truss = group->addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
        truss->getChordShape();
        truss->reservedIndex = c.reserved;
        truss->hoveredSegments = c.hovered;
        truss->selectedSegments = c.selected;
        if (c.clash) truss->clashEntries.push_back(ClashEntry{});
        rebuild(*group);

        size_t runs = 0, points = 0;
        // Counts what should be drawn from the members themselves: missing, removed and lineless
        // ones are skipped, and of the others only the first line is counted, with its arc points.
        for (const auto& member : truss->bars)
            if (member && !member->removed && !member->shape.lines.empty()) {
                ++runs;
                points += size_t(member->shape.lines[0].getTessellatedPointCount(-1));
            }
        ASSERT_GE(runs, 3u);
        const BarDisplayArrays& d = group->display;
        ASSERT_EQ(d.runs->size(), runs);
        EXPECT_EQ(d.positions->size(), points);
        for (const BarRunRecord& r : *d.runs) EXPECT_EQ(r.style, c.style);
        int32_t sum = 0;
        for (const BarRunRecord& r : *d.runs) sum += r.pointCount;
        EXPECT_EQ(size_t(sum), points);
        // Any pick inside the drawn run maps back to the truss bar's run 0.
        const auto picked = group->walkingLinesFromPickIndices({int32_t(d.pickIndices->size()) - 2});
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(picked.begin()->first, truss);
        EXPECT_EQ(picked.begin()->second, (std::vector<int32_t>{0}));
    }
}

// Positions are laid out as 2 for the bar, one per profile vertex, then 3 for the far pipe and 3
// for the near one. Index 2 + vertices + 1 is therefore the far pipe's second point, which is
// drawn with the pipe's offset added. Style 260 is the clash alone.
TEST(BarGroupDisplayTest, PlatePipesAreDrawnAfterTheProfileWithTheLineStyle)
{
    auto group = makeObject<RebarBatch>();
    auto bar = barWith(*group, {Vector3(0, 0, 0), Vector3(1, 0, 0)}, false, 0.008f);
    bar->clashEntries.push_back(ClashEntry{});
    auto plate = makeAnchorPlate();
    plate->type = 4;
    plate->barRadius = 0.008f;
    bar->editStartPlate() = plate;
    plate->buildPipes({Vector3(0, 0, 0), Vector3(0, 0.1f, 0), Vector3(0, 0.2f, 0)});
    ASSERT_TRUE(plate->farPipe && plate->nearPipe);
    size_t vertices = 0;
    for (const SingleLine& line : plate->getShapeRecord()->lines) vertices += line.vertices.size();
    rebuild(*group);
    const BarDisplayArrays& d = group->display;
    // Bar line, one run per profile vertex, then the far pipe and the near pipe.
    ASSERT_EQ(d.runs->size(), 1 + vertices + 2);
    EXPECT_EQ((*d.runs)[vertices + 1], (BarRunRecord{plate->farPipe->radius, 260, 3}));
    EXPECT_EQ((*d.runs)[vertices + 2], (BarRunRecord{plate->nearPipe->radius, 260, 3}));
    EXPECT_EQ(d.positions->size(), 2 + vertices + 6);
    EXPECT_EQ((*d.positions)[2 + vertices + 1], Vector3(0, 0.1f, 0) + plate->farPipe->offset);
    // The runs cover every point once, so each point gets its own run's radius and style.
    int32_t covered = 0;
    for (const BarRunRecord& r : *d.runs) covered += r.pointCount;
    EXPECT_EQ(size_t(covered), d.positions->size());
    // A removed pipe claims no run and no point.
    plate->nearPipe->assignRemoved(true);
    rebuild(*group);
    EXPECT_EQ(group->display.runs->size(), 1 + vertices + 1);
    EXPECT_EQ(group->display.positions->size(), 2 + vertices + 3);
}

namespace {

// A random bar line: empty, one point or up to a dozen, with repeated points, tiny steps,
// turns back and arcs (signed radii); open or closed.
SingleLine randomBarLine(std::mt19937& rng)
{
    // Gives whole steps of 1/499 from about -2.004 to 2.004.
    auto coordinate = [&] { return float(int(rng() % 2001) - 1000) / 499.0f; };
    SingleLine line;
    // One line in eight has no point or a single one; the others have 2 to 12.
    const int count = rng() % 8 == 0 ? int(rng() % 2) : 2 + int(rng() % 11);
    for (int k = 0; k < count; ++k) {
        Vector3 p(coordinate(), rng() % 3 == 0 ? 0.0f : coordinate(), coordinate());
        float arc = 0;
        if (!line.vertices.empty()) {
            const Vector3 last = line.vertices.back().position();
            switch (rng() % 7) {
            case 0: p = last; break;
            case 1: p = last + Vector3(1e-4f, 0, 0); break;
            case 2:
                if (line.vertices.size() >= 2) p = line.vertices[line.vertices.size() - 2].position();
                break;
            // The radius equals the length of the step, so it is never shorter than half the chord
            // it has to span.
            case 3: arc = (rng() % 2 ? 1.0f : -1.0f) * (p - last).length(); break;
            default: break;
            }
        }
        line.addPoint(p, arc);
    }
    line.closed = rng() % 4 == 0;
    return line;
}

// Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, while
// identical NaNs count as equal. The size is tested first because an empty array may have no data
// pointer to hand to memcmp.
void expectSameBytes(const void* a, const void* b, size_t size, const std::string& what)
{
    EXPECT_TRUE(size == 0 || std::memcmp(a, b, size) == 0) << what;
}

template <class Array>
void expectSameArrays(const Array& a, const Array& b, const std::string& what)
{
    // Must stop here on a mismatch, since the comparison below reads as many bytes from b as a
    // holds.
    ASSERT_EQ(a.size(), b.size()) << what;
    expectSameBytes(a.data(), b.data(), a.size() * sizeof(a[0]), what);
}

}  // namespace

// Lines drawn through a frame memo (a few shapes repeated, at other offsets and radii, some with
// all their points in one place) give the arrays, fold flags and box of the same lines each
// framed on its own, byte for byte. Each pass starts after the same long line, so that both find
// the same frames left in the thread's scratch array.
TEST(BarGroupDisplayTest, FrameMemoGivesTheFramesOfEachLineOnItsOwn)
{
    // The fixed seed repeats the same sequence in every run, so a round number in a failure
    // message is enough to reproduce it.
    std::mt19937 rng(2718);
    const float radii[] = {0.004f, 0.006f, 0.0f, -0.005f, 0.006f};
    SingleLine start;
    for (int k = 0; k < 30; ++k) start.addPoint(Vector3(float(k) * 0.1f, 0.05f * float(k % 3), 0.02f * float(k % 2)));
    for (int round = 0; round < 300; ++round) {
        std::vector<SingleLine> shapes;
        const int kinds = 1 + int(rng() % 5);
        for (int k = 0; k < kinds; ++k) {
            shapes.push_back(randomBarLine(rng));
            if (rng() % 5 == 0) {  // every point in one place
                SingleLine& line = shapes.back();
                for (auto& v : line.vertices) v.setPosition(Vector3(0.5f, 0.25f, 0));
                line.cacheStale = true;
            }
        }
        struct Drawn {
            SingleLine line;
            float r;
            Vector3 offset;
        };
        std::vector<Drawn> drawn;
        // Up to 39 lines drawn from at most five shapes make repeats common, which is what puts
        // the memo to use.
        const int lines = int(rng() % 40);
        for (int n = 0; n < lines; ++n) {
            Drawn d{shapes[rng() % shapes.size()], radii[rng() % std::size(radii)],
                    Vector3(float(rng() % 100) / 10.0f, 0, float(rng() % 7))};
            // The same points then occur both open and closed, so the memo must not hand the
            // frames of one form to the other.
            if (rng() % 6 == 0) d.line.closed = !d.line.closed;
            drawn.push_back(d);
        }
        const auto pass = [&](BarDisplayArrays& arrays, VORN::Aabb& box, std::vector<bool>& folds, TubeFrameMemo* memo) {
            // These arrays and their box are thrown away. The line is drawn only for the frames it
            // leaves in the thread's scratch array, so it must come before the lines under test in
            // both passes.
            BarDisplayArrays before;
            before.renew();
            VORN::Aabb ignored = VORN::Aabb::BOX_NULL;
            appendTubeLine(before, start, 0.01f, Vector3::ZERO, ignored);
            arrays.renew();
            box = VORN::Aabb::BOX_NULL;
            for (const Drawn& d : drawn) folds.push_back(appendTubeLine(arrays, d.line, d.r, d.offset, box, memo));
        };
        BarDisplayArrays plain, memoised;
        VORN::Aabb plainBox, memoBox;
        std::vector<bool> plainFolds, memoFolds;
        // One memo serves all lines of a round and is new for the next, so what it returns was
        // stored in this round.
        TubeFrameMemo memo;
        pass(plain, plainBox, plainFolds, nullptr);
        pass(memoised, memoBox, memoFolds, &memo);
        const std::string where = "round " + std::to_string(round);
        EXPECT_EQ(plainFolds, memoFolds) << where;
        expectSameArrays(*plain.positions, *memoised.positions, where + " positions");
        expectSameArrays(*plain.frames, *memoised.frames, where + " frames");
        expectSameArrays(*plain.segmentIndices, *memoised.segmentIndices, where + " segments");
        expectSameArrays(*plain.pickIndices, *memoised.pickIndices, where + " picks");
        expectSameArrays(*plain.endIndices, *memoised.endIndices, where + " ends");
        expectSameBytes(&plainBox.getCenter(), &memoBox.getCenter(), sizeof(Vector3), where + " box centre");
        expectSameBytes(&plainBox.getHalfSize(), &memoBox.getHalfSize(), sizeof(Vector3), where + " box size");
    }
}
