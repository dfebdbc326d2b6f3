/*
 * Checks the selection step shared by commands derived from Command_ObjectRelevant: which objects
 * it drops, what it reports, and when it moves on. Objects come from host.mainSelection or from
 * host.group and are filtered by bit masks over their type flags. A selection that is already
 * there when the command starts is taken at once; otherwise the step waits for objects and an
 * empty line. The last test pins the masks and refusal texts of registered commands.
 */
#include <memory>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "command/Command_ObjectRelevant.h"
#include "model/BaseObject.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "rebar/RebarData.h"

using namespace zel;
using cmdtest::CommandTest;

namespace {

// A model object of any kind.
class KindObject : public BaseObject {
public:
    explicit KindObject(uint32_t flag) : flag_(flag) {}
    // Returns a reference, so the flag has to be a member that lives as long as the object.
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_;
};

// Makes an object with the given type flag and, if an owner is passed, hangs it under that owner.
// Tests hold the owner in a local variable so that it outlives the command.
std::shared_ptr<BaseObject> make(uint32_t flag, const std::shared_ptr<BaseObject>& owner = nullptr)
{
    auto object = makeObject<KindObject>(flag);
    if (owner)
        owner->addChild(object);
    return object;
}

// A selection command that stays at its later steps.
class PickThenPoint : public Command_ObjectRelevant {
public:
    // Three prompts give the steps 0 to 2. Nothing is carried out after the selection, so a test
    // can look at the command while it waits at step 1.
    PickThenPoint()
    {
        keyword = "pickthenpoint";
        prompts = {"select", "base", "target"};
    }
};

TEST_F(CommandTest, EraseDropsWallPartsAndReportsThem)
{
    auto owner = make(0x10);
    auto a = make(0x1, owner), b = make(0x1, owner), part = make(0x1000);
    host.mainSelection.objects = {a, b, part};
    // The selection is filled before the command starts, so the filter, the erasing and the end of
    // the command all happen within this one call.
    manager->executeText("erase");
    EXPECT_TRUE(printed(" 已剔除其中的 1  个无法操作的物体"));
    // The kept objects are erased at once (the selection then emptied); the wall part stays.
    EXPECT_TRUE(a->isRemoved());
    EXPECT_TRUE(b->isRemoved());
    EXPECT_FALSE(part->isRemoved());
    EXPECT_TRUE(printed(" 已删除  2  个物体"));
    EXPECT_TRUE(host.mainSelection.objects.empty());
    EXPECT_FALSE(manager->hasActiveCommand());
}

TEST_F(CommandTest, CopyMaskRemovesKindsAndTheLineMap)
{
    auto owner = make(0x10);
    auto keep = make(0x1, owner);
    host.mainSelection.objects = {keep, make(0x2, owner), make(0x40, owner), make(0x80, owner), make(0x400, owner),
                                  make(0x1000, owner)};
    auto bar = std::make_shared<RebarData>();
    host.mainSelection.rebarParts[bar] = {0};
    host.mainSelection.outlineLines[makeShape3D()] = {0, 1};
    manager->executeText("copy");
    // Six are five objects, with the flags 0x2, 0x40, 0x80, 0x400 and 0x1000, plus the one entry
    // of outlineLines, which counts once although it lists two line indices. The rebar entry is
    // kept and not counted.
    EXPECT_TRUE(printed(" 已剔除其中的 6  个无法复制的物体（钢筋组、吊点、导入的图纸、子墙体等）"));
    EXPECT_EQ(host.mainSelection.objects, (std::vector<std::shared_ptr<BaseObject>>{keep}));
    EXPECT_EQ(host.mainSelection.rebarParts.size(), 1u);
    EXPECT_TRUE(host.mainSelection.outlineLines.empty());
}

TEST_F(CommandTest, OpenedGroupOfOneBecomesTheSelection)
{
    manager->registerCommand(std::make_unique<PickThenPoint>());
    auto owner = make(0x10);
    auto panel = make(0x1, owner);
    // The main selection is left empty here; the command itself moves the group's single object
    // into it and skips the selection step.
    host.group = {panel};
    manager->executeText("pickthenpoint");
    EXPECT_EQ(manager->activeCommand()->step, 1);
    EXPECT_EQ(host.mainSelection.objects, (std::vector<std::shared_ptr<BaseObject>>{panel}));
    EXPECT_EQ(host.prompts.back(), "base");
}

TEST_F(CommandTest, SelectionStepWaitsForObjectsAndAnEmptyLine)
{
    manager->registerCommand(std::make_unique<PickThenPoint>());
    manager->executeText("pickthenpoint");
    EXPECT_EQ(manager->activeCommand()->step, 0);
    EXPECT_EQ(host.mode, 0u);
    // An empty line confirms the selection. With nothing selected it prints the message and the
    // step stays at 0.
    manager->executeText("");
    EXPECT_TRUE(printed("没有选择物体，请重新选择"));
    auto owner = make(0x10);
    host.mainSelection.objects = {make(0x1, owner)};
    // A click at this step may still be picking objects, so it does not confirm even though one is
    // selected.
    manager->onClick();
    EXPECT_EQ(manager->activeCommand()->step, 0);
    manager->executeText("");
    EXPECT_EQ(manager->activeCommand()->step, 1);
    manager->cancelAll();
    auto* command = static_cast<PickThenPoint*>(manager->findCommand("pickthenpoint"));
    // The command object is reused for later runs, so objects left in these copies would be kept
    // alive and could leak into the next selection.
    EXPECT_TRUE(command->selectionCopy.objects.empty());
    EXPECT_TRUE(command->plainObjects.empty());
}

TEST_F(CommandTest, KindMasksOfTheRegistry)
{
    const struct {
        const char* keyword;
        // -1 has all bits set, so "copy" accepts every kind and is narrowed by its refuse mask
        // alone. The other rows work the opposite way, with an accept mask and nothing refused.
        // "mirror" and "layercopy" differ only in bit 0x40.
        int32_t accept;
        int32_t refuse;
        const char* text;
    } rows[] = {
        {"copy", -1, 0x40014C2, "无法复制的物体（钢筋组、吊点、导入的图纸、子墙体等）"},
        {"rotate", 0x18E740, 0, "无法操作的物体"},
        {"mirror", 0x8E300, 0, "无法操作的物体"},
        {"layercopy", 0x8E340, 0, "无法复制的物体"},
        {"Wall3D_AddDoor", 0x9000, 0, "非墙体"},
        {"NameIdMatch", 0x18A200, 0, "不支持的物体"},
        {"RevModelMatch", 0, 0, "无法匹配的物体"},
    };
    for (const auto& row : rows) {
        auto* c = dynamic_cast<Command_ObjectRelevant*>(manager->findCommand(row.keyword));
        // Null if the keyword is not registered or its command has another base class; the test
        // stops there before the pointer is used.
        ASSERT_NE(c, nullptr) << row.keyword;
        EXPECT_EQ(c->acceptKinds, row.accept) << row.keyword;
        EXPECT_EQ(c->refuseKinds, row.refuse) << row.keyword;
        EXPECT_EQ(c->refusalText, row.text) << row.keyword;
    }
    // The lower-case spelling finds the command listed above as "Wall3D_AddDoor", so lookup
    // ignores case. Besides the masks, this command also refuses wall kind 3.
    auto* door = dynamic_cast<Command_ObjectRelevant*>(manager->findCommand("wall3d_adddoor"));
    EXPECT_EQ(door->refusedWallKinds, (std::vector<int32_t>{3}));
}

}  // namespace
