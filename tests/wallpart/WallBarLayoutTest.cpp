// Bar layouts of wall bodies and edge members: the worked rows, the guards against broken
// spacings and counts, the cranking rule, and the invariants over a table of synthetic walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "SyntheticWalls.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wallpart/BarCranking.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using wallfixture::makeSyntheticWall;
using wallfixture::SyntheticWallOptions;

namespace {

// The size check comes first because a fatal assertion leaves this helper and so keeps the loop
// from indexing past a shorter row. It leaves only the helper: the calling test goes on with its
// next row, and the name tells which row failed.
void expectRow(const std::vector<float>& got, const std::vector<float>& want, const std::string& name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4) << name << " position " << i;
}

}  // namespace

// ---- worked rows ------------------------------------------------------------------------------------

TEST(WallBarRows, WorkedExamples)
{
    struct Case {
        std::string name;
        std::vector<float> got, want;
    };
    // Plain steps of 0.3 from 0.05 would give 0.05, 0.35, 0.65 and 0.95. The row expected below
    // has its outer bars at 0.1 and 0.9 instead, which is edgeSpaceMin away from each end of the
    // 1.0 m body, while the inner two stay where they were.
    StaggeredRowInput body;
    body.length = 1.0f;
    body.start = 0.05f;
    body.end = 0.95f;
    body.spacing = 0.3f;
    body.createBrandRebar = true;
    body.edgeSpaceMin = 0.1f;
    body.edgeSpaceMax = 0.3f;
    // Three bars at 0.15 counted from the left end of 0.6 m stand at 0.15, 0.3 and 0.45, and three
    // counted from the right end fall on the same places. The expected zone row holds each place
    // once, and no room is left for a middle row.
    ZonedRowInput zoned;
    zoned.length = 0.6f;
    zoned.spacing = 0.2f;
    zoned.zoneSpacing = 0.15f;
    zoned.bandMargin = 0.05f;
    zoned.zoneLeft = zoned.zoneRight = true;
    zoned.zoneCountLeft = zoned.zoneCountRight = 3;
    const ZonedRow zonedRow = zonedRowPositions(zoned);
    // With margins of 0.05 and a step of 0.15, a 0.4 m member has 0.3 / 0.15 = 2 gaps and so three
    // bars, a 0.25 m member one gap and two bars. The extra bar at 0.35 stands 0.1 inside the
    // neighbour: with 0.12 as fifth argument it needs 0.22 there, which 0.23 offers and 0.2 does
    // not; with 0.05 it needs 0.15, which 0.16 offers. A neighbour of -1 means there is none.
    const std::vector<Case> cases{
        {"0.4 m edge member", edgeMemberRowPositions(0.4f, 0.05f, 0.05f, 0.15f, 0.12f, -1.0f, false),
         {0.05f, 0.20f, 0.35f}},
        {"0.25 m edge member, no neighbour", edgeMemberRowPositions(0.25f, 0.05f, 0.05f, 0.15f, 0.12f, -1.0f, false),
         {0.05f, 0.20f}},
        {"0.25 m, types 1 and 3, neighbour 0.23", edgeMemberRowPositions(0.25f, 0.05f, 0.05f, 0.15f, 0.12f, 0.23f, false),
         {0.05f, 0.20f, 0.35f}},
        {"0.25 m, types 1 and 3, neighbour 0.2", edgeMemberRowPositions(0.25f, 0.05f, 0.05f, 0.15f, 0.12f, 0.2f, false),
         {0.05f, 0.20f}},
        {"0.25 m, type 0, neighbour 0.16", edgeMemberRowPositions(0.25f, 0.05f, 0.05f, 0.15f, 0.05f, 0.16f, false),
         {0.05f, 0.20f, 0.35f}},
        {"0.4 m counted from the far end", edgeMemberRowPositions(0.4f, 0.05f, 0.05f, 0.15f, 0.12f, -1.0f, true),
         {0.35f, 0.20f, 0.05f}},
        {"1.0 m body, staggered", staggeredRowPositions(body), {0.1f, 0.35f, 0.65f, 0.9f}},
        {"0.6 m zoned body, zones", zonedRow.zone, {0.15f, 0.3f, 0.45f}},
        {"0.6 m zoned body, middle", zonedRow.middle, {}},
    };
    for (const Case& c : cases)
        expectRow(c.got, c.want, c.name);
}

// Each position has two slots, and the expected patterns repeat after span + 1 positions: slot 0
// is set at the first position of a period, slot 1 at the second, and the others have neither.
TEST(WallBarRows, BoldSlotPattern)
{
    struct Case {
        size_t positions;
        int32_t span;
        std::vector<std::array<bool, 2>> want;
    };
    // Four positions at span 2 have a period of 3, so slot 0 is set at positions 0 and 3, slot 1
    // at position 1, and position 2 stays empty. With span 5 or a single position the row ends
    // before its first period does.
    const std::vector<Case> cases{
        {3, 1, {{true, false}, {false, true}, {true, false}}},
        {2, 2, {{true, false}, {false, true}}},
        {4, 2, {{true, false}, {false, true}, {false, false}, {true, false}}},
        {2, 5, {{true, false}, {false, true}}},
        {1, 3, {{true, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boldSlotPattern(c.positions, c.span), c.want) << c.positions << " / " << c.span;
}

// Spacings and counts come from files and typing unchecked: broken ones lay nothing.
TEST(WallBarRows, BrokenSpacingsAndCountsLayNothing)
{
    // NaN compares false with everything, so a guard written only as "spacing below a minimum"
    // would let it through; infinity likewise passes a lower bound. Both therefore stand in the
    // list beside the plain small and negative steps.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float s : {0.0f, 1e-5f, 1e-4f, -0.2f, nan, std::numeric_limits<float>::infinity()}) {
        EXPECT_TRUE(guardedBarPositions(0.0f, 6.0f, s, 0, 0.0f).empty()) << s;
        EXPECT_TRUE(edgeMemberRowPositions(0.4f, 0.05f, 0.05f, s, 0.12f, -1.0f, false).empty()) << s;
    }
    EXPECT_TRUE(guardedBarPositions(0.0f, 6.0f, 0.0002f, 0, 0.0f).empty());  // 30,000 bars
    // The accepted side of the same limit: 6.0 / 0.001 is about 6,000 bars, still within what one
    // row may hold, so a very fine but usable spacing is not refused.
    EXPECT_FALSE(guardedBarPositions(0.0f, 6.0f, 0.001f, 0, 0.0f).empty());
    // One above the limit is the smallest count that is too large, and -1 the largest that is too
    // small. Zero counts as usable: it means no bars, not a broken setting.
    for (int64_t n : {int64_t(-1), int64_t(kMaxBarsPerRow) + 1, int64_t(1000000000)})
        EXPECT_FALSE(usableBarCount(n)) << n;
    EXPECT_TRUE(usableBarCount(0));
    EXPECT_TRUE(usableBarCount(12));

    // Only the left zone's count is broken here; both spacings are valid. The middle row must come
    // out empty as well, so one unusable count refuses the whole body rather than leaving a part
    // of its bars.
    ZonedRowInput zoned;
    zoned.length = 6.0f;
    zoned.spacing = 0.2f;
    zoned.zoneSpacing = 0.15f;
    zoned.bandMargin = 0.05f;
    zoned.zoneLeft = true;
    zoned.zoneCountLeft = 1000000000;
    const ZonedRow row = zonedRowPositions(zoned);
    EXPECT_TRUE(row.zone.empty());
    EXPECT_TRUE(row.middle.empty());
}

// Margins far beyond the member's length (damaged settings) give a gap count far below any int:
// the row keeps its first bar instead of converting that count.
TEST(WallBarRows, MarginsFarBeyondTheLengthKeepTheFirstBar)
{
    // Close to the largest float, about 3.4e38, so that two such margins together, or one divided
    // by a small step, run over to infinity. Converting such a value to an integer is undefined
    // behaviour in C++, which is why the count has to be checked while it is still a float.
    const float huge = 3e38f;
    expectRow(edgeMemberRowPositions(0.4f, huge, huge, 0.15f, 0.12f, -1.0f, false), {huge}, "huge margins");
    expectRow(edgeMemberRowPositions(-huge, 0.05f, 0.05f, 0.0002f, 0.12f, -1.0f, false), {0.05f},
              "huge negative length");
    // The ordinary form of the same case: 0.05 less two margins of 0.05 leaves -0.05, which is a
    // negative share of a gap, and the row still keeps the bar at its start margin.
    expectRow(edgeMemberRowPositions(0.05f, 0.05f, 0.05f, 0.15f, 0.12f, -1.0f, false), {0.05f}, "margins over length");
}

// ---- cranking ---------------------------------------------------------------------------------------

TEST(BarCranking, HorizontalBarPassesAVerticalBar)
{
    // A bar of radius 0.005 runs along x at depth 0.07 and meets a vertical bar of radius 0.007 at
    // depth 0.065. Their axes are 0.005 apart where the radii need 0.012, so the line has to give
    // way.
    SingleLine line;
    line.addPoint(VORN::Vector3(0, 1, 0.07f));
    line.addPoint(VORN::Vector3(1, 1, 0.07f));
    const std::vector<CrossingSegment> crossing{
        {0.007f, VORN::Vector3(0.3f, 2, 0.065f), VORN::Vector3(0.3f, 0, 0.065f)}};
    ASSERT_TRUE(crankHorizontalLine(line, VORN::Vector3::ZERO, 0.005f, crossing));
    ASSERT_EQ(line.vertices.size(), 4u);
    // The bar moves to 0.065 - 0.012 = 0.053 and stays there until it has passed the vertical
    // bar's radius, at 0.3 + 0.007 = 0.307. It returns by 0.017 in depth at a slope of 1 in 6, so
    // over 0.102, and is back at 0.07 from x = 0.409. The part before the crossing is shifted too,
    // hence the first point at 0.053.
    const float want[4][2] = {{0, 0.053f}, {0.307f, 0.053f}, {0.409f, 0.07f}, {1, 0.07f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(line.vertices[size_t(i)].x, want[i][0], 1e-5) << i;
        EXPECT_NEAR(line.vertices[size_t(i)].z, want[i][1], 1e-5) << i;
    }

    // Farther in depth than the two radii: straight; in the negative half: pushed to larger depth.
    SingleLine clear;
    // Here the axes are 0.025 apart, more than the 0.012 of both radii, and the function reports
    // by its return value that the line was left as it is.
    clear.addPoint(VORN::Vector3(0, 1, 0.09f));
    clear.addPoint(VORN::Vector3(1, 1, 0.09f));
    EXPECT_FALSE(crankHorizontalLine(clear, VORN::Vector3::ZERO, 0.005f, crossing));
    SingleLine negative;
    negative.addPoint(VORN::Vector3(0, 1, -0.07f));
    negative.addPoint(VORN::Vector3(1, 1, -0.07f));
    const std::vector<CrossingSegment> below{
        {0.007f, VORN::Vector3(0.3f, 2, -0.065f), VORN::Vector3(0.3f, 0, -0.065f)}};
    ASSERT_TRUE(crankHorizontalLine(negative, VORN::Vector3::ZERO, 0.005f, below));
    // The mirror image of the first case: -0.065 + 0.012 = -0.053. The bar moves towards the
    // middle of the wall on either face, never out into the cover.
    EXPECT_NEAR(negative.vertices[0].z, -0.053f, 1e-5);
}

TEST(BarCranking, VerticalBarPassesABeamBar)
{
    // The line's points are local to the bar, and its place in the wall is passed separately as
    // the offset. The crossing beam bar is given in wall coordinates, so depths read from the line
    // need the offset's 0.07 added before they can be compared with it.
    SingleLine line;
    line.addPoint(VORN::Vector3(0, 0, 0));
    line.addPoint(VORN::Vector3(0, 3, 0));
    // A beam bar along x at y = 2.5, depth 0.004 off the vertical bar's line (offset z 0.07).
    const std::vector<CrossingSegment> beam{
        {0.008f, VORN::Vector3(2, 2.5f, 0.066f), VORN::Vector3(-1, 2.5f, 0.066f)}};
    ASSERT_TRUE(crankVerticalLine(line, VORN::Vector3(0.5f, 0, 0.07f), 0.006f, beam));
    // The bar steps inwards below the beam bar by the sum of the radii and keeps its top.
    float deepest = 1;
    // Starts from a value above any depth in the test, so the minimum is always taken from the
    // line itself.
    for (const auto& v : line.vertices)
        deepest = std::min(deepest, v.z + 0.07f);
    // Beam bar depth less both radii: 0.066 - 0.008 - 0.006 = 0.052, against 0.07 for the
    // uncranked bar.
    EXPECT_NEAR(deepest, 0.066f - 0.008f - 0.006f, 1e-5);
    EXPECT_NEAR(line.vertices.back().y, 3.0f, 1e-6);
    // The foot keeps its local depth of 0, so the bar still stands where the row of bars put it;
    // the offset given to the function is not worked into the points.
    EXPECT_NEAR(line.vertices.front().z, 0.0f, 1e-6);
    // The return slope is 1 in 6.
    const auto& a = line.vertices[1];
    // The second and third vertices are the two ends of the sloping piece. Absolute values are
    // used because the check is on the slope and not on which way the bar leans.
    const auto& b = line.vertices[2];
    EXPECT_NEAR(std::fabs(b.y - a.y), 6 * std::fabs(b.z - a.z), 1e-4);
}

// ---- synthetic walls --------------------------------------------------------------------------------

namespace {

// What is compared of a bar after another generation: its place, its points and the type of its
// upper end. The identity pointer is recorded as well but left out of the comparison, so that bars
// of two different walls can be compared by value while a test on one wall checks the pointers
// separately.
struct BarSnapshot {
    const RebarData* identity = nullptr;
    VORN::Vector3 offset;
    std::vector<VORN::Vector3> points;
    int32_t endType = 0;
    bool operator==(const BarSnapshot& o) const
    {
        // The comparison is exact, without a tolerance. That is meant for repeated runs of the
        // same calculation on the same input; mirroring goes through further arithmetic and is
        // compared with a tolerance in its own test.
        if (offset != o.offset || points.size() != o.points.size() || endType != o.endType)
            return false;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i] != o.points[i])
                return false;
        return true;
    }
};

// The cast rests on the part's kind alone, and whatever is not a wall body is taken for an edge
// member. It is only valid for walls whose segments hold these two kinds of part. Entries may be
// null while a group has not been made, so callers test each one, and the pointers should be
// fetched after generating.
std::vector<RebarBatch*> verticalGroups(subwall_base* part)
{
    if (part->kind == subwall_base::kFlat) {
        auto* b = static_cast<subwall_flat*>(part);
        return {b->ve, b->veb, b->vee};
    }
    auto* m = static_cast<subwall_endpoint*>(part);
    return {m->verticalBars, m->anchorBars, m->edgeBars};
}

// Flattens the vertical bars of the whole wall into one list, ordered by segment, part, group and
// bar. Comparing two lists index by index therefore also checks that the order of the bars has not
// changed.
std::vector<BarSnapshot> snapshot(const Wall_prefab3D& wall)
{
    std::vector<BarSnapshot> out;
    for (const auto& segment : wall.segments)
        for (subwall_base* part : segment->parts)
            for (RebarBatch* group : verticalGroups(part)) {
                // A group that does not exist adds no separator either, so a group that is created
                // by a later generation shows up as a different list size even if it holds no
                // bars.
                if (!group)
                    continue;
                for (const auto& bar : group->copyRebarList(false)) {
                    BarSnapshot s;
                    s.identity = bar.get();
                    s.offset = bar->offset;
                    for (const auto& line : bar->shape.lines)
                        for (const auto& v : line.vertices)
                            s.points.push_back(v.position());
                    s.endType = bar->endPoints[1].type;
                    out.push_back(std::move(s));
                }
                // Without the empty entry, a bar that moved from the end of one group to the start
                // of the next would leave the list unchanged and go unnoticed.
                out.push_back({});  // group separator
            }
    return out;
}

// Needed before a second generation on the same wall: the stages do not run again for parts that
// are not marked, so without it a comparison of two generations would compare the first result
// with itself.
void dirtyAll(Wall_prefab3D& wall)
{
    for (const auto& segment : wall.segments)
        for (subwall_base* part : segment->parts)
            part->markBarsDirty();
}

// Generates every part once, from left to right for a shuffle seed of 0 and otherwise in an order
// drawn from the seed. Zero is thus reserved for the natural order and cannot be used as a seed.
void generateAll(Wall_prefab3D& wall, unsigned shuffleSeed)
{
    std::vector<subwall_base*> parts;
    for (const auto& segment : wall.segments)
        for (subwall_base* part : segment->parts)
            parts.push_back(part);
    if (shuffleSeed != 0) {
        std::mt19937 random(shuffleSeed);
        std::shuffle(parts.begin(), parts.end(), random);
    }
    // The parts are called one after another whether or not an earlier call has already run some
    // of their stages; the caller needs no knowledge of which part depends on which.
    for (subwall_base* part : parts)
        part->generateRebars();
}

struct WallCase {
    int type;
    std::string layout;
    bool topFloor, skipBend;
};

// The full product of 4 wall types, 9 layouts and both values of the two switches, 144 walls in
// all. The layouts include single parts, doors, windows, neighbouring edge members and a body too
// short for bars, so code at a wall's end and code between neighbours both get run.
std::vector<WallCase> wallTable()
{
    std::vector<WallCase> out;
    for (int type = 0; type < 4; ++type)
        for (const char* layout : {"E", "B", "EE", "BWB", "EBE", "EBWBE", "ESE", "BDBE", "EBEBE"})
            for (bool top : {false, true})
                for (bool skip : {false, true})
                    out.push_back({type, layout, top, skip});
    return out;
}

}  // namespace

// Checks each vertex of the vertical bars against the wall's outline, grown by the bar's radius:
// along the length against both wall ends, across the thickness against both faces, and against
// the wall's bottom. The 1e-4 only allows for rounding.
TEST(WallBarTable, BarsStayInsideTheConcreteLessCover)
{
    for (const WallCase& c : wallTable()) {
        SyntheticWallOptions o;
        o.type = c.type;
        o.layout = c.layout;
        o.topFloor = c.topFloor;
        o.skipBend = c.skipBend;
        o.seed = 7;
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        const float cover = wall->mainSetting->protection_Layer_Thickness;
        const std::string name = std::to_string(c.type) + " " + c.layout;
        for (const auto& segment : wall->segments)
            for (subwall_base* part : segment->parts)
                for (RebarBatch* group : verticalGroups(part)) {
                    if (!group)
                        continue;
                    for (const auto& bar : group->copyRebarList(false))
                        for (const auto& line : bar->shape.lines)
                            for (const auto& v : line.vertices) {
                                // Vertices are local to the bar and bar offsets local to the part,
                                // so both offsets are added to reach wall coordinates. Leaving out
                                // the part's position would test every part as if it stood at the
                                // wall's start.
                                const VORN::Vector3 p = v.position() + bar->offset + part->getPosition();
                                EXPECT_GE(p.x - bar->radius, cover - 1e-4f) << name;
                                EXPECT_LE(p.x + bar->radius, wall->size.x - cover + 1e-4f) << name;
                                // Top-floor hooks bend in the cast-in-place floor above: the
                                // depth is checked on their straight part.
                                const bool hookLeg = endHasHook(bar->endPoints[1].type) && &v != &line.vertices[0];
                                // The vertices are told apart by address, since v refers into the
                                // line's own list. On a bar with a hook at its upper end only the
                                // first vertex of a line is checked for depth. Points above the
                                // wall's height are left out as well, as they lie outside this
                                // wall.
                                if (p.y <= o.height + 1e-4f && !hookLeg) {
                                    // The depth z is counted from the middle of the wall, so one
                                    // absolute value covers both faces. A 0.2 m wall leaves 0.1
                                    // less the cover for the bar's axis plus its radius.
                                    EXPECT_LE(std::fabs(p.z) + bar->radius, o.thickness / 2 - cover + 1e-4f)
                                        << name << " kind " << part->kind << " y " << p.y;
                                }
                                EXPECT_GE(p.y, -1e-4f) << name;
                            }
                }
    }
}

// Two properties over the whole table: generating again changes neither the bars nor the objects
// that hold them, and the order in which the parts are generated has no influence on the result.
TEST(WallBarTable, RegenerationKeepsBarsAndStageOrderDoesNotMatter)
{
    for (const WallCase& c : wallTable()) {
        SyntheticWallOptions o;
        o.type = c.type;
        o.layout = c.layout;
        o.topFloor = c.topFloor;
        o.skipBend = c.skipBend;
        o.seed = 11;
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        const std::vector<BarSnapshot> first = snapshot(*wall);
        dirtyAll(*wall);
        generateAll(*wall, 0);
        const std::vector<BarSnapshot> second = snapshot(*wall);
        const std::string name = std::to_string(c.type) + " " + c.layout;
        ASSERT_EQ(first.size(), second.size()) << name;
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i], second[i]) << name << " bar " << i;
            // The pointers must agree too: a new generation has to fill the existing bar objects
            // instead of replacing them, so that whoever holds a bar still holds the same one
            // afterwards.
            EXPECT_EQ(first[i].identity, second[i].identity) << name << " bar " << i;
        }
        // A second wall from the same options has the same dimensions but its own bar objects, so
        // only values are compared here. A part generated before its neighbour must get the same
        // bars as one generated after it.
        auto shuffled = makeSyntheticWall(o);
        generateAll(*shuffled, 3);
        const std::vector<BarSnapshot> other = snapshot(*shuffled);
        ASSERT_EQ(first.size(), other.size()) << name;
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i], other[i]) << name << " bar " << i;
    }
}

// The S letter gives a body of 0.04 m between two edge members. Its groups may be missing or
// present without bars; both count as having no vertical bars.
TEST(WallBarTable, ShortBodiesHaveNoVerticalBars)
{
    for (int type = 0; type < 4; ++type) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "ESE";
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        auto* body = static_cast<subwall_flat*>(wall->segments[1]->parts[0]);
        for (RebarBatch* group : {body->ve, body->veb})
            EXPECT_TRUE(!group || group->copyRebarList(false).empty()) << type;
    }
}

// Top-floor hooks of 12 bar diameters (16G101-1) on the edge members of a type-3 wall; with
// skipBend every second position stays straight.
TEST(WallBarTable, TopFloorHooksAreTwelveDiameters)
{
    for (bool skip : {false, true}) {
        SyntheticWallOptions o;
        o.type = 3;
        o.layout = "E";
        o.topFloor = true;
        o.skipBend = skip;
        auto wall = makeSyntheticWall(o);
        auto* member = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
        // Replaces the drawn length by a fixed one so that the bar count is known: 0.4 m gives
        // positions 0.05, 0.2 and 0.35, each with a bar on both faces, hence the six bars
        // expected.
        member->setSize(VORN::Vector3(0.4f, 2.8f, 0.2f));
        member->generateRebars();
        const auto bars = member->verticalBars->copyRebarList(false);
        ASSERT_EQ(bars.size(), 6u);
        for (size_t k = 0; k < bars.size(); ++k) {
            const auto& end = bars[k]->endPoints[1];
            // Bars are stored in pairs, one per face, so k / 2 is the position. With skipBend,
            // positions 0 and 2 are hooked and position 1 is straight: bars 0, 1, 4 and 5 carry
            // hooks, bars 2 and 3 do not.
            const bool hooked = !skip || (k / 2) % 2 == 0;
            EXPECT_EQ(end.type, hooked ? 3 : 1) << k;
            if (hooked) {
                // The rule is in diameters while a bar stores its radius, hence the factor 2. A
                // bar of radius 0.006 would need a hook of 0.144.
                EXPECT_NEAR(end.hookLength, 12.0f * 2.0f * bars[k]->radius, 1e-6) << k;
            }
        }
    }
}

// Moves a bar by hand and uses the moved place as a marker: as long as it stays, the stage has not
// laid the bars again, and once the part is marked dirty the next run must put the bar back.
TEST(WallBarTable, StagesRunOncePerChange)
{
    SyntheticWallOptions o;
    o.type = 0;
    o.layout = "EBE";
    auto wall = makeSyntheticWall(o);
    auto* member = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    member->verticalBarStage();
    const auto bars = member->verticalBars->copyRebarList(false);
    ASSERT_FALSE(bars.empty());
    bars[0]->assignOffset(bars[0]->offset + VORN::Vector3(1.0f, 0, 0));  // a stage that ran again would put it back
    member->verticalBarStage();
    // Generating the neighbouring body may call on the edge member's vertical bars as well. That
    // must not make an unmarked member lay them again, or the marker would be lost.
    wall->segments[1]->parts[0]->generateRebars();
    EXPECT_NE(member->verticalBars->copyRebarList(false)[0]->offset, member->verticalBars->copyRebarList(false)[1]->offset - VORN::Vector3(0, 0, 0));
    // An E member is at most 0.6 m long, so an offset beyond 1.0 can only be the one set by hand,
    // and an offset below 1.0 after marking shows that the stage has run.
    EXPECT_GT(member->verticalBars->copyRebarList(false)[0]->offset.x, 1.0f);
    member->markBarsDirty();
    member->verticalBarStage();
    EXPECT_LT(member->verticalBars->copyRebarList(false)[0]->offset.x, 1.0f);
}

// The generator accepts type 4, which lies outside the four types of the table. Such a wall must
// come through a complete generation without error and end with its vertical bar groups missing or
// empty.
TEST(WallBarTable, OtherWallTypesLayNothing)
{
    SyntheticWallOptions o;
    o.type = 4;
    o.layout = "EBE";
    auto wall = makeSyntheticWall(o);
    generateAll(*wall, 0);
    for (const auto& segment : wall->segments)
        for (subwall_base* part : segment->parts)
            for (RebarBatch* group : verticalGroups(part))
                EXPECT_TRUE(!group || group->copyRebarList(false).empty());
}

// ---- hoops --------------------------------------------------------------------------------------------

#include "rebar/AnchorPlate.h"
#include "rebar/RebarKinds.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallHoopLevels.h"

TEST(WallHoopLevels, SplitLevelsOfAThreeMetrePart)
{
    // With these settings the main levels start at 0.08, the second follows 0.12 higher at 0.20,
    // and from 0.40 they go on in steps of 0.2. The top level is fixed by its own margin at 3.0 -
    // 0.04 = 2.96.
    subwall_flatHoopSetting s;
    s.hoopTopMargin = 0.04f;
    s.hoopBottomMargin = 0.08f;
    s.hoopSecondSpace = 0.12f;
    s.hoopSpace = 0.2f;
    s.hoopRadius = 0.004f;
    s.setSleeveTopOffset = 0;
    // Sleeve top 0 and no beam zone: every main level goes to C, every mid level to A or B.
    const SplitHoopLevels lv = splitHoopLevels(3.0f, 0.0f, 0.0f, s);
    std::vector<float> main = lv.C;
    std::vector<float> wantMain{0.08f, 0.20f};
    // Thirteen regular levels run from 0.40 to 2.80. The next one would be 3.00, above the top
    // level of 2.96, so the last gap is only 0.16.
    for (int i = 0; i < 13; ++i)
        wantMain.push_back(0.40f + 0.2f * float(i));
    wantMain.push_back(2.96f);
    expectRow(main, wantMain, "main levels");
    // Lists A and B divide the mid levels between them by height, and their order after joining is
    // not fixed, so they are sorted before being compared as one row.
    std::vector<float> mid = lv.B;
    mid.insert(mid.end(), lv.A.begin(), lv.A.end());
    std::sort(mid.begin(), mid.end());
    std::vector<float> wantMid;
    // A mid level lies half a spacing above its main level, from 0.30 to 2.70. The last one keeps
    // that distance too: 2.80 + 0.1 = 2.90, and not the 2.88 halfway to the top level.
    for (int i = 0; i < 13; ++i)
        wantMid.push_back(0.30f + 0.2f * float(i));
    wantMid.push_back(2.90f);
    expectRow(mid, wantMid, "mid levels");
    EXPECT_TRUE(lv.D.empty() && lv.E.empty() && lv.F.empty());

    // A part shorter than its bottom levels still gets one main level; no beam zone, no B main.
    const SplitHoopLevels low = splitHoopLevels(0.15f, 0.0f, 0.0f, s);
    std::vector<float> lowMain = low.C;
    lowMain.insert(lowMain.end(), low.B.begin(), low.B.end());
    EXPECT_NE(std::find_if(lowMain.begin(), lowMain.end(), [](float y) { return std::fabs(y - 0.4f) < 1e-5f; }),
              lowMain.end());
}

// Margins read from a damaged file (not a number, or far beyond any part) give a level count
// no integer holds: nothing is laid.
TEST(WallHoopLevels, BrokenMarginsLayNoSplitLevels)
{
    // Only the top margin is broken while the spacing stays valid, so the count itself has to be
    // refused. For -3e38 the usable height is about 3e38, and divided by 0.2 that is 1.5e39,
    // beyond the float range; +3e38 gives the same with a negative sign.
    for (float margin : {std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f,
                         std::numeric_limits<float>::infinity()}) {
        subwall_flatHoopSetting s;
        s.hoopSpace = 0.2f;
        s.hoopTopMargin = margin;
        const SplitHoopLevels lv = splitHoopLevels(3.0f, 0.0f, 0.0f, s);
        EXPECT_TRUE(lv.A.empty() && lv.B.empty() && lv.C.empty() && lv.D.empty() && lv.E.empty() && lv.F.empty())
            << margin;
    }
}

TEST(WallHoopLevels, PlaceHoopRunCentresOnTheBox)
{
    auto batch = makeObject<RebarBatch>();
    // The hoops are made before they are placed: the function takes one existing hoop per level,
    // in the same order, and only sets their size, shape and offset.
    std::vector<std::shared_ptr<RebarData>> hoops;
    for (int i = 0; i < 3; ++i)
        hoops.push_back(batch->addRebar(RebarKind::Hoop));
    // The box spans x from 0.1 to 0.5 and z from 0.07 to -0.07. Its centre is therefore at x = 0.3
    // and z = 0, and its sides are 0.4 and 0.14, the numbers checked below.
    const PlanBox box{0.1f, 0.07f, 0.5f, -0.07f, 0.01f};
    placeHoopRun(0.004f, {0.1f, 0.3f, 0.5f}, box, hoops, 0, 4, VORN::Vector3(0, 1, 0), VORN::Vector3(1, 0, 0), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(hoops[size_t(i)]->offset.x, 0.3f, 1e-6);
        EXPECT_NEAR(hoops[size_t(i)]->offset.y, 0.1f + 0.2f * float(i), 1e-6);
        EXPECT_NEAR(hoops[size_t(i)]->offset.z, 0.0f, 1e-6);
        // The sizes are members of the hooping class, so the bar has to be cast first. The fatal
        // check on null also shows that a bar added with the Hoop kind really is of that class.
        const auto* hoop = dynamic_cast<const RebarData_Hooping*>(hoops[size_t(i)].get());
        ASSERT_NE(hoop, nullptr);
        EXPECT_NEAR(hoop->hoopWidth, 0.14f, 1e-6);
        EXPECT_NEAR(hoop->hoopHeight, 0.4f, 1e-6);
        EXPECT_FALSE(hoop->shape.lines.empty());
    }
}

namespace {

// Collects the heights of an edge member's hoops over its three hoop groups. Which group a level
// belongs to is lost, and the sorting is needed because the groups' height ranges may interleave
// and callers compare neighbouring levels.
std::vector<float> hoopLevelsOf(subwall_endpoint& m)
{
    std::vector<float> out;
    for (RebarBatch* g : {m.outerHoops, m.upperHoops, m.sleeveHoops})
        if (g)
            for (const auto& h : g->copyRebarList(true))
                out.push_back(h->offset.y);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Every hoop of an edge member encloses the member's vertical bars at its level.
TEST(WallBarTable, EdgeMemberHoopsEncloseTheirBars)
{
    for (int type : {0, 1, 3}) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "EBWBE";
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        for (const auto& segment : wall->segments)
            for (subwall_base* part : segment->parts) {
                if (part->kind != subwall_base::kEndpoint)
                    continue;
                auto* m = static_cast<subwall_endpoint*>(part);
                for (const auto& hoopBar : m->outerHoops ? m->outerHoops->copyRebarList(true)
                                                         : std::vector<std::shared_ptr<RebarData>>{}) {
                    // The highest corner comes first in getBounds, then the lowest. Hoop and
                    // vertical bars belong to the same member, so adding each bar's own offset is
                    // enough to compare them and the member's position is not needed.
                    VORN::Vector3 hi, lo;
                    hoopBar->shape.getBounds(hi, lo);
                    hi = hi + hoopBar->offset;
                    lo = lo + hoopBar->offset;
                    for (const auto& bar : m->verticalBars->copyRebarList(false)) {
                        // Only the foot of the bar is tested against the hoop. A cranked bar has
                        // other depths further up, so this point stands for its uncranked place in
                        // the row.
                        const VORN::Vector3 p = bar->shape.lines[0].vertices[0].position() + bar->offset;
                        if (p.x < -1e-4f || p.x > m->size.x + 1e-4f)
                            continue;  // the extension into the neighbouring body
                        EXPECT_GE(p.x - bar->radius, lo.x - 1e-4f) << type;
                        EXPECT_LE(p.x + bar->radius, hi.x + 1e-4f) << type;
                        EXPECT_GE(p.z - bar->radius, lo.z - 1e-4f) << type;
                        EXPECT_LE(p.z + bar->radius, hi.z + 1e-4f) << type;
                    }
                }
            }
    }
}

// JGJ 1-2014 §8.2.4 on a shear wall with grout sleeves: a hoop at most 50 mm above the sleeve
// top, hoops at most 100 mm apart from the sleeve bottom to 300 mm above its top, hoops of 8 mm
// or more.
TEST(WallBarTable, SleeveZoneHoopsOfAShearWall)
{
    SyntheticWallOptions o;
    o.type = 0;
    o.layout = "E";
    auto wall = makeSyntheticWall(o);
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    // The default second space (0.12) leaves 120 mm between the two bottom hoops, more than the
    // clause allows; with 0.1 the zone is dense enough.
    m->hoopSetting->hoopSecondSpace = 0.1f;
    m->generateRebars();
    const subwall_flatHoopSetting& hs = *m->hoopSetting;
    // The height of the sleeve depends on the bar's radius and the device type, so it is asked for
    // with the member's own settings instead of being written as a fixed number.
    const float sleeveTop = AnchorPlate::sizeFor(m->setting->verticalRebarRadius, hs.aPType, hs.customApPropertyName);
    const std::vector<float> levels = hoopLevelsOf(*m);
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(),
                            [&](float y) { return y > sleeveTop - 1e-4f && y <= sleeveTop + 0.05f + 1e-4f; }));
    // Starting from 0 makes the wall's bottom count as the first level, so the lowest hoop has to
    // lie within 100 mm of it as well.
    float previous = 0.0f;
    for (float y : levels) {
        // The levels are sorted, so the first one above the zone ends the check. With a sleeve top
        // at 0.14, levels up to 0.44 would be checked, and the gap that leads out of the zone
        // would not.
        if (y > sleeveTop + 0.3f)
            break;
        EXPECT_LE(y - previous, 0.1f + 1e-4f) << "below " << y;
        previous = y;
    }
    EXPECT_GE(2 * hs.hoopRadius, 0.008f - 1e-6f);
}

// Takes the level list of the trusses as the reference and expects one hoop in each gap, halfway
// between two levels. Levels of 0.1, 0.3 and 0.5 would give hoops at 0.2 and 0.4, so there is
// always one hoop fewer than there are levels.
TEST(WallBarTable, TrussMemberHoopsSitBetweenTrussLevels)
{
    SyntheticWallOptions o;
    o.type = 3;
    o.layout = "E";
    auto wall = makeSyntheticWall(o);
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    m->generateRebars();
    const HoopLevelLists lists = zonedHoopLevels(m->size.y, 0.0f, *m->hoopSetting);
    const std::vector<float> levels = hoopLevelsOf(*m);
    ASSERT_EQ(levels.size() + 1, lists.levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], (lists.levels[i] + lists.levels[i + 1]) / 2, 1e-5);
}

// Edge bars close a shear wall's end beside a body too short for bars of its own.
TEST(WallBarTable, EdgeBarsBesideAShortBody)
{
    SyntheticWallOptions o;
    o.type = 0;
    o.layout = "ESE";
    auto wall = makeSyntheticWall(o);
    // The body is widened to 0.1 m below and has to stay under the minimum for bars of its own;
    // the limit is set to 0.2 here so that the case does not depend on the default.
    wall->mainSetting->minReinforcedLength = 0.2f;
    auto* body = wall->segments[1]->parts[0];
    body->setSize(VORN::Vector3(0.1f, o.height, o.thickness));
    auto* m = static_cast<subwall_endpoint*>(wall->segments[2]->parts[0]);
    // Changing the body's size does not move the parts after it. The generator had placed this
    // member for a body of 0.04 m, so it is moved to stand directly against the widened one.
    m->setPositionPlain(VORN::Vector3(wall->segments[0]->parts[0]->size.x + 0.1f, 0, 0));
    m->generateRebars();
    ASSERT_NE(m->edgeBars, nullptr);
    const auto bars = m->edgeBars->copyRebarList(false);
    ASSERT_EQ(bars.size(), 2u);
    // Counted from the far end (the short body is the previous one): 0.05 - 0.1.
    EXPECT_NEAR(bars[0]->offset.x, m->hoopSetting->rbBandMargin - 0.1f, 1e-5);

    // The counter-case: the member now stands between two bodies of at least 0.6 m. The new wall
    // has its own main setting, so the minimum length changed above does not carry over to it.
    SyntheticWallOptions longer = o;
    longer.layout = "BEB";
    auto other = makeSyntheticWall(longer);
    auto* between = static_cast<subwall_endpoint*>(other->segments[1]->parts[0]);
    between->generateRebars();
    EXPECT_TRUE(!between->edgeBars || between->edgeBars->copyRebarList(false).empty());
    // No break zone near and a long body beside: only the main hoops.
    EXPECT_TRUE(!between->upperHoops || between->upperHoops->copyRebarList(true).empty());
    EXPECT_TRUE(!between->sleeveHoops || between->sleeveHoops->copyRebarList(true).empty());
    EXPECT_FALSE(between->outerHoops->copyRebarList(true).empty());
}

// ---- wall-body hoops ----------------------------------------------------------------------------------

namespace {

// Gives an empty list for a group that was never made, so that tests can treat a missing and an
// empty hoop group alike.
std::vector<std::shared_ptr<RebarData>> liveHoops(RebarBatch* group)
{
    return group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
}

}  // namespace

// In the layout BEB the hoops run through the edge member from one body to the other. The first
// body of the run keeps them for the whole length and the second must have none, or the hoops of
// the run would be counted twice.
TEST(WallBodyHoops, TheRunsFirstBodyHoldsTheHoops)
{
    for (int type = 0; type < 4; ++type) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "BEB";
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        auto* first = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
        auto* second = static_cast<subwall_flat*>(wall->segments[2]->parts[0]);
        EXPECT_FALSE(liveHoops(first->ho).empty()) << type;
        EXPECT_TRUE(liveHoops(second->ho).empty()) << type;
        EXPECT_TRUE(liveHoops(second->hoa).empty()) << type;
        if (type == 1 || type == 3) {
            EXPECT_TRUE(liveHoops(first->hoa).empty()) << type;
        }
    }
}

// Every hoop of a body's run encloses the vertical bars that lie within its plan extent.
TEST(WallBodyHoops, HoopsEncloseTheVerticalBarsOfTheirBox)
{
    for (int type = 0; type < 4; ++type) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "EBE";
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        auto* body = static_cast<subwall_flat*>(wall->segments[1]->parts[0]);
        // Bars of every part are compared with this body's hoops, so their places are first taken
        // to wall coordinates and then shifted by the body's start along the wall. Only x needs
        // it, since the generator places all parts at height and depth 0.
        const float bodyX = body->getPosition().x;
        for (const auto& hoop : liveHoops(body->ho)) {
            VORN::Vector3 hiB, loB;
            hoop->shape.getBounds(hiB, loB);
            hiB = hiB + hoop->offset;
            loB = loB + hoop->offset;
            for (const auto& segment : wall->segments)
                for (subwall_base* part : segment->parts)
                    for (RebarBatch* group : verticalGroups(part)) {
                        if (!group)
                            continue;
                        for (const auto& bar : group->copyRebarList(false)) {
                            const VORN::Vector3 p = bar->shape.lines[0].vertices[0].position() + bar->offset +
                                                    part->getPosition() - VORN::Vector3(bodyX, 0, 0);
                            // Bars beyond the hoop's ends, or exactly on them, are not its
                            // concern. As x decides which bars are looked at, only the depth is
                            // left to be checked afterwards.
                            if (p.x <= loB.x || p.x >= hiB.x)
                                continue;
                            EXPECT_GE(p.z - bar->radius, loB.z - 1e-4f) << type;
                            EXPECT_LE(p.z + bar->radius, hiB.z + 1e-4f) << type;
                        }
                    }
        }
    }
}

TEST(WallBodyHoops, BreakZonesSplitTheBoxes)
{
    SyntheticWallOptions o;
    o.type = 1;
    o.layout = "B";
    auto wall = makeSyntheticWall(o);
    auto* body = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
    // The drawn length is replaced by 3.0 m so that the break zone from 1.4 to 1.6 lies well
    // inside the body, with a stretch of 1.4 m on either side.
    body->setSize(VORN::Vector3(3.0f, o.height, o.thickness));
    body->generateRebars();
    const size_t whole = liveHoops(body->ho).size();
    ASSERT_GT(whole, 0u);
    // The zone is added to the wall, not to the body, so the body has to be marked dirty before it
    // takes notice of it.
    wall->hoopBreakZones().push_back({1.4f, 1.6f});
    body->markBarsDirty();
    body->generateRebars();
    // Each of the two stretches gets the full set of levels that the undivided body had, which
    // gives exactly twice the hoops.
    EXPECT_EQ(liveHoops(body->ho).size(), 2 * whole);  // one run of levels per stretch
}

TEST(WallBodyHoops, HoopShapesByRunEnds)
{
    // For each wall type, the outer hoop type that is set and the hoop type that the laid bars
    // must then carry. A setting of 9 turns into 11 and 5 into 10, while 4 is kept as it is.
    struct Case {
        int type;
        int32_t hoopOutType;
        int32_t want;
    };
    // A single body reaches both run ends.
    const std::vector<Case> cases{{0, 9, 11}, {0, 5, 10}, {0, 4, 4}, {1, 9, 11}, {1, 5, 10}};
    for (const Case& c : cases) {
        SyntheticWallOptions o;
        o.type = c.type;
        o.layout = "B";
        auto wall = makeSyntheticWall(o);
        auto* body = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
        body->hoopSetting->hoopOutType = c.hoopOutType;
        body->generateRebars();
        bool seen = false;
        for (const auto& bar : liveHoops(body->ho)) {
            const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get());
            ASSERT_NE(hoop, nullptr);
            // Types 4 and 12 may appear beside the wanted one, so the check inside the loop would
            // also pass with those alone. The flag makes sure that at least one hoop really has
            // the wanted type.
            if (hoop->hoopType == c.want)
                seen = true;
            EXPECT_TRUE(hoop->hoopType == c.want || hoop->hoopType == 4 || hoop->hoopType == 12)
                << c.type << " / " << c.hoopOutType << " got " << hoop->hoopType;
        }
        EXPECT_TRUE(seen) << c.type << " / " << c.hoopOutType;
    }
}

// A body that no longer lays hoops leaves none behind in any hoop group, the sleeve-top one
// included (those bars would stay in views, drawings and bills).
TEST(WallBodyHoops, ABodyThatStopsLayingHoopsEmptiesAllItsHoopGroups)
{
    SyntheticWallOptions o;
    o.type = 0;
    o.layout = "B";
    auto wall = makeSyntheticWall(o);
    auto* body = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
    body->generateRebars();
    ASSERT_FALSE(liveHoops(body->ho).empty());
    // A sleeve-top hoop from an earlier layout.
    body->ensureRebarBatch(body->hi, 4, false)->addRebar(RebarKind::Hoop);
    // Makes sure the extra hoop is really there before the body stops laying hoops; otherwise the
    // empty group at the end would prove nothing.
    ASSERT_FALSE(liveHoops(body->hi).empty());
    // Ten metres is longer than any drawn body, so this body now counts as too short to be
    // reinforced. The setting belongs to the wall, hence the explicit marking of the body.
    wall->mainSetting->minReinforcedLength = 10.0f;
    body->markBarsDirty();
    body->generateRebars();
    for (RebarBatch* g : {body->ho, body->hoa, body->hi})
        EXPECT_TRUE(liveHoops(g).empty());
}

// ---- tie bars and mirroring --------------------------------------------------------------------------

namespace {

// Records the place and radius of every tie in the order of the groups passed in. Two results can
// be compared index by index only if the groups are given in the same order both times.
std::vector<std::pair<VORN::Vector3, float>> tiesOf(std::initializer_list<RebarBatch*> groups)
{
    std::vector<std::pair<VORN::Vector3, float>> out;
    for (RebarBatch* g : groups)
        if (g)
            for (const auto& bar : g->copyRebarList(false))
                out.emplace_back(bar->offset, bar->radius);
    return out;
}

}  // namespace

// Ties of at least 6 mm, at most 600 mm apart along a row, with the default settings (GB 50010
// §9.4.4 / JGJ 3 §7.2.4 for distribution ties); a second generation gives the same ties.
TEST(WallTieBars, DefaultsGiveTiesOfSixMillimetresAtMostSixHundredApart)
{
    for (int type : {0, 1, 2}) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "EBE";
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        auto* body = static_cast<subwall_flat*>(wall->segments[1]->parts[0]);
        const auto ties = tiesOf({body->sh, body->sha});
        ASSERT_FALSE(ties.empty()) << type;
        // The rows tied across the body (other rows are tied at the edge members only).
        std::map<int, std::vector<float>> rows;
        // Ties are sorted into rows by height rounded to whole millimetres, so that 0.4 and
        // 0.40001 both fall into row 400. With the raw floats as keys, rounding differences would
        // split one row into several.
        for (const auto& [p, r] : ties) {
            EXPECT_GE(2 * r, 0.006f - 1e-6f) << type;
            if (p.x > 0.0f && p.x < body->size.x)
                rows[int(std::lround(p.y * 1000))].push_back(p.x);
        }
        ASSERT_FALSE(rows.empty()) << type;
        // A negative value marks that there is no row below yet; the lowest row has nothing to be
        // compared with.
        int previousRow = -1;
        // A map runs through its keys in rising order, so the previous row is always the next one
        // below. The row keys are millimetres, which is why they are compared with 600 and the x
        // values with 0.6.
        for (auto& [y, xs] : rows) {
            std::sort(xs.begin(), xs.end());
            for (size_t i = 1; i < xs.size(); ++i)
                EXPECT_LE(xs[i] - xs[i - 1], 0.6f + 1e-4f) << type << " row " << y;
            if (previousRow >= 0) {
                EXPECT_LE(y - previousRow, 600) << type << " rows " << previousRow << " and " << y;
            }
            previousRow = y;
        }
        dirtyAll(*wall);
        generateAll(*wall, 0);
        const auto again = tiesOf({body->sh, body->sha});
        ASSERT_EQ(again.size(), ties.size()) << type;
        // Exact equality is asked for: laying the ties again must start from the same input and
        // not from the places the first generation left behind.
        for (size_t i = 0; i < ties.size(); ++i)
            EXPECT_EQ(again[i].first, ties[i].first) << type;
    }
}

// Two reasons for having no ties: a wall of type 3 has none in any body, and in a type 0 wall with
// the layout BEB only the first body of the run has them, just as with the hoops.
TEST(WallTieBars, TrussWallsAndLaterBodiesHaveNoTies)
{
    SyntheticWallOptions o;
    o.type = 3;
    o.layout = "BEB";
    auto wall = makeSyntheticWall(o);
    generateAll(*wall, 0);
    for (size_t s : {size_t(0), size_t(2)}) {
        auto* body = static_cast<subwall_flat*>(wall->segments[s]->parts[0]);
        EXPECT_TRUE(tiesOf({body->sh, body->sha}).empty()) << s;
    }
    // The same layout and seed give the same dimensions, so only the wall type differs from the
    // case before.
    o.type = 0;
    auto shear = makeSyntheticWall(o);
    generateAll(*shear, 0);
    auto* later = static_cast<subwall_flat*>(shear->segments[2]->parts[0]);
    EXPECT_TRUE(tiesOf({later->sh, later->sha}).empty());
    auto* first = static_cast<subwall_flat*>(shear->segments[0]->parts[0]);
    EXPECT_FALSE(tiesOf({first->sh, first->sha}).empty());
}

// Generates each member twice and compares the ties by place. The number of ties is not fixed
// here, so a type that lays none for this member passes too, as long as the second run agrees.
TEST(WallTieBars, EdgeMemberTiesFollowTheirHoops)
{
    for (int type : {0, 1, 2, 3}) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "E";
        auto wall = makeSyntheticWall(o);
        auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
        m->setSize(VORN::Vector3(0.5f, 2.8f, 0.2f));
        m->generateRebars();
        const auto ties = tiesOf({m->hoopTies, m->sleeveTies});
        m->markBarsDirty();
        m->generateRebars();
        const auto again = tiesOf({m->hoopTies, m->sleeveTies});
        ASSERT_EQ(ties.size(), again.size()) << type;
        for (size_t i = 0; i < ties.size(); ++i)
            EXPECT_EQ(ties[i].first, again[i].first) << type;
    }
}

TEST(WallMirroring, MirroringTwiceGivesTheSameBars)
{
    for (int type = 0; type < 4; ++type) {
        SyntheticWallOptions o;
        o.type = type;
        o.layout = "EBE";
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        const std::vector<BarSnapshot> before = snapshot(*wall);
        // A pass mirrors every part once, so after two passes each part has been turned over and
        // back. The bars are not generated in between; only the mirroring itself can restore them.
        for (int k = 0; k < 2; ++k)
            for (const auto& segment : wall->segments)
                for (subwall_base* part : segment->parts)
                    part->mirrorRebars();
        const std::vector<BarSnapshot> after = snapshot(*wall);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            // Mirroring swaps the two ends along the wall, so x is the coordinate that shows
            // whether a bar came back. The small tolerance allows for the two subtractions in
            // float.
            EXPECT_NEAR(before[i].offset.x, after[i].offset.x, 1e-5) << type << " bar " << i;
            ASSERT_EQ(before[i].points.size(), after[i].points.size());
            for (size_t j = 0; j < before[i].points.size(); ++j)
                EXPECT_NEAR(before[i].points[j].x, after[i].points[j].x, 1e-5) << type << " bar " << i;
        }
    }
    // A removed edge member ignores mirroring.
    SyntheticWallOptions o;
    o.layout = "E";
    auto wall = makeSyntheticWall(o);
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    m->generateRebars();
    // Kept as a value and not as a reference, since the bar's own offset is what might change in
    // the call below.
    const VORN::Vector3 first = m->verticalBars->copyRebarList(false)[0]->offset;
    m->stateFlags |= BaseObject::kRemoved;
    m->mirrorRebars();
    EXPECT_EQ(m->verticalBars->copyRebarList(false)[0]->offset, first);
}

// ---- truss bars ---------------------------------------------------------------------------------------

#include "rebar/walkingReinforcement.h"

TEST(WallTrussBars, WorkedPositions)
{
    // The row runs from c - l to c + l, here from 1.0 to 3.0. A length of 2.0 at no more than 0.6
    // needs four gaps, which gives the even step of 0.5 in the centred row.
    const float c = 2.0f, l = 1.0f;  // c - l = 1.0
    expectRow(trussBarPositions(c, l, 0.6f, {}), {1.0f, 1.5f, 2.0f, 2.5f, 3.0f}, "centred");
    // A position exactly on the edge of a closed span is dropped.
    expectRow(trussBarPositions(c, l, 0.6f, {{2.5f, 2.8f}}), {1.0f, 1.5f, 2.0f, 3.0f}, "closed span edge");
    // A half-span below half the spacing: the staggered pair c -/+ s/2 (two positions) beats the
    // centred row (three), though it stands nearer the ends than l.
    expectRow(trussBarPositions(1.0f, 0.8f, 0.6f, {}), {0.7f, 1.3f}, "short");
    // A spacing of 0 would mean dividing by zero, so it gives no trusses at all.
    EXPECT_TRUE(trussBarPositions(c, l, 0.0f, {}).empty());
}

// The 15G366-1 truss: 80 mm wide, chords of 8 mm, webs of 6 mm, with the defaults.
TEST(WallTrussBars, FirstBodyLaysTheWallsTrusses)
{
    SyntheticWallOptions o;
    o.type = 3;
    o.layout = "EBEB";
    auto wall = makeSyntheticWall(o);
    generateAll(*wall, 0);
    auto* first = static_cast<subwall_flat*>(wall->segments[1]->parts[0]);
    auto* second = static_cast<subwall_flat*>(wall->segments[3]->parts[0]);
    ASSERT_NE(first->wk, nullptr);
    const auto trusses = first->wk->copyWalkingList();
    ASSERT_FALSE(trusses.empty());
    EXPECT_TRUE(!second->wk || second->wk->copyWalkingList().empty());
    // The end of the wall as seen from the first body. Since that body holds the trusses of the
    // whole wall, their x may lie far beyond its own length, up to this value less the edge
    // distance.
    const float xe = wall->size.x - first->getPosition().x;
    for (const auto& t : trusses) {
        EXPECT_NEAR(t->customWidth, 0.08f, 1e-6);
        EXPECT_NEAR(2 * t->customTopRadius, 0.008f, 1e-6);
        EXPECT_NEAR(2 * t->customBottomRadius, 0.008f, 1e-6);
        EXPECT_NEAR(2 * t->customWebRadius, 0.006f, 1e-6);
        // Each truss has a single path point whose position gives its place along the wall. The
        // fatal check protects the access to index 0 that follows.
        ASSERT_EQ(t->getPathPoints().size(), 1u);
        const float x = t->getPathPoints()[0].first.x;
        EXPECT_GE(x, wall->mainSetting->walkDisLeftRight - 1e-4f);
        EXPECT_LE(x, xe - wall->mainSetting->walkDisLeftRight + 1e-4f);
    }
    // Another wall type empties them at the next generation.
    wall->mainSetting->wallPrefabType = 0;
    dirtyAll(*wall);
    // Regenerating the first body is enough, because it is the one that holds the trusses. The
    // container remains and only its list is emptied, so the pointer can still be used below.
    first->generateRebars();
    EXPECT_TRUE(first->wk->copyWalkingList().empty());
}

TEST(WallTrussBars, LowBodiesKeepNoTrusses)
{
    SyntheticWallOptions o;
    o.type = 3;
    o.layout = "B";
    o.height = 0.08f;  // 0.08 - 0.02 - 0.02 < 0.049
    auto wall = makeSyntheticWall(o);
    generateAll(*wall, 0);
    auto* body = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
    // The container may never have been made or may be empty; either way the body has no trusses.
    EXPECT_TRUE(!body->wk || body->wk->copyWalkingList().empty());
}

// ---- settings edits -----------------------------------------------------------------------------------

#include "model/UndoStack.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_flatSetting2.h"

TEST(WallPartSettingsEdit, EdgeMemberEditIsUndoableAndDirtiesTheBeamOnlyForRadii)
{
    // The stack is not handed to applySettings, yet its undo takes the edit back. It therefore has
    // to exist before the first edit and stay alive through the whole test.
    UndoStack stack;
    SyntheticWallOptions o;
    o.type = 0;
    o.layout = "EBE";
    auto wall = makeSyntheticWall(o);
    // The generator makes no beam, so one is added here. The wall holds it as a child, and
    // beamPart is a plain pointer to the same object that the edit has to find.
    auto beam = makeObject<subwall_beam>();
    wall->addChild(beam);
    wall->beamPart = beam.get();
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    m->generateRebars();
    // Cleared so that a value of 1 at the end can only come from an edit and not from how the beam
    // was created.
    beam->barsDirty = 0;

    UndoBase* group = nullptr;
    // Passing the member its own current settings changes nothing: the call returns false and does
    // not open an undo group, so no empty step lands on the stack.
    EXPECT_FALSE(m->applySettings(*m->hoopSetting, *m->setting, group));
    EXPECT_EQ(group, nullptr);

    // A copy to edit. Changing the member's setting directly would leave applySettings with
    // nothing to compare against and nothing to undo.
    subwall_endpointSetting2 own = *m->setting;
    own.verticalRebarSpace = 0.1f;
    ASSERT_TRUE(m->applySettings(*m->hoopSetting, own, group));
    ASSERT_NE(group, nullptr);
    // A spacing edit records no state of the beam (its bars are laid again with the wall's parts
    // all the same, which the group's own records bring about on undo).
    const size_t spacingRecords = group->children.size();
    EXPECT_NEAR(m->setting->verticalRebarSpace, 0.1f, 1e-6);
    stack.undo();
    EXPECT_NEAR(m->setting->verticalRebarSpace, 0.15f, 1e-6);
    stack.redo();
    EXPECT_NEAR(m->setting->verticalRebarSpace, 0.1f, 1e-6);

    // A fresh pointer gives the radius edit a group of its own, so that its number of records can
    // be set against that of the spacing edit.
    UndoBase* second = nullptr;
    // After the redo the member again has the spacing of 0.1 that this copy holds, so the radius
    // is the only difference. The beam's bars depend on it, which shows as one more record and the
    // beam being marked.
    own.verticalRebarRadius = 0.01f;
    ASSERT_TRUE(m->applySettings(*m->hoopSetting, own, second));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->children.size(), spacingRecords + 1);  // the beam's state
    EXPECT_EQ(beam->barsDirty, 1);
}

TEST(WallPartSettingsEdit, BodyEditIgnoresTinyDifferences)
{
    UndoStack stack;
    SyntheticWallOptions o;
    o.type = 1;
    o.layout = "B";
    auto wall = makeSyntheticWall(o);
    auto* body = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
    body->generateRebars();
    subwall_flatSetting2 flat = *body->flatSetting;
    // A change of 0.3 mm counts as no edit: no group is opened and the setting is left alone. The
    // value of 0.25 set later is far enough away to be accepted.
    flat.verticalRebarSpace_Bold += 0.0003f;
    UndoBase* group = nullptr;
    EXPECT_FALSE(body->applySettings(*body->hoopSetting, flat, group));
    EXPECT_EQ(group, nullptr);
    // Read from the body and not from the edited copy, which still carries the 0.0003 that was
    // turned down.
    const float before = body->flatSetting->verticalRebarSpace_Bold;
    flat.verticalRebarSpace_Bold = 0.25f;
    ASSERT_TRUE(body->applySettings(*body->hoopSetting, flat, group));
    EXPECT_EQ(body->barsDirty, 1);
    // The bars are laid again with the new spacing before the undo, so undo has to restore the
    // setting even when the part has been regenerated since the edit.
    body->regenerate();
    stack.undo();
    EXPECT_NEAR(body->flatSetting->verticalRebarSpace_Bold, before, 1e-6);
}

// ---- anchorage ---------------------------------------------------------------------------------------

// GB 50010 §8.3.1: basic anchorage lab = alpha fy / ft d (alpha 0.16 plain, 0.14 ribbed bars),
// times 1.1 for ribbed bars over 25 mm (§8.3.2), for C25 to C60 without seismic increase.
TEST(WallBarAnchorage, FactorsFollowTheBasicAnchorageFormula)
{
    // Indexed by concrete grade. The loop starts at 1 and so leaves out the first entry, the grade
    // below C25. The steel strengths on the next line are indexed the same way by steel grade.
    const float ft[9] = {1.10f, 1.27f, 1.43f, 1.57f, 1.71f, 1.80f, 1.89f, 1.96f, 2.04f};
    const float fy[4] = {270, 300, 360, 435};
    for (int steel = 0; steel < 4; ++steel)
        for (int concrete = 1; concrete < 9; ++concrete)
            for (float d : {0.020f, 0.028f}) {
                // The HRB335 rows carry no increase for bars over 25 mm (the 16G101-1 table lists
                // HRB335 without a size split); those cells are left out here.
                if (steel == 1 && d > 0.025f)
                    continue;
                // Plain bars are steel 0 and need the larger alpha. For steel 2 and concrete 2 the
                // formula gives 0.14 x 360 / 1.43 = 35.2 diameters, and 38.8 for a 28 mm bar with
                // the factor 1.1.
                const float alpha = steel == 0 ? 0.16f : 0.14f;
                float want = alpha * fy[steel] / ft[concrete];
                if (steel > 0 && d > 0.025f)
                    want *= 1.1f;
                const int32_t got = RebarData::anchorageLengthFactor(concrete, steel, 3, d);
                // The function returns a whole number of diameters, so a difference of up to one
                // diameter from the unrounded formula is accepted.
                EXPECT_LE(std::fabs(float(got) - want), 1.0f)
                    << "steel " << steel << " concrete " << concrete << " d " << d << " want " << want;
            }
}

// ---- edge-member vertical bars: worked cases ---------------------------------------------------------

TEST(EdgeMemberVerticalBars, TrussTopFloorMemberReachesIntoTheFloorAbove)
{
    SyntheticWallOptions o;
    o.type = 3;
    o.layout = "E";
    o.topFloor = true;
    auto wall = makeSyntheticWall(o);
    const subwall_mainSetting& main = *wall->mainSetting;
    wall->mainSetting->topFloorWall_RbMsk = 1;
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    // As before, 0.4 m gives three positions with a bar on each face, so the six bars alternate
    // between the faces and k % 2 tells the face.
    m->setSize(VORN::Vector3(0.4f, 2.8f, 0.2f));
    m->generateRebars();
    const auto bars = m->verticalBars->copyRebarList(false);
    ASSERT_EQ(bars.size(), 6u);
    const float r = m->setting->verticalRebarRadius;
    for (size_t k = 0; k < bars.size(); ++k) {
        // A bar may keep separate base lines beside its shape; where it has them, they are
        // measured, and otherwise the shape itself. The ends are the first vertex of the first
        // line and the last vertex of the last one.
        const auto& base = bars[k]->baseLines.empty() ? bars[k]->shape.lines : bars[k]->baseLines;
        const float bottom = base.front().vertices.front().y + bars[k]->offset.y;
        const float top = base.back().vertices.back().y + bars[k]->offset.y;
        EXPECT_NEAR(bottom, main.protection_Layer_Thickness, 1e-5) << k;
        // All hooks point the same way, towards negative depth, so the two of a pair would meet at
        // equal height. Ending one bar lower by a diameter plus 0.01 leaves 10 mm between them;
        // for a radius of 0.006 that is 0.022.
        const float lowered = k % 2 == 0 ? 2 * r + 0.01f : 0.0f;  // face 0 ends lower
        EXPECT_NEAR(top, 2.8f + main.onsiteHeight_upper_main - lowered, 1e-4) << k;
        EXPECT_EQ(bars[k]->endPoints[1].hookDirection, VORN::Vector3(0, 0, -1)) << k;
    }
}

TEST(EdgeMemberVerticalBars, NonBearingLoops)
{
    // Bar type 1 lays one U-shaped bar per inner position, the types 0 and 2 two bars, hence 2
    // against 4 for the same 0.5 m. A member of 0.2 m has room for its two end positions only, and
    // one of 0.04 m not even for those, so both get none.
    struct Case {
        float length;
        int32_t barType;
        size_t wantBars;
    };
    // 0.05 margins at 0.15: 0.5 m gives 0.05, 0.2, 0.3(5), 0.45 -> two inner positions.
    const std::vector<Case> cases{{0.5f, 1, 2}, {0.5f, 0, 4}, {0.5f, 2, 4}, {0.2f, 0, 0}, {0.04f, 1, 0}};
    for (const Case& c : cases) {
        SyntheticWallOptions o;
        o.type = 2;
        o.layout = "E";
        auto wall = makeSyntheticWall(o);
        auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
        m->setSize(VORN::Vector3(c.length, 2.8f, 0.2f));
        m->setting->verticalRebarType = c.barType;
        m->generateRebars();
        // The group may not exist for members that are too short, and that is counted as no bars.
        const auto bars = m->verticalBars ? m->verticalBars->copyRebarList(false)
                                          : std::vector<std::shared_ptr<RebarData>>{};
        EXPECT_EQ(bars.size(), c.wantBars) << c.length << " / " << c.barType;
        if (c.barType == 1) {
            for (const auto& bar : bars)
                EXPECT_NEAR(bar->offset.z, 0.0f, 1e-6);  // one U per position, centred
        }
    }
}

// The sleeve bars of a non-load-bearing wall's edge member (⌀12 by default, "砼墙套筒纵筋"): each
// enters its device by the device's embedment and runs up to the anchorage length above the
// wall's bottom, so its length is the embedment plus the anchorage above the device; on a wall
// below the top floor that is the whole bar, whatever the device. The devices' heights and
// embedments are the catalogue's: half-grouted GT12 0.14 / 0.019, GT16 0.174 / 0.022, GT40
// 0.426 / 0.056, full-grouted GT12H 0.21 / 0.092, the fixed device 0.15 / 0.14.
TEST(EdgeMemberVerticalBars, SleeveBarsRunFromTheSleeveToTheAnchorageLength)
{
    struct Case {
        const char* what;
        int32_t deviceType;
        float radius, deviceHeight, embedment, anchorageLength;
    };
    const Case cases[] = {
        {"half-grouted GT12", 2, 0.006f, 0.14f, 0.019f, 0.59f},
        {"full-grouted GT12H", 1, 0.006f, 0.21f, 0.092f, 0.59f},
        {"fixed device", 4, 0.006f, 0.15f, 0.14f, 0.59f},
        {"half-grouted GT16", 2, 0.008f, 0.174f, 0.022f, 0.4f},
        // An anchorage length within the sleeve: the bar still fills its embedment.
        {"half-grouted GT40, anchorage length 0.2", 2, 0.02f, 0.426f, 0.056f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyntheticWallOptions o;
        o.type = 2;
        o.layout = "EBE";
        auto wall = makeSyntheticWall(o);
        // The device settings belong to each member, so both edge members are changed and marked;
        // otherwise the second would still be laid with its default device.
        for (subwall_endpoint* m : {static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]),
                                    static_cast<subwall_endpoint*>(wall->segments[2]->parts[0])}) {
            m->hoopSetting->aPType = c.deviceType;
            m->hoopSetting->extraAPRadius = c.radius;
            m->hoopSetting->extraAPBottomLen = c.anchorageLength;
            m->markBarsDirty();
        }
        generateAll(*wall, 0);
        // For the half-grouted GT12 this is 0.019 + 0.59 - 0.14 = 0.469. For the GT40 the
        // anchorage length of 0.2 ends below the device height of 0.426, so the difference is cut
        // off at 0 and only the embedment of 0.056 remains.
        const float expected = c.embedment + std::max(c.anchorageLength - c.deviceHeight, 0.0f);
        size_t sleeveBars = 0;
        for (size_t s : {size_t(0), size_t(2)}) {
            auto* m = static_cast<subwall_endpoint*>(wall->segments[s]->parts[0]);
            ASSERT_TRUE(m->anchorBars);
            for (const auto& bar : m->anchorBars->copyRebarList(false)) {
                ++sleeveBars;
                EXPECT_NEAR(bar->radius, c.radius, 1e-7f);
                ASSERT_EQ(bar->shape.lines.size(), 1u);
                const SingleLine& line = bar->shape.lines.front();
                ASSERT_EQ(line.vertices.size(), 2u);
                // The bar starts inside the device, its embedment below the top: for the GT12 at
                // 0.14 - 0.019 = 0.121. The plate's position is expected at the same height.
                EXPECT_NEAR(bar->offset.y + line.vertices.front().y, c.deviceHeight - c.embedment, 1e-5f);
                EXPECT_NEAR(bar->computeLength(), expected, 1e-5f);
                ASSERT_TRUE(bar->startPlate);
                EXPECT_EQ(bar->startPlate->type, c.deviceType);
                EXPECT_NEAR(bar->startPlate->position.y, c.deviceHeight - c.embedment, 1e-5f);
            }
        }
        // The checks above run once per bar, so a wall without any sleeve bars would pass them
        // all; this count rules that out.
        EXPECT_GT(sleeveBars, 0u);
    }
}

// No bar line of a sleeve group is shorter than the embedment of the device at its foot, in any
// wall type, layout or floor.
TEST(WallBarTable, SleeveBarsAreNeverShorterThanTheirEmbedment)
{
    for (const WallCase& c : wallTable()) {
        SyntheticWallOptions o;
        o.type = c.type;
        o.layout = c.layout;
        o.topFloor = c.topFloor;
        o.skipBend = c.skipBend;
        o.seed = 5;
        auto wall = makeSyntheticWall(o);
        generateAll(*wall, 0);
        const std::string name = std::to_string(c.type) + " " + c.layout + (c.topFloor ? " top floor" : "");
        for (const auto& segment : wall->segments)
            for (subwall_base* part : segment->parts)
                for (RebarBatch* group : verticalGroups(part)) {
                    if (!group)
                        continue;
                    for (const auto& bar : group->copyRebarList(false)) {
                        const AnchorPlate* device = bar->startPlate.get();
                        // Bars without a device at their foot, or with one marked as removed, have
                        // no embedment to keep.
                        if (!device || device->removed)
                            continue;
                        const float embedment = device->getDimension16();
                        // Each line is measured by itself and not the sum of a bar's lines, so one
                        // long piece cannot hide another that is too short.
                        for (SingleLine line : bar->shape.lines)
                            EXPECT_GE(line.getLength(), embedment - 1e-5f) << name << " kind " << part->kind;
                    }
                }
    }
}

// Non-load-bearing hoops: one plain list by default; with the auxiliary switch the window that
// splits the wall gives a run below its sill, a middle run and a run above its head.
TEST(EdgeMemberHoops, NonBearingHoopsSplitAtTheWindow)
{
    SyntheticWallOptions o;
    o.type = 2;
    o.layout = "EWE";
    auto wall = makeSyntheticWall(o);
    // A sill piece under the window makes it a window above the first point.
    auto sill = makeObject<subwall_flat>();
    wall->addChild(sill);
    WallSegment& window = *wall->segments[1];
    // The sill piece fills the opening's width from the wall's bottom up to 0.9, the height at
    // which the generator starts a window, so that no gap is left between the two.
    sill->setPositionPlain(VORN::Vector3(window.firstOpening()->x0, 0, 0));
    sill->setSize(VORN::Vector3(window.firstOpening()->x1 - window.firstOpening()->x0, 0.9f, 0.2f));
    window.parts.push_back(sill.get());
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    const subwall_flatHoopSetting& hs = *m->hoopSetting;
    m->generateRebars();
    const std::vector<float> plain = hoopLevelsOf(*m);
    // With the switch off the window has no influence: the levels equal the plain list for the
    // member's full height.
    expectRow(plain, plainHoopLevels(m->size.y, 0.0f, hs).levels, "default levels");

    wall->mainSetting->auxiliarySwitch = 1;
    m->markBarsDirty();
    m->generateRebars();
    const std::vector<float> split = hoopLevelsOf(*m);
    ASSERT_FALSE(split.empty());
    // The run below the window ends hoopSecondSpace under the sill. With the default of 0.12 and a
    // sill at 0.9 that is the level 0.78.
    const float sillLevel = window.firstOpening()->bottom - hs.hoopSecondSpace;
    // Splitting the row only adds levels around the window; the lowest and highest hoop stay at
    // their margins from the member's ends.
    EXPECT_NEAR(split.front(), hs.hoopBottomMargin, 1e-5);
    EXPECT_NEAR(split.back(), m->size.y - hs.hoopTopMargin, 1e-5);
    EXPECT_TRUE(std::any_of(split.begin(), split.end(), [&](float y) { return std::fabs(y - sillLevel) < 1e-4f; }));
    EXPECT_NE(split, plain);
}

// Truss composite walls: hoop legs crossing a hand hole are cut and bent inwards around it.
#include "wall/WallBuildIn_base.h"

TEST(WallBodyHoops, TrussHoopsBendAroundAHandHole)
{
    SyntheticWallOptions o;
    o.type = 3;
    o.layout = "B";
    auto wall = makeSyntheticWall(o);
    auto* body = static_cast<subwall_flat*>(wall->segments[0]->parts[0]);
    body->setSize(VORN::Vector3(2.0f, 2.8f, 0.2f));
    // The part's new size does not change the wall's, so both are set to keep the body filling the
    // wall exactly.
    wall->size = VORN::Vector3(2.0f, 2.8f, 0.2f);
    auto hole = std::make_shared<WallBuildIn_HandHole>(1);
    hole->position = VORN::Vector2(1.0f, 1.02f);
    hole->size = VORN::Vector3(0.3f, 0.3f, 0.05f);
    wall->buildIns.push_back(hole);
    body->generateRebars();
    const float v = body->hoopSetting->hoopRadius;
    bool bent = false;
    for (const auto& hoop : liveHoops(body->ho)) {
        const float y = hoop->offset.y;
        // The hole is 0.3 m high, so hoops between 0.85 and 1.15 cross it. The others must remain
        // in one piece.
        const bool crossing = std::fabs(y - 1.0f) <= 0.15f;
        if (!crossing) {
            EXPECT_LE(hoop->shape.lines.size(), 1u) << y;
            continue;
        }
        // A hoop that is cut at the hole consists of two or more lines; a single line would mean
        // that it still runs straight through.
        ASSERT_GE(hoop->shape.lines.size(), 2u) << y;
        bent = true;
        // No hoop vertex lies inside the hole's box grown by the cover.
        for (const auto& line : hoop->shape.lines)
            for (const auto& p : line.vertices) {
                const VORN::Vector3 q = p.position() + hoop->offset;
                // The hole spans x from 0.85 to 1.15 and reaches 0.05 into the wall from the face
                // at z = 0.1. The hoop's radius v is taken off as well, so with 0.004 no vertex
                // may have a depth above 0.046 within that width.
                const bool inside = std::fabs(q.x - 1.0f) < 0.15f && q.z > 0.1f - 0.05f - v;
                EXPECT_FALSE(inside) << q.x << " " << q.z;
            }
    }
    // Fails if no hoop height fell into the hole's range, in which case the checks in the loop
    // would never have looked at a bent hoop.
    EXPECT_TRUE(bent);
}
