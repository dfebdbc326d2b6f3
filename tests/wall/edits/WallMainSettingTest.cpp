// Applying a changed main settings record to a wall: which way (light or full) each change takes,
// what it marks for rebuild, and its undo; a seeded script of settings changes and dimension
// drags undoes to the first wall record and redoes to the last, byte for byte.
#include <gtest/gtest.h>

#include "WallEditWalls.h"

#include <random>

#include "foundation/ArchiveWriter.h"
#include "layout/DimItem.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_warm.h"

using namespace zel;
using walledit::windowWall;

namespace {

// Edits a copy of a wall's settings record, hands it to applyMainSetting with a null group
// pointer, and reads the outcome from three places: the wall itself, its rebuild marks, and the
// undo stack. The stack is never passed to the wall, yet the edits land in it, so the fixture must
// have created it before a test makes its first edit. Tests that look at marks have to call settle
// after building the wall and before applying the change, since building may leave marks of its
// own. Undo is judged by comparing saved record bytes, or by checking single values where those
// are enough.
class WallMainSettingTest : public ::testing::Test {
protected:
    void SetUp() override { stack = std::make_unique<UndoStack>(); }
    void TearDown() override { stack.reset(); }



    // Clears every part's rebuild marks, so that a change's own marks show.
    static void settle(Wall_prefab3D& w)
    {
        w.forEachSubWall([](subwall_base& part) { part.barsDirty = 0; }, 0xFFFFFFFFu);
        for (auto& flag : w.regenFlags)
            flag = 0;
    }

    // Counts a part once whatever nonzero value its mark holds. It walks with the same mask as
    // livePartCount, so the two results are equal exactly when every visited part is marked.
    static size_t partsMarkedForRebuild(const Wall_prefab3D& w)
    {
        size_t n = 0;
        w.forEachSubWall([&n](subwall_base& part) { n += part.barsDirty ? 1 : 0; }, 0xFFFFFFFFu);
        return n;
    }

    static size_t livePartCount(const Wall_prefab3D& w)
    {
        size_t n = 0;
        w.forEachSubWall([&n](subwall_base&) { ++n; }, 0xFFFFFFFFu);
        return n;
    }

    std::unique_ptr<UndoStack> stack;
};

TEST_F(WallMainSettingTest, AnUnchangedRecordDoesNothingAndRecordsNoUndo)
{
    auto w = windowWall();
    settle(*w);
    UndoBase* group = nullptr;
    // The wall's own record serves as the new one, so there is no difference to find; the group
    // pointer must come back still null.
    w->applyMainSetting(*w->mainSetting, group, true);
    EXPECT_EQ(group, nullptr);
    EXPECT_TRUE(stack->activeRecords().empty());
    EXPECT_EQ(partsMarkedForRebuild(*w), 0u);
    EXPECT_EQ(w->regenFlags[0], 0);
}

TEST_F(WallMainSettingTest, LightChangesMarkWhatTheirGroupAffects)
{
    // The flags are the indices in regenFlags that must be raised. The list is a minimum: other
    // raised flags do not fail a case, and a false everyPartRebuilt asserts nothing about the
    // parts.
    struct Case {
        const char* name;
        void (*edit)(subwall_mainSetting&);
        bool everyPartRebuilt;
        std::vector<int> flags;
    };
    const Case cases[] = {
        {"cover", [](subwall_mainSetting& m) { m.protection_Layer_Thickness = 0.03f; }, true, {0}},
        // Grades and the seismic class change the anchorage of every bar, as the cover does.
        {"steel grade", [](subwall_mainSetting& m) { m.rebar_Intensity = 3; }, true, {0}},
        {"seismic class", [](subwall_mainSetting& m) { m.anti_Earthquake_Level = 2; }, true, {0}},
        {"concrete grade", [](subwall_mainSetting& m) { m.concrete_Intensity = 4; }, true, {0}},
        {"weight reduction", [](subwall_mainSetting& m) { m.weightReduceUpSpace = 0.2f; }, true, {0}},
        {"lifting", [](subwall_mainSetting& m) { m.hoistingCount = 3; }, false, {0, 1}},
        {"piercings", [](subwall_mainSetting& m) { m.pierceRadius = 0.01f; }, false, {0, 2}},
        {"braces", [](subwall_mainSetting& m) { m.bracePartSpacing = 1.2f; }, false, {0, 3}},
        {"connectors", [](subwall_mainSetting& m) { m.conPartSpacing = 0.3f; }, false, {0, 4}},
        {"link bolts", [](subwall_mainSetting& m) { m.leftLinkBolt_Space = 0.5f; }, false, {0, 5}},
        {"limiter", [](subwall_mainSetting& m) { m.createPositionLimter = 1; }, false, {0, 9}},
        {"key-hole switch", [](subwall_mainSetting& m) { m.createKeyHole_left = 1; }, false, {0, 8}},
        {"bottom joint", [](subwall_mainSetting& m) { m.onsiteHeight_bottom_main = 0.03f; }, false, {0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        // Each case gets a new wall, so marks and settings of the case before cannot leak into it.
        auto w = windowWall();
        // Kept as a bare address for an identity check only. A new layout would put another object
        // at the front of the list, even with equal lengths.
        const WallSegment* firstSegment = w->segments.front().get();
        settle(*w);
        // Emptied so that the count of one below belongs to this case alone.
        stack->clear();
        subwall_mainSetting changed = *w->mainSetting;
        c.edit(changed);
        UndoBase* group = nullptr;
        w->applyMainSetting(changed, group, true);
        ASSERT_NE(group, nullptr) << c.name;
        EXPECT_EQ(stack->activeRecords().size(), 1u) << c.name;
        EXPECT_TRUE(w->mainSetting->equals(changed)) << c.name;
        // The light way keeps the segments it has.
        EXPECT_EQ(w->segments.front().get(), firstSegment) << c.name;
        for (int f : c.flags)
            EXPECT_EQ(w->regenFlags[size_t(f)], 1) << c.name << " flag " << f;
        if (c.everyPartRebuilt) {
            EXPECT_EQ(partsMarkedForRebuild(*w), livePartCount(*w)) << c.name;
        }
        stack->undo();
        EXPECT_FALSE(w->mainSetting->equals(changed)) << c.name;
    }
}

TEST_F(WallMainSettingTest, TheWidthResizesTheThicknessTheFullWay)
{
    auto w = windowWall();
    // Taken before the edit, so the comparison after undo covers everything the record saves, not
    // just the thickness.
    const std::string before = walledit::wallRecord(*w);
    subwall_mainSetting changed = *w->mainSetting;
    changed.mainComponentWidth = 0.25f;
    UndoBase* group = nullptr;
    w->applyMainSetting(changed, group, true);
    EXPECT_FLOAT_EQ(w->thickness(), 0.25f);
    ASSERT_NE(group, nullptr);
    // The layout text first, then the record, both in the group.
    EXPECT_GE(group->children.size(), 2u);
    stack->undo();
    EXPECT_FLOAT_EQ(w->thickness(), 0.2f);
    EXPECT_EQ(walledit::wallRecord(*w), before);
}

TEST_F(WallMainSettingTest, TheInsulationFollowsItsSwitch)
{
    auto w = windowWall();
    ASSERT_EQ(w->insulationPart, nullptr);
    subwall_mainSetting changed = *w->mainSetting;
    changed.haveWarmComponent = 1;
    UndoBase* group = nullptr;
    w->applyMainSetting(changed, group, true);
    ASSERT_NE(w->insulationPart, nullptr);
    EXPECT_FALSE(w->insulationPart->isRemoved());
    stack->undo();
    // Undo must take the part away entirely; one merely flagged as removed would fail here. Redo
    // only has to supply a part, not the same object.
    EXPECT_EQ(w->insulationPart, nullptr);
    stack->redo();
    EXPECT_NE(w->insulationPart, nullptr);
}

TEST_F(WallMainSettingTest, NonLoadBearingTypeSwitchesThePlatesOffAndUndoes)
{
    auto w = windowWall();
    // Written straight into the record, with no undo entry, and before the snapshot. Undo
    // therefore has to bring back 1, 1, 0, 0.
    w->mainSetting->haveWindowPlate = {1, 1, 0, 0};
    const std::string before = walledit::wallRecord(*w);
    subwall_mainSetting changed = *w->mainSetting;
    changed.wallPrefabType = 2;
    UndoBase* group = nullptr;
    w->applyMainSetting(changed, group, true);
    EXPECT_EQ(w->mainSetting->wallPrefabType, 2);
    // The record passed in still had the first two plates on, so it is applyMainSetting that
    // clears them for type 2.
    EXPECT_EQ(w->mainSetting->haveWindowPlate, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    stack->undo();
    EXPECT_EQ(w->mainSetting->wallPrefabType, 0);
    EXPECT_EQ(walledit::wallRecord(*w), before);
}

TEST_F(WallMainSettingTest, BackFromNonLoadBearingClampsTheOpeningsAgain)
{
    auto w = windowWall();
    UndoBase* group = nullptr;
    subwall_mainSetting toTwo = *w->mainSetting;
    toTwo.wallPrefabType = 2;
    w->applyMainSetting(toTwo, group, true);
    // Reset so that the second change starts a group of its own instead of joining the first.
    group = nullptr;
    subwall_mainSetting toZero = *w->mainSetting;
    toZero.wallPrefabType = 0;
    w->applyMainSetting(toZero, group, true);
    EXPECT_EQ(w->mainSetting->wallPrefabType, 0);
    size_t openings = 0;
    for (const auto& s : w->segments)
        if (const SegmentOpening* o = s->firstOpening()) {
            ++openings;
            EXPECT_GE(o->x1 - o->x0, 0.001f);
            // A segment with an opening is exactly as wide as that opening: a window from 2 to 3
            // needs a segment of length 1.
            EXPECT_NEAR(s->length, o->x1 - o->x0, 1e-5f);
        }
    EXPECT_EQ(openings, 1u);
}

// A dimension item whose end moved by `delta` along x (or up, batch z = -y).
std::unique_ptr<DimItem> movedDimension(const VORN::Vector3& a, const VORN::Vector3& b)
{
    auto dim = std::make_unique<DimItem>(nullptr, nullptr);
    dim->start = a;
    dim->end = b;
    return dim;
}

TEST_F(WallMainSettingTest, SeededScriptUndoesToTheFirstRecordAndRedoesToTheLast)
{
    auto w = windowWall();
    const std::string first = walledit::wallRecord(*w);
    // The fixed seed gives the same script on every platform, because the standard defines this
    // generator's output. Plain remainders keep that property; the library's distributions may
    // differ between implementations.
    std::mt19937 random(71);
    size_t edits = 0;
    for (int step = 0; step < 24; ++step) {
        UndoBase* group = nullptr;
        // Copied anew at each step, so the changes build up on one another.
        subwall_mainSetting m = *w->mainSetting;
        switch (random() % 7) {
        case 0: m.protection_Layer_Thickness = 0.015f + 0.005f * float(random() % 4); break;
        case 1: m.rebar_Intensity = int32_t(random() % 4); break;
        case 2: m.mainComponentWidth = 0.18f + 0.02f * float(random() % 4); break;
        case 3: m.haveWarmComponent = uint8_t(random() % 2); break;
        case 4: m.onsiteHeight_upper_main = 0.1f + 0.02f * float(random() % 4); break;
        case 5: m.wallPrefabType = int32_t(random() % 3); break;
        default: {
            // The cast to int comes before the subtraction, as an unsigned 0 minus 2 would wrap
            // round. Draws 0 to 4 give -0.2 to 0.2.
            const float delta = 0.1f * float(int(random() % 5) - 2);
            if (delta == 0.0f)
                continue;
            const float L = w->length();
            // The end is passed already moved: with a length of 6 and a draw of 4, it lies at 6.2
            // and the delta is 0.2.
            auto dim = movedDimension({0, 0, 0.3f}, {L + delta, 0, 0.3f});
            const size_t before = stack->activeRecords().size();
            w->onBoundaryDimDragged(false, delta, {delta, 0, 0}, dim.get());
            edits += stack->activeRecords().size() - before;
            // Continues the outer loop, so a drag step skips applyMainSetting below.
            continue;
        }
        }
        const size_t before = stack->activeRecords().size();
        w->applyMainSetting(m, group, true);
        // Adds the growth of the stack rather than one, since a step may draw the value already
        // set and record nothing. The undo and redo loops need the exact number.
        edits += stack->activeRecords().size() - before;
    }
    // Guards against a script that changed next to nothing and would pass trivially.
    ASSERT_GT(edits, 5u);
    const std::string last = walledit::wallRecord(*w);
    for (size_t i = 0; i < edits; ++i)
        stack->undo();
    EXPECT_EQ(walledit::wallRecord(*w), first);
    for (size_t i = 0; i < edits; ++i)
        stack->redo();
    EXPECT_EQ(walledit::wallRecord(*w), last);
}

}  // namespace
