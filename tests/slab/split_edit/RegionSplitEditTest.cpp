// Re-cutting a slab region: the panel-layout dimensions and their typed lengths, split points with
// their handles and dimension chain, the split editor's strips, even and module splits and the
// later-pour joint from the bar anchorage; each edit undone and redone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>

#include "../region_core/RegionFixture.h"
#include "RecordingConsole.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectFactories.h"
#include "model/UndoStack.h"
#include "slab/ModuleRows.h"

namespace zel {
namespace {

using VORN::Vector3;

// A split record of the given strips along X (lengths, each followed by joint), 3 m across.
std::shared_ptr<plateSplitData> splitOf(const std::vector<float>& lengths, float joint)
{
    auto d = std::make_shared<plateSplitData>();
    float total = 0;
    for (float l : lengths)
        total += l;
    // There is one joint fewer than strips: 2.7 and 2.7 with a joint of 0.3 give 5.7. The size is
    // unsigned, so lengths must hold at least one strip or the subtraction wraps round.
    total += float(lengths.size() - 1) * joint;
    d->extentX = total;
    d->extentZ = 3.0f;
    d->localOutline = {Vector3(0, 0, 0), Vector3(total, 0, 0), Vector3(total, 0, 3), Vector3(0, 0, 3)};
    for (float l : lengths) {
        // Each strip is a group of its own with a count of 1, so neighbouring strips may differ in
        // length. The last group carries a joint too, though the total leaves it out.
        PanelGroup g;
        g.count = 1;
        g.width = l;
        g.length = 3.0f;
        g.joint = joint;
        g.updateSizeKey();
        d->panelGroups.push_back(g);
    }
    return d;
}

// Panel starts and ends along X, in order.
std::vector<float> panelSpans(const Plate& region)
{
    // Each panel gives two entries, its start and its end, so the joint after panel i lies between
    // entries 2i+1 and 2i+2. Rounding to whole millimetres lets the tests compare spans with ==.
    std::vector<Vector3> along, across;
    region.splitPositions(along, across, false);
    std::vector<float> out;
    for (const Vector3& p : along)
        out.push_back(std::round(p.x * 1000.0f) / 1000.0f);
    return out;
}

// Members are destroyed in reverse order, so the undo stack outlives the floor and the region.
// Tests with a table of cases put a new floor and plate in these members for each case, while the
// stack and the console carry on.
class RegionSplitEdit : public ::testing::Test {
protected:
    UndoStack stack;
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    testsupport::RecordingConsole console;

    bool printed(const std::string& text) const
    {
        // Text, level and colour must all match on the same line; a line with the right words at
        // another level does not count.
        for (const auto& line : console.lines)
            if (line.text == text && line.level == 2 && line.colour == "FF000000")
                return true;
        return false;
    }

    // The region gets a settings record of its own, so a test can change plate->ownSetting without
    // touching a record shared with the floor or project. A failed assertion in here only leaves
    // this helper; the calling test runs on.
    void lay(const std::vector<float>& lengths, float joint)
    {
        floor->addChild(plate);
        plate->setOwnSetting(plateSetting());
        plate->splitData = splitOf(lengths, joint);
        ASSERT_TRUE(plate->layoutPanels(plate->splitData, false));
    }
};

TEST_F(RegionSplitEdit, LayoutDimensionsMeasurePanelsAndJoints)
{
    lay({2.7f, 2.7f}, 0.3f);
    EXPECT_EQ(panelSpans(*plate), (std::vector<float>{0.0f, 2.7f, 3.0f, 5.7f}));
    plate->splitDisplayDirty = 1;
    plate->updatePanelDimensions();
    ASSERT_NE(plate->panelDimensions, nullptr);
    std::vector<float> lengths;
    for (const auto& item : plate->panelDimensions->items())
        lengths.push_back(std::round(item->length() * 1000.0f) / 1000.0f);
    // Three along the region, then one across each panel.
    EXPECT_EQ(lengths, (std::vector<float>{2.7f, 0.3f, 2.7f, 3.0f, 3.0f}));
}

// The index counts the dimensions along the region, so with two panels 0 and 2 are the panels and
// 1 is the joint. The change is added to the present length in metres; it is not the new length.
struct LayoutDragCase {
    const char* name;
    std::vector<float> lengths;
    int32_t index;
    float change;
    std::vector<float> spans;  // panel starts and ends afterwards
};

TEST_F(RegionSplitEdit, TypedLayoutLengthsRecutTheStripsWithUndo)
{
    // The region keeps its length, so what one part gains the others lose, and no panel goes below
    // 0.3. With panels of 2.7 and 0.7 the second can give only 0.4, so +0.5 ends at 3.1. With two
    // panels of 1.0, a joint change of +10 takes 0.7 from each and the joint becomes 0.3 + 1.4 =
    // 1.7; a change of -1 can remove only the 0.3 there is, and each panel gains 0.15.
    const LayoutDragCase cases[] = {
        {"joint +0.1: both panels lose 0.05", {2.7f, 2.7f}, 1, 0.1f, {0, 2.65f, 3.05f, 5.7f}},
        {"first panel +0.5 cut to 0.4 by its 0.7 neighbour", {2.7f, 0.7f}, 0, 0.5f, {0, 3.1f, 3.4f, 3.7f}},
        {"last panel grows into the one before", {2.7f, 2.7f}, 2, 0.2f, {0, 2.5f, 2.8f, 5.7f}},
        // A joint dragged far: both panels keep 0.3, the joint never goes below 0.
        {"joint +10 stops at panels of 0.3", {1.0f, 1.0f}, 1, 10.0f, {0, 0.3f, 2.0f, 2.3f}},
        {"joint -1 stops at a joint of 0", {1.0f, 1.0f}, 1, -1.0f, {0, 1.15f, 1.15f, 2.3f}},
        {"an index past the dimensions changes nothing", {2.7f, 2.7f}, 3, 0.2f, {0, 2.7f, 3.0f, 5.7f}},
    };
    for (const LayoutDragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new floor and region per case, so that no case starts from the strips the one before
        // left behind.
        floor = makeObject<FloorLayer>();
        plate = makeObject<Plate>();
        lay(c.lengths, 0.3f);
        const std::vector<float> before = panelSpans(*plate);
        plate->onLayoutDimensionEdited(c.index, c.change);
        const std::vector<float> after = panelSpans(*plate);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(after.size(), c.spans.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], c.spans[i], 0.002f) << i;
        stack.undo();
        // Undo and redo must give the same millimetres back exactly; only the edit itself is
        // allowed a tolerance.
        EXPECT_EQ(panelSpans(*plate), before);
        stack.redo();
        EXPECT_EQ(panelSpans(*plate), after);
    }
}

TEST_F(RegionSplitEdit, OnlyPanelOfARegionChangesAlone)
{
    lay({4.0f}, 0.3f);
    // There is no neighbour to take up the difference, so the panel simply becomes shorter: 4.0 -
    // 0.5 = 3.5, and the laid length shrinks with it.
    plate->onLayoutDimensionEdited(0, -0.5f);
    EXPECT_EQ(panelSpans(*plate), (std::vector<float>{0.0f, 3.5f}));
}

TEST_F(RegionSplitEdit, RelaidPanelsKeepTheirNumbersAndNames)
{
    lay({2.7f, 2.7f}, 0.3f);
    plate->panels()[0]->number = 3, plate->panels()[0]->name = "YB3";
    plate->panels()[1]->number = 4, plate->panels()[1]->name = "YB4";
    // A joint edit changes both panels but not their count, so names and numbers can be carried
    // over by position. The panels are fetched again afterwards instead of being kept across the
    // new layout.
    plate->onLayoutDimensionEdited(1, 0.1f);
    ASSERT_EQ(plate->panels().size(), 2u);
    EXPECT_EQ(plate->panels()[0]->name, "YB3");
    EXPECT_EQ(plate->panels()[0]->number, 3);
    EXPECT_EQ(plate->panels()[1]->name, "YB4");
}

TEST_F(RegionSplitEdit, SplitPointsHandlesAndTheirDimensions)
{
    lay({9.0f}, 0.3f);
    plate->splitEditOutline = makeShape3D();  // the split editor is open
    // The larger x goes in first, so the points come out in order only if the sort works.
    for (float x : {6.0f, 3.0f}) {
        // The undo record is taken before the point is added, so that it holds the old points.
        // Sorting comes before the handles are rebuilt, which keeps handle i on point i, and the
        // dimensions follow last.
        plate->recordSplitPointsUndo();
        plate->splitPoints.push_back(Vector3(x, 0, 1.0f));
        plate->sortSplitPoints();
        plate->rebuildSplitHandles();
        plate->rebuildSplitDimensions();
    }
    ASSERT_EQ(plate->splitPoints.size(), 2u);
    EXPECT_FLOAT_EQ(plate->splitPoints[0].x, 3.0f);
    ASSERT_EQ(plate->splitHandles.size(), 2u);
    // Each handle runs across the region through its point.
    const auto& line = plate->splitHandles[0]->outline->lines.front().vertices;
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, 3.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(line[0].z - line[1].z), 3.0f, 1e-4f);
    ASSERT_TRUE(plate->splitLineDimensions);
    std::vector<float> chain;
    for (const auto& item : plate->splitLineDimensions->items())
        chain.push_back(std::round(item->length() * 1000.0f) / 1000.0f);
    // The chain runs from the region's start through both points to its end, 0, 3, 6 and 9, so two
    // points give three lengths.
    EXPECT_EQ(chain, (std::vector<float>{3.0f, 3.0f, 3.0f}));

    // Moved out of the region: refused with the message, the point stays.
    const DimItem* first = plate->splitLineDimensions->items()[0].get();
    // The vector is a movement, not a target: 3 + 20 = 23 lies beyond the region's 9.0.
    plate->onSplitDimensionEdited(first, Vector3(20, 0, 0));
    EXPECT_TRUE(printed("移动后的分割线越界，请重新修改......"));
    EXPECT_FLOAT_EQ(plate->splitPoints[0].x, 3.0f);
    // Moved past the other: the points are sorted again; undo brings the old place back.
    first = plate->splitLineDimensions->items()[0].get();
    // 3 + 4 = 7 passes the other point at 6, so the moved point ends up second. The item belongs
    // to the chain and is only borrowed here, so it is fetched again just before use.
    plate->onSplitDimensionEdited(first, Vector3(4.0f, 0, 0));
    EXPECT_FLOAT_EQ(plate->splitPoints[0].x, 6.0f);
    EXPECT_FLOAT_EQ(plate->splitPoints[1].x, 7.0f);
    stack.undo();
    EXPECT_FLOAT_EQ(plate->splitPoints[0].x, 3.0f);
    EXPECT_EQ(plate->splitHandles.size(), 2u);
    stack.redo();
    EXPECT_FLOAT_EQ(plate->splitPoints[1].x, 7.0f);
}

TEST_F(RegionSplitEdit, SplitEditorTurnsHandlesIntoStrips)
{
    lay({9.0f}, 0.3f);
    // With joint mode 1 the strips are parted by the later-pour width; the even split below uses
    // mode 0, where the close gap limits apply.
    plate->ownSetting->jointMode = 1;
    plate->ownSetting->laterPourWidthMin = 0.3f;
    plate->splitEditOutline = makeShape3D();
    plate->splitPoints = {Vector3(3.0f, 0, 1), Vector3(6.0f, 0, 1)};
    // The points were assigned directly, so their handles have to be built by hand before the
    // editor is closed.
    plate->rebuildSplitHandles();
    const std::vector<float> before = panelSpans(*plate);
    EXPECT_EQ(plate->endSplitEdit(false), 0);
    const std::vector<float> after = panelSpans(*plate);
    // Each joint is centred on its point: 3.0 with a joint of 0.3 ends one strip at 2.85 and
    // starts the next at 3.15.
    EXPECT_EQ(after, (std::vector<float>{0.0f, 2.85f, 3.15f, 5.85f, 6.15f, 9.0f}));
    EXPECT_TRUE(plate->splitHandles.empty());
    EXPECT_TRUE(plate->splitPoints.empty());
    stack.undo();
    EXPECT_EQ(panelSpans(*plate), before);
    stack.redo();
    EXPECT_EQ(panelSpans(*plate), after);
}

TEST_F(RegionSplitEdit, SplitEditorRefusesStripsOfNoLength)
{
    lay({9.0f}, 0.3f);
    plate->ownSetting->jointMode = 1;
    plate->ownSetting->laterPourWidthMin = 0.3f;
    plate->splitEditOutline = makeShape3D();
    // The points are 0.1 apart but the joint needs 0.3, so the middle strip would run from 3.15
    // back to 2.95.
    plate->splitPoints = {Vector3(3.0f, 0, 1), Vector3(3.1f, 0, 1)};
    plate->rebuildSplitHandles();
    const std::string before = plate->stateText();
    plate->endSplitEdit(false);
    // The whole saved state is compared, not just the spans, so a refused edit may not change
    // anything that is saved. The one console line is the message to the user.
    EXPECT_TRUE(plate->stateText() == before);
    EXPECT_EQ(console.lines.size(), 1u);
}

TEST_F(RegionSplitEdit, EvenSplitSnapsPanelsAndLetsTheJointsTakeTheRest)
{
    struct Case {
        int32_t count;
        float closeMin, closeMax;
        std::vector<float> spans;
    };
    // Three panels in 9.0 with two joints of 0.02 would be 2.9867 each. Snapping takes them to
    // 2.985, and the 0.045 left over makes two joints of 0.0225. Gap limits only 1 mm apart count
    // as a fixed joint, so the panels stay at 2.9867. A single panel has no joint and takes the
    // full length.
    const Case cases[] = {
        {3, 0.02f, 0.05f, {0, 2.985f, 3.0075f, 5.9925f, 6.015f, 9.0f}},
        {1, 0.02f, 0.05f, {0, 9.0f}},
        {3, 0.02f, 0.021f, {0, 2.987f, 3.007f, 5.993f, 6.013f, 9.0f}},  // fixed joint: no snapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        floor = makeObject<FloorLayer>();
        plate = makeObject<Plate>();
        lay({9.0f}, 0.3f);
        plate->ownSetting->jointMode = 0;
        plate->ownSetting->closeGapMin = c.closeMin;
        plate->ownSetting->closeGapMax = c.closeMax;
        plate->splitEvenly(c.count);
        const auto spans = panelSpans(*plate);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_NEAR(spans[i], c.spans[i], 0.0015f) << i;
    }
    // A count of 0 leaves the region as it is.
    const size_t panels = plate->panels().size();
    plate->splitEvenly(0);
    EXPECT_EQ(plate->panels().size(), panels);
}

TEST(ModuleRows, WorkedRowsAndRemainders)
{
    struct Case {
        std::vector<float> widths;
        float length;
        std::vector<float> row;
        float remainder;
    };
    // The joints count towards the row. For 7.0, 2.4 and three times 1.2 make 6.0, three joints
    // add 0.9, and 0.1 remains. For 5.0, two panels of 2.4 would need 5.1, so three of 1.2 with
    // two joints, 4.2, come closest. At 2.0 the row is one strip of the full length, not a listed
    // width.
    const Case cases[] = {
        {{2.4f, 1.2f}, 7.0f, {2.4f, 1.2f, 1.2f, 1.2f}, 0.1f},
        {{2.4f, 1.2f}, 5.0f, {1.2f, 1.2f, 1.2f}, 0.8f},
        {{2.4f, 1.2f}, 2.0f, {2.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        const ModuleRowChoice got = chooseModuleRow(c.widths, c.length, 0.3f, false);
        EXPECT_EQ(got.widths, c.row) << c.length;
        EXPECT_NEAR(got.remainder, c.remainder, 1e-4f) << c.length;
    }
}

// The 15G366-1 panel widths: the search chooses what the listing of every row chooses, and the
// strips laid from it with their joints fill the region.
TEST_F(RegionSplitEdit, StandardWidthsFillTheRegion)
{
    const std::vector<float> widths{2.4f, 2.0f, 1.8f, 1.5f, 1.2f};
    for (float length = 3.1f; length <= 16.0f; length += 0.73f)
        for (bool odd : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << " odd " << odd);
            // The listing serves as the reference, and remainders are compared exactly, so the
            // search has to reach the same floating-point result and not merely an equally good
            // row.
            const ModuleRowChoice a = chooseModuleRow(widths, length, 0.3f, odd);
            const ModuleRowChoice b = chooseModuleRowByListing(widths, length, 0.3f, odd);
            EXPECT_EQ(a.widths, b.widths);
            EXPECT_EQ(a.remainder, b.remainder);

            floor = makeObject<FloorLayer>();
            plate = makeObject<Plate>();
            lay({length}, 0.3f);
            // The later-pour width must equal the joint of 0.3 given to the two searches above, so
            // that the region is cut under the same conditions.
            plate->ownSetting->jointMode = 1;
            plate->ownSetting->laterPourWidthMin = 0.3f;
            plate->splitByModules(widths, odd);
            float total = 0;
            const auto& strips = plate->splitData->panelGroups;
            for (size_t i = 0; i < strips.size(); ++i)
                total += strips[i].width * float(strips[i].count) + (i + 1 < strips.size() ? strips[i].joint : 0.0f);
            // The row alone may leave a remainder, but the laid strips must not: together with the
            // joints between them they reach the full length.
            EXPECT_NEAR(total, length, 1e-3f);
            for (const PanelGroup& g : strips)
                EXPECT_GT(g.width, 0.0f);
        }
    // Widths of no size are passed over instead of listing rows for ever: the region stays.
    lay({7.0f}, 0.3f);
    const std::string before = plate->stateText();
    plate->splitByModules({0.0f, -1.0f}, false);
    EXPECT_TRUE(plate->stateText() == before);
    // A zero width beside real ones is passed over too.
    plate->splitByModules({0.0f, 2.4f}, false);
    for (const PanelGroup& g : plate->splitData->panelGroups)
        EXPECT_GT(g.width, 0.0f);
}

// Random sets of widths (repeated, unordered, fine fractions), lengths and joints, one search
// after another on the same thread (the search keeps its table between calls): the row and the
// remainder are the listing's, bit for bit.
TEST(ModuleRowSearch, RandomWidthSetsChooseTheListingsRow)
{
    // The fixed seed repeats the same trials on every run with the same standard library, so a
    // trial number in a failure message can be run again.
    std::mt19937 random(0x5e1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<float> widths;
        // One to six widths from 0.6 to 2.4 in steps of 0.01. About one in five repeats the width
        // before it, which gives the search duplicates to deal with.
        for (int k = 0, n = 1 + int(random() % 6); k < n; ++k)
            widths.push_back(random() % 5 == 0 && !widths.empty() ? widths.back()
                                                                  : 0.6f + std::round(unit(random) * 180.0f) / 100.0f);
        // About half the sets are sorted from widest to narrowest; the others stay in the order
        // drawn, so the choice is tested without relying on sorted input.
        if (random() % 2)
            std::sort(widths.rbegin(), widths.rend());
        // Lengths start at 0.5, below the narrowest possible width, so regions that no width fits
        // can come up as well.
        const float length = 0.5f + unit(random) * 14.0f;
        const float joint = random() % 3 ? 0.3f : std::round(unit(random) * 40.0f) / 100.0f;
        const bool odd = random() % 2 == 0;
        SCOPED_TRACE(testing::Message() << trial << ": length " << length << " joint " << joint << " odd " << odd);
        const ModuleRowChoice a = chooseModuleRow(widths, length, joint, odd);
        const ModuleRowChoice b = chooseModuleRowByListing(widths, length, joint, odd);
        EXPECT_EQ(a.found, b.found);
        EXPECT_EQ(a.widths, b.widths);
        // Comparing the bytes also tells 0.0 from -0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&a.remainder, &b.remainder, sizeof(float)), 0) << a.remainder << " " << b.remainder;
    }
}

TEST_F(RegionSplitEdit, LaterPourWidthFromTheAnchorage)
{
    // The region is laid with joints of 0.5, different from the 0.30 expected below.
    lay({2.7f, 2.7f}, 0.5f);
    plateSetting& s = *plate->ownSetting;
    s.jointMode = 1;
    s.steelGradeIndex = 2;
    s.concreteGradeIndex = 2;
    s.seismicBars = 0;
    s.bottomBarDiameterX = s.bottomBarDiameterZ = 0.008f;
    // With the second diameters at zero, the 8 mm bars are the only ones set for either direction.
    s.bottomBarDiameterX2 = s.bottomBarDiameterZ2 = 0;
    UndoBase* group = nullptr;
    EXPECT_TRUE(plate->updateLaterPourWidth(group));
    // The width is read through the region again and not through s, so the check covers whichever
    // record is in force after the update.
    EXPECT_NEAR(plate->effectivePlateSetting()->laterPourWidthMin, 0.30f, 1e-4f);
    EXPECT_NEAR(plate->effectivePlateSetting()->laterPourWidthMax, 0.30f, 1e-4f);
    // A region of close joints is left alone.
    plate->ownSetting->jointMode = 0;
    UndoBase* other = nullptr;
    EXPECT_FALSE(plate->updateLaterPourWidth(other));
}

}  // namespace
}  // namespace zel
