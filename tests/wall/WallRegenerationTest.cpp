// The wall's regeneration driver: which flags each edit raises and what a regeneration then
// clears, bar groups brought to a count with their bars kept, and the identity record.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "catalogue/ComponentNumbering.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// The height is fixed at 2.9, which the expected values below rely on. A thickness of 0.2 lets
// every step run, while 0.09 is thin enough to hold steps 1 to 10 back.
std::shared_ptr<Wall_prefab3D> regenerationWallOf(float length, float thickness = 0.2f)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, 2.9f, thickness};
    // Its labels count as placed, so that the dimension step runs and takes flag 0 (a wall
    // waiting for its labels keeps flag 0 until it stands in the scene).
    wall->labelDirty = 0;
    return wall;
}

std::set<int> raised(const Wall_prefab3D& wall)
{
    std::set<int> out;
    for (int i = 0; i < Wall_prefab3D::kRegenFlagCount; ++i)
        if (wall.regenFlags[size_t(i)])
            out.insert(i);
    return out;
}

void clearFlags(Wall_prefab3D& wall)
{
    for (auto& flag : wall.regenFlags)
        flag = 0;
}

}  // namespace

TEST(WallRegenerationTest, EditsRaiseTheirStepsAndRegenerationRunsThem)
{
    struct Case {
        const char* edit;
        std::function<void(Wall_prefab3D&)> apply;
        // The complete set the edit leaves raised, compared for equality: a flag raised without
        // need fails the case just as a missing one does.
        std::set<int> flags;
    };
    const Case cases[] = {
        {"end-member zones replaced", [](Wall_prefab3D& w) { w.setSpanListA({{1, 2}}); }, {2, 12, 14}},
        {"hoop break zones replaced", [](Wall_prefab3D& w) { w.setSpanListB({{1, 2}}); }, {11, 14}},
        {"hoop zones replaced", [](Wall_prefab3D& w) { w.setRectList({Wall_prefab3D::Rect(0, 1, 1, 0)}); }, {13, 14}},
        // Parts marked for rebuilding raise 13 and 14 themselves.
        {"hoop break zone added", [](Wall_prefab3D& w) { w.addHoopBreakZone(1, 2); }, {0, 11, 13, 14}},
        {"free opening added", [](Wall_prefab3D& w) { w.addFreeOpening({1, 1.5f, 1.5f, 1, 0}, 48); }, {0, 2, 8}},
        {"pierce flag", [](Wall_prefab3D& w) { w.raiseFlag2(); }, {2}},
        {"all parts removed", [](Wall_prefab3D& w) { w.removeAllWallParts(); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14}},
        {"segments laid out, no beam", [](Wall_prefab3D& w) { w.layoutSegments(true); }, {0, 2, 3, 4}},
        {"segments laid out around an opening",
         [](Wall_prefab3D& w) {
             // The opening goes in before the layout, which is what adds 8, 13 and 14 to the set
             // of the case above.
             w.addOpening(w.clampOpening({2, 2, 3, 0.9f, 0}, -1));
             w.layoutSegments(true);
         },
         {0, 2, 3, 4, 8, 13, 14}},
        {"record loaded",
         [](Wall_prefab3D& w) {
             // The wall is read back over itself. Saving already clears flag 2, and loading must
             // not raise it again.
             ArchiveWriter out;
             w.save(out);
             Loader l(out.bytes());
             w.load(l, kArchiveVersion);
         },
         // The parts are made anew (0 to 10, 13, 14), the pierce data is current (2 cleared),
         // and the zones follow (11 to 14).
         {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        auto wall = regenerationWallOf(6.0f);
        // The parts have to exist before the edit, since some edits raise flags through the parts
        // they mark. The layout raises flags of its own, so they are cleared after it and not
        // before.
        wall->layoutWallParts();
        clearFlags(*wall);
        c.apply(*wall);
        // Taken before regenerating, which clears the flags.
        std::set<int> got = raised(*wall);
        EXPECT_EQ(got, c.flags);
        wall->regenerate();
        EXPECT_TRUE(raised(*wall).empty());
    }
}

TEST(WallRegenerationTest, ATooThinWallKeepsItsStepsButDrawsItsZones)
{
    auto wall = regenerationWallOf(6.0f, 0.09f);
    // The lists are written directly, without the setters that raise flags, so the zone steps must
    // already be pending on a new wall for the shapes below to appear.
    wall->spanListA = {{1, 2}};
    wall->spanListB = {{3, 4}, {4.5f, 5}};
    wall->regenerate();
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(wall->regenFlags[size_t(i)], 1) << i;
    for (int i : {0, 11, 12, 13, 14})
        EXPECT_EQ(wall->regenFlags[size_t(i)], 0) << i;
    ASSERT_TRUE(wall->shapeA && wall->shapeB);
    // The letters cross over: shapeA draws the two zones of spanListB, and shapeB the single zone
    // of spanListA.
    EXPECT_EQ(wall->shapeA->outline->lines.size(), 2u);
    EXPECT_EQ(wall->shapeB->outline->lines.size(), 1u);
    // A reference into the outline's first line; it must not be used after the second regeneration
    // below, which empties those lines.
    const auto& v = wall->shapeA->outline->lines[0].vertices;
    // Hoop break zones are inset by 0.1 from the band 0.355 beyond the precast part.
    EXPECT_NEAR(v[0].y, 0.02f - 0.355f + 0.1f, 1e-5f);
    // Vertices 0 and 2 are opposite corners. The precast part runs from 0.02 to 2.76, so the zone
    // runs from -0.235 to 3.015, past the wall's own top and bottom.
    EXPECT_NEAR(v[2].y, 2.9f - 0.14f + 0.355f - 0.1f, 1e-5f);
    // Half the thickness of 0.09: z is measured from the middle of the wall, so the zone lies on
    // its face.
    EXPECT_NEAR(v[0].z, 0.045f, 1e-6f);
    EXPECT_TRUE(wall->shapeA->outline->lines[0].closed);

    // An emptied list leaves the shape there without lines.
    wall->setSpanListB({});
    wall->regenerate();
    EXPECT_TRUE(wall->shapeA->outline->lines.empty());
}

TEST(WallRegenerationTest, BarCountsGoingDownAndUpKeepTheBars)
{
    auto wall = regenerationWallOf(6.0f);
    RebarBatch* group = wall->prepareBarGroup(wall->barGroupA);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getOwner().lock().get(), wall.get());
    EXPECT_EQ(group->layerIndex, 19);
    Wall_prefab3D::resizeBarGroup(*group, 5);
    // With true, the copy leaves out removed bars, so it counts the bars in use, while the group's
    // own list also counts the removed ones.
    const auto five = group->copyRebarList(true);
    ASSERT_EQ(five.size(), 5u);
    Wall_prefab3D::resizeBarGroup(*group, 3);
    EXPECT_EQ(group->copyRebarList(true).size(), 3u);
    // Shrinking only marks the last two bars as removed; they stay in the group, ready to be taken
    // back.
    EXPECT_EQ(group->rebars.size(), 5u);
    EXPECT_TRUE(five[3]->removed && five[4]->removed);
    Wall_prefab3D::resizeBarGroup(*group, 5);
    const auto again = group->copyRebarList(true);
    ASSERT_EQ(again.size(), 5u);
    // Pointers are compared: growing again must revive the same bar objects in their old order,
    // not append new ones.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(again[i], five[i]) << i;
}

TEST(WallRegenerationTest, IdentityRecordIgnoresTheOrderOfBarsItemsAndOpenings)
{
    const auto build = [](bool reversed) {
        auto wall = regenerationWallOf(6.0f);
        std::vector<Wall_prefab3D::Opening> openings = {{1, 1.5f, 1.5f, 1, 0}, {3, 2, 3.4f, 1.2f, 0}};
        if (reversed)
            std::reverse(openings.begin(), openings.end());
        for (const auto& o : openings)
            wall->addFreeOpening(o, 16);
        RebarBatch* group = wall->prepareBarGroup(wall->barGroupCV);
        std::vector<float> xs = {0.3f, 1.2f, 2.5f};
        if (reversed)
            std::reverse(xs.begin(), xs.end());
        for (float x : xs) {
            auto bar = group->addRebar(1);
            bar->editShape().addPoint({x, 0.1f, 0});
            bar->editShape().addPoint({x, 2.5f, 0});
            // The radius follows from x and not from the loop's turn, so the bar at 0.3 gets 0.005
            // and the other two 0.006 in both orders. Otherwise the two walls would really differ.
            bar->assignRadius(x > 1 ? 0.006f : 0.005f);
        }
        return wall->makeIdData();
    };
    const auto a = build(false), b = build(true);
    EXPECT_EQ(a->lists, b->lists);
    EXPECT_EQ(a->typeFlag, Wall_prefab3D::kTypeFlag);
    // Merged with itself: every value holds the as-placed value in both halves.
    ASSERT_FALSE(a->lists[0].empty());
    // Each entry packs two 16-bit values, one in the high half and one in the low half; 38000
    // fits, as the limit is 65535.
    EXPECT_EQ(a->lists[0][0], (uint32_t(38000) << 16) | uint32_t(38000));
    EXPECT_TRUE(a->matches(*b, kNumberAllLists, 0));
    // The rotation: the direction value 90 by default.
    ASSERT_EQ(a->lists[17].size(), 1u);
    // The mask keeps the low half only.
    EXPECT_EQ(a->lists[17][0] & 0xFFFF, 90u);
}

TEST(WallRegenerationTest, EmbeddedPartCodes)
{
    struct Case {
        int32_t type, hoisting;
        float margin;
        const char* code;
    };
    // Type 1 gives its own code whatever the margin here. In the other rows, hoisting 0 gives A or
    // B and hoisting 1 gives C or D, the first of each pair for a margin of 0. NaN is not equal to
    // 0, so it must count as a margin and give B.
    for (const Case& c : {Case{1, 1, 0.1f, "MJ-SA"}, Case{0, 0, 0, "MJ1-A"}, Case{0, 0, 0.1f, "MJ1-B"},
                          Case{2, 1, 0, "MJ1-C"}, Case{3, 1, 0.05f, "MJ1-D"},
                          Case{0, 0, std::numeric_limits<float>::quiet_NaN(), "MJ1-B"}}) {
        auto wall = regenerationWallOf(3.0f);
        wall->mainSetting->wallPrefabType = c.type;
        wall->mainSetting->wall_Hoisting_Type = c.hoisting;
        wall->mainSetting->hoistingMargin = c.margin;
        EXPECT_EQ(wall->embeddedPartCode(), c.code);
    }
}

TEST(WallRegenerationTest, SizeQueries)
{
    auto wall = regenerationWallOf(5.0f);
    // A reference to the wall's own settings, so switching the layers on below changes what the
    // size queries return.
    subwall_mainSetting& m = *wall->mainSetting;
    EXPECT_FLOAT_EQ(wall->precastSize().y, 2.9f - m.onsiteHeight_upper_main - m.onsiteHeight_bottom_main);
    // A layer that is switched off has thickness 0, even though its width stays in the settings.
    EXPECT_FLOAT_EQ(wall->outerLeafSize().z, 0.0f);
    EXPECT_FLOAT_EQ(wall->insulationSize().z, 0.0f);
    m.haveOutsideComponent = m.haveWarmComponent = 1;
    EXPECT_FLOAT_EQ(wall->outerLeafSize().z, m.outsideComponentWidth);
    // The offset is the leaf's centre: half of the 0.2 wall, the whole insulation, then half the
    // leaf, all towards negative z. Widths of 0.05 and 0.06, for example, would give -0.18.
    EXPECT_FLOAT_EQ(wall->outerLeafOffset().z, -0.1f - m.warmComponentWidth - m.outsideComponentWidth / 2);
}
