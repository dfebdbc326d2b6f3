// The slab tool bar's batch edits on a real slab region: the bar-end correction pulls bar ends
// off the outline in the six bottom and opening bar groups, the cable-box reset re-centres the
// boxes; each is one undo step over all the panels it touched.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/PanelToolbarEdits.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// One 2.4 x 2 slab region split into one panel; cover 0.015.
struct ToolbarSlab {
    ObjectManager manager;
    UndoStack stack;
    std::shared_ptr<Plate> region = makeObject<Plate>();
    ToolbarSlab()
    {
        manager.currentBuilding().addFloor(1);
        manager.currentBuilding().floors[0]->addChild(region);
        plateSetting s;
        s.minPanelWidthLaterPour = 0.3f;
        s.sizeSnapHalf = false;
        region->setOwnSetting(s);
        auto d = std::make_shared<plateSplitData>();
        d->extentX = 2.4f;
        d->extentZ = 2.0f;
        d->localOutline = {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 2), Vector3(0, 0, 2)};
        PanelGroup a;
        a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = 0;
        d->panelGroups = {a};
        EXPECT_TRUE(region->layoutPanels(d, false));
    }
    subPlate& panel() { return *region->panels().at(0); }
};

std::shared_ptr<RebarData> toolbarBar(RebarBatch& group, const Vector3& a, const Vector3& b)
{
    auto bar = group.addRebar(RebarKind::Plain);
    SingleLine line;
    line.addPoint(a);
    line.addPoint(b);
    bar->editShape().lines = {line};
    bar->endPoints[0].type = 1;
    bar->endPoints[1].type = 1;
    return bar;
}

SingleLine toolbarBox(float cx, float cz, float side, const Vector3& centre)
{
    SingleLine loop;
    loop.kind = 3;
    loop.closed = true;
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        loop.addPoint(Vector3(cx + a * side / 2, 0, cz + b * side / 2));
    loop.centre = centre;
    return loop;
}

float startX(const RebarData& bar) { return bar.shape.lines.front().vertices.front().x; }
float endX(const RebarData& bar) { return bar.shape.lines.back().vertices.back().x; }
float startZ(const RebarData& bar) { return bar.shape.lines.front().vertices.front().z; }

}  // namespace

TEST(PanelToolbarEdits, BarEndCorrectionIsOneUndoStep)
{
    ToolbarSlab f;
    subPlate& p = f.panel();
    for (RebarBatch** field : {&p.rxBars, &p.rzBars, &p.rxcBars, &p.rzcBars, &p.cxBars, &p.czBars}) {
        p.ensureBarGroup(*field);
        (*field)->editRebars().clear();
    }
    // Ends on the outline in the last of the six groups (every group is tried) and in a
    // bottom-bar group; a bar inside the panel stays.
    auto onEdges = toolbarBar(*p.czBars, Vector3(0, 0, 1), Vector3(2.4f, 0, 1));
    auto alongZ = toolbarBar(*p.rzBars, Vector3(1, 0, 0), Vector3(1, 0, 2));
    auto inside = toolbarBar(*p.rxBars, Vector3(0.5f, 0, 1), Vector3(2.0f, 0, 1));
    const size_t records = f.stack.activeRecords().size();
    p.needsRefresh = 0;

    UndoBase* group = nullptr;
    // The region and its own panel stand for the same panel: it is corrected once.
    EXPECT_EQ(correctPanelBarEnds({f.region, p.shared_from_this()}, group), 1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(f.stack.activeRecords().size(), records + 1);
    EXPECT_EQ(p.needsRefresh, 1);
    EXPECT_NEAR(startX(*onEdges), 0.015f, 1e-5f);
    EXPECT_NEAR(endX(*onEdges), 2.385f, 1e-5f);
    EXPECT_NEAR(startZ(*alongZ), 0.015f, 1e-5f);
    EXPECT_FLOAT_EQ(startX(*inside), 0.5f);
    EXPECT_FLOAT_EQ(onEdges->bendFactor, p.effectivePlateSetting()->bendRadiusFactor);

    // One undo puts every group back; a second correction finds nothing more to move.
    f.stack.undo();
    ASSERT_FALSE(p.czBars->copyRebarList(false).empty());
    EXPECT_FLOAT_EQ(startX(*p.czBars->copyRebarList(false).front()), 0.0f);
    EXPECT_FLOAT_EQ(startZ(*p.rzBars->copyRebarList(false).front()), 0.0f);
    f.stack.redo();
    EXPECT_NEAR(startX(*p.czBars->copyRebarList(false).front()), 0.015f, 1e-5f);
    UndoBase* again = nullptr;
    EXPECT_EQ(correctPanelBarEnds({f.region}, again), 0);

    // Nothing of a slab in the list: no record.
    UndoBase* none = nullptr;
    EXPECT_EQ(correctPanelBarEnds({}, none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(PanelToolbarEdits, CableBoxResetRecentresBoxesAsOneUndoStep)
{
    ToolbarSlab f;
    subPlate& p = f.panel();
    // Off its centre point by (0.05, -0.02); already centred; a hole of kind 1 is no box.
    p.baseOutline.lines.push_back(toolbarBox(0.55f, 0.48f, 0.1f, Vector3(0.5f, 0, 0.5f)));
    p.baseOutline.lines.push_back(toolbarBox(1.5f, 1.0f, 0.1f, Vector3(1.5f, 0, 1.0f)));
    SingleLine hole = toolbarBox(2.0f, 1.5f, 0.2f, Vector3(1.9f, 0, 1.5f));
    hole.kind = 1;
    p.baseOutline.lines.push_back(hole);
    const size_t first = p.baseOutline.lines.size() - 3;
    const SingleLine::VertexList centred = p.baseOutline.lines[first + 1].vertices;
    const SingleLine::VertexList holeBefore = p.baseOutline.lines[first + 2].vertices;
    const size_t records = f.stack.activeRecords().size();

    UndoBase* group = nullptr;
    EXPECT_EQ(resetPanelCableBoxes({f.region}, group), 1);
    EXPECT_EQ(f.stack.activeRecords().size(), records + 1);
    const SingleLine& box = p.baseOutline.lines[first];
    EXPECT_NEAR(box.vertices[0].x, 0.45f, 1e-5f);
    EXPECT_NEAR(box.vertices[0].z, 0.45f, 1e-5f);
    EXPECT_NEAR(box.vertices[2].x, 0.55f, 1e-5f);
    EXPECT_EQ(p.baseOutline.lines[first + 1].vertices[0].x, centred[0].x);
    EXPECT_EQ(p.baseOutline.lines[first + 2].vertices[0].x, holeBefore[0].x);
    EXPECT_EQ(p.steps.dimensionsDirty, 1);

    f.stack.undo();
    EXPECT_NEAR(p.baseOutline.lines[first].vertices[0].x, 0.50f, 1e-5f);
    EXPECT_NEAR(p.baseOutline.lines[first].vertices[0].z, 0.43f, 1e-5f);
    // Already centred: a second reset moves nothing.
    f.stack.redo();
    EXPECT_FALSE(p.recentreBoxOpenings());
}
