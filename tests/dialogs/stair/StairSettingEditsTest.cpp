// The stair panel's model side: the flights and stairs a selection reaches, settings applied to
// every selected stair or flight in one undo step (a following flight reaching its leader's
// record), refused values, the step table's row edits and the caption of a flight's block.
#include <gtest/gtest.h>

#include "dialogs/StairSettingEdits.h"
#include "model/BaseObject.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"
#include "stair/Stair.h"
#include "stair/StairSettingRules.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

using namespace zel;

namespace {

std::shared_ptr<Stair> twoFlightStair(float height = 3.0f)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    EXPECT_TRUE(s.setTotalHeight(height));
    stair->applySetting(s);
    stair->regenerateFromSetting();
    return stair;
}

// The typed diameter through the box's rule, as the panel's edit does.
std::function<bool(subStairSetting&, const stairSetting*)> typedInto(const char* group, const char* box, int typed)
{
    const StairFloatRule* rule = findStairFloatRule(group, box);
    EXPECT_NE(rule, nullptr);
    const float value = stairInputValue(stairRuleUnit(*rule), float(typed));
    return [rule, value](subStairSetting& s, const stairSetting* owner) { return setFlightFloat(s, *rule, value, owner); };
}

}  // namespace

TEST(StairSettingEdits, SelectionReachesStairsAndFlights)
{
    UndoStack undo;
    auto a = twoFlightStair(), b = twoFlightStair();
    const auto aFlights = a->collectFlights(false);
    ASSERT_EQ(aFlights.size(), 2u);
    const auto landings = b->collectPlatforms(false);
    ASSERT_FALSE(landings.empty());
    std::vector<std::shared_ptr<BaseObject>> picked = {
        a, aFlights[0]->shared_from_this(), landings[0]->shared_from_this()};
    const auto flights = collectFlightsOf(picked);
    ASSERT_EQ(flights.size(), 4u);  // both of a's (the picked one only once), both of b's
    EXPECT_EQ(flights[0].get(), aFlights[0]);
    const auto stairs = collectStairsOf(picked);
    ASSERT_EQ(stairs.size(), 2u);
    EXPECT_EQ(stairs[0], a);
    EXPECT_EQ(stairs[1], b);
}

TEST(StairSettingEdits, TypedKeyHoleDiameterReachesEveryFlightInOneUndoStep)
{
    UndoStack undo;
    auto a = twoFlightStair(), b = twoFlightStair();
    const auto flights = collectFlightsOf({a, b});
    ASSERT_EQ(flights.size(), 4u);
    for (const auto& f : flights)
        f->getActiveSetting()->mEditBoxKeyHoleRadius = 0.03f;
    UndoBase* group = nullptr;
    EXPECT_FALSE(applyFlightSetting(flights, group, typedInto("pouSetting", "mEditBoxKeyHoleRadius", 50)));
    for (const auto& f : flights)
        EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius, 0.025f);
    EXPECT_EQ(undo.activeRecords().size(), 1u);
    undo.undo();
    for (const auto& f : flights)
        EXPECT_FLOAT_EQ(f->getActiveSetting()->mEditBoxKeyHoleRadius, 0.03f);
    // 12 gives the radius 0.006, below every flight's bound: refused, nothing recorded.
    UndoBase* second = nullptr;
    const size_t steps = undo.activeRecords().size();
    EXPECT_TRUE(applyFlightSetting(flights, second, typedInto("pouSetting", "mEditBoxKeyHoleRadius", 12)));
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(undo.activeRecords().size(), steps);
}

TEST(StairSettingEdits, AFollowingFlightChangesItsLeader)
{
    UndoStack undo;
    auto stair = twoFlightStair();
    const auto flights = stair->collectFlights(false);
    ASSERT_EQ(flights.size(), 2u);
    // Every flight follows the first flight of its index: with one piece per flight each leads
    // itself. Make the second share the first's record.
    subStairStair* follower = flights[0];
    subStairStair* leader = flights[1];
    follower->ownSetting = leader->getActiveSetting();
    follower->settingLink = 1;
    ASSERT_EQ(follower->getActiveSetting(), leader->getActiveSetting());
    UndoBase* group = nullptr;
    auto f = std::static_pointer_cast<subStairStair>(follower->shared_from_this());
    EXPECT_FALSE(applyFlightSetting({f}, group, typedInto("", "mTopHooping_Space", 250)));
    EXPECT_FLOAT_EQ(leader->getActiveSetting()->mTopHooping_Space, 0.25f);
    undo.undo();
    EXPECT_FLOAT_EQ(leader->getActiveSetting()->mTopHooping_Space, 0.15f);
}

// Two pieces of one flight, the second following the first through its setting link: they share
// one record, so an edit of the follower is an edit of the whole flight. Both pieces are rebuilt
// after it and after its undo.
TEST(StairSettingEdits, AFollowingPieceEditsItsFlightAndBothPiecesAreRebuilt)
{
    UndoStack undo;
    auto stair = twoFlightStair();
    const auto flights = stair->collectFlights(false);
    ASSERT_EQ(flights.size(), 2u);
    subStairStair* leader = flights[0];
    subStairStair* follower = flights[1];
    follower->flightIndex = leader->flightIndex;
    follower->setSettingLink(1);
    ASSERT_EQ(follower->getActiveSetting(), leader->getActiveSetting());
    const float before = leader->getActiveSetting()->mTopHooping_Space;
    for (subStairStair* piece : {leader, follower})
        piece->flightBarsDirty = 0;
    UndoBase* group = nullptr;
    auto f = std::static_pointer_cast<subStairStair>(follower->shared_from_this());
    EXPECT_FALSE(applyFlightSetting({f}, group, typedInto("", "mTopHooping_Space", 250)));
    EXPECT_FLOAT_EQ(leader->getActiveSetting()->mTopHooping_Space, 0.25f);
    EXPECT_EQ(follower->getActiveSetting(), leader->getActiveSetting()) << "the follower still follows";
    for (subStairStair* piece : {leader, follower}) {
        EXPECT_EQ(piece->flightBarsDirty, 1);
        piece->flightBarsDirty = 0;
    }
    undo.undo();
    EXPECT_FLOAT_EQ(leader->getActiveSetting()->mTopHooping_Space, before);
    for (subStairStair* piece : {leader, follower})
        EXPECT_EQ(piece->flightBarsDirty, 1);
}

TEST(StairSettingEdits, StairValuesAndTheStepTableInOneStep)
{
    UndoStack undo;
    auto a = twoFlightStair(3.0f), b = twoFlightStair(3.3f);
    b->setting.shaftGap = 0.09f;  // b refuses a well narrower than its gap
    UndoBase* group = nullptr;
    const StairFloatRule* width = findStairFloatRule("", "mEditBoxShaftWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_TRUE(applyStairSetting({a, b}, group, [&](stairSetting& s) { return setStairFloat(s, *width, 0.06f); }));
    EXPECT_FLOAT_EQ(a->getSetting().shaftWidth, 0.06f);
    EXPECT_FLOAT_EQ(b->getSetting().shaftWidth, 0.1f);
    // The step table applied to both stairs: one step, the height the sum of count x riser.
    std::vector<StepTableBlock> table = {{{0.26f, 0.15f, 10}}, {{0.26f, 0.15f, 9}, {0.26f, 0.0f, 3}}};
    const std::vector<StepCompList> rows = validStepRows(table);
    ASSERT_EQ(rows[1].size(), 1u);  // the row without a riser is left out when applying
    UndoBase* steps = nullptr;
    const size_t before = undo.activeRecords().size();
    EXPECT_FALSE(applyStairSetting({a, b}, steps, [&](stairSetting& s) { return s.setSteps(rows); }));
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    for (const auto& s : {a, b})
        EXPECT_NEAR(s->getSetting().height, 19 * 0.15f, 1e-5f);
    undo.undo();
    EXPECT_FLOAT_EQ(b->getSetting().height, 3.3f);
}

TEST(StairSettingEdits, StepTableRows)
{
    std::vector<StepTableBlock> table = {{}, {{0.28f, 0.17f, 5}}};
    addStepTableRow(table, 0);
    addStepTableRow(table, 1);
    addStepTableRow(table, 7);  // no such block
    ASSERT_EQ(table[0].size(), 1u);
    EXPECT_FLOAT_EQ(table[0][0].width, 0.26f);
    EXPECT_FLOAT_EQ(table[0][0].height, 0.16f);
    EXPECT_EQ(table[0][0].count, 1);
    ASSERT_EQ(table[1].size(), 2u);
    EXPECT_FLOAT_EQ(table[1][1].width, 0.28f);
    EXPECT_FLOAT_EQ(table[1][1].height, 0.17f);
    EXPECT_EQ(table[1][1].count, 1);
    // A block whose rows are all invalid ("0*150*10") gets the default row, not a copy of an
    // invalid one; otherwise the last valid row is copied past the invalid ones after it.
    std::vector<StepTableBlock> invalid = {{{0.0f, 0.15f, 10}}, {{0.3f, 0.18f, 4}, {0.0f, 0.15f, 10}}};
    addStepTableRow(invalid, 0);
    addStepTableRow(invalid, 1);
    ASSERT_EQ(invalid[0].size(), 2u);
    EXPECT_FLOAT_EQ(invalid[0][1].width, 0.26f);
    EXPECT_FLOAT_EQ(invalid[0][1].height, 0.16f);
    EXPECT_EQ(invalid[0][1].count, 1);
    ASSERT_EQ(invalid[1].size(), 3u);
    EXPECT_FLOAT_EQ(invalid[1][2].width, 0.3f);
    EXPECT_FLOAT_EQ(invalid[1][2].height, 0.18f);
    // Rows A (valid), B (count 0), C (valid): B's delete button removes B itself.
    std::vector<StepTableBlock> abc = {{{0.26f, 0.15f, 3}, {0.26f, 0.15f, 0}, {0.3f, 0.16f, 2}}};
    deleteStepTableRow(abc, 0, 1);
    ASSERT_EQ(abc[0].size(), 2u);
    EXPECT_FLOAT_EQ(abc[0][1].width, 0.3f);
    deleteStepTableRow(abc, 0, 5);
    EXPECT_EQ(abc[0].size(), 2u);
    // The row test: 1 mm passes, 0 and a zero count do not.
    EXPECT_TRUE(isValidStepRow({0.001001f, 0.15f, 1}));
    EXPECT_FALSE(isValidStepRow({0.0f, 0.15f, 1}));
    EXPECT_FALSE(isValidStepRow({0.26f, 0.15f, 0}));
}

TEST(StairSettingEdits, BlockCaption)
{
    stairSetting s;
    s.steps = {StepCompList{{0.26f, 0.15f, 10}}, StepCompList{{0.26f, 0.15f, 10}}};
    s.bottomPlatformLength = 1.2f;
    s.topPlatformLength = 1.0f;
    EXPECT_EQ(stepBlockCaption(s, 0), "梯板(1) 长*宽*高 4540*1430*1500");
    EXPECT_EQ(stepBlockCaption(s, 1), "梯板(2) 长*宽*高 4540*1430*1500");
    // The well's offset widens the even flights and narrows the odd ones.
    s.shaftOffset = 0.1f;
    EXPECT_EQ(stepBlockCaption(s, 0), "梯板(1) 长*宽*高 4540*1530*1500");
    EXPECT_EQ(stepBlockCaption(s, 1), "梯板(2) 长*宽*高 4540*1330*1500");
}
