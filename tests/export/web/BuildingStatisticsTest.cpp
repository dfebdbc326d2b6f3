// The prefabrication-rate measures over a two-floor fixture, worked out by hand from the
// definitions (all figures are binary fractions, so the float sums are exact); the areas of
// concave outlines and of panels with holes against Shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../../geometry/ShapelyOracle.h"
#include "../../model/PostLoadTestFakes.h"
#include "export/BuildingStatistics.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall2D.h"

using namespace zel;

namespace {

// Each test, and each round of the random one, makes its own StatsModel and so begins with its own
// ObjectManager and building.
struct StatsModel {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    StatsModel()
    {
        // Both overrides are set in the constructor, so they are in place before building() hands
        // out a record for a test to fill.
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    }
    BuildingRecord& building() { return manager.currentBuilding(); }
};

// Adds an axis-parallel rectangle to the floor's search results. The kind decides which measure
// meets it: in this fixture 1 is a column, 2 a cast wall, 3 a beam, 4 a slab region and 8 a
// precast wall. The result is returned so that a caller can hide it or link a plate to it.
std::shared_ptr<SearchResult> rect(FloorLayer& f, int32_t kind, float x0, float z0, float x1, float z1,
                                   bool prefab = true, int32_t subKind = 0)
{
    auto r = f.search->createResult(kind);
    // The corners run round the rectangle in order and the first is not repeated at the end;
    // listing them crosswise would give a self-crossing outline with a wrong area.
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        r->recognisedOutline.push_back({x, 0, z});
    r->prefab = prefab;
    r->subKind = subKind;
    return r;
}

// Adds a straight 2D wall parallel to the x axis, with its length x1 - x0 along the line and its
// thickness kept as a separate number.
std::shared_ptr<Wall2D> wall(FloorLayer& f, int32_t kind, float x0, float x1, float z, float t, bool prefab,
                             int retaining = 0, int partition = 0)
{
    auto w = makeObject<Wall2D>();
    f.addChild(w);
    w->outline = std::make_shared<MultiLine>();
    // Equal ends leave an outline object without lines, which tests the case of a wall that has no
    // first edge to take a midpoint from.
    if (x1 > x0) {
        w->outline->addPoint({x0, 0, z});
        w->outline->addPoint({x1, 0, z});
        // The line stays open, so that its length is the plain distance between the two ends: the
        // 3 long wall gives a face of 3 x 2.5 = 7.5 and not twice that.
        w->outline->closeCurrentLine(false);
    }
    w->wallKind = kind;
    w->thickness = t;
    // The measures take any nonzero layerColours as the mark of a precast wall; attrB and attrC
    // below are compared with the ornament numbers.
    w->layerColours = prefab ? 1 : 0;
    w->attrB = retaining;
    w->attrC = partition;
    return w;
}

// hB 0.5; floor 0: H 3 (Hb 2.5), slab 0.0625 + 0.125; floor 1: H 0.25 (Hb -0.25).
void buildFixture(StatsModel& m)
{
    m.manager.defaultBeamHeight = 0.5f;
    auto& f0 = *m.building().addFloor(1);
    auto& f1 = *m.building().addFloor(1);
    f0.storeyHeight = 3.0f;
    // This storey is lower than the beam, so Hb is 0.25 - 0.5 = -0.25. The expected texts rely on
    // the negative value being summed as it is; clamping it to zero would change them.
    f1.storeyHeight = 0.25f;
    f0.ownSlabSettings = std::make_shared<plateSetting>();
    f0.ownSlabSettings->panelThickness = 0.0625f;
    f0.ownSlabSettings->toppingThickness = 0.125f;

    // With the column of floor 1 the prefabricated column volume is 1 x 3 + 2 x 0.25 = 3.5, out of
    // 5 once the cast-in-place 0.5 x 3 is added.
    rect(f0, 1, 0, 0, 1, 1);                   // column A 1
    rect(f0, 1, 0, 0, 1, 0.5f, false);         // column A 0.5
    rect(f0, 1, 0, 0, 5, 2)->hidden = true;    // hidden: never measured
    rect(f0, 2, 0, 10, 4, 10.25f);             // cast wall A 1
    rect(f0, 8, 0, 20, 2, 20.25f, false);      // precast wall A 0.5
    rect(f0, 3, 0, 30, 6, 30.25f);             // beam A 1.5
    auto slab = rect(f0, 4, 0, 40, 4, 45);     // ordinary slab A 20
    // Not prefabricated, so leaving stairwells out lowers the denominator only: the regions give
    // 31 of 31 instead of 31 of 37.
    rect(f0, 4, 0, 50, 2, 53, false, 7);       // stairwell A 6
    // Its surface is P x H + 2A = 10 x 3 + 12 = 42, and a dry room counts in full.
    rect(f0, 4, 0, 60, 2, 63, true, 5);        // dry integrated kitchen A 6, P 10
    // Its surface is 8 x 3 + 8 = 32, of which a wet room brings 32 - 4 = 28 to the numerator; the
    // ordinary bathroom below adds 4 x 3 + 2 = 14 to the denominator alone, hence 28 / 46.
    rect(f0, 4, 0, 70, 2, 72, true, 3);        // wet integrated bathroom A 4, P 8
    rect(f0, 4, 0, 80, 1, 81, true, 1);        // ordinary bathroom A 1, P 4

    // The midpoint is (1.5, 10.125). The member and vertical measures leave this wall out, as the
    // cast wall already stands for it, but the face, weighted and repetition measures still count
    // it.
    wall(f0, 0, 0, 3, 10.125f, 0.25f, true, 1);  // first edge's midpoint inside the cast wall
    wall(f0, 0, 0, 4, 100, 0.25f, true, 2);
    // The one 2D wall that is not precast. Kind 1 is measured over the full storey height, so its
    // face is 5 x 3 = 15 and lifts the exterior denominator from 17.5 to 32.5.
    wall(f0, 1, 0, 5, 110, 0.25f, false);
    wall(f0, 2, 0, 2, 120, 0.125f, true, 0, 1);
    wall(f0, 3, 0, 3, 130, 0.25f, true);
    wall(f0, 0, 0, 0, 0, 0.25f, true);  // no lines: left out, length 0

    rect(f1, 1, 0, 0, 2, 1);  // column A 2
    // Brings a volume of 0.125 x -0.25 = -0.03125 and a face of -0.25, which is what makes the
    // ratio of interior ornament 2 negative.
    wall(f1, 2, 0, 1, 0, 0.125f, true, 0, 2);

    // Slab panels of a region made from the ordinary slab: areas 2.0001 and 2.0009 share a key.
    auto plate = makeObject<Plate>();
    f0.addChild(plate);
    // The link lets the repetition measure reach the region behind the plate and check that it is
    // an ordinary, prefabricated one before it counts the panels.
    plate->linkReference(slab);
    // The key is the area x 1000 cut to a whole number, so 2.0001 and 2.0009 both give 2000 and
    // the pair counts as 2 x 2.0001. The five leading groups are then 4.0002 + 6 + 5 + 4 + 3 =
    // 22.0002 of 23.0002, with the panel of area 1 left over.
    for (float depth : {2.0001f, 2.0009f, 3.0f, 4.0f, 5.0f, 6.0f, 1.0f}) {
        auto panel = makeObject<subPlate>();
        plate->addChild(panel);
        panel->baseOutline.addPoint({0, 0, 0});
        panel->baseOutline.addPoint({1, 0, 0});
        panel->baseOutline.addPoint({1, 0, depth});
        panel->baseOutline.addPoint({0, 0, depth});
        panel->baseOutline.closeCurrentLine(true);
    }
}

}  // namespace

TEST(BuildingStatisticsTest, MeasuresGiveTheHandWorkedTexts)
{
    StatsModel m;
    buildFixture(m);
    BuildingRecord& b = m.building();
    const bool all[7] = {true, true, true, true, true, true, true};
    const bool none[7] = {};
    struct Case {
        const char* what;
        RatioResult result;
        const char* text;
    };
    // In the first case columns give 3 of 3.5, beams 1.5 of 1.5, walls 3.125 of 4.875 and regions
    // 31 of 31, together 38.625 / 40.875. In the weighted cases the denominator starts at 10 x 2 x
    // 1 = 20 and gains 4.375 x 0.5 for walls of kind 0 and 0.59375 for kind 2, which makes
    // 22.78125 whatever the switches say.
    const Case cases[] = {
        {"members by area, stairwells left out", memberPrefabRatio(b, true, true, true, true, false, true),
         "38.625 / 40.875 = 0.945"},
        {"columns and walls by volume (negative Hb summed)", memberPrefabRatio(b, true, false, true, false, true, false),
         "10.969 / 16.844 = 0.651"},
        {"beams and regions by area", memberPrefabRatio(b, false, true, false, true, false, false),
         "32.500 / 38.500 = 0.844"},
        {"vertical volume", verticalPrefabVolumeRatio(b, 2, 4, 8), "10.969/64.000=0.171"},
        {"weighted, all switches", weightedPrefabVolumeRatio(b, all, 10, 1, 0.5f, 2), "12.094/22.781=0.531"},
        {"weighted, no switch: walls still weigh in", weightedPrefabVolumeRatio(b, none, 10, 1, 0.5f, 2),
         "0.000/22.781=0.000"},
        {"face 0", wallFaceRatio(b, 0), "17.500/17.500=1.000"},
        {"face 1", wallFaceRatio(b, 1), "17.500/32.500=0.538"},
        {"face 3", wallFaceRatio(b, 3), "10.000/32.500=0.308"},
        {"face -3", wallFaceRatio(b, -3), "10.000/32.500=0.308"},
        {"face 5", wallFaceRatio(b, 5), "13.750/13.750=1.000"},
        {"face 7", wallFaceRatio(b, 7), "5.000/13.750=0.364"},
        {"face 9", wallFaceRatio(b, 9), "0.000/0.000=0.000"},
        {"kitchens", integratedRoomRatio(b, 0), "42.000/42.000=1.000"},
        {"bathrooms", integratedRoomRatio(b, 1), "28.000/46.000=0.609"},
        {"rooms of group 2", integratedRoomRatio(b, 2), "0.000/0.000=0.000"},
        {"repetition of panels", repetitionRatio(b, 0), "22.000/23.000=0.957"},
        {"repetition of exterior walls", repetitionRatio(b, 1), "1.750/1.750=1.000"},
        {"exterior ornament 1", wallOrnamentRatio(b, true, false, 1, 0), "7.500/32.500=0.231"},
        {"interior ornament 2", wallOrnamentRatio(b, false, true, 0, 2), "-0.250/13.750=-0.018"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result.text, c.text) << c.what;
    // The texts show three decimals, so the unrounded ratio is checked on its own.
    EXPECT_NEAR(cases[0].result.ratio, 38.625f / 40.875f, 1e-6);
}

TEST(BuildingStatisticsTest, EmptyBuildingMeasuresNothing)
{
    StatsModel m;
    m.building().addFloor(1);
    // The floor exists but holds nothing, so the denominator is zero; the ratio must come out as 0
    // and not as NaN.
    EXPECT_EQ(memberPrefabRatio(m.building(), true, true, true, true, true, false).text, "0.000 / 0.000 = 0.000");
    const RatioResult r = wallFaceRatio(m.building(), 1);
    EXPECT_EQ(r.text, "0.000/0.000=0.000");
    EXPECT_EQ(r.ratio, 0.0f);
    EXPECT_EQ(formatFixed3(12.5f), "12.500");
    EXPECT_EQ(formatFixed3(-0.25f), "-0.250");
}

namespace {

using Ring = std::vector<std::pair<float, float>>;

// "%.3f" of a double, as the measures print their sums.
std::string fixed3(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

// Compares printed texts, so agreement is asked to three decimals. The shapes have quarter-step
// corners, which floats hold exactly.
TEST(BuildingStatisticsTest, ConcaveOutlinesAndPanelsWithHolesMeasureAsShapelyDoes)
{
    StatsModel m;
    auto& f = *m.building().addFloor(1);
    // Columns: an L (prefabricated) and a U (cast in place), both concave.
    const Ring columnL = {{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 1.5f}, {0, 1.5f}};
    // The full 3 x 2 rectangle less the notch of 1.5 x 1.25 leaves 4.125; with the L of 1.5 the
    // expected text is 1.500 / 5.625 = 0.267.
    const Ring columnU = {{0, 0}, {3, 0}, {3, 2}, {2.25f, 2}, {2.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 2}, {0, 2}};
    for (const auto& [ring, prefab] : {std::pair{columnL, true}, {columnU, false}}) {
        auto r = f.search->createResult(1);
        for (auto [x, z] : ring)
            r->recognisedOutline.push_back({x, 0, z});
        r->prefab = prefab;
    }
    // Panels of an ordinary prefabricated slab region: outer loop first, then holes. Seven
    // panels in six sizes (the first two alike).
    const std::vector<std::vector<Ring>> panels = {
        {{{0, 0}, {2, 0}, {2, 3}, {0, 3}}, {{0.5f, 0.5f}, {1, 0.5f}, {1, 1.5f}, {0.5f, 1.5f}}},
        {{{0, 0}, {2, 0}, {2, 3}, {0, 3}}, {{0.5f, 0.5f}, {1, 0.5f}, {1, 1.5f}, {0.5f, 1.5f}}},
        {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2.5f}, {0, 2.5f}},
         {{0.25f, 1.25f}, {0.75f, 1.25f}, {0.75f, 2}, {0.25f, 2}}},
        {{{0, 0}, {1.5f, 0}, {1.5f, 4}, {0, 4}},
         {{0.25f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.5f}},
         {{1, 3}, {1.25f, 3}, {1.25f, 3.5f}, {1, 3.5f}}},
        {{{0, 0}, {2.5f, 0}, {2.5f, 2.5f}, {0, 2.5f}}},
        {{{0, 0}, {1, 0}, {1, 5}, {0, 5}}, {{0.25f, 1}, {0.75f, 1}, {0.75f, 4}, {0.25f, 4}}},
        {{{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}, {0, 1}},
         {{1.5f, 1.25f}, {2.5f, 1.25f}, {2.5f, 1.5f}, {1.5f, 1.5f}}},
    };
    // The region is there to make its panels count; the repetition figures come from the panel
    // areas, not from this outline of 20 x 10.
    auto slab = f.search->createResult(4);
    for (auto [x, z] : {std::pair{0.f, 0.f}, {20.f, 0.f}, {20.f, 10.f}, {0.f, 10.f}})
        slab->recognisedOutline.push_back({x, 0, z});
    slab->prefab = true;
    auto plate = makeObject<Plate>();
    f.addChild(plate);
    plate->linkReference(slab);
    for (const auto& loops : panels) {
        auto panel = makeObject<subPlate>();
        plate->addChild(panel);
        // Outer loop and holes are closed as separate lines of one outline. The holes wind the
        // same way as the outer loop, so a plain signed sum would add them: the first panel must
        // give 6 - 0.5 = 5.5, not 6.5.
        for (const Ring& loop : loops) {
            for (auto [x, z] : loop)
                panel->baseOutline.addPoint({x, 0, z});
            panel->baseOutline.closeCurrentLine(true);
        }
    }

    // Shapely: one line per polygon (outer ring, then the holes, each led by its point count).
    std::string input;
    // The point count in front of each ring lets the script cut the flat row of numbers back into
    // loops; a ring of n points takes 1 + 2n numbers, so 9 for a rectangle.
    auto putRings = [&](const std::vector<Ring>& loops) {
        for (const Ring& loop : loops) {
            test::putNumber(input, double(loop.size()));
            for (auto [x, z] : loop) {
                test::putNumber(input, x);
                test::putNumber(input, z);
            }
        }
        input += "\n";
    };
    // The order fixes the meaning of the answer: areas[0] is the L, areas[1] the U, and the panels
    // follow from index 2.
    putRings({columnL});
    putRings({columnU});
    for (const auto& loops : panels)
        putRings(loops);
    const auto areas = test::runShapely(
        "for r in rows:\n"
        "    loops = []; i = 0\n"
        "    while i < len(r):\n"
        "        n = int(r[i]); xy = r[i + 1:i + 1 + 2 * n]\n"
        "        loops.append(list(zip(xy[0::2], xy[1::2]))); i += 1 + 2 * n\n"
        "    print(repr(Polygon(loops[0], loops[1:]).area))\n",
        input);
    // An assertion and not an expectation, because the lines below index into areas.
    ASSERT_EQ(areas.size(), 2 + panels.size());

    const double prefab = areas[0][0], total = areas[0][0] + areas[1][0];
    EXPECT_EQ(memberPrefabRatio(m.building(), true, false, false, false, false, false).text,
              fixed3(prefab) + " / " + fixed3(total) + " = " + fixed3(prefab / total));

    // Repetition: groups by a x 1000 truncated, largest count first, then largest area; the first
    // five groups over all.
    std::map<int64_t, std::pair<double, int>> groups;
    for (size_t i = 2; i < areas.size(); ++i) {
        // The same truncated key as the measure uses; the two equal panels of 5.5 meet under 5500.
        auto& g = groups[int64_t(areas[i][0] * 1000.0)];
        g.first = areas[i][0];
        ++g.second;
    }
    std::vector<std::pair<double, int>> sorted;
    for (const auto& [key, g] : groups)
        sorted.push_back(g);
    // Six groups are needed for the limit of five to leave one out; with five or fewer the ratio
    // would be 1 whatever the sorting did.
    ASSERT_EQ(sorted.size(), 6u);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    // The pair gives 11 and is followed by 6.25, 5.8125, 5.75 and 4.125, so top is 32.9375; the
    // last group of 3.5 brings all to 36.4375.
    double top = 0, all = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        all += sorted[i].first * sorted[i].second;
        if (i < 5)
            top += sorted[i].first * sorted[i].second;
    }
    EXPECT_EQ(repetitionRatio(m.building(), 0).text, fixed3(top) + "/" + fixed3(all) + "=" + fixed3(top / all));
}

// The cast-wall test of the measures looks through a grid of the results' boxes; on random floors
// (walls whose midpoints fall inside, on the edge of and beside cast walls, a hidden one) it gives
// the texts of a plain scan of every cast-wall outline.
TEST(BuildingStatisticsTest, CastWallGridAgreesWithThePlainScan)
{
    // The fixed seed makes each run draw the same floors, so a failing round can be repeated by
    // its number.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        StatsModel m;
        auto& f = *m.building().addFloor(1);
        f.storeyHeight = 3.0f;
        std::vector<std::shared_ptr<SearchResult>> cast;
        const int castCount = 1 + int(rng() % 30);
        for (int i = 0; i < castCount; ++i) {
            // Each draw has its own declarator, and declarators are evaluated in order; drawing
            // them as arguments of one call would leave the order to the compiler.
            const float x = float(rng() % 40), z = float(rng() % 40), w = 0.5f + float(rng() % 8);
            auto r = rect(f, 2, x, z, x + w, z + 0.25f, rng() % 2 == 0);
            r->hidden = rng() % 7 == 0;
            cast.push_back(r);
        }
        float expected = 0;
        const float hB = m.manager.defaultBeamHeight, Hb = f.storeyHeight - hB;
        // Cast walls are summed first and 2D walls after them, the order in which the former
        // measure adds its floats, so that rounding does not drive the two texts apart.
        for (const auto& r : cast)
            if (!r->hidden && r->getModel()->layerColours)
                expected += r->outlineShape().getArea(false, false) * Hb;
        for (int i = 0; i < 200; ++i) {
            // Midpoints on the grid of cast-wall corners and edges, and between them.
            const float x = float(rng() % 200) * 0.25f - 2.0f, z = float(rng() % 200) * 0.25f - 2.0f;
            // The wall reaches 1 to either side of x, so the midpoint of its edge is exactly (x,
            // z). Points run from -2 to 47.75 in quarter steps, while cast walls reach at most x =
            // 46.5 and z = 39.25, so some points also fall outside the grid.
            auto w = wall(f, 0, x - 1.0f, x + 1.0f, z, 0.25f, true);
            bool inside = false;
            // A result of 0 or more also takes in the boundary, so a midpoint on the edge of a
            // cast wall leaves the wall out.
            for (const auto& r : cast)
                inside = inside || (!r->hidden && pointInPolygon2D(VORN::Vector2(x, z), r->outline(), 1) >= 0);
            if (!inside)
                expected += 2.0f * 0.25f * Hb;
        }
        // Three factors of 1 make the denominator 1, so the text shows the sum itself.
        EXPECT_EQ(verticalPrefabVolumeRatio(m.building(), 1, 1, 1).text,
                  formatFixed3(expected) + "/1.000=" + formatFixed3(expected))
            << round;
    }
}
