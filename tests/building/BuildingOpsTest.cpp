// Building-wide operations of the object manager: the phase switch, the floor labels, the
// panel overlap check and report, clearing numbers and ensuring identity groups.
#include <gtest/gtest.h>

#include "../model/RecordingModel.h"
#include "building/NumberingState.h"
#include "catalogue/ComponentNumbering.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"

using namespace zel;

namespace {

// Adds a chosen number of floors to the recording model, whose manager and services the tests
// drive and read. Zero is a valid count; floor(i) does no check and needs i below the count.
struct OpsModel : modeltest::RecordingModel {
    explicit OpsModel(int floors)
    {
        for (int i = 0; i < floors; ++i)
            manager.currentBuilding().addFloor(1);
    }
    FloorLayer& floor(int i) { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(i)]); }
    std::shared_ptr<subPlate> panel(FloorLayer& f, bool overlapping)
    {
        auto region = makeObject<Plate>();
        f.addChild(region);
        auto p = makeObject<subPlate>();
        region->addChild(p);
        // A non-empty checkMarks[1] is what makes a panel count as overlapping; a zero box is
        // enough, so the extent of the mark plays no part.
        if (overlapping)
            p->checkMarks[1].push_back(VORN::Aabb::BOX_ZERO);
        return p;
    }
    // Filters the snapshot down to visible elements, since labels that are no longer needed stay
    // in the batch hidden. The order is kept, so tests can address labels by index.
    // updateFloorLabels must have created the batch first.
    std::vector<std::shared_ptr<TextElement>> shownLabels()
    {
        std::vector<std::shared_ptr<TextElement>> out;
        for (const auto& e : manager.floorLabels->snapshot())
            if (e->visible)
                out.push_back(e);
        return out;
    }
};

// Counts what the identity numbering asks of the members.
class CountingSource : public NumberingMemberSource {
public:
    std::vector<int32_t> floorIds() override { return {0}; }
    // Returns no members; a non-zero count in asked is the sign that the identity numbering ran.
    // floorIds names one floor so that there is something to ask about.
    std::vector<NumberingMember> members(int32_t, uint32_t, bool) override
    {
        ++asked;
        return {};
    }
    int asked = 0;
};

}  // namespace

// Two of the three panels carry a mark, on different floors, so the count is summed over the
// building. The second value of the printed pair is 2 with overlaps and 3 without.
TEST(PanelOverlaps, ReportCountsMarkedPanels)
{
    OpsModel m(2);
    m.panel(m.floor(0), true);
    m.panel(m.floor(1), true);
    m.panel(m.floor(1), false);
    m.manager.checkPanelOverlaps();
    EXPECT_EQ(m.manager.overlapChecked, 1);
    ASSERT_EQ(m.services->printed.size(), 1u);
    EXPECT_EQ(m.services->printed[0],
              (std::pair<std::string, int>{"共检测到 2 个重叠的板，请注意查看板面颜色（紫色）", 2}));
}

// With 0 floors no task is started, yet the report is still printed once. The hook just collects
// the floors it is handed, and the model has no panels that could be marked.
TEST(PanelOverlaps, OneTaskPerFloorAndAQuietReportWithoutOverlaps)
{
    for (int floors : {0, 3}) {
        OpsModel m(floors);
        std::vector<FloorLayer*> checked;
        m.manager.floorOverlapCheck = [&](FloorLayer& f) { checked.push_back(&f); };
        m.manager.checkPanelOverlaps();
        EXPECT_EQ(m.services->groupJobs, floors);
        EXPECT_EQ(checked.size(), size_t(floors));
        ASSERT_EQ(m.services->printed.size(), 1u);
        EXPECT_EQ(m.services->printed[0], (std::pair<std::string, int>{" 完成重叠检测，没有重叠的板", 3}));
    }
}

TEST(ClearNumbers, StairPartsThroughTheirStairsAndOthersOnTheFloor)
{
    OpsModel m(1);
    auto stair = makeObject<Stair>();
    m.floor(0).addChild(stair);
    auto flight = stair->createPart(1);
    flight->number = 2 << 16;
    auto column = makeObject<Column2>();
    column->number = 3 << 16;
    m.floor(0).addChild(column);
    auto unnumbered = makeObject<Column2>();
    m.floor(0).addChild(unnumbered);

    // A null building still reaches the stair in the current one, and the part type leaves the
    // column's number alone.
    m.manager.clearNumbers(Stair::kPartTypeFlag, nullptr);
    EXPECT_EQ(flight->number, -1);
    EXPECT_TRUE(numberChanged(*flight));
    EXPECT_EQ(column->number, 3 << 16);

    m.manager.clearNumbers(Column2::kTypeFlag, &m.manager.currentBuilding());
    EXPECT_EQ(column->number, -1);
    EXPECT_TRUE(numberChanged(*column));
    EXPECT_FALSE(numberChanged(*unnumbered));
}

// The source is asked once a live component lacks an identity group. With groups 1 and 2 set it
// stays quiet, and a column without a group triggers the numbering unless it is removed.
TEST(IdentityGroups, NumberedOnlyWhenOneIsMissing)
{
    OpsModel m(1);
    auto source = std::make_shared<CountingSource>();
    setNumberingMemberSource(source);
    auto a = makeObject<Column2>(), b = makeObject<Column2>();
    m.floor(0).addChild(a);
    m.floor(0).addChild(b);
    setIdentityGroup(*a, 1);
    setIdentityGroup(*b, 2);
    m.manager.ensureIdentityGroups(Column2::kTypeFlag, nullptr);
    EXPECT_EQ(source->asked, 0);
    // A removed component without a group does not count.
    auto gone = makeObject<Column2>();
    m.floor(0).addChild(gone);
    gone->setRemoved(true, false, false);
    m.manager.ensureIdentityGroups(Column2::kTypeFlag, nullptr);
    EXPECT_EQ(source->asked, 0);
    auto fresh = makeObject<Column2>();
    m.floor(0).addChild(fresh);
    m.manager.ensureIdentityGroups(Column2::kTypeFlag, nullptr);
    EXPECT_GT(source->asked, 0);
    // The source is registered outside the model and has to be taken back. The checks above use
    // EXPECT, which carries on after a failure, so this line is still reached.
    setNumberingMemberSource(nullptr);
}

TEST(FloorLabels, TwoPerFloorInPhaseZeroOneOtherwise)
{
    OpsModel m(3);
    m.manager.updateFloorLabels();
    ASSERT_TRUE(m.manager.floorLabels);
    EXPECT_FALSE(m.manager.floorLabels->pickable);
    EXPECT_FALSE(m.manager.floorLabels->collisionEnabled);
    EXPECT_GE(m.manager.floorLabels->snapshot().size(), 6u);
    auto shown = m.shownLabels();
    ASSERT_EQ(shown.size(), 6u);
    const std::string first = m.floor(0).floorRangeText() + "F";
    EXPECT_EQ(shown[0]->text, VORN::UTFString(first));
    EXPECT_EQ(shown[0]->hAlign, 1);
    EXPECT_EQ(shown[1]->hAlign, 0);
    EXPECT_EQ(shown[1]->text, shown[0]->text);

    m.services->phase = 1;
    m.manager.updateFloorLabels();
    EXPECT_EQ(m.shownLabels().size(), 3u);
    // Labels left over from phase 0 are hidden and set back to the batch's origin.
    for (const auto& e : m.manager.floorLabels->snapshot())
        if (!e->visible) {
            EXPECT_LT(e->position.length(), 0.001f);
        }

    // A floor that is visible but not drawable gets no label.
    m.floor(1).displayFlags &= ~0x100u;
    m.manager.updateFloorLabels();
    EXPECT_EQ(m.shownLabels().size(), 2u);
}

TEST(FloorLabels, PlacedAboveTheAnchorInTheBatchFrame)
{
    OpsModel m(1);
    // Fixed anchors take the floor's own extent out of the calculation, so the expected positions
    // follow from these numbers.
    m.manager.floorLabelPlace = [](FloorLayer&, int) {
        FloorLabelPlace p;
        p.anchor = VORN::Vector3(2, 5, 3);
        p.secondAnchor = VORN::Vector3(-1, 5, -1);
        p.height = 5;
        return p;
    };
    m.manager.updateFloorLabels();
    // The batch is turned by -90 degrees about X; turned back, the label is 0.7 beyond the anchor
    // in z at height 0 in phase 0, and the second one 0.2 beyond in x and z.
    const VORN::Quaternion turn(VORN::Radian(VORN::Degree(-90.0f)), VORN::Vector3::UNIT_X);
    auto labels = m.shownLabels();
    ASSERT_EQ(labels.size(), 2u);
    // The turn maps (x, y, z) to (x, z, -y). The first label, at (2, 0, 3 + 0.7) once turned back,
    // is therefore stored as (2, -3.7, 0); the second has x = z = -1 + 0.2 = -0.8.
    const VORN::Vector3 a = turn * labels[0]->position, b = turn * labels[1]->position;
    EXPECT_NEAR(a.x, 2.0f, 1e-5f);
    EXPECT_NEAR(a.y, 0.0f, 1e-5f);
    EXPECT_NEAR(a.z, 3.7f, 1e-5f);
    EXPECT_NEAR(b.x, -0.8f, 1e-5f);
    EXPECT_NEAR(b.z, -0.8f, 1e-5f);
    m.services->phase = 2;
    m.manager.updateFloorLabels();
    labels = m.shownLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NEAR((turn * labels[0]->position).y, 5.0f, 1e-5f);
}

// The selection is cleared before the phase changes. Switching to phase 2 does not create the
// label batch; switching to phase 0 does, with 2 x 2 = 4 labels.
TEST(PhaseSwitch, CallsInOrderAndLabelsInPhaseZero)
{
    OpsModel m(2);
    m.manager.rebuildScene(2);
    EXPECT_EQ(m.services->calls, (std::vector<std::string>{"clearSelection", "phase 2", "mainPhase 2"}));
    EXPECT_FALSE(m.manager.floorLabels);
    m.services->calls.clear();
    m.manager.rebuildScene(0);
    EXPECT_EQ(m.services->calls, (std::vector<std::string>{"clearSelection", "phase 0", "mainPhase 0"}));
    ASSERT_TRUE(m.manager.floorLabels);
    EXPECT_EQ(m.shownLabels().size(), 4u);
}

// Phase 1 comes first so that the switch to phase 0 has to hide a marker that was shown before.
TEST(PhaseSwitch, SceneMarkerShownOutsidePhaseZero)
{
    OpsModel m(1);
    m.manager.sceneMarker = makeObject<Shape3D>();
    m.manager.rebuildScene(1);
    EXPECT_TRUE(m.manager.sceneMarker->displayFlags & BaseObject::kVisible);
    m.manager.rebuildScene(0);
    EXPECT_FALSE(m.manager.sceneMarker->displayFlags & BaseObject::kVisible);
}

// finishPlateReload has to take back what beginLoad set, with the suspension count at 0 again. If
// loading stayed non-zero, for one, the frame update would go on skipping the automatic numbering.
TEST(LoadingPeriod, SlabSplittingReloadClosesItToo)
{
    OpsModel m(1);
    m.manager.beginLoad();
    m.manager.finishPlateReload();
    EXPECT_EQ(m.services->suspension, 0);
    EXPECT_TRUE(m.services->picking);
    EXPECT_FALSE(m.services->graphicsLoading);
    EXPECT_EQ(m.manager.loading, 0);
}
