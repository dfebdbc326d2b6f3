// Free wall bars, beam notches and the wall flips: prompts, typed options, one undo step per edit.
#include "WallCommandFixture.h"

#include "commands/Command_Wall3D_AddRebar.h"
#include "commands/Command_Wall3D_AutoBeamBrake.h"
#include "rebar/RebarBatch.h"
#include "wallpart/subwall_base.h"

using namespace zel;
using walltest::V;
using walltest::WallCommandTest;

namespace {

// The accessors return the manager's own command objects, so tests can read the current step and
// settings. Tests that change a bar kind, diameter or clearance set it back by hand at the end.
class WallEditCommandTest : public WallCommandTest {
protected:
    Command_Wall3D_AddRebar& addRebar()
    {
        return *dynamic_cast<Command_Wall3D_AddRebar*>(manager->findCommand("Wall3D_AddRebar"));
    }
    Command_Wall3D_AutoBeamBrake& notches()
    {
        return *dynamic_cast<Command_Wall3D_AutoBeamBrake*>(manager->findCommand("Wall3D_AutoBeamBrake"));
    }
    // A null group counts as zero bars, so a test can ask before a group exists.
    size_t liveBarCount(const RebarBatch* group) const
    {
        size_t n = 0;
        if (group)
            for (const auto& bar : group->copyRebarList(true))
                n += bar && !bar->removed ? 1 : 0;
        return n;
    }
    // The wall's placement and part order, to compare before and after.
    std::string wallState() const
    {
        // Values are rounded to four decimals, 0.1 mm for lengths, so that small float errors from
        // turning a wall there and back do not make two equal states differ.
        std::string out;
        const V p = wall->getPosition();
        const VORN::Quaternion q = wall->getOrientation();
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
            out += std::to_string(std::round(f * 1e4f) / 1e4f) + " ";
        // Parts are written in their order along the wall, with an "o" for an opening, so a
        // mirrored wall reads differently even when its position is the same.
        for (const auto& s : wall->segments)
            out += std::to_string(std::round(s->length * 1e4f) / 1e4f) + (s->hasOpening() ? "o " : " ");
        return out;
    }
};

}  // namespace

TEST_F(WallEditCommandTest, FreeBarPromptDiameterAndBarsOnPiers)
{
    type("war");
    EXPECT_EQ(host.prompts.back(), "请点击" + addRebar().prompts[1] + "（当前直径 ： 8 ）");
    console.lines.clear();
    type("");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    // The diameter is asked for in step 3. Zero is refused and the step stays; 12 is taken and
    // leads back to step 1, where the wall is clicked.
    type("d");
    EXPECT_EQ(addRebar().step, 3);
    type("0");
    EXPECT_EQ(addRebar().step, 3);
    type("12");
    EXPECT_EQ(addRebar().step, 1);
    EXPECT_EQ(host.prompts.back(), "请点击" + addRebar().prompts[1] + "（当前直径 ： 12 ）");
    clickFace(1.0f, 1.4f);
    EXPECT_GT(liveBarCount(wall->barGroupCH), 0u);
    EXPECT_EQ(undoCount(), 1u);
    type("v");
    clickFace(2.0f, 1.4f);
    EXPECT_GT(liveBarCount(wall->barGroupCV), 0u);
    type("eh");
    EXPECT_EQ(liveBarCount(wall->barGroupCH), 0u);
    // The three steps are the two clicks and the removal of the horizontal bars; changing the
    // diameter or the direction records none.
    EXPECT_EQ(undoCount(), 3u);
    undo.undo();
    EXPECT_GT(liveBarCount(wall->barGroupCH), 0u);
    manager->cancelAll();
    // The field is in metres while the prompt shows millimetres: 0.008 is the 8 of the first
    // prompt.
    addRebar().barDiameter = 0.008f;
    addRebar().barKind = 0;
}

TEST_F(WallEditCommandTest, AClickInADoorIsNoPier)
{
    // The door spans x from 1.0 to 1.9 m and reaches up to 2.1 m, so the click at (1.4, 1.0) falls
    // inside it.
    wall->addOpening(wall->clampOpening({1.0f, 2.1f, 1.9f, 0.0f, 0}, 0));
    wall->rebuildParts(false);
    type("war");
    console.lines.clear();
    clickFace(1.4f, 1.0f);
    EXPECT_TRUE(printedLevel("只能在窗间墙上添加，请在窗间墙上点击", 3));
    EXPECT_EQ(liveBarCount(wall->barGroupCH), 0u);
    manager->cancelAll();
}

TEST_F(WallEditCommandTest, TieBoxesDrawnEitherWayTakeTheSameTies)
{
    // Horizontal and vertical added bars cross at the wall's tie positions.
    wall->addStraightBarPair(VORN::Vector2(1.0f, 1.0f), false, 0.004f);
    wall->addStraightBarPair(VORN::Vector2(1.5f, 1.0f), true, 0.004f);
    wall->addStraightBarPair(VORN::Vector2(2.5f, 1.0f), true, 0.004f);
    // With no tie positions on offer no box could add a tie, and the comparison would prove
    // nothing.
    const auto offered = wall->shroudingCandidates();
    if (!offered || offered->empty())
        GTEST_SKIP() << "the wall offers no tie positions";
    size_t firstCount = 0;
    for (int order = 0; order < 2; ++order) {
        select({wall});
        type("war");
        type("s");
        EXPECT_EQ(host.prompts.back().rfind("请框选", 0), 0u);
        const size_t before = liveBarCount(wall->barGroupCS);
        // Both passes use the same two corners in opposite order. The box from (1.2, 0.5) to (2.0,
        // 1.5) holds the crossing at x = 1.5 and leaves out the one at x = 2.5.
        if (order == 0) {
            clickFace(1.2f, 0.5f);
            clickFace(2.0f, 1.5f);
        } else {
            clickFace(2.0f, 1.5f);
            clickFace(1.2f, 0.5f);
        }
        EXPECT_EQ(addRebar().step, 1);
        const size_t added = liveBarCount(wall->barGroupCS) - before;
        if (order == 0)
            firstCount = added;
        else
            EXPECT_EQ(added, firstCount);
        manager->cancelAll();
        // One undo takes back all the ties of a box, so the second pass starts from the same wall
        // as the first.
        undo.undo();
        EXPECT_EQ(liveBarCount(wall->barGroupCS), before);
    }
    // Two passes that add nothing would also agree, so the count must not be zero.
    EXPECT_GT(firstCount, 0u);
    addRebar().barKind = 0;
}

TEST_F(WallEditCommandTest, NotchClearancePromptsAndRefusals)
{
    type("wbb");
    EXPECT_EQ(host.prompts.back(),
              "空格自动添加 （ 当前预留槽口宽20 ，深 20 )，或者 [ 更改槽口每边预留宽度( W ) / 更改槽口深度预留( H ) ]  ");
    type("w");
    EXPECT_EQ(host.prompts.back(), "（ 当前预留宽 20 ) ： ");
    type("30");
    EXPECT_EQ(notches().step, 1);
    EXPECT_NE(host.prompts.back().find("当前预留槽口宽30"), std::string::npos);
    type("h");
    EXPECT_EQ(notches().step, 3);
    console.lines.clear();
    // Unlike in the free bar command, empty input here is no error: it keeps the current depth and
    // goes back to step 1.
    type("");
    EXPECT_EQ(notches().step, 1);
    EXPECT_FALSE(printed("参数错误，请重新输入......"));
    type("h");
    EXPECT_FALSE(notches().acceptsInput("abc"));
    // Both numbers are outside the accepted range: the command stays in step 3 and the depth
    // remains 20.
    for (const char* bad : {"600", "-5"}) {
        console.lines.clear();
        type(bad);
        EXPECT_TRUE(printed("参数错误，请重新输入......")) << bad;
        EXPECT_EQ(notches().step, 3);
    }
    EXPECT_EQ(notches().depthClearance, 20);
    type("");
    // No beam rests on the wall: the count is printed, one undo step, the wall unchanged.
    console.lines.clear();
    // The empty input before this one only left the depth step; this one, given in step 1, runs
    // the command.
    type("");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(printedLevel(" 共处理了  1  个墙体", 3));
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_TRUE(wall->openingOutlines.empty());
    notches().sideClearance = 20;
}

TEST_F(WallEditCommandTest, FlipTwiceIsTheIdentityAndLeftRightKeepsThePlacement)
{
    // The opening lies off the middle of the 3 m wall, so mirroring it along the length changes
    // the order of the part lengths.
    wall->addOpening(wall->clampOpening({0.5f, 2.1f, 1.2f, 0.0f, 0}, 0));
    wall->rebuildParts(false);
    const std::string before = wallState();
    type("wf");
    type("n");
    EXPECT_TRUE(printedLevel(" 已翻转  1  个墙体的内外", 3));
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_NE(wallState(), before);
    select({wall});
    type("wf");
    // Empty input does the same flip as "n", so this second run must bring back the starting
    // state.
    type("");
    EXPECT_EQ(wallState(), before);
    EXPECT_EQ(undoCount(), 2u);
    undo.undo();
    // Each flip is its own step: the first undo leaves the wall flipped once, the second restores
    // it.
    EXPECT_NE(wallState(), before);
    undo.undo();
    EXPECT_EQ(wallState(), before);

    const V position = wall->getPosition();
    select({wall});
    type("wf");
    EXPECT_FALSE(manager->activeCommand()->acceptsInput("x"));
    type("l");
    EXPECT_TRUE(printedLevel(" 已翻转  1  个墙体的左右", 3));
    EXPECT_NEAR((wall->getPosition() - position).length(), 0.0f, 1e-5f);
    EXPECT_NE(wallState(), before);  // the opening is mirrored along the length
    undo.undo();
    EXPECT_EQ(wallState(), before);
    undo.redo();
    EXPECT_NE(wallState(), before);
}

TEST_F(WallEditCommandTest, AutoFlipWithoutRecognitionFlipsNothingAndRecordsNothing)
{
    type("wff");
    type("");
    EXPECT_TRUE(printedLevel(" 共处理了  1  个墙体，翻转了其中的 0  个", 3));
    // The wall counts as handled, but with nothing flipped no undo step is recorded, unlike the
    // notch command, which records one even when the wall is unchanged.
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_FALSE(manager->hasActiveCommand());
}
