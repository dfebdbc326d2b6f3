/*
 * Types the bar avoidance and bar bending commands into the command manager and checks what
 * reaches the services behind them. A recorder stands in for the avoidance services, noting the
 * clearance of each clash check and whether clip planes came with it, while its member lists stay
 * empty. The command asks for kinds, then a clearance, then a range, and the run starts only after
 * the range, so an empty list of distances means that no run took place.
 */
#include <memory>
#include <string>
#include <vector>

#include "../draw/DrawFixture.h"
#include "commands/Command_BeamAutoBend.h"
#include "rebar/BeamBarAvoidance.h"
#include "rebar/RebarConflictProcessor.h"

using namespace zel;
using drawtest::DrawTest;

namespace {

// Records the clearance every clash check of an avoidance run is asked for.
class ClearanceRecorder : public AvoidanceServices {
public:
    void checkClashes(bool, bool, const ClipPlanes* clip, float distance) override
    {
        distances.push_back(distance);
        // Only the presence of planes is kept, so the pointer isn't held after the call. Null is
        // what a run over everything passes.
        boxed.push_back(clip != nullptr);
    }
    std::vector<BaseObject*> beams() override { return {}; }
    std::vector<BaseObject*> panels() override { return {}; }
    std::vector<BaseObject*> columns() override { return {}; }
    void print(const std::string&) override {}
    std::vector<float> distances;
    std::vector<bool> boxed;
};

class BarAvoidanceCommandTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        recorder = std::make_shared<ClearanceRecorder>();
        setAvoidanceServices(recorder);
    }
    void TearDown() override
    {
        setAvoidanceServices(nullptr);
        DrawTest::TearDown();
    }
    void type(const std::string& text) { manager->executeText(text); }
    std::shared_ptr<ClearanceRecorder> recorder;
};

struct KindCase {
    const char* typed;
    int32_t kinds;
};

TEST(BarAvoidanceKinds, TheLettersOfThePromptGiveTheAvoidanceKinds)
{
    // Empty text gives 3, and a or d alone adds to that: 3 | 8 = 0xb, 3 | 0x20 = 0x23. With g the
    // 3 is not assumed: g alone gives 4, l with g gives 1 | 4 = 5, and b with g gives 2.
    const KindCase cases[] = {{"lbacd", 0x3b}, {"a", 0xb}, {"l", 3}, {"bg", 2}, {"lg", 5}, {"g", 4}, {"", 3}, {"d", 0x23}};
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.typed);
        EXPECT_EQ(Command_BeamAutoBend::avoidanceKindsFor(k.typed), k.kinds);
    }
}

TEST_F(BarAvoidanceCommandTest, TheTypedClearanceReachesTheRunAndTheSettingStays)
{
    // Read before the run, because the typed clearance must hold for that run only and leave this
    // value alone.
    const float stored = getRebarAvoidDistance();
    type("bb");
    ASSERT_EQ(activeKeyword(), "BeamAutoBend");
    EXPECT_EQ(host.mode, 0x200u);
    type("la");
    // The setting is in metres and the prompt shows whole millimetres, so 0.01 would read "< 10 >
    // ". The 35 typed next comes out as 0.035.
    EXPECT_NE(host.prompts.back().find("< " + std::to_string(std::lround(stored * 1000)) + " > "), std::string::npos);
    type("35");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 2);
    EXPECT_EQ(host.mode, 0u);
    type("a");
    EXPECT_FALSE(manager->hasActiveCommand());
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(recorder->distances.empty());
    for (float d : recorder->distances)
        EXPECT_NEAR(d, 0.035f, 1e-6);
    EXPECT_FALSE(recorder->boxed.front());
    EXPECT_FLOAT_EQ(getRebarAvoidDistance(), stored);
}

TEST_F(BarAvoidanceCommandTest, TheRangeStepTakesABoxOrAllAndRefusesOtherText)
{
    type("bb");
    type("l");
    type("");
    ASSERT_EQ(manager->activeCommand()->stepPosition(), 2);
    Command_Base* command = manager->activeCommand();
    // The command is called directly here, so that its own answer to a wrong text is tested apart
    // from the manager's handling of typed text.
    EXPECT_FALSE(command->acceptsInput("b"));
    command->onInput("b");
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(command->stepPosition(), 2);
    // A click that does not end a box does nothing.
    click(0, 0, 0);
    EXPECT_TRUE(manager->hasActiveCommand());
    // ESC: no run.
    manager->cancelAll();
    EXPECT_TRUE(recorder->distances.empty());
    // A box drawn in the view: the run over its planes, with the default clearance of 10 mm.
    type("bb");
    type("l");
    type("");
    // These two values make the click count as the end of a box; the same click without them left
    // the command waiting.
    host.previousMode = 0x4000;
    host.hasBox = true;
    click(0, 0, 0);
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_FALSE(recorder->distances.empty());
    EXPECT_TRUE(recorder->boxed.front());
    EXPECT_NEAR(recorder->distances.front(), 0.01f, 1e-6);
}

TEST_F(BarAvoidanceCommandTest, BendRebarOpensTheBentBarDialogAndEnds)
{
    type("bdr");
    EXPECT_EQ(host.bendRebarDialogs, 1);
    EXPECT_FALSE(manager->hasActiveCommand());
}

}  // namespace
