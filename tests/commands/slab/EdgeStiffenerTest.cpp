// Stiffeners beside a picked edge: the position beside bars and stiffeners already there, the
// refusals, a spacing below the bar clearance (the search ends), and the command's typed steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "SlabCommandFixture.h"
#include "commands/Command_AddStiffenerLine.h"
#include "model/ObjectFactory.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

RebarBatch& groupOf(subPlate& panel, RebarBatch*& field)
{
    panel.ensureBarGroup(field);
    return *field;
}

// A bottom bar along X at that z (its offset), or a stiffener along X at that z (its line).
void bottomBarAt(subPlate& panel, float z)
{
    auto bar = groupOf(panel, panel.rxBars).addRebar(RebarKind::Plain);
    bar->assignOffset(Vector3(0, 0, z));
}

void stiffenerAt(subPlate& panel, float z)
{
    auto bar = groupOf(panel, panel.cxBars).addRebar(RebarKind::Plain);
    SingleLine line;
    line.vertices.emplace_back(Vector3(0.1f, 0, z));
    line.vertices.emplace_back(Vector3(2.9f, 0, z));
    bar->editShape().lines = {line};
}

// The z of the stiffeners along X laid beyond those given (first vertex plus offset).
std::vector<float> stiffenerZ(const subPlate& panel)
{
    std::vector<float> out;
    if (!panel.cxBars)
        return out;
    for (const auto& bar : panel.cxBars->copyRebarList(true))
        if (!bar->shape.lines.empty() && !bar->shape.lines.front().vertices.empty())
            out.push_back(bar->shape.lines.front().vertices.front().z + bar->offset.z);
    return out;
}

TEST(EdgeStiffener, PlacementBesideBarsAndStiffeners)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    struct Case {
        const char* name;
        float spacing;
        std::vector<float> bottomBars, stiffeners;
        std::optional<float> expected;  // z of the new stiffener; none: refused
    };
    // Panel 3 x 1.2, the lower edge along X picked; D = 0.012.
    const Case cases[] = {
        {"free: one spacing inside", 0.03f, {}, {}, 0.03f},
        {"a bottom bar within the clearance", 0.03f, {0.035f}, {}, 0.065f},
        {"a bottom bar clear of it", 0.03f, {0.05f}, {}, 0.03f},
        {"a stiffener one spacing inside", 0.03f, {}, {0.03f}, 0.06f},
        {"every position blocked", 0.03f, {0.03f, 0.06f, 0.09f}, {}, std::nullopt},
        // The candidate moves past the bar's clearance (0.006 + d/2) instead of staying beside it.
        {"spacing below the clearance, room left", 0.005f, {0.004f}, {}, -1.0f},
        {"spacing below the clearance, blocked", 0.005f, {0.004f, 0.016f}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        testsupport::RecordingConsole console;
        auto panel = rectanglePanel(3, 1.2f);
        panel->ownSetting->stiffenerSpacing = c.spacing;
        for (float z : c.bottomBars)
            bottomBarAt(*panel, z);
        for (float z : c.stiffeners)
            stiffenerAt(*panel, z);
        const size_t before = stiffenerZ(*panel).size();
        panel->addStiffenerAlongEdge(Vector3(0, 0, 0), Vector3(3, 0, 0), subPlate::kTypeFlag, -1, 0.012f);
        const auto after = stiffenerZ(*panel);
        if (c.expected) {
            ASSERT_EQ(after.size(), before + 1) << c.name;
            const auto d = panel->xBarDiameters();
            const float expected =
                *c.expected >= 0 ? *c.expected : 0.004f + std::max(0.005f, 0.006f + std::max(d[0], d[1]) / 2 + 0.002f);
            EXPECT_NEAR(after.back(), expected, 1e-4f) << c.name;
            EXPECT_EQ(panel->regenerateRequested, 1) << c.name;
        } else {
            EXPECT_EQ(after.size(), before) << c.name;
            ASSERT_FALSE(console.lines.empty()) << c.name;
            EXPECT_EQ(console.lines.back().text, "所选边不适合添加加强筋，请重新选择......") << c.name;
            EXPECT_EQ(console.lines.back().level, kConsoleHint) << c.name;
        }
    }
}

TEST(EdgeStiffener, UpperEdgeLaysInwardsAndLineChecks)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    testsupport::RecordingConsole console;
    auto panel = rectanglePanel(3, 1.2f);
    panel->addStiffenerAlongEdge(Vector3(3, 0, 1.2f), Vector3(0, 0, 1.2f), subPlate::kTypeFlag, -1, 0.012f);
    ASSERT_EQ(stiffenerZ(*panel).size(), 1u);
    EXPECT_NEAR(stiffenerZ(*panel)[0], 1.17f, 1e-4f);

    struct Case {
        const char* name;
        Vector3 a, b;
        uint32_t type;
        const char* message;
    };
    const Case cases[] = {
        {"slanted", Vector3(0, 0, 0), Vector3(3, 0, 1.2f), subPlate::kTypeFlag, "所选边不适合添加加强筋，请重新选择......"},
        {"not the panel's line", Vector3(0, 0, 0), Vector3(3, 0, 0), 0x2, "只允许选中板边线或洞线，请重新选择......"},
        {"outside the panel", Vector3(5, 0, 3), Vector3(8, 0, 3), subPlate::kTypeFlag,
         "所选边不适合添加加强筋，请重新选择......"},
    };
    for (const Case& c : cases) {
        console.lines.clear();
        const size_t records = UndoStack::getSingletonPtr() ? UndoStack::getSingleton().activeRecords().size() : 0;
        panel->addStiffenerAlongEdge(c.a, c.b, c.type, -1, 0.012f);
        EXPECT_EQ(stiffenerZ(*panel).size(), 1u) << c.name;
        ASSERT_FALSE(console.lines.empty()) << c.name;
        EXPECT_EQ(console.lines.back().text, c.message) << c.name;
        if (UndoStack::getSingletonPtr())
            EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), records) << c.name;
    }
}

TEST(EdgeStiffener, SideOfARoundHolesSquareIsAccepted)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    testsupport::RecordingConsole console;
    auto panel = rectanglePanel(3, 1.2f);
    SingleLine hole;
    for (const Vector3& p : {Vector3(1.0f, 0, 0.65f), Vector3(1.15f, 0, 0.8f), Vector3(1.3f, 0, 0.65f),
                             Vector3(1.15f, 0, 0.5f)})
        hole.vertices.emplace_back(p, -0.15f);
    hole.closed = true;
    hole.isCircle = true;
    hole.setKind(1);
    panel->baseOutline.lines.push_back(hole);
    // The upper side of its bounding square, picked as a line of another object.
    panel->addStiffenerAlongEdge(Vector3(1.0f, 0, 0.8f), Vector3(1.3f, 0, 0.8f), 0x1, -1, 0.012f);
    EXPECT_TRUE(console.lines.empty());
    // Beside the hole, on the panel's side of the line.
    ASSERT_EQ(stiffenerZ(*panel).size(), 1u);
    EXPECT_NEAR(stiffenerZ(*panel)[0], 0.83f, 1e-4f);
    // Another object's line that is no hole side is refused.
    panel->addStiffenerAlongEdge(Vector3(1.0f, 0, 0.9f), Vector3(1.3f, 0, 0.9f), 0x1, -1, 0.012f);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back().text, "只允许选中板边线或洞线，请重新选择......");
}

class StiffenerLineCommandTest : public slabcmd::SlabCommandTest {};

TEST_F(StiffenerLineCommandTest, TypedAnswersAndPlacement)
{
    auto panel = rectanglePanel(3, 1.2f);
    auto other = rectanglePanel(3, 1.2f, Vector3(0, 0, 5));
    open({panel, other});
    auto* command = static_cast<Command_AddStiffenerLine*>(manager->findCommand("addstiffenerline"));
    type("addstiffenerline");
    EXPECT_EQ(host.mode, 0x200000u);
    EXPECT_EQ(host.prompts.back(), "是否启用通长（y：启用，n：不启用，当前已启用）：");
    console.lines.clear();
    type("yes");
    EXPECT_TRUE(printed("参数错误，无法识别命令....."));
    EXPECT_EQ(command->stepPosition(), 0);
    type("N");
    EXPECT_FALSE(command->throughLength);
    EXPECT_EQ(command->stepPosition(), 1);
    type("16");
    EXPECT_EQ(host.prompts.back(), "开始添加(当前直径：16)");
    // No captured line: nothing.
    click(1, 0.5f);
    EXPECT_TRUE(stiffenerZ(*panel).empty());
    host.lineA = Vector3(0, 0, 0), host.lineB = Vector3(3, 0, 0), host.lineKind = subPlate::kTypeFlag;
    console.lines.clear();
    click(1, 0.5f);
    EXPECT_EQ(stiffenerZ(*panel).size(), 1u);
    // The other opened panel judged the line itself and refused it.
    EXPECT_TRUE(stiffenerZ(*other).empty());
    EXPECT_TRUE(printed("所选边不适合添加加强筋，请重新选择......"));
    manager->cancelAll();
    type("addstiffenerline");
    EXPECT_EQ(host.prompts.back(), "是否启用通长（y：启用，n：不启用，当前没有启用）：");
    command->onInput("x");
    EXPECT_EQ(command->prompt(), "命令输入有误，请重新输入：");
    command->onInput("");
    EXPECT_TRUE(command->throughLength);
}

}  // namespace
