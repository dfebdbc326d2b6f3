// The wall line command: the scheme phase only, the kind and width steps with their prompts and
// bounds, and the wall lines the floor makes from the drawn segments (kinds, width, undo).
#include "../draw/DrawFixture.h"
#include "commands/Command_WallLine.h"
#include "wall/Wall2D.h"

using namespace zel;
using drawtest::DrawTest;

namespace {

class WallLineCommandTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        host.phase = 4;
        // The command keeps its kind and width between runs; each test starts from the defaults.
        if (auto* command = dynamic_cast<Command_WallLine*>(manager->findCommand("wall"))) {
            command->outerWall = true;
            command->wallWidth = 0.2f;
        }
    }
    std::vector<Wall2D*> wallLines() const
    {
        std::vector<Wall2D*> out;
        for (Wall2D* line : floor->childrenOfType<Wall2D>())
            if (!line->isRemoved())
                out.push_back(line);
        return out;
    }
    std::string lastPrompt() const { return host.prompts.empty() ? std::string() : host.prompts.back(); }
};

TEST_F(WallLineCommandTest, OutsideTheSchemePhaseItDoesNotStart)
{
    host.phase = 2;
    type("wall");
    EXPECT_TRUE(printed("请切换至方案阶段使用该命令！"));
    EXPECT_EQ(activeKeyword(), "");
}

TEST_F(WallLineCommandTest, SpacesKeepTheOuterKindAndTheWidth)
{
    type("wall");
    EXPECT_NE(lastPrompt().find("< o >"), std::string::npos) << lastPrompt();
    type("");
    EXPECT_NE(lastPrompt().find("< 200 >"), std::string::npos) << lastPrompt();
    type("");
    EXPECT_EQ(lastPrompt(), "请选择或者输入起始点，ESC退出......  ");
}

TEST_F(WallLineCommandTest, WidthTexts)
{
    struct Case {
        const char* text;
        bool advances;
        float width;
        bool refused;  // the invalid-input message
    };
    const Case cases[] = {
        {"300", true, 0.3f, false},
        {"50", true, 0.05f, false},
        {"1000", true, 1.0f, false},
        // Two numbers: ignored without a message.
        {"300,200", false, 0.2f, false},
        // No wall line is 0 or less wide, nor a metre and more.
        {"0", false, 0.2f, true},
        {"-100", false, 0.2f, true},
        {"49", false, 0.2f, true},
        {"1001", false, 0.2f, true},
    };
    for (const Case& c : cases) {
        auto* command = dynamic_cast<Command_WallLine*>(manager->findCommand("wall"));
        ASSERT_NE(command, nullptr);
        command->wallWidth = 0.2f;
        type("wall");
        type("");
        console.lines.clear();
        type(c.text);
        EXPECT_EQ(command->step == 2, c.advances) << c.text;
        EXPECT_FLOAT_EQ(command->wallWidth, c.width) << c.text;
        EXPECT_EQ(printed("参数错误，请重新输入......"), c.refused) << c.text;
        manager->cancelAll();
    }
}

TEST_F(WallLineCommandTest, OneSegmentAndEscapeMakeWallLinesOfTheKindAndWidth)
{
    struct Case {
        const char* kind;
        std::vector<int32_t> kinds;  // allowed kinds of the lines made
    };
    const Case cases[] = {{"o", {0, 1}}, {"i", {2, 3}}};
    for (const Case& c : cases) {
        freshFloor();
        type("wall");
        type(c.kind);
        type("300");
        click(0, 0, 0);
        click(5, 0, 0);
        manager->cancelAll();
        const auto lines = wallLines();
        ASSERT_FALSE(lines.empty()) << c.kind;
        for (Wall2D* line : lines) {
            EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), line->wallKind), c.kinds.end()) << c.kind;
            EXPECT_FLOAT_EQ(line->thickness, 0.3f) << c.kind;
        }
        undo.undo();
        EXPECT_TRUE(wallLines().empty()) << c.kind;
    }
}

TEST_F(WallLineCommandTest, EscapeBeforeAnyPointMakesNothing)
{
    type("wall");
    type("");
    type("");
    manager->cancelAll();
    EXPECT_TRUE(wallLines().empty());
    EXPECT_EQ(activeKeyword(), "");
}

TEST_F(WallLineCommandTest, CloseNeedsTwoSegments)
{
    type("wall");
    type("");
    type("");
    click(0, 0, 0);
    click(4, 0, 0);
    type("c");
    EXPECT_EQ(activeKeyword(), "wall");
    click(4, 0, 3);
    type("c");
    EXPECT_EQ(activeKeyword(), "");
    EXPECT_FALSE(wallLines().empty());
}

}  // namespace
