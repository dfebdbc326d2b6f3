// The wall model of a recognised wall: prefabricated or plain, switching between them, placement
// along the wall line, window openings from marks and rectangles, and the wall record.
#include <gtest/gtest.h>

#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "floor/FloorLayer.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Builds walls and beams on a floor from hand-made recognition results and checks the models that
// come out. A result is created in the floor's search under a kind, given outline corners and
// sometimes marks, rectangles, a record or links, then passed to makeWallFromResult, where 0x8000
// asks for a prefabricated wall and 0x4000 for a plain one. That call reads the result as it
// stands, so it must be filled in first. It also changes the result's kind, list and display
// switches, so the tests look at both sides. Each test or case makes its own fixture, so no floor
// state carries over.
struct WallModelFixture {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    WallModelFixture(float storey = 3.0f)
    {
        // Must be set before a wall is made, because the wall's height and vertical position are
        // taken from it.
        floor->storeyHeight = storey;
        floor->search = std::make_shared<BPCSearch>();
    }
    // A wall 0.2 wide along x from x0 to x1 at z 0..0.2, listed under the kind.
    std::shared_ptr<SearchResult> wall(float x0, float x1, int32_t kind = 2, size_t points = 4)
    {
        auto r = floor->search->createResult(kind);
        // The fifth corner lies on the closing edge, so five points describe the same rectangle as
        // four. The points argument can be 5 at most, the length of this array.
        const Vector3 corners[] = {{x0, 0, 0}, {x1, 0, 0}, {x1, 0, 0.2f}, {x0, 0, 0.2f}, {x0, 0, 0.1f}};
        for (size_t i = 0; i < points; ++i)
            r->recognisedOutline.push_back(corners[i]);
        return r;
    }
    std::shared_ptr<Wall_prefab3D> prefab(const std::shared_ptr<SearchResult>& r)
    {
        // The cast gives null both when the floor makes no wall and when it falls back to a plain
        // one, so callers assert on the result first.
        return std::dynamic_pointer_cast<Wall_prefab3D>(floor->makeWallFromResult(r, 0x8000));
    }
    bool listed(const std::shared_ptr<SearchResult>& r, int32_t kind)
    {
        const auto& list = floor->search->results[kind];
        return std::find(list.begin(), list.end(), r) != list.end();
    }
};

// The first openings of the wall's segments, start to end.
std::vector<SegmentOpening> segmentOpenings(const Wall_prefab3D& wall)
{
    std::vector<SegmentOpening> out;
    // Segments without an opening give null and are skipped, so the size of the list is the number
    // of segments that have one.
    for (const auto& segment : wall.segments)
        if (const SegmentOpening* o = segment->firstOpening())
            out.push_back(*o);
    return out;
}

}  // namespace

TEST(WallModelTest, PrefabricatedWallPlacedFromTheSmallerEndWithTheStoreyHeight)
{
    // The reversed outline runs from 6 to 1 and must still give position 1 and length 5, whichever
    // end was drawn first.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        WallModelFixture f;
        auto r = reversed ? f.wall(6, 1) : f.wall(1, 6);
        auto wall = f.prefab(r);
        ASSERT_TRUE(wall);
        // The result starts under kind 2. Conversion has to move it, not copy it: it is in list 8
        // and gone from list 2.
        EXPECT_EQ(r->kind, 8);
        EXPECT_TRUE(f.listed(r, 8));
        EXPECT_FALSE(f.listed(r, 2));
        EXPECT_TRUE(r->modelSwitches[0] && r->modelSwitches[1] && r->markerShown);
        EXPECT_NEAR(wall->getPosition().x, 1.0f, 1e-5f);
        // The vertical position is minus the storey height, so the default storey of 3 gives -3.
        EXPECT_NEAR(wall->getPosition().y, -3.0f, 1e-5f);
        EXPECT_NEAR(wall->size.x, 5.0f, 1e-5f);
        EXPECT_NEAR(wall->size.y, 3.0f, 1e-6f);
        EXPECT_NEAR(wall->size.z, 0.2f, 1e-5f);
        EXPECT_EQ(wall->mainSetting->wallPrefabType, 2);
        EXPECT_FALSE(wall->mainSetting->haveOutsideComponent || wall->mainSetting->haveWarmComponent);
        EXPECT_EQ(wall->planLines.size(), 2u);
        EXPECT_EQ(wall->getSearchResult(), r.get());
        EXPECT_EQ(wall->getOwner().lock(), f.floor);
    }
}

TEST(WallModelTest, OutlinesOtherThanFourPointsOrTooShortBecomePlainWalls)
{
    struct Case {
        const char* name;
        float x1;
        size_t points;
        bool hidden;
        bool made;
    };
    // The first two cases fall back to a plain wall, the last two make no wall at all. Five points
    // are refused as prefabricated although the shape is still a rectangle.
    for (const Case& c : {Case{"five points", 5, 5, false, true}, Case{"shorter than 0.6", 0.55f, 4, false, true},
                          Case{"three points", 5, 3, false, false}, Case{"hidden", 5, 4, true, false}}) {
        SCOPED_TRACE(c.name);
        WallModelFixture f;
        // Starts under kind 8, so the fallback has to bring the result back to kind 2 and its
        // list.
        auto r = f.wall(0, c.x1, 8, c.points);
        r->hidden = c.hidden;
        auto made = f.floor->makeWallFromResult(r, 0x8000);
        EXPECT_EQ(made != nullptr, c.made);
        if (!c.made) {
            EXPECT_TRUE(f.floor->getChildren().empty());
            continue;
        }
        EXPECT_EQ(made->getTypeFlag(), 0x4000u);
        EXPECT_EQ(r->kind, 2);
        EXPECT_TRUE(f.listed(r, 2));
        EXPECT_FALSE(r->modelSwitches[0]);
        EXPECT_FALSE(r->markerShown);
        // No prefabricated wall stays behind on the floor.
        EXPECT_EQ(f.floor->getChildren().size(), 1u);
    }
}

TEST(WallModelTest, SwitchingKindsKeepsBothModelsAndShowsOne)
{
    WallModelFixture f;
    auto r = f.wall(0, 4);
    auto prefab = f.prefab(r);
    ASSERT_TRUE(prefab);
    auto plain = f.floor->makeWallFromResult(r, 0x4000);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getTypeFlag(), 0x4000u);
    // Removal is a state and not a deletion: the prefabricated wall remains a child of the floor
    // and can be brought back.
    EXPECT_TRUE(prefab->isRemoved());
    EXPECT_FALSE(plain->isRemoved());
    EXPECT_EQ(r->kind, 2);

    auto again = f.prefab(r);
    // Compares pointers, so switching back must revive the earlier model instead of building an
    // equal new one.
    EXPECT_EQ(again, prefab);
    EXPECT_FALSE(prefab->isRemoved());
    EXPECT_TRUE(plain->isRemoved());
    EXPECT_EQ(f.floor->makeWallFromResult(r, 0x4000), plain);
    // Still two children after three switches, one for each kind.
    EXPECT_EQ(f.floor->getChildren().size(), 2u);
}

TEST(WallModelTest, WindowMarksPairUpInOrderOfDistance)
{
    WallModelFixture f;
    auto r = f.wall(0, 5);
    // Marks across the wall at 2.2, 1.0, 3.9, 3.0 and an odd last one at 4.5.
    for (float d : {2.2f, 1.0f, 3.9f, 3.0f, 4.5f})
        r->openingMarks.emplace_back(Vector3(d, 0, 0), Vector3(d, 0, 0.2f));
    auto wall = f.prefab(r);
    ASSERT_TRUE(wall);
    const auto openings = segmentOpenings(*wall);
    ASSERT_EQ(openings.size(), 2u);
    // Sorted, the marks are 1.0, 2.2, 3.0, 3.9 and 4.5. Neighbours pair up in turn, and 4.5 is
    // left without a partner and makes no opening.
    const float expected[2][2] = {{1.0f, 2.2f}, {3.0f, 3.9f}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(openings[i].x0, expected[i][0], 1e-5f);
        EXPECT_NEAR(openings[i].x1, expected[i][1], 1e-5f);
        // The marks lie flat at height 0, so these heights cannot come from them; they are the
        // values given to any opening made from marks here.
        EXPECT_NEAR(openings[i].bottom, 0.6f, 1e-6f);
        EXPECT_NEAR(openings[i].top, 2.2f, 1e-6f);
    }
    // The parts were laid out around the openings: a wall with openings carries a beam.
    EXPECT_TRUE(wall->beamPart);
}

TEST(WallModelTest, OpeningsNarrowerThanFiveCentimetresAfterClampingAreDropped)
{
    WallModelFixture f;
    auto r = f.wall(0, 5);
    // Sorted, the pairs are 1.0 to 1.049, which is 0.049 wide, and 4.97 to 5.5, which the wall's
    // end at 5 cuts to 0.03. Without the clamping the second would be 0.53 wide and would stay.
    for (float d : {4.97f, 5.5f, 1.0f, 1.049f})
        r->openingMarks.emplace_back(Vector3(d, 0, 0), Vector3(d, 0, 0.2f));
    auto wall = f.prefab(r);
    ASSERT_TRUE(wall);
    EXPECT_TRUE(segmentOpenings(*wall).empty());
}

TEST(WallModelTest, OpeningRectanglesAreSmallOpeningsWhenNarrowOrWhenTheBandIsLow)
{
    struct Case {
        float storey;
        float width;
        bool small;
    };
    for (const Case& c : {Case{3.0f, 1.2f, false}, Case{3.0f, 0.25f, true}, Case{1.8f, 1.2f, true}}) {
        SCOPED_TRACE(testing::Message() << c.storey << " " << c.width);
        WallModelFixture f(c.storey);
        auto r = f.wall(0, 5);
        // The larger corner comes first, so the limits must be put in order before they are used.
        r->openings.emplace_back(Vector3(2 + c.width, 1.9f, 0.1f), Vector3(2, 0.9f, 0.1f));
        auto wall = f.prefab(r);
        ASSERT_TRUE(wall);
        const auto openings = segmentOpenings(*wall);
        // A rectangle ends up in exactly one place: as an outline on the wall when small,
        // otherwise as an opening in a segment.
        EXPECT_EQ(wall->openingOutlines.size(), size_t(c.small));
        EXPECT_EQ(openings.size(), size_t(!c.small));
        SegmentOpening o;
        if (c.small) {
            const SingleLine& line = wall->openingOutlines.at(0);
            EXPECT_EQ(line.kind, 48);
            // Both corners of the box start at the first vertex and the loop widens it, so the
            // check does not depend on where the outline starts or which way it runs.
            o = {line.vertices[0].x, line.vertices[0].y, line.vertices[0].x, line.vertices[0].y, 0};
            for (const auto& v : line.vertices) {
                o.x0 = std::min(o.x0, v.x);
                o.x1 = std::max(o.x1, v.x);
                o.bottom = std::min(o.bottom, v.y);
                o.top = std::max(o.top, v.y);
            }
        } else {
            // The size checks above do not stop the test, so at() is used to throw on a missing
            // opening instead of reading past the end.
            o = openings.at(0);
        }
        EXPECT_NEAR(o.x0, 2.0f, 1e-5f);
        EXPECT_NEAR(o.x1, 2 + c.width, 1e-5f);
        EXPECT_NEAR(o.bottom, 0.9f, 1e-5f);
        EXPECT_NEAR(o.top, 1.9f, 1e-5f);
    }
}

TEST(WallModelTest, WallRecordThicknessWithinRange)
{
    // Out-of-range records keep the cover of a non-load-bearing wall's defaults.
    subwall_mainSetting typeTwo;
    typeTwo.setWallPrefabType(2);
    // Taken from the settings class, so the test follows a change of the default.
    const float keep = typeTwo.protection_Layer_Thickness;
    // Millimetres become metres: 40 gives 0.04 and 15 gives 0.015. Just below, 14 is refused, and
    // the upper limit lies somewhere from 40 up to 45.
    for (const auto& [mm, expected] : {std::pair{40, 0.04f}, std::pair{45, keep}, std::pair{14, keep}, std::pair{15, 0.015f}}) {
        SCOPED_TRACE(mm);
        WallModelFixture f;
        auto r = f.wall(0, 4);
        // The 9 and the 7 must arrive as concrete intensity and earthquake level even when the
        // thickness is refused.
        r->commentSetting = std::make_shared<SearchResult::GfcCommentSetting>(SearchResult::GfcCommentSetting{25, mm, 9, 7});
        auto wall = f.prefab(r);
        ASSERT_TRUE(wall);
        EXPECT_NEAR(wall->mainSetting->protection_Layer_Thickness, expected, 1e-6f);
        EXPECT_EQ(wall->mainSetting->anti_Earthquake_Level, 7);
        EXPECT_EQ(wall->mainSetting->concrete_Intensity, 9);
    }
}

TEST(WallModelTest, BeamsUnderThePlacedWallAreRemovedAndLinkedBeamsResolved)
{
    WallModelFixture f;
    auto under = f.floor->search->createResult(3);
    // Covers x -1 to 5 and z -0.1 to 0.3, which encloses the wall at x 0 to 4 and z 0 to 0.2. The
    // other beam starts at z 2, clear of it.
    for (Vector3 p : {Vector3(-1, 0, -0.1f), Vector3(5, 0, -0.1f), Vector3(5, 0, 0.3f), Vector3(-1, 0, 0.3f)})
        under->recognisedOutline.push_back(p);
    auto aside = f.floor->search->createResult(3);
    for (Vector3 p : {Vector3(-1, 0, 2), Vector3(5, 0, 2), Vector3(5, 0, 2.3f), Vector3(-1, 0, 2.3f)})
        aside->recognisedOutline.push_back(p);
    auto beamUnder = f.floor->makeBeamFromResult(under);
    auto beamAside = f.floor->makeBeamFromResult(aside);
    ASSERT_TRUE(beamUnder && beamAside);

    auto r = f.wall(0, 4);
    // Linked before the wall is made, so that the conversion sees the beam.
    r->addLink(aside);
    // Placement already settles the automatic height of a beam without a drawing setting.
    EXPECT_NEAR(beamAside->setting->mHeight, 0.6f, 1e-6f);
    ASSERT_TRUE(f.prefab(r));
    EXPECT_TRUE(beamUnder->isRemoved());
    EXPECT_FALSE(beamAside->isRemoved());
    EXPECT_NE(beamAside->setting->mHeight, Beam2::kAutomatic);
}

TEST(WallModelTest, BeamRemovalAlongALineCanBeRecordedForUndo)
{
    UndoStack stack;
    WallModelFixture f;
    // Holds the beams so that their state can be checked after removal, undo and redo.
    std::vector<std::shared_ptr<Beam2>> beams;
    for (float z : {0.0f, 1.0f, 2.0f}) {
        auto r = f.floor->search->createResult(3);
        // The beams cover z 0 to 0.4, 1 to 1.4 and 2 to 2.4, with gaps between them.
        for (Vector3 p : {Vector3(0, 0, z), Vector3(6, 0, z), Vector3(6, 0, z + 0.4f), Vector3(0, 0, z + 0.4f)})
            r->recognisedOutline.push_back(p);
        beams.push_back(f.floor->makeBeamFromResult(r));
    }
    // Stays null until a beam is really removed, so a line that meets none leaves no empty undo
    // step.
    UndoBase* group = nullptr;
    // The midpoint (3, 1.2) lies in the second beam only; the first line's midpoint in none.
    f.floor->removeBeamsAlongLine(group, Vector3(0, 0, 0.7f), Vector3(0, 0, 0.9f), true);
    EXPECT_EQ(group, nullptr);
    f.floor->removeBeamsAlongLine(group, Vector3(1, 0, 1.2f), Vector3(5, 0, 1.2f), true);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(beams[0]->isRemoved());
    EXPECT_TRUE(beams[1]->isRemoved());
    EXPECT_FALSE(beams[2]->isRemoved());
    // The test never hands the group to the stack; recording the removal is enough for undo to
    // find it.
    stack.undo();
    EXPECT_FALSE(beams[1]->isRemoved());
    stack.redo();
    EXPECT_TRUE(beams[1]->isRemoved());
}
