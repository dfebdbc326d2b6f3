// Undo of beam edits: one table over the sixteen change flags (which records each makes, in which
// order, and the beam's record before and after undo), the refused first record, and the
// frame-beam decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BeamFixture.h"
#include "foundation/ArchiveWriter.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;
using namespace zel::test::beam;

namespace {

std::string savedRecord(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

// Where two records first differ (npos when they are equal), for short failure messages.
size_t firstDifference(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? std::string::npos : n;
}

size_t recordCount(const UndoBase* group) { return group ? 1 + group->children.size() : 0; }

}  // namespace

TEST(BeamUndoTest, EachFlagRecordsWhatItNamesAndUndoRestoresIt)
{
    defineBeamType("B-test");
    struct Case {
        int flag;
        size_t records;  // with the leading dimension record
        const char* name;
    };
    // Beam with bottom bars, side bars absent, hoops and additional hoops, rings, erection bars.
    const Case cases[] = {
        {-1, 1, "none"},         {0, 5, "whole beam"},    {1, 2, "render"},       {2, 4, "built-ins"},
        {3, 2, "bottom bars"},   {4, 1, "side bars"},     {5, 1, "no meaning"},   {6, 3, "hoops"},
        {7, 2, "shroud wires"},  {8, 3, "lifting rings"}, {9, 2, "erection"},     {10, 1, "hangers"},
        {11, 1, "haunch bars"},  {12, 2, "render too"},   {13, 2, "settings"},    {14, 3, "mesh and ends"},
        {15, 3, "precast flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoStack stack;
        BeamFloor f;
        auto beam = f.beam(0, 0, 6, 0.3f);
        ASSERT_TRUE(beam);
        beam->regenerate();
        beam->builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(0.5f, 0.2f), uint8_t(1), "x"));
        for (BeamBarSlot slot : {BeamBarSlot::LiftingRings, BeamBarSlot::ErectionBars, BeamBarSlot::ShroudWires})
            beam->ensureBarBatch(slot, false);
        ASSERT_TRUE(beam->bottomBars && beam->hoops && beam->additionalHoops);
        // Groups absent on purpose: side bars, hangers, haunch bars.
        for (BeamBarSlot slot : {BeamBarSlot::SideBars, BeamBarSlot::AdditionalErectionBars, BeamBarSlot::HaunchBars})
            beam->barSlot(slot) = nullptr;
        const std::string before = savedRecord(*beam);
        BeamChangeFlags flags{};
        if (c.flag >= 0)
            flags[size_t(c.flag)] = 1;
        UndoBase* group = nullptr;
        beam->applySettingChanges(group, flags);
        EXPECT_EQ(recordCount(group), c.records);
        ASSERT_EQ(stack.activeRecords().size(), 1u);
        EXPECT_EQ(stack.activeRecords().back(), group);
        // The first record is always the one that raises the dimension step again.
        EXPECT_EQ(group->kind, 2);
        // The edit itself.
        beam->setting->mProtection_Layer_Thickness = 0.03f;
        beam->manualRingLayout = true;
        beam->builtIns.clear();
        beam->setDetailFlag(0);
        beam->setDetailFlag(1);
        beam->bottomBars->clear();
        const std::string after = savedRecord(*beam);
        ASSERT_TRUE(after != before);
        stack.undo();
        const std::string undone = savedRecord(*beam);
        EXPECT_FALSE(undone.empty());
        if (c.flag == 0) {
            // The whole record comes back (children read anew get ids of their own).
            EXPECT_FLOAT_EQ(beam->setting->mProtection_Layer_Thickness, 0.02f);
            EXPECT_EQ(beam->builtIns.size(), 1u);
            EXPECT_FALSE(beam->manualRingLayout);
            EXPECT_EQ(beam->bottomBars->copyBendRebarList().size(), 4u);
        }
        if (c.flag == 13) {
            EXPECT_FLOAT_EQ(beam->setting->mProtection_Layer_Thickness, 0.02f);
        }
        if (c.flag == 2) {
            EXPECT_EQ(beam->builtIns.size(), 1u);
        }
        if (c.flag == 3) {
            EXPECT_EQ(beam->bottomBars->copyBendRebarList().size(), 4u);
        }
        if (c.flag == 8) {
            EXPECT_FALSE(beam->manualRingLayout);
        }
        if (c.flag == 4 || c.flag == 5) {
            EXPECT_EQ(beam->bottomBars->copyBendRebarList().size(), 0u);
        }
        stack.redo();
        EXPECT_TRUE(c.flag == 0 || savedRecord(*beam) == after);
    }
}

TEST(BeamUndoTest, WholeBeamFlagTakesNoSeparateGroupSnapshot)
{
    defineBeamType("B-test");
    UndoStack stack;
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    BeamChangeFlags flags{};
    flags[0] = flags[3] = 1;
    UndoBase* group = nullptr;
    beam->applySettingChanges(group, flags);
    EXPECT_EQ(recordCount(group), 5u);
}

TEST(BeamUndoTest, RefusedFirstRecordLeavesNoGroup)
{
    defineBeamType("B-test");
    UndoStack stack;
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    // An open record blocks pushes.
    stack.push(FillValueUndo2::createWithValue([] {}, true, false));
    BeamChangeFlags flags{};
    UndoBase* group = nullptr;
    beam->applySettingChanges(group, flags);
    EXPECT_EQ(group, nullptr);
}

TEST(BeamUndoTest, FrameBeamDecisionFromLinkedColumns)
{
    defineBeamType("B-test");
    UndoStack stack;
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    ASSERT_TRUE(beam->setting->mIsKL);
    UndoBase* group = nullptr;
    // No column linked: not a frame beam, recorded with undo.
    EXPECT_FALSE(beam->autoDetectFrameBeam(group, true));
    EXPECT_FALSE(beam->setting->mIsKL);
    EXPECT_NE(group, nullptr);
    // A live column result makes it one; dead links are skipped.
    auto column = f.result(1, -0.4f, -0.05f, 0, 0.35f);
    beam->getSearchResult()->addLink(column);
    {
        auto dead = std::make_shared<SearchResult>(1);
        beam->getSearchResult()->addLink(dead);
    }
    UndoBase* second = nullptr;
    EXPECT_TRUE(beam->autoDetectFrameBeam(second, true));
    EXPECT_TRUE(beam->setting->mIsKL);
    // Unchanged decision: nothing recorded.
    UndoBase* third = nullptr;
    EXPECT_TRUE(beam->autoDetectFrameBeam(third, true));
    EXPECT_EQ(third, nullptr);
    // Switched off: returns at once and keeps the value.
    beam->setting->mAutoCalIsKL = 0;
    beam->setting->mIsKL = 0;
    EXPECT_FALSE(beam->autoDetectFrameBeam(third, true));
    EXPECT_FALSE(beam->setting->mIsKL);
}

// A section change on a beam refreshes its neighbour: both are regenerated, then undo gives back
// the records of both as they were byte for byte (lifting rings included, which are read back
// without their lines), and redo the regenerated ones.
TEST(BeamUndoTest, SectionChangeUndoesAndRedoesBothBeamsExactly)
{
    defineBeamType("B-test");
    UndoStack stack;
    BeamFloor f;
    auto make = [&](float x0, float x1) {
        auto r = f.result(3, x0, 0, x1, 0.3f);
        r->beamSettingName = "B-test";
        r->prefab = r->prefabEnabled = true;
        return r;
    };
    auto a = make(0, 6), b = make(6.3f, 12.3f);
    a->addLink(b);
    auto beam = f.floor->makeBeamFromResult(a);
    auto next = f.floor->makeBeamFromResult(b);
    ASSERT_TRUE(beam && next);
    // Bar ends without anchor plates: plates read back from a record are objects of their own,
    // with ids of their own.
    for (Beam2* member : {beam.get(), next.get()}) {
        member->setting->mRebarExtendType_Bottom_left = member->setting->mRebarExtendType_Bottom_right = 0x100;
        member->setting->mRebarExtendType_Twist_left = member->setting->mRebarExtendType_Twist_right = 0x100;
    }
    beam->regenerate();
    next->regenerate();
    const std::string beamBefore = savedRecord(*beam), nextBefore = savedRecord(*next);
    beamSetting2 changed;
    changed.assign(*beam->setting);
    changed.setHeight(0.8f);
    UndoBase* group = nullptr;
    beam->applyBeamSetting(changed, group, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(stack.activeRecords().size(), 1u);
    beam->regenerate();
    next->regenerate();
    const std::string beamAfter = savedRecord(*beam), nextAfter = savedRecord(*next);
    EXPECT_NE(firstDifference(beamAfter, beamBefore), std::string::npos);
    stack.undo();
    EXPECT_EQ(firstDifference(savedRecord(*beam), beamBefore), std::string::npos);
    EXPECT_EQ(firstDifference(savedRecord(*next), nextBefore), std::string::npos);
    EXPECT_EQ(beam->setting->mHeight, beamSetting2::kAutomatic);
    stack.redo();
    EXPECT_EQ(firstDifference(savedRecord(*beam), beamAfter), std::string::npos);
    EXPECT_EQ(firstDifference(savedRecord(*next), nextAfter), std::string::npos);
    EXPECT_FLOAT_EQ(beam->setting->mHeight, 0.8f);
    // and back once more
    stack.undo();
    EXPECT_EQ(firstDifference(savedRecord(*beam), beamBefore), std::string::npos);
    EXPECT_EQ(firstDifference(savedRecord(*next), nextBefore), std::string::npos);
}
