// Hand edits of a beam's built-in items: markers kept in step with their items, deleting and
// copying through markers, renaming through the label, pull-mould rows, and dimension drags.
#include <map>
#include <gtest/gtest.h>

#include "BeamFixture.h"
#include "catalogue/BeamBuildInProperty.h"
#include "model/UndoStack.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

std::shared_ptr<BeamBuildInProperty> item(const std::string& name, int32_t type, float half)
{
    auto p = std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate(name));
    p->type = type;
    p->halfSize_x = p->halfSize_y = half;
    return p;
}

struct EditedBeam {
    UndoStack stack;
    BeamFloor f;
    std::shared_ptr<Beam2> beam;
    EditedBeam()
    {
        defineBeamType("B-test");
        item("round-40", 0, 0.02f);
        item("tie-hole", 2, 0.01f);
        beam = f.beam(0, 0, 6, 0.3f);
        beam->setMarkedAndRefresh(false);
        beam->regenerate();
    }
};

}  // namespace

TEST(BeamBuiltInsTest, DeletingAMarkerRemovesExactlyItsItem)
{
    EditedBeam e;
    Beam2& beam = *e.beam;
    for (float x : {-1.0f, 0.0f, 1.0f})
        ASSERT_TRUE(beam.tryAddBuiltIn(x, 0.2f, "round-40", false));
    beam.rebuildBuiltInMarkers();
    ASSERT_EQ(beam.builtInMarkers.size(), 3u);
    BaseObject* middle = beam.builtInMarkers[1].get();
    const BaseObject* last = beam.builtInMarkers[2].get();
    EXPECT_TRUE(beam.onControlPointDeleted(middle, nullptr, false));
    ASSERT_EQ(beam.builtIns.size(), 2u);
    EXPECT_FLOAT_EQ(beam.builtIns[1]->position.x, 1.0f);
    EXPECT_EQ(beam.builtInMarkers[1].get(), last);
    EXPECT_EQ(beam.builtInOfMarker(last), 1);
}

TEST(BeamBuiltInsTest, RenamingThroughTheLabel)
{
    EditedBeam e;
    Beam2& beam = *e.beam;
    ASSERT_TRUE(beam.tryAddBuiltIn(0.0f, 0.05f, "round-40", true));
    // A name no record bears leaves the item as it was.
    EXPECT_FALSE(beam.onBuiltInNameEdited(0, "no-such-item"));
    EXPECT_EQ(beam.builtIns[0]->name, "round-40");
    // A vertical item turned into an upright hole starts across the middle of the width.
    EXPECT_TRUE(beam.onBuiltInNameEdited(0, "tie-hole"));
    EXPECT_EQ(beam.builtIns[0]->name, "tie-hole");
    EXPECT_FLOAT_EQ(beam.builtIns[0]->position.y, 0.0f);
    EXPECT_EQ(e.stack.activeRecords().size(), 1u);  // recorded for undo
    e.stack.undo();
    EXPECT_EQ(beam.builtIns[0]->name, "round-40");
    // The suggestions while typing: names containing the text, case folded.
    const auto matches = beam.validateBuiltInNameInput("ROUND");
    EXPECT_NE(std::find(matches.begin(), matches.end(), "round-40"), matches.end());
}

TEST(BeamBuiltInsTest, PullMouldRows)
{
    EditedBeam e;
    Beam2& beam = *e.beam;
    ASSERT_TRUE(beam.tryAddBuiltIn(0.0f, 0.05f, "tie-hole", true));
    ASSERT_TRUE(beam.tryAddBuiltIn(1.0f, 0.2f, "round-40", false));
    Beam2::PullMouldLayout layout;
    layout.propertyName = "tie-hole";
    layout.enabled = true;
    layout.rowMask = 0;
    beam.addPullMouldHoles(layout);
    // An empty row mask drops the old holes and adds none.
    ASSERT_EQ(beam.builtIns.size(), 1u);
    EXPECT_EQ(beam.builtIns[0]->name, "round-40");
    layout.rowMask = 1 | 4;
    layout.mPullMouldSpan = 1.0f;
    beam.addPullMouldHoles(layout);
    ASSERT_GT(beam.builtIns.size(), 3u);
    EXPECT_EQ((beam.builtIns.size() - 1) % 2, 0u);  // two rows per column
    // A spacing of nothing lays no row.
    layout.mPullMouldSpan = 0.0f;
    beam.addPullMouldHoles(layout);
    EXPECT_EQ(beam.builtIns.size(), 1u);
}

TEST(BeamBuiltInsTest, PullMouldThresholdsLimitRowsAndCloseShortGaps)
{
    EditedBeam e;
    Beam2& beam = *e.beam;
    Beam2::PullMouldLayout layout;
    layout.propertyName = "tie-hole";
    layout.enabled = true;
    layout.rowMask = 1 | 2 | 4;
    layout.mPullMouldSpan = 0.7f;
    layout.count = 1;
    layout.spanThreshold = 0.69f;
    auto layOut = [&](bool thresholds, float heightThreshold) {
        layout.useThresholds = thresholds;
        layout.beamHeightThreshold = heightThreshold;
        beam.addPullMouldHoles(layout);
        std::map<float, int> perStation;
        for (const auto& item : beam.builtIns)
            ++perStation[item->position.x];
        return perStation;
    };
    struct Case {
        bool thresholds;
        float heightThreshold;
        int rows;
    };
    // The count limits the rows only with the thresholds on and a beam lower than the threshold.
    for (const Case c : {Case{false, 100.0f, 3}, Case{true, 0.0f, 3}, Case{true, 100.0f, 1}}) {
        const auto stations = layOut(c.thresholds, c.heightThreshold);
        ASSERT_GT(stations.size(), 2u);
        for (const auto& [x, rows] : stations)
            EXPECT_EQ(rows, c.rows) << c.thresholds << " " << c.heightThreshold << " at " << x;
        // With the thresholds on no gap along the span is shorter than the span threshold.
        if (c.thresholds) {
            float last = stations.begin()->first;
            for (auto it = std::next(stations.begin()); it != stations.end(); ++it) {
                EXPECT_GE(it->first - last, layout.spanThreshold - 1e-4f);
                last = it->first;
            }
        }
    }
    // The one row a low beam keeps is the top one.
    layOut(true, 100.0f);
    const float top = beam.builtIns.front()->position.y;
    layout.rowMask = 1;
    layOut(false, 100.0f);
    EXPECT_FLOAT_EQ(beam.builtIns.front()->position.y, top);
}

TEST(BeamBuiltInsTest, DimensionDragMovesTheItemWithUndo)
{
    EditedBeam e;
    Beam2& beam = *e.beam;
    ASSERT_TRUE(beam.tryAddBuiltIn(1.0f, 0.2f, "round-40", false));
    beam.onBuiltInDimensionDragged(1, 0, 0.1f, VORN::Vector2(1, 0), -3.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(beam.builtIns[0]->position.x, 1.1f, 1e-6f);
    beam.onBuiltInDimensionDragged(1, 5, 0.1f, VORN::Vector2(1, 0), -3.0f, 1.0f, 0.0f, 0.0f);  // no item 5
    EXPECT_NEAR(beam.builtIns[0]->position.x, 1.1f, 1e-6f);
    e.stack.undo();
    EXPECT_NEAR(beam.builtIns[0]->position.x, 1.0f, 1e-6f);
}

TEST(BeamBuiltInsTest, NameLabelEditsRenameTheirItem)
{
    EditedBeam e;
    Beam2& beam = *e.beam;
    ASSERT_TRUE(beam.tryAddBuiltIn(0.0f, 0.2f, "round-40", false));
    ASSERT_TRUE(beam.tryAddBuiltIn(1.0f, 0.2f, "round-40", false));
    beam.ensureLabelElements();
    const auto labels = beam.labelSet->snapshot();
    ASSERT_GE(labels.size(), 8u);
    TextElement& second = *labels[7];
    // Text naming no property (a part of a name) leaves the item as it was.
    second.setTextUtf8("round");
    beam.labelSet->dispatch(&second, kEventTextChanged);
    EXPECT_EQ(beam.builtIns[1]->name, "round-40");
    // While the label step writes the labels, their changes are not edits.
    beam.labelEditGuard = 1;
    second.setTextUtf8("tie-hole");
    beam.labelSet->dispatch(&second, kEventTextChanged);
    EXPECT_EQ(beam.builtIns[1]->name, "round-40");
    beam.labelEditGuard = 0;
    beam.labelSet->dispatch(&second, kEventTextChanged);
    EXPECT_EQ(beam.builtIns[1]->name, "tie-hole");
    EXPECT_EQ(beam.builtIns[0]->name, "round-40");
    // Rebinding on a later call keeps one handler per event: the edit still reaches its item.
    beam.ensureLabelElements();
    labels[6]->setTextUtf8("tie-hole");
    beam.labelSet->dispatch(labels[6].get(), kEventTextChanged);
    EXPECT_EQ(beam.builtIns[0]->name, "tie-hole");
    EXPECT_EQ(beam.labelSet->findHandlers(labels[6].get(), kEventTextChanged).size(), 1u);
    // Starting an edit (no drop list without a window) changes nothing.
    beam.labelSet->dispatch(labels[6].get(), kEventEditStarted);
    EXPECT_EQ(beam.builtIns[0]->name, "tie-hole");
}
