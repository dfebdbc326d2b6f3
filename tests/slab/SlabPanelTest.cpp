// Slab panels: copying, the regeneration chain of each slab type, concurrent regeneration, hole
// rectangles, catalogue-sized loops and the end treatments of the outer edges.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WaterStopProperty2.h"
#include "geometry/MultiLine.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Builds a closed rectangle of 3 by 1.2 in the XZ plane. The panel gets a setting of its own, so a
// test may change it without reaching a region's setting.
std::shared_ptr<subPlate> panelOfType(int32_t slabType)
{
    auto panel = makeObject<subPlate>();
    panel->ownSetting = std::make_shared<plateSetting>();
    panel->ownSetting->slabType = slabType;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(0, 0, 1.2f)})
        panel->baseOutline.addPoint(p);
    panel->baseOutline.closeCurrentLine(true);
    return panel;
}

// Returns the names of the steps that one regeneration ran, in order. recordSteps belongs to the
// class and not to the panel, so it is switched off again at once; left on, panels of later tests
// would log too.
std::vector<std::string> chainOf(subPlate& panel)
{
    panel.stepLog.clear();
    subPlate::recordSteps = true;
    panel.regenerate();
    subPlate::recordSteps = false;
    return panel.stepLog;
}

}  // namespace

TEST(SlabPanel, RegenerationChainOfEachSlabType)
{
    // These four steps close the chain of types 0, 1 and 2, whatever was laid out before them.
    const std::vector<std::string> tail = {"updateEdgeGeometry", "refreshIfDirty", "updateLabels", "updateDimensions"};
    const auto with = [&](std::vector<std::string> steps) {
        steps.insert(steps.end(), tail.begin(), tail.end());
        return steps;
    };
    // Indexed by slab type, and the order matters as much as the names. Type 1 lays its trusses
    // before the X bars, type 0 after them; type 2 updates the truss geometry before it removes
    // bars under the trusses. Type 3 runs no step at all.
    const std::vector<std::string> expected[] = {
        with({"fillTrussGapBars", "layoutXBottomBars", "layoutZBottomBars", "layoutOpeningBars", "layoutRegionBars",
              "layoutColumnBars", "layoutTrusses", "removeBarsUnderTrusses", "layoutLiftingBars",
              "layoutLiftPointBars", "updateBottomBarDiameters", "finishBarLayout", "reevaluateBarEnds"}),
        with({"fillTrussGapBars", "layoutPrestressedTrusses", "layoutXBottomBars", "layoutLiftingBars",
              "layoutPrestressedZBars", "layoutOpeningBars", "layoutRegionBars", "layoutColumnBars",
              "layoutLiftPointBars", "updateBottomBarDiameters", "finishBarLayout"}),
        with({"fillTrussGapBars", "layoutXBottomBars", "layoutZBottomBars", "layoutOpeningBars", "layoutRegionBars",
              "layoutColumnBars", "layoutTrusses", "updateTrussGeometry", "removeBarsUnderTrusses",
              "layoutLiftingBars", "layoutLiftPointBars", "updateBottomBarDiameters", "setTcHeights",
              "layoutSpacerPads"}),
        {},
    };
    for (int32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        auto panel = panelOfType(type);
        EXPECT_EQ(chainOf(*panel), expected[type]);
        // The busy flag must be clear again on each path, also for type 3, where no step is run.
        EXPECT_EQ(panel->regenerating.load(), 0);
        if (type == 3) {
            EXPECT_TRUE(panel->steps.xBarsDirty);  // unchanged
            continue;
        }
        // Each layout step clears its own flag. One left standing would make the next regeneration
        // repeat work that is already done.
        EXPECT_FALSE(panel->steps.xBarsDirty || panel->steps.xBarsInitial || panel->steps.trussesDirty);
        EXPECT_FALSE(panel->steps.barEndRelayoutPending);
        EXPECT_TRUE(panel->steps.dimensionsDirty);  // not shown: the dimensions wait
        // All flags clear: the chain still runs its tail.
        const auto again = chainOf(*panel);
        // The comparison below starts four entries before the end. On a shorter log that iterator
        // would lie before the beginning, so the length has to be asserted first.
        ASSERT_GE(again.size(), tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), again.end() - std::ptrdiff_t(tail.size())));
    }
}

TEST(SlabPanel, TwoThreadsRegenerateOnePanelOneAfterTheOther)
{
    auto panel = panelOfType(0);
    std::atomic<int> overlaps{0};
    // Each thread marks all steps and regenerates 50 times, so the panel goes through 100
    // regenerations that compete for one lock.
    const auto run = [&] {
        for (int i = 0; i < 50; ++i) {
            {
                // The steps are plain flags that regenerate reads under this lock: marked under it.
                std::lock_guard<std::mutex> guard(panel->regenerateLock);
                panel->steps.setAll();
            }
            // Called after the guard's scope has ended, because regenerate takes the same lock
            // itself. A std::mutex cannot be locked twice by one thread, so calling it inside that
            // scope would hang or worse.
            panel->regenerate();
            // The busy flag is only set under the lock: holding the lock, it must read clear.
            if (panel->regenerateLock.try_lock()) {
                // try_lock lets a thread skip this check while the other one is at work. When it
                // succeeds nobody can be regenerating, so a flag that is set means it was raised
                // outside the lock or left behind.
                if (panel->regenerating.load() != 0)
                    ++overlaps;
                panel->regenerateLock.unlock();
            }
        }
    };
    std::thread a(run), b(run);
    // The lambda holds the panel and the counter by reference, so both threads must have ended
    // before these are read or go out of scope.
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(panel->regenerating.load(), 0);
}

TEST(SlabPanel, CopyAndSettings)
{
    auto region = makeObject<Plate>();
    auto panel = makeObject<subPlate>();
    region->addChild(panel);
    // Without a setting of its own, a panel answers with that of the region it is a child of.
    EXPECT_EQ(panel->effectivePlateSetting(), region->effectivePlateSetting());

    auto other = panelOfType(1);
    other->edgeSupportFlags = {1, 0, 1, 0};
    other->barShiftSide = true;
    other->holes.resize(2);
    panel->copyFrom(*other);
    ASSERT_TRUE(panel->ownSetting);
    // The copy holds equal values in a setting of its own. A shared pointer here would let an edit
    // of one panel change the other.
    EXPECT_NE(panel->ownSetting, other->ownSetting);
    EXPECT_EQ(panel->ownSetting->slabType, 1);
    EXPECT_EQ(panel->edgeSupportFlags, other->edgeSupportFlags);
    EXPECT_TRUE(panel->barShiftSide);
    EXPECT_EQ(panel->holes.size(), 2u);
    // A copy does not inherit the source's dirty flags; it starts from a fixed set. Dimensions,
    // spacer pads and bar ends still wait for work, while X bars and edge geometry count as done.
    EXPECT_TRUE(panel->steps.dimensionsDirty);
    EXPECT_FALSE(panel->steps.userEdited || panel->steps.xBarsDirty || panel->steps.edgeGeometryDirty);
    EXPECT_TRUE(panel->steps.spacerPadsDirty && panel->steps.barEndRelayoutPending);

    // A copy that first empties its target would lose the three holes here. All steps are marked
    // beforehand, so a clear xBarsDirty afterwards shows that the flags are reset even when the
    // panel is copied onto itself.
    panel->holes.resize(3);
    panel->steps.setAll();
    panel->copyFrom(*panel);  // onto itself: keeps its holes
    EXPECT_EQ(panel->holes.size(), 3u);
    EXPECT_TRUE(panel->steps.dimensionsDirty);
    EXPECT_FALSE(panel->steps.xBarsDirty);

    // A panel's change marks its region's pieces.
    region->regionPiecesDirty = 0;
    // The region's mark was cleared just before, since adding the child or copying may already
    // have raised it.
    panel->markRenderDataDirty();
    EXPECT_EQ(region->regionPiecesDirty.load(), 1);
}

TEST(SlabPanel, HoleRectanglesFromCutBackRuns)
{
    auto panel = panelOfType(0);
    MultiLine& o = panel->baseOutline;
    o.clear();
    // A notch on the +Z side: vertices 3-5 end cut-back edges (flag 0x100).
    const Vector3 pts[] = {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(2, 0, 1.2f),
                           Vector3(2, 0, 1.0f), Vector3(1.5f, 0, 1.0f), Vector3(1.5f, 0, 1.2f), Vector3(0, 0, 1.2f)};
    for (const Vector3& p : pts)
        o.addPoint(p);
    o.closeCurrentLine(true);
    auto& v = o.lines.front().vertices;
    // Flags sit on the vertex that ends an edge. Vertex 4 ends the edge from (2, 1.2) to (2, 1.0),
    // 5 the bottom of the notch, and 6 the edge back up to (1.5, 1.2).
    for (int i : {4, 5, 6})
        v[size_t(i)].edgeFlags = 0x100;
    panel->rebuildHoleRectangles();
    ASSERT_EQ(panel->holes.size(), 1u);
    // The smallest and largest coordinates are collected so that the test does not depend on which
    // corner the rectangle starts from. The expected box spans x 1.5 to 2 and z 1.0 to 1.2.
    VORN::Vector3 mn(1e9f, 0, 1e9f), mx(-1e9f, 0, -1e9f);
    for (const auto& p : panel->holes[0].vertices) {
        mn.x = std::min(mn.x, p.x), mn.z = std::min(mn.z, p.z);
        mx.x = std::max(mx.x, p.x), mx.z = std::max(mx.z, p.z);
    }
    EXPECT_FLOAT_EQ(mn.x, 1.5f);
    EXPECT_FLOAT_EQ(mx.x, 2.0f);
    EXPECT_FLOAT_EQ(mn.z, 1.0f);
    EXPECT_FLOAT_EQ(mx.z, 1.2f);
    EXPECT_TRUE(panel->holes[0].closed);

    // Pass-through edges count only with stiffeners at unclipped holes.
    for (int i : {4, 5, 6})
        v[size_t(i)].edgeFlags = 0x400;
    panel->rebuildHoleRectangles();
    EXPECT_TRUE(panel->holes.empty());
    panel->ownSetting->stiffenAtUnclippedHoles = true;
    panel->rebuildHoleRectangles();
    EXPECT_EQ(panel->holes.size(), 1u);

    for (auto& x : v)
        x.edgeFlags = 0;
    // Each rebuild starts afresh, so the rectangle found before must not survive once no edge
    // carries a flag.
    panel->rebuildHoleRectangles();
    EXPECT_TRUE(panel->holes.empty());
}

TEST(SlabPanel, OuterEdgesTakeTheirTreatmentFromTheSupportFlags)
{
    for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        auto panel = panelOfType(0);
        panel->edgeSupportFlags = {flag, flag, flag, flag};
        auto& v = panel->baseOutline.lines.front().vertices;
        // This high bit has to survive. Only the low byte takes the treatment: 1 for a supported
        // side, 4 for an unsupported one.
        v[0].edgeFlags = 0x10000000;
        panel->classifyOutlineEdges();
        for (const auto& x : v)
            EXPECT_EQ(x.edgeFlags & 0xFF, flag ? 1 : 4);
        EXPECT_TRUE(v[0].edgeFlags & 0x10000000);
    }
    // Sides: -X (0), +X (1), -Z (2), +Z (3) seen from inside.
    auto panel = panelOfType(0);
    // Support on -X and +Z only, so that a mix-up of two sides shows. Each edge is looked up at
    // the vertex where it ends.
    panel->edgeSupportFlags = {1, 0, 0, 1};
    auto& v = panel->baseOutline.lines.front().vertices;
    v[2].edgeFlags = 0x100;  // a treated edge keeps its type, its shift becomes minus the cover
    v[2].edgeValue = 0.5f;
    panel->classifyOutlineEdges();
    EXPECT_EQ(v[1].edgeFlags, 4);  // edge (0,0)-(3,0): the -Z side
    EXPECT_EQ(v[2].edgeFlags, 0x100);
    EXPECT_FLOAT_EQ(v[2].edgeValue, -0.015f);
    EXPECT_EQ(v[3].edgeFlags, 1);  // (3,1.2)-(0,1.2): +Z
    EXPECT_EQ(v[0].edgeFlags, 1);  // (0,1.2)-(0,0): -X
}

TEST(SlabPanel, WaterStopLoopsTakeTheCatalogueDiameter)
{
    // The library hands out its records by their base type, hence the cast. The loop below finds
    // this record by its name.
    auto record = std::dynamic_pointer_cast<WaterStopProperty2>(
        getPropertyLibrary(kPropertyWaterStop).getOrCreate("slab-test-stop"));
    ASSERT_TRUE(record);
    record->diameter = 150;
    auto panel = panelOfType(0);
    SingleLine loop;
    loop.kind = 4;
    loop.refName2 = "slab-test-stop";
    // Four points at 0.05 around (1, 0.6). A catalogue diameter of 150 must push them out to a
    // radius of 0.075, with the centre kept.
    for (const Vector3& p : {Vector3(1.05f, 0, 0.6f), Vector3(1, 0, 0.65f), Vector3(0.95f, 0, 0.6f), Vector3(1, 0, 0.55f)}) {
        SingleLine::Vertex v;
        v.x = p.x, v.z = p.z;
        loop.vertices.push_back(v);
    }
    loop.closed = true;
    panel->baseOutline.lines.push_back(loop);
    panel->resizeWaterStopLoops();
    const auto& r = panel->baseOutline.lines.back().vertices;
    EXPECT_NEAR(std::hypot(r[0].x - 1.0f, r[0].z - 0.6f), 0.075f, 1e-5f);
    for (const auto& v : r)
        EXPECT_FLOAT_EQ(v.arcValue, -0.075f);

    // A loop of no extent stays as it is.
    SingleLine dot = loop;
    for (auto& v : dot.vertices)
        v.x = 2, v.z = 1;
    // push_back may move the lines in memory, so the reference r must not be used from here on.
    panel->baseOutline.lines.push_back(dot);
    panel->resizeWaterStopLoops();
    // With all points on one spot the present radius is 0, and scaling by 0.075 / 0 would fill the
    // loop with values that are not finite.
    for (const auto& v : panel->baseOutline.lines.back().vertices)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
}

TEST(SlabPanel, LinesClippedToTheOutlineAndTrussPathsAroundHoles)
{
    auto panel = panelOfType(0);
    const SingleLine& outer = panel->baseOutline.lines.front();
    std::vector<Vector3> hits;
    // The line enters at x 0 and leaves at x 3, which makes two hits.
    EXPECT_TRUE(clipLineToOutline(Vector3(-1, 0, 0.6f), Vector3(4, 0, 0.6f), outer, hits));
    ASSERT_EQ(hits.size(), 2u);
    // A line parallel to every edge crosses none.
    std::vector<Vector3> none;
    // At z -1 the line passes outside the outline, whose z runs from 0 to 1.2, so it misses the
    // two edges that lie across it as well.
    EXPECT_FALSE(clipLineToOutline(Vector3(-1, 0, -1), Vector3(4, 0, -1), outer, none));

    SingleLine hole;
    hole.kind = 1;
    for (const Vector3& p : {Vector3(1, 0, 0.4f), Vector3(1.4f, 0, 0.4f), Vector3(1.4f, 0, 0.8f), Vector3(1, 0, 0.8f)}) {
        SingleLine::Vertex v;
        v.x = p.x, v.z = p.z;
        hole.vertices.push_back(v);
    }
    hole.closed = true;
    // Adding a line may move the earlier ones, so the reference to the outer line is not used
    // after this.
    panel->baseOutline.lines.push_back(hole);
    // A truss along X at z 0.6 crosses the hole: the path gets the hole's crossings.
    panel->barSegment[0] = Vector3(0, 0, 0.6f);
    // The two ends of barSegment are the input of avoidHolesAlongX, so they must be set before
    // each call.
    panel->barSegment[1] = Vector3(3, 0, 0.6f);
    std::vector<Vector3> path;
    EXPECT_TRUE(panel->avoidHolesAlongX(path));
    // Four points are the two ends and the two crossings with the hole. All of them keep z 0.6, so
    // the path is divided here and not bent.
    EXPECT_EQ(path.size(), 4u);
    EXPECT_EQ(panel->avoidLines.size(), 1u);
    for (const Vector3& p : path)
        EXPECT_FLOAT_EQ(p.z, 0.6f);
    // Holes are left alone when trusses do not avoid them; far away ones never bend the path.
    panel->ownSetting->trussAvoidsHoles = false;
    std::vector<Vector3> plain;
    EXPECT_FALSE(panel->avoidHolesAlongX(plain));
    // A refused call leaves the caller's path empty and also clears the avoidLines of the call
    // before.
    EXPECT_TRUE(plain.empty() && panel->avoidLines.empty());
    panel->ownSetting->trussAvoidsHoles = true;
    // The hole ends at z 0.8, so the truss now runs 0.35 beyond it.
    panel->barSegment[0].z = panel->barSegment[1].z = 1.15f;  // well beyond the grown extent
    std::vector<Vector3> far;
    EXPECT_FALSE(panel->avoidHolesAlongX(far));
}
