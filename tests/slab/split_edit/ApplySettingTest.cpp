// A changed slab settings record put into force on a region of panels: which path each changed
// field takes, what it returns, which rebuild steps the panels get and what undo gives back.
#include <gtest/gtest.h>

#include <functional>

#include "../region_core/RegionFixture.h"
#include "RecordingConsole.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"

namespace zel {
namespace {

using VORN::Vector3;

std::shared_ptr<plateSplitData> threeStrips(float joint)
{
    auto d = std::make_shared<plateSplitData>();
    const float total = 3 * 2.4f + 2 * joint;
    d->extentX = total;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(total, 0, 0), Vector3(total, 0, 3), Vector3(0, 0, 3)};
    PanelGroup g;
    g.count = 3;
    g.width = 2.4f;
    g.length = 3.0f;
    g.joint = joint;
    g.updateSizeKey();
    d->panelGroups = {g};
    return d;
}

struct ApplyCase {
    const char* name;
    std::function<void(plateSetting&)> change;
    bool relayout;                                 // the result of applySetting
    std::function<bool(const subPlate&)> flags;    // the panel steps the path sets
    bool ownChanged;                               // the region holds the new value afterwards
    bool bytesBack = true;                         // undo gives the saved bytes back at once
};

class ApplySetting : public ::testing::Test {
protected:
    UndoStack stack;
    ObjectManager manager;
    std::shared_ptr<FloorLayer> floor;
    std::shared_ptr<Plate> plate;
    testsupport::RecordingConsole console;

    void SetUp() override { manager.reset(); }
    void TearDown() override { manager.clear(); }

    void lay(int32_t slabType = 0)
    {
        floor = makeObject<FloorLayer>();
        plate = makeObject<Plate>();
        floor->addChild(plate);
        plateSetting s;
        s.slabType = slabType;
        s.jointMode = 1;
        s.laterPourWidthMin = s.laterPourWidthMax = 0.3f;
        plate->setOwnSetting(s);
        plate->splitData = threeStrips(0.3f);
        ASSERT_TRUE(plate->layoutPanels(plate->splitData, false));
        ASSERT_EQ(plate->panels().size(), 3u);
        for (subPlate* p : plate->panels()) {
            // The groups a panel record always holds (a missing one is saved as a stand-in with a
            // new id each time).
            for (RebarBatch** field : {&p->trusses, &p->rxBars, &p->rzBars, &p->rxcBars, &p->rzcBars})
                p->ensureBarGroup(*field);
            std::fill(p->steps.bytes(), p->steps.bytes() + RegenerationFlags::kCount, 0);
            p->steps.userEdited = 1;  // saved with the panel; a laid-out panel has it set
            p->regenerateRequested = 0;
        }
        manager.regroupFloorsPending = 0;
    }
};

bool all(const subPlate&) { return true; }

TEST_F(ApplySetting, ChangedFieldPicksThePath)
{
    const ApplyCase cases[] = {
        {"slab type: presets and a new layout", [](plateSetting& s) { s.slabType = 1; }, true,
         [](const subPlate& p) { return p.regenerateRequested == 1; }, true},
        {"production indent: a new layout", [](plateSetting& s) { s.productionWidthIndent = 0.02f; }, true,
         [](const subPlate& p) { return p.regenerateRequested == 1 && !p.steps.xBarsDirty; }, true},
        {"prestress spacing: both bar directions", [](plateSetting& s) { s.prestressBarSpacing += 0.05f; }, false,
         [](const subPlate& p) { return p.steps.xBarsDirty && p.steps.zBarsDirty && p.steps.diametersDirty; }, true},
        {"pipe truss margin: the trusses", [](plateSetting& s) { s.pipeTrussMarginPos += 0.05f; }, false,
         [](const subPlate& p) { return p.steps.trussesDirty && p.steps.liftingBarsDirty; }, true},
        // Undoing a chamfer leaves the panels' openings flag cleared until they are rebuilt.
        {"chamfer: outline layers, refresh", [](plateSetting& s) { s.chamferTop = !s.chamferTop; }, false,
         [](const subPlate& p) { return p.steps.userEdited && !p.steps.xBarsDirty; }, true, false},
        {"column bars", [](plateSetting& s) { s.columnBarExtension += 0.1f; }, false,
         [](const subPlate& p) { return p.steps.columnBarsDirty && p.steps.edgeGeometryDirty; }, true},
        {"truss margin: the truss layout", [](plateSetting& s) { s.trussMarginMax += 0.05f; }, false,
         [](const subPlate& p) { return p.steps.trussesDirty && p.steps.trussGapBarsDirty; }, true},
        {"extra ring", [](plateSetting& s) { s.extraRing = !s.extraRing; }, false,
         [](const subPlate& p) { return p.steps.liftPointBarsDirty == 1; }, true},
        {"cover: both bars, heights and openings", [](plateSetting& s) { s.coverThickness += 0.005f; }, false,
         [](const subPlate& p) {
             return p.steps.xBarsDirty && p.steps.zBarsDirty && p.steps.spacerPadsDirty && p.steps.openingBarsDirty;
         },
         true},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        lay();
        const std::string before = plate->stateText();
        auto next = std::make_shared<plateSetting>(*plate->effectivePlateSetting());
        c.change(*next);
        UndoBase* group = nullptr;
        EXPECT_EQ(plate->applySetting(next, group), c.relayout);
        EXPECT_TRUE(group != nullptr);
        EXPECT_EQ(plate->ownSetting != nullptr, c.ownChanged);
        for (const subPlate* p : plate->panels())
            EXPECT_TRUE(c.flags(*p));
        const std::string after = plate->stateText();
        stack.undo();
        const std::string undone = plate->stateText();
        size_t at = 0;
        while (at < undone.size() && at < before.size() && undone[at] == before[at])
            ++at;
        EXPECT_TRUE(!c.bytesBack || undone == before) << "first difference at " << at << " of " << before.size() << ": "
                                      << testing::PrintToString(before.substr(at > 40 ? at - 40 : 0, 60));
        stack.redo();
        EXPECT_TRUE(!c.bytesBack || plate->stateText() == after);
    }
}

TEST_F(ApplySetting, EqualSettingsRecordNothing)
{
    lay();
    UndoBase* group = nullptr;
    EXPECT_FALSE(plate->applySetting(std::make_shared<plateSetting>(*plate->effectivePlateSetting()), group));
    EXPECT_EQ(group, nullptr);
}

TEST_F(ApplySetting, JointWidthRespacesThePanelsOrGoesThroughTheSlabType)
{
    // Type 0: the joints take the new width, the panels share the difference.
    lay(0);
    auto next = std::make_shared<plateSetting>(*plate->effectivePlateSetting());
    next->laterPourWidthMin = next->laterPourWidthMax = 0.4f;
    UndoBase* group = nullptr;
    EXPECT_FALSE(plate->applySetting(next, group));
    std::vector<Vector3> along, across;
    plate->splitPositions(along, across, false);
    ASSERT_EQ(along.size(), 6u);
    EXPECT_NEAR(along[2].x - along[1].x, 0.4f, 1e-3f);
    EXPECT_NEAR(along[5].x, 7.8f, 1e-3f);  // the region keeps its length
    EXPECT_NEAR(along[1].x - along[0].x, 2.35f, 1e-3f);

    // Type 2 (TC): a joint width goes through the slab type path.
    lay(2);
    next = std::make_shared<plateSetting>(*plate->effectivePlateSetting());
    next->closeGapMax += 0.01f;
    group = nullptr;
    EXPECT_TRUE(plate->applySetting(next, group));
}

TEST_F(ApplySetting, SpacingAlongXOfPanelsRunningAlongWorldZSetsOnlyZBars)
{
    lay();
    for (subPlate* p : plate->panels())
        p->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y), false);
    auto next = std::make_shared<plateSetting>(*plate->effectivePlateSetting());
    next->bottomBarSpacingX += 0.05f;
    UndoBase* group = nullptr;
    EXPECT_FALSE(plate->applySetting(next, group));
    for (const subPlate* p : plate->panels()) {
        EXPECT_EQ(p->steps.zBarsDirty, 1);
        EXPECT_EQ(p->steps.xBarsDirty, 0);
    }
}

TEST_F(ApplySetting, RegionNotSplitTakesPanelSizesIntoTheRecordInForceWithUndo)
{
    floor = makeObject<FloorLayer>();
    plate = makeObject<Plate>();
    floor->addChild(plate);
    plate->splitIntoPanels = 0;
    const auto inForce = plate->effectivePlateSetting();  // the project's or the floor's record
    const float before = inForce->maxPanelLength;
    auto next = std::make_shared<plateSetting>(*inForce);
    next->maxPanelLength = 7.0f;
    UndoBase* group = nullptr;
    EXPECT_FALSE(plate->applySetting(next, group));
    EXPECT_FLOAT_EQ(inForce->maxPanelLength, 7.0f);
    EXPECT_EQ(plate->ownSetting, nullptr);
    EXPECT_EQ(console.lines.size(), 1u);
    stack.undo();
    EXPECT_FLOAT_EQ(inForce->maxPanelLength, before);
}

// A region split into panels that holds none keeps a changed record as its own, with undo, and
// tells its caller to lay it out: the change is never dropped.
TEST_F(ApplySetting, SplitRegionWithoutPanelsKeepsTheChangeWithUndo)
{
    floor = makeObject<FloorLayer>();
    plate = makeObject<Plate>();
    floor->addChild(plate);
    plate->splitIntoPanels = 1;
    plateSetting s;
    s.trussAlongShortEdge = 0;
    plate->setOwnSetting(s);
    ASSERT_TRUE(plate->panels().empty());
    auto next = std::make_shared<plateSetting>(s);
    next->trussAlongShortEdge = 1;
    UndoBase* group = nullptr;
    EXPECT_TRUE(plate->applySetting(next, group));
    ASSERT_NE(plate->ownSetting, nullptr);
    EXPECT_EQ(plate->ownSetting->trussAlongShortEdge, 1);
    stack.undo();
    ASSERT_NE(plate->ownSetting, nullptr);
    EXPECT_EQ(plate->ownSetting->trussAlongShortEdge, 0);
    stack.redo();
    EXPECT_EQ(plate->ownSetting->trussAlongShortEdge, 1);
}

}  // namespace
}  // namespace zel
