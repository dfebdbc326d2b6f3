// Details of the link-run bars: corner bars keep their length when they bend along a limit or turn
// at an obstacle, a wall that fills its openings gets bars over the whole run, horizontal bars
// reach past the run only beside solid segments, ties of the straight-bar sill type leave the
// lowest and highest horizontal bars; and the beam's group states for undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LinkWalls.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "rebar/RebarKinds.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_linkSetting2.h"

using namespace zel;
using namespace linkfixture;

namespace {

float polylineLength(const SingleLine& line)
{
    float total = 0;
    for (size_t i = 0; i + 1 < line.vertices.size(); ++i)
        total += (line.vertices[i + 1].position() - line.vertices[i].position()).length();
    return total;
}

subwall_link_base* leaderOf(const Wall_prefab3D& wall)
{
    return static_cast<subwall_link_base*>(linkParts(wall).front()->linkRunLeader());
}

// Puts a part of the wall's 0.2 m thickness into a segment: from x along l, from y0 up to y1.
void placePart(Wall_prefab3D& wall, WallSegment& segment, const std::shared_ptr<subwall_base>& part, float x, float l,
               float y0, float y1)
{
    wall.addChild(part);
    part->setPositionPlain({x, y0, 0});
    part->setSize({l, y1 - y0, 0.2f});
    segment.parts.push_back(part.get());
}

}  // namespace

// A window near the wall's start and top (no coupling beam), put together by hand: its corner
// bars bend along the top limit and turn at the wall's end, always with their whole length 2 la.
TEST(LinkBarDetailsTest, CornerBarsKeepTheirLength)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {2.0f, 2.9f, 0.2f};
    const subwall_mainSetting& m = *wall->mainSetting;
    const float B = m.onsiteHeight_bottom_main, top = 2.9f - m.onsiteHeight_upper_main;
    auto place = [&wall](WallSegment& segment, const std::shared_ptr<subwall_base>& part, float x, float l,
                         float y0, float y1) { placePart(*wall, segment, part, x, l, y0, y1); };
    wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
    place(*wall->segments.back(), makeObject<subwall_link_bottom>(), 0.1f, 1.0f, B, 0.9f);
    place(*wall->segments.back(), makeObject<subwall_link_top>(), 0.1f, 1.0f, 2.6f, top);
    wall->segments.back()->setSingleOpening(SegmentOpening{0.1f, 2.6f, 1.1f, 0.9f, 0});
    wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 0.9f));
    place(*wall->segments.back(), makeObject<subwall_endpoint>(), 1.1f, 0.9f, B, top);
    generateAll(*wall);
    subwall_link_base* leader = leaderOf(*wall);
    const float c = m.protection_Layer_Thickness, rc = leader->linkSetting->conRebar_link_Radius;
    const float la = float(RebarData::anchorageLengthFactor(m.concrete_Intensity, m.rebar_Intensity,
                                                            m.anti_Earthquake_Level, 2 * rc)) *
                     2 * rc;
    const auto bars = shaped(leader->conRoundBars);
    ASSERT_EQ(bars.size(), 8u);
    size_t bent = 0;
    for (const auto& bar : bars) {
        const SingleLine& line = bar->shape.lines[0];
        EXPECT_NEAR(polylineLength(line), 2 * la, 1e-4f);
        bent += line.vertices.size() > 2 ? 1 : 0;
        for (const auto& v : line.vertices) {
            EXPECT_LE(v.y, wall->size.y - c - rc + 1e-4f);
            EXPECT_GE(v.x, c + rc - 1e-4f);
        }
    }
    // The top-left bars meet both rules, the top-right and bottom-left ones one each.
    EXPECT_GE(bent, 6u);
}

// Three windows in one run, put together by hand, the middle one taller: the horizontal bars of
// the levels beside its lower part are split by it into a run on each side. The bar lines the
// run reports for drawings and statistics follow those runs: no line crosses an opening, and
// every run of every bar lies on a reported line.
TEST(LinkBarDetailsTest, BarLinesStopAtTheOpeningsThatSplitABar)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {5.0f, 2.9f, 0.2f};
    const subwall_mainSetting& m = *wall->mainSetting;
    const float B = m.onsiteHeight_bottom_main, top = 2.9f - m.onsiteHeight_upper_main;
    auto place = [&wall](WallSegment& segment, const std::shared_ptr<subwall_base>& part, float x, float l,
                         float y0, float y1) { placePart(*wall, segment, part, x, l, y0, y1); };
    const std::vector<Hole> holes = {{1.0f, 2.0f, 1.3f, 1.8f}, {2.0f, 3.0f, 0.9f, 2.1f}, {3.0f, 4.0f, 1.3f, 1.8f}};
    wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
    place(*wall->segments.back(), makeObject<subwall_endpoint>(), 0.0f, 1.0f, B, top);
    for (const Hole& h : holes) {
        wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), h.x1 - h.x0));
        place(*wall->segments.back(), makeObject<subwall_link_bottom>(), h.x0, h.x1 - h.x0, B, h.bottom);
        place(*wall->segments.back(), makeObject<subwall_link_top>(), h.x0, h.x1 - h.x0, h.top, top);
        wall->segments.back()->setSingleOpening(SegmentOpening{h.x0, h.top, h.x1, h.bottom, 0});
    }
    wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
    place(*wall->segments.back(), makeObject<subwall_endpoint>(), 4.0f, 1.0f, B, top);
    generateAll(*wall);
    subwall_link_base* leader = leaderOf(*wall);
    ASSERT_EQ(leader->linkRunEnd() - leader->linkRunBegin(), 3);

    // The bars split by the middle window: more than one run at one face.
    size_t split = 0;
    for (const auto& bar : shaped(leader->horizontalBars))
        split += bar->shape.lines.size() > 2 ? 1 : 0;
    ASSERT_GT(split, 0u);

    std::vector<ProssableShroudingArea> horizontal, vertical;
    leader->collectBarLines(horizontal, vertical);
    const VORN::Vector3 p = leader->getPosition();
    const float tol = 1e-3f;
    for (const auto* list : {&horizontal, &vertical})
        for (const ProssableShroudingArea& r : *list) {
            // Lines only: the boxes of the diagonal corner bars may reach over a corner.
            if (r.x1 - r.x0 > tol && r.y1 - r.y0 > tol)
                continue;
            for (const Hole& h : holes)
                EXPECT_FALSE(r.x0 < h.x1 - tol && r.x1 > h.x0 + tol && r.y0 < h.top - tol && r.y1 > h.bottom + tol)
                    << "line (" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ") crosses the window "
                    << h.x0 << "-" << h.x1;
        }
    for (const auto& bar : shaped(leader->horizontalBars))
        for (const SingleLine& line : bar->shape.lines) {
            const VORN::Vector3 a = line.vertices.front().position() + bar->offset + leader->horizontalBars->getPosition();
            const VORN::Vector3 b = line.vertices.back().position() + bar->offset + leader->horizontalBars->getPosition();
            const float x0 = std::min(a.x, b.x) + p.x, x1 = std::max(a.x, b.x) + p.x, y = a.y + p.y;
            bool covered = false;
            for (const ProssableShroudingArea& r : horizontal)
                covered = covered || (std::fabs(r.y0 - y) <= tol && r.x0 <= x0 + tol && r.x1 >= x1 - tol &&
                                      r.z0 <= a.z + tol && r.z1 >= a.z - tol);
            EXPECT_TRUE(covered) << "run " << x0 << "-" << x1 << " at " << y << ", depth " << a.z;
        }
}

TEST(LinkBarDetailsTest, AWallThatFillsItsOpeningsGetsBarsOverTheWholeRun)
{
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    s.fillOpenings = true;
    auto wall = laidOutWall(s);
    generateAll(*wall);
    subwall_link_base* leader = leaderOf(*wall);
    const subwall_mainSetting& m = *wall->mainSetting;
    const float c = m.protection_Layer_Thickness, B = m.onsiteHeight_bottom_main;
    const float hb = wall->beamPart ? wall->beamPart->size.y : 0.0f;
    const float C = wall->size.y - m.onsiteHeight_upper_main - hb;
    const auto upright = shaped(leader->verticalBars);
    ASSERT_FALSE(upright.empty());
    for (const auto& bar : upright) {
        const auto& v = bar->shape.lines[0].vertices;
        EXPECT_NEAR(v.front().y, B + c, 1e-5f);
        EXPECT_NEAR(v.back().y, C + hb - c, 1e-5f);
    }
    const auto levels = shaped(leader->horizontalBars);
    ASSERT_FALSE(levels.empty());
    for (const auto& bar : levels) {
        const float y = bar->shape.lines[0].vertices[0].y;
        EXPECT_GT(y, B + 1e-4f);
        EXPECT_LT(y, C - 1e-4f);
    }
    EXPECT_TRUE(shaped(leader->conBars).empty());
}

// Two windows side by side with a solid pier between them form one run; the run's bars reach
// past its ends beside the solid edge members.
TEST(LinkBarDetailsTest, HorizontalBarsReachPastTheRunBesideSolidSegments)
{
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    generateAll(*wall);
    subwall_link_base* leader = leaderOf(*wall);
    const float eH = leader->linkSetting->horizonRebar_link_ExtenLen;
    const auto bars = shaped(leader->horizontalBars);
    ASSERT_FALSE(bars.empty());
    for (const auto& bar : bars)
        for (const SingleLine& line : bar->shape.lines) {
            const float a = std::min(line.vertices.front().x, line.vertices.back().x);
            const float b = std::max(line.vertices.front().x, line.vertices.back().x);
            // The extension c + eH less the cover c at each end.
            EXPECT_NEAR(a, 2.0f - eH, 1e-4f);
            EXPECT_NEAR(b, 3.0f + eH, 1e-4f);
        }
}

TEST(LinkBarDetailsTest, StraightSillBarsLeaveTheOuterHorizontalBarsUntied)
{
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    subwall_link_base* leader = leaderOf(*wall);
    leader->linkSetting->verticalRebar_link_Type = 1;
    leader->markBarsDirty();
    generateAll(*wall);
    const auto levels = shaped(leader->horizontalBars);
    ASSERT_GE(levels.size(), 3u);
    float low = 1e9f, high = -1e9f;
    for (const auto& bar : levels) {
        low = std::min(low, bar->shape.lines[0].vertices[0].y);
        high = std::max(high, bar->shape.lines[0].vertices[0].y);
    }
    const auto ties = live(leader->shroudBars);
    ASSERT_FALSE(ties.empty());
    for (const auto& tie : ties) {
        const auto* wire = dynamic_cast<const ShroudingWireRebarData*>(tie.get());
        ASSERT_NE(wire, nullptr);
        EXPECT_GT(std::fabs(wire->wireStart.y - low), 1e-4f);
        EXPECT_GT(std::fabs(wire->wireStart.y - high), 1e-4f);
    }
}

TEST(LinkBarDetailsTest, BeamGroupStatesUndo)
{
    UndoStack stack;
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    subwall_beam& beam = *wall->beamPart;
    beam.updateRenderData();
    beam.generateRebars();
    const auto bottom = live(beam.bottomBars);
    ASSERT_FALSE(bottom.empty());
    const size_t count = bottom.size();
    UndoBase* group = nullptr;
    beam.makeStateUndo(group, 0x2000000);
    ASSERT_NE(group, nullptr);
    beam.bottomBars->clear();
    EXPECT_TRUE(live(beam.bottomBars).empty());
    stack.undo();
    EXPECT_EQ(live(beam.bottomBars).size(), count);
}

// A settings edit of the beam and of a link part is one undo step each: undo brings back the
// record the part had.
TEST(LinkBarDetailsTest, SettingsEditsUndo)
{
    UndoStack stack;
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    generateAll(*wall);
    subwall_beam& beam = *wall->beamPart;
    subwall_beamSetting2 beamEdit = *beam.setting;
    beamEdit.bottomRebar_Count = 4;
    UndoBase* group = nullptr;
    ASSERT_TRUE(beam.applySetting(beamEdit, group));
    EXPECT_EQ(beam.setting->bottomRebar_Count, 4);
    EXPECT_EQ(wall->regenFlags[0].load(), 1);
    stack.undo();
    EXPECT_EQ(beam.setting->bottomRebar_Count, 2);
    subwall_link_base* leader = leaderOf(*wall);
    subwall_linkSetting2 linkEdit = *leader->linkSetting;
    linkEdit.createConRebar = 0;
    UndoBase* linkGroup = nullptr;
    ASSERT_TRUE(leader->applyLinkSetting(linkEdit, linkGroup));
    generateAll(*wall);
    EXPECT_TRUE(shaped(leader->conBars).empty());
    stack.undo();
    EXPECT_EQ(leader->linkSetting->createConRebar, 1);
}

// A sill level that falls within the cover of its own window has no piece left: its bar is
// removed, not left with the lines of an earlier layout.
TEST(LinkBarDetailsTest, ASillLevelWithoutPiecesLeavesNoStaleBar)
{
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    generateAll(*wall);
    subwall_link_base* leader = leaderOf(*wall);
    ASSERT_EQ(shaped(leader->conBars).size(), 1u);
    leader->linkSetting->conRebar_link_HoleDistance = 0.01f;
    leader->markBarsDirty();
    generateAll(*wall);
    EXPECT_TRUE(live(leader->conBars).empty());
}
