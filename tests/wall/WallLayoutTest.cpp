// Segment and part layout of a prefabricated wall: the worked examples as one table, the beam
// heights, doors and windows, pruning, and a Shapely check that the parts tile the precast body.
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "model/BaseObject.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "geometry/MultiLine.h"

using namespace zel;

namespace {

// Builds walls of a given length and type, lays them out and compares the segments, parts and beam
// with values worked out by hand. The usual path is layoutWallOf, then changes to mainSetting,
// then open, then layoutSegments or layoutWallParts; a setting or opening changed later shows up
// only after another layout or update call. Segments are compared as pairs of kind and length,
// where a segment with an opening counts as 0. The raw segment and part pointers taken in the
// tests are borrowed from the wall and must not outlive it. The last test hands the finished
// rectangles to a Python script, which checks the geometry without using the layout's own
// arithmetic.
std::shared_ptr<Wall_prefab3D> layoutWallOf(float length, int32_t type = 0)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, 2.9f, 0.2f};
    wall->mainSetting->wallPrefabType = type;
    return wall;
}

// Cuts an opening in two steps: clampOpening turns the wished rectangle into an Opening that fits
// the wall, and addOpening stores it. The braces take left, top, right, bottom, so top comes
// before bottom there although the parameters of this helper run the other way.
void open(Wall_prefab3D& wall, float x0, float x1, float bottom = 0.9f, float top = 2.0f)
{
    const Wall_prefab3D::Opening o = wall.clampOpening({x0, top, x1, bottom, 0}, -1);
    // An opening clamped to nothing must not be added. ASSERT returns from this helper only, so
    // the calling test is marked as failed but runs on with the wall lacking that opening.
    ASSERT_GT(o.end - o.start, 0.001f);
    wall.addOpening(o);
}

// The segments as (kind of the single part, or 0 for an opening segment, and length).
std::vector<std::pair<int32_t, float>> layoutOf(const Wall_prefab3D& wall)
{
    std::vector<std::pair<int32_t, float>> out;
    for (const auto& s : wall.segments)
        out.emplace_back(s->hasOpening() ? 0 : s->parts.front()->kind, s->length);
    return out;
}

}  // namespace

// Takes each case through the same steps on a wall of 6.0 and compares the whole row of segments
// from left to right. With one opening at 2.0 to 3.0 the left side of 2.0 becomes 1.55 of kind 16
// and 0.45 of kind 32 beside the opening; the right side of 3.0 mirrors this as 0.45 and 2.55.
TEST(WallLayoutTest, WorkedExamplesOfTheSegmentLayout)
{
    using Layout = std::vector<std::pair<int32_t, float>>;
    struct Case {
        const char* name;
        int32_t type;
        bool merge;
        bool beamWithoutWindow;
        std::vector<std::pair<float, float>> openings;
        Layout expected;
        bool beam;
    };
    // In the merged case the left piece of kind 16 would be 1.55, under the threshold 1.6, so the
    // side becomes one piece of 2.0; the right piece of 2.55 is over it and stays. Between two
    // openings 0.8 apart there is no room for two pieces of 0.45, which need 0.9, so one part of
    // kind 512 fills the gap. A wall of type 2 has no kind 16 at all: its sides are whole pieces
    // of kind 32.
    const Case cases[] = {
        {"no openings", 0, false, false, {}, {{16, 6.0f}}, false},
        {"no openings, beam asked for a shear wall", 0, false, true, {}, {{16, 6.0f}}, false},
        {"no openings, non-load-bearing with beam", 2, false, true, {}, {{32, 6.0f}}, true},
        {"one opening", 0, false, false, {{2.0f, 3.0f}}, {{16, 1.55f}, {32, 0.45f}, {0, 1.0f}, {32, 0.45f}, {16, 2.55f}}, true},
        {"one opening, merged edge", 0, true, false, {{2.0f, 3.0f}}, {{32, 2.0f}, {0, 1.0f}, {32, 0.45f}, {16, 2.55f}}, true},
        {"two openings 0.8 apart", 0, false, false, {{1.0f, 2.0f}, {2.8f, 3.8f}},
         {{16, 0.55f}, {32, 0.45f}, {0, 1.0f}, {512, 0.8f}, {0, 1.0f}, {32, 0.45f}, {16, 1.75f}}, true},
        {"non-load-bearing with one opening", 2, false, false, {{2.0f, 3.0f}}, {{32, 2.0f}, {0, 1.0f}, {32, 3.0f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = layoutWallOf(6.0f, c.type);
        wall->mainSetting->mergeEdgeEndpoint = c.merge;
        // The threshold has to lie between 1.55 and 2.55 for the merged case to join one side and
        // not the other.
        wall->mainSetting->mergeEdgeEndpointThreshold = c.merge ? 1.6f : 0.35f;
        wall->mainSetting->createBeamWhenNoWindow = c.beamWithoutWindow;
        for (const auto& [x0, x1] : c.openings)
            open(*wall, x0, x1);
        wall->layoutSegments(true);
        const Layout got = layoutOf(*wall);
        // The sizes must match before the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first) << i;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-5f) << i;
        }
        // An opening brings a beam in each of these cases. Without one, the flag
        // createBeamWhenNoWindow gives a beam to type 2 but not to type 0.
        EXPECT_EQ(wall->beamPart != nullptr, c.beam);
        // Segment lengths add up to the wall's length.
        float sum = 0;
        for (const auto& [kind, length] : got)
            sum += length;
        EXPECT_NEAR(sum, 6.0f, 1e-4f);
    }
}

// The beam's outline is a list of path pieces. With no opening to interrupt it, the path must be
// one piece from 0 to 6.0, not one piece per part.
TEST(WallLayoutTest, BeamPathOfANonLoadBearingWallRunsTheWholeLength)
{
    auto wall = layoutWallOf(6.0f, 2);
    wall->mainSetting->createBeamWhenNoWindow = 1;
    wall->layoutSegments(true);
    ASSERT_TRUE(wall->beamPart);
    ASSERT_TRUE(wall->beamPart->outline);
    ASSERT_EQ(wall->beamPart->outline->lines.size(), 1u);
    const auto& v = wall->beamPart->outline->lines[0].vertices;
    EXPECT_FLOAT_EQ(v.front().x, 0.0f);
    EXPECT_FLOAT_EQ(v.back().x, 6.0f);
}

TEST(WallLayoutTest, BeamHeightsDoorsWindowsAndPruning)
{
    // Upper band 0.14, so A = 2.76; limits 0.4..0.8.
    struct Case {
        const char* name;
        float bottom, top;
        float beam;
        bool upperLink, lowerLink;
    };
    const Case cases[] = {
        {"gap 0.5 gives a beam of 0.5", 0.9f, 2.26f, 0.5f, false, true},
        {"gap 1.0 gives 0.4 and a link above", 0.9f, 1.76f, 0.4f, true, true},
        {"a door has no part below", 0.02f, 2.26f, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = layoutWallOf(6.0f);
        open(*wall, 2.0f, 3.0f, c.bottom, c.top);
        wall->layoutSegments(true);
        ASSERT_TRUE(wall->beamPart);
        EXPECT_NEAR(wall->beamPart->size.y, c.beam, 1e-5f);
        const WallSegment* opening = nullptr;
        // The segments left and right of the opening have no opening of their own, so the search
        // finds the single segment that does.
        for (const auto& s : wall->segments)
            if (s->hasOpening())
                opening = s.get();
        ASSERT_TRUE(opening);
        EXPECT_EQ(opening->indexOfKind(256) >= 0, c.upperLink);
        EXPECT_EQ(opening->indexOfKind(512) >= 0, c.lowerLink);
        // The opening's key is the number of parts below it.
        EXPECT_EQ(opening->firstOpening()->key, c.lowerLink ? 1 : 0);
    }
}

TEST(WallLayoutTest, ANewOpeningGetsAPartBelowOnlyAboveTheSillRule)
{
    // Joint 0.02: a sill 0.04 above it stays below the 0.0495 rule; 0.06 above it does not.
    for (const auto& [bottom, below] : {std::pair{0.06f, false}, std::pair{0.08f, true}}) {
        auto wall = layoutWallOf(6.0f);
        open(*wall, 2.0f, 3.0f, bottom, 2.0f);
        // Nothing has been laid out yet, so the wall holds just the segment that came with the
        // opening. The part below is therefore decided when the opening is added, not by a later
        // layout.
        ASSERT_EQ(wall->segments.size(), 1u);
        EXPECT_EQ(wall->segments[0]->indexOfKind(512) >= 0, below) << bottom;
        EXPECT_EQ(wall->segments[0]->firstOpening()->key, below ? 1 : 0);
    }
}

// Moves one opening's bottom down to the joint and up again, running layoutWallParts after each
// move. Both kinds below the opening, 512 and 4096, must go and come back together, and the key
// must follow: 2, then 0, then 2.
TEST(WallLayoutTest, ADoorLosesItsLowerPartsAndAWindowGetsThemBack)
{
    auto wall = layoutWallOf(6.0f);
    // Without this setting only the part of kind 512 would lie below the opening and the key would
    // start at 1.
    wall->mainSetting->haveWindowPlate[0] = 1;
    open(*wall, 2.0f, 3.0f, 0.9f, 2.26f);
    wall->layoutSegments(true);
    WallSegment* segment = nullptr;
    for (const auto& s : wall->segments)
        if (s->hasOpening())
            segment = s.get();
    ASSERT_TRUE(segment);
    EXPECT_GE(segment->indexOfKind(512), 0);
    EXPECT_GE(segment->indexOfKind(4096), 0);
    EXPECT_EQ(segment->firstOpening()->key, 2);

    // The opening is edited in place, and the same segment pointer is used after each layout. This
    // works only as long as layoutWallParts keeps existing segments and does not rebuild them.
    segment->firstOpening()->bottom = 0.02f;
    wall->layoutWallParts();
    EXPECT_LT(segment->indexOfKind(512), 0);
    EXPECT_LT(segment->indexOfKind(4096), 0);
    EXPECT_EQ(segment->firstOpening()->key, 0);

    segment->firstOpening()->bottom = 0.9f;
    wall->layoutWallParts();
    EXPECT_GE(segment->indexOfKind(512), 0);
    EXPECT_GE(segment->indexOfKind(4096), 0);
    EXPECT_EQ(segment->firstOpening()->key, 2);
}

// Puts a sliver segment in front of the only long one and checks that the merged body starts after
// it. Both its length and its position have to leave the sliver out; a body of 5.996 still placed
// at 0 would be shifted against the parts.
TEST(WallLayoutTest, ShortFirstSegmentIsLeftOutOfTheMergedBody)
{
    auto wall = layoutWallOf(6.0f);
    // The first layout creates the segment that is shortened next; before it the list is empty and
    // front() would be undefined.
    wall->layoutWallParts();
    // A first segment of 0.004 with the default tolerance 0.005.
    wall->segments.front()->length = 5.996f;
    // The new segment needs a part of its own, like the segments a layout makes. The wall takes
    // ownership through the move, so first is empty afterwards. The lengths still add up to 6.0:
    // 0.004 + 5.996.
    auto first = std::make_unique<WallSegment>(wall.get(), 0.004f);
    first->parts.push_back(wall->wallPartFactory(16));
    wall->segments.insert(wall->segments.begin(), std::move(first));
    wall->layoutWallParts();
    ASSERT_TRUE(wall->mergedPart);
    const auto* merged = reinterpret_cast<subwall_base*>(wall->mergedPart);
    EXPECT_NEAR(merged->size.x, 5.996f, 1e-5f);
    EXPECT_NEAR(merged->getPosition().x, 0.004f, 1e-6f);
}

TEST(WallLayoutTest, APartOfHeightTenMillimetresIsPruned)
{
    auto wall = layoutWallOf(6.0f);
    open(*wall, 2.0f, 3.0f, 0.9f, 2.0f);
    wall->layoutSegments(true);
    WallSegment* segment = nullptr;
    for (const auto& s : wall->segments)
        if (s->hasOpening())
            segment = s.get();
    ASSERT_TRUE(segment && !segment->parts.empty());
    // Parts below the opening come first in the list, so front() is the lower part, the one that
    // the opening's key counts.
    subwall_base* lower = segment->parts.front();
    lower->size.y = 0.01f;
    // Pruning must also correct the key. With the lower part gone the key drops from 1 to 0; a
    // stale 1 would count a part above the opening as one below it.
    wall->pruneWallParts();
    EXPECT_TRUE(lower->isRemoved());
    EXPECT_EQ(segment->firstOpening()->key, 0);
}

// Sets length, height and thickness to zero in turn. Each must stop the layout before it makes a
// segment or a merged body.
TEST(WallLayoutTest, AWallWithoutSizeIsLeftUntouched)
{
    for (const VORN::Vector3 size : {VORN::Vector3(0, 2.9f, 0.2f), VORN::Vector3(3, 0, 0.2f), VORN::Vector3(3, 2.9f, 0)}) {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = size;
        wall->layoutWallParts();
        EXPECT_TRUE(wall->segments.empty());
        EXPECT_FALSE(wall->mergedPart);
    }
}

TEST(WallLayoutTest, EndMemberZonesSplitOrExtend)
{
    // Inside a flat part: split into three.
    auto wall = layoutWallOf(6.0f);
    // Zones are start and end positions along the wall, set before the layout that applies them.
    // The zone 2.0 to 2.5 cuts 6.0 into 2.0, 0.5 and 3.5, with kind 32 in the middle.
    wall->spanListA = {{2.0f, 2.5f}};
    wall->layoutSegments(true);
    auto got = layoutOf(*wall);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].first, 32);
    EXPECT_NEAR(got[0].second, 2.0f, 1e-5f);
    EXPECT_NEAR(got[1].second, 0.5f, 1e-5f);
    EXPECT_NEAR(got[2].second, 3.5f, 1e-5f);

    // Reaching a flat part's end next to an end member: the end member grows.
    auto opened = layoutWallOf(6.0f);
    open(*opened, 2.0f, 3.0f);
    // Without this zone the wall would end in a piece of kind 16 from 3.45 to 6.0. The zone covers
    // its far end, so the last segment must turn into kind 32 while the total length stays the
    // same.
    opened->spanListA = {{4.0f, 6.0f}};
    opened->layoutSegments(true);
    got = layoutOf(*opened);
    ASSERT_EQ(got.back().first, 32);
    float sum = 0;
    for (const auto& [kind, length] : got)
        sum += length;
    EXPECT_NEAR(sum, 6.0f, 1e-4f);
}

// Two services that change windows after a layout: levelling their heights and adding or removing
// window plates. The windows are opened with bottoms 0.9 and 0.8, so they can be equal later only
// because a layout levelled them.
TEST(WallLayoutTest, UniformHeightsAndWindowPlates)
{
    auto wall = layoutWallOf(9.0f);
    open(*wall, 1.0f, 2.0f, 0.9f, 2.0f);
    open(*wall, 4.0f, 5.0f, 0.8f, 1.9f);
    wall->layoutSegments(true);
    // With uniform heights on, a laid-out wall takes the first window's heights everywhere.
    wall->mainSetting->uniformWindowHeight = 1;
    wall->layoutSegments(false);
    std::vector<const SegmentOpening*> windows;
    for (const auto& s : wall->segments)
        if (s->hasOpening())
            windows.push_back(s->firstOpening());
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_FLOAT_EQ(windows[1]->bottom, windows[0]->bottom);

    // Removing the sill plate of a segment whose key was 2 leaves key 1.
    wall->setWindowPlates(true, false, false, false);
    WallSegment* segment = nullptr;
    for (const auto& s : wall->segments)
        if (s->hasOpening()) {
            segment = s.get();
            break;
        }
    ASSERT_TRUE(segment);
    // The key 2 counts the part of kind 512 and the plate. Taking the plate away must leave the
    // other part counted, so the key goes to 1, not 0.
    EXPECT_EQ(segment->firstOpening()->key, 2);
    wall->setWindowPlates(false, false, false, false);
    EXPECT_EQ(segment->firstOpening()->key, 1);
}

// Follows hoopTopMargin through two changes. The 0.04 set before there is a beam does not survive
// the layout that brings one: each part of kind 16 then reads 0.06. The 0.05 set afterwards is
// kept by followBeamDefaults.
TEST(WallLayoutTest, HoopDefaultsFollowTheBeamUnlessEdited)
{
    auto wall = layoutWallOf(6.0f);
    wall->layoutSegments(true);
    auto flats = wall->subWallsOfKind(16);
    ASSERT_FALSE(flats.empty());
    auto* edited = dynamic_cast<subwall_flat*>(flats.front());
    ASSERT_TRUE(edited && edited->hoopSetting);
    edited->hoopSetting->hoopTopMargin = 0.04f;
    open(*wall, 2.0f, 3.0f);
    wall->layoutSegments(true);
    ASSERT_TRUE(wall->beamPart);
    for (subwall_base* part : wall->subWallsOfKind(16))
        EXPECT_FLOAT_EQ(dynamic_cast<subwall_flat*>(part)->hoopSetting->hoopTopMargin, 0.06f);
    for (subwall_base* part : wall->subWallsOfKind(16))
        dynamic_cast<subwall_flat*>(part)->hoopSetting->hoopTopMargin = 0.05f;
    wall->followBeamDefaults();
    for (subwall_base* part : wall->subWallsOfKind(16))
        EXPECT_FLOAT_EQ(dynamic_cast<subwall_flat*>(part)->hoopSetting->hoopTopMargin, 0.05f);
}

// Compares areas, not lists of parts, so it holds however the layout divides the wall. The
// rectangles come from forEachSubWall and from the beam's path, and the text stream carries them
// to the script in a fixed order.
TEST(WallLayoutTest, PartsTileThePrecastBodyLessItsOpenings)
{
    // Shapely unions the part rectangles; their area and the union must equal the precast body
    // minus the openings, and the segments must add up to the wall's length.
    std::ostringstream input;
    // The last wall has only 0.6 left of its first opening, just 0.15 more than the usual piece of
    // 0.45.
    const std::vector<std::vector<std::pair<float, float>>> walls = {
        {}, {{2.0f, 3.0f}}, {{1.0f, 2.0f}, {2.8f, 3.8f}}, {{0.6f, 1.6f}, {4.0f, 5.2f}}};
    input << walls.size() << "\n";
    for (const auto& openings : walls) {
        auto wall = layoutWallOf(6.0f);
        for (const auto& [x0, x1] : openings)
            open(*wall, x0, x1);
        wall->layoutSegments(true);
        std::vector<std::array<float, 4>> rects;
        // The mask leaves out kinds 1, 2, 4 and 8. The beam's rectangles are added separately
        // below; visiting the beam here as well would count its area twice.
        wall->forEachSubWall(
            [&](subwall_base& part) {
                const VORN::Vector3 p = part.getPosition();
                rects.push_back({p.x, p.y, p.x + part.size.x, p.y + part.size.y});
            },
            0xFFFFFFFFu & ~uint32_t(8 | 2 | 4 | 1));
        // The beam lies along its path only.
        if (wall->beamPart && wall->beamPart->outline) {
            const float y = wall->beamPart->getPosition().y;
            for (const SingleLine& piece : wall->beamPart->outline->lines)
                rects.push_back({piece.vertices.front().x, y, piece.vertices.back().x, y + wall->beamPart->size.y});
        }
        const VORN::Vector3 size = wall->precastSize(), at = wall->precastOffset();
        // For each wall the script expects the body, the number of openings and their rectangles,
        // then the number of parts and theirs, each as left, bottom, right, top. A value too many
        // or too few shifts everything after it. The stream writes six significant digits, which
        // is finer than the tolerances in the script.
        input << at.x << " " << at.y << " " << at.x + size.x << " " << at.y + size.y << "\n";
        input << openings.size() << "\n";
        // One rectangle is written per segment with an opening, while the count above comes from
        // the input list. The two agree because each opening here gets a segment of its own.
        for (const auto& s : wall->segments)
            if (const SegmentOpening* o = s->firstOpening())
                input << o->x0 << " " << o->bottom << " " << o->x1 << " " << o->top << "\n";
        input << rects.size() << "\n";
        for (const auto& r : rects)
            input << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << "\n";
    }
    // Two checks are needed. The sum of the areas exceeds the union's area when parts overlap,
    // which the union alone would hide; the symmetric difference shows gaps and parts that stick
    // out.
    const std::string script = R"PY(
import sys
from shapely.geometry import box
from shapely.ops import unary_union
t = sys.stdin.read().split(); p = 0
def take():
    global p; p += 1; return float(t[p - 1])
problems = []
for w in range(int(take())):
    body = box(take(), take(), take(), take())
    holes = [box(take(), take(), take(), take()) for _ in range(int(take()))]
    parts = [box(take(), take(), take(), take()) for _ in range(int(take()))]
    want = body.difference(unary_union(holes)) if holes else body
    got = unary_union(parts)
    total = sum(q.area for q in parts)
    if abs(total - got.area) > 1e-4: problems.append("wall %d: parts overlap (%f vs %f)" % (w, total, got.area))
    if got.symmetric_difference(want).area > 1e-3: problems.append("wall %d: tiling differs by %f" % (w, got.symmetric_difference(want).area))
print("\n".join(problems) if problems else "OK")
)PY";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input.str());
    ASSERT_EQ(rc, 0) << out;
    // The script exits with 0 even when it finds problems, so the printed text decides. On failure
    // the message lists each wall that does not fit.
    EXPECT_EQ(out, "OK\n");
}
