// The project merge dialog without its windows: the open step (phase, file, question, only then
// the undo history goes), the floor rows, the base points, the refused merges, hiding with a
// loaded project, and a whole merge.
#include "dialogs/GUI_Merge.h"

#include <gtest/gtest.h>

#include "../model/PostLoadTestFakes.h"
#include "RecordingConsole.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"

namespace zel {
namespace {

// Stands in for a stair: its flag 0x100 makes the merge take it when only the stairs kind is
// ticked.
class MergeStair : public Shape3D {
public:
    const uint32_t& getTypeFlag() const override { return flag_; }

private:
    // The getter returns a reference, so the value has to live in the object; a reference to a
    // temporary would dangle.
    uint32_t flag_ = 0x100;
};

// Gives each test a project of three 2.9 m floors in work phase 2, with scripted answers for
// message boxes and file dialogs. A test's own dialog is destroyed before TearDown takes the
// scripted backends away.
struct MergeDialogFixture : ::testing::Test {
    ObjectManager manager;
    UndoStack undo;
    testsupport::RecordingConsole console;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    os::ScriptedMessageBoxes boxes;
    os::ScriptedFileDialogs files;
    // Paths handed to the fake loading; while it is empty, the dialog has not got as far as
    // loading.
    std::vector<std::string> loaded;
    // Null until the fake loading runs. Held here so that a test can still look at the stair after
    // the loaded building is gone.
    std::shared_ptr<MergeStair> stair;

    void SetUp() override
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
        services->phase = 2;
        for (int i = 0; i < 3; ++i)
            manager.currentBuilding().addFloor(1)->storeyHeight = 2.9f;
        // Needed after the heights are set, since the elevations in the row labels add up from
        // them.
        manager.currentBuilding().restackFloors();
        os::setMessageBoxBackend(&boxes);
        os::setFileDialogBackend(&files);
    }
    void TearDown() override
    {
        // The backends are members of this fixture, so the global pointers must be cleared before
        // it is destroyed.
        os::setMessageBoxBackend(nullptr);
        os::setFileDialogBackend(nullptr);
    }
    // The loading puts a project of two floors, one stair on the second, into record 1.
    void useFakeLoading(GUI_Merge& dialog)
    {
        // The function reaches back into the fixture, so it must not be called after the test
        // ends. It also sets mergedBuilding to record 1, the building the dialog is then expected
        // to hold as its source.
        dialog.loadMergeProject = [this](const std::string& path) {
            loaded.push_back(path);
            BuildingRecord& second = manager.building(1);
            manager.mergedBuilding = manager.sharedBuilding(&second);
            second.addFloor(1);
            auto floor = second.addFloor(1);
            stair = makeObject<MergeStair>();
            floor->addChild(stair);
            stair->setPosition({1, 0, 1}, false, false);
            return true;
        };
    }
    // Counts the main list's records whichever list is active. The count is taken before switching
    // back, because activeRecords() follows the active list.
    size_t mainRecords()
    {
        const bool second = undo.secondListActive();
        undo.useMainList();
        const size_t n = undo.activeRecords().size();
        if (second)
            undo.useSecondList();
        return n;
    }
    // Searches everything printed so far, so a message from an earlier step also matches. A test
    // that expects the same text again must clear the console lines first.
    bool printed(const std::string& text, int level)
    {
        for (const auto& line : console.lines)
            if (line.text == text && line.level == level)
                return true;
        return false;
    }
    // Runs the open step through its two frames.
    void open(GUI_Merge& dialog)
    {
        // Sets the countdown directly; the second update reaches the open step.
        dialog.framesToOpening = 2;
        dialog.update(0.016);
        dialog.update(0.016);
    }
};

TEST_F(MergeDialogFixture, OpenStepAsksBeforeTheUndoHistoryGoes)
{
    GUI_Merge dialog;
    useFakeLoading(dialog);
    dialog.setVisible(true);
    undo.useMainList();
    // The one record that stands for the user's history. It goes into the main list, and then the
    // second list is made active, so mainRecords() has to switch lists to see it.
    FillValueUndo2::create([] {}, true);
    undo.useSecondList();
    ASSERT_EQ(mainRecords(), 1u);

    // Another work phase: refused before anything is asked.
    services->phase = 1;
    open(dialog);
    EXPECT_TRUE(printed("模型编辑 阶段进行合并......", kConsoleError));
    EXPECT_TRUE(files.asked.empty());
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(mainRecords(), 1u);

    // The file dialog cancelled: no question, history kept.
    services->phase = 2;
    files.answers = {std::nullopt};
    open(dialog);
    ASSERT_EQ(files.asked.size(), 1u);
    ASSERT_EQ(files.asked[0].filters.size(), 1u);
    EXPECT_EQ(files.asked[0].filters[0].description, "KVTX Project(*.kvtx)");
    EXPECT_EQ(files.asked[0].filters[0].patterns, "*.kvtx");
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(mainRecords(), 1u);

    // A file, then No: history kept, nothing loaded.
    files.answers = {std::vector<std::string>{"/tmp/other.kvtx"}};
    boxes.answers = {os::MessageBoxAnswer::No};
    open(dialog);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "此操作会清除所有的撤销记录并且无法撤销，是否继续？");
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_EQ(mainRecords(), 1u);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(dialog.sourceBuilding, nullptr);

    // Yes: the history goes, the file is loaded and waits for its preparation.
    files.answers = {std::vector<std::string>{"/tmp/other.kvtx"}};
    boxes.answers = {os::MessageBoxAnswer::Yes};
    open(dialog);
    EXPECT_EQ(mainRecords(), 0u);
    EXPECT_EQ(loaded, std::vector<std::string>{"/tmp/other.kvtx"});
    ASSERT_EQ(dialog.sourceBuilding.get(), &manager.building(1));
    EXPECT_EQ(dialog.targetBuilding.lock().get(), &manager.currentBuilding());
    // The preparation runs only after this many updates, which is why the whole merge test calls
    // update six times before picking points.
    EXPECT_EQ(dialog.framesToPreparation, 6);
    EXPECT_FALSE(dialog.openEnabled());
    EXPECT_TRUE(dialog.mergeEnabled());
    for (const auto& floor : dialog.sourceBuilding->floors)
        EXPECT_EQ(floor->displayFlags & 0x1u, 0u);
}

TEST_F(MergeDialogFixture, RowsFollowTheFloors)
{
    GUI_Merge dialog;
    dialog.setVisible(true);
    // There may be more rows than floors, so the test asks whether a row is shown instead of
    // relying on the row count.
    ASSERT_GE(dialog.rowCount(), 3);
    EXPECT_TRUE(dialog.rowShown(2));
    // The elevation is that of the floor's top: 1 x 2.9 = 2.900 for the first and 3 x 2.9 = 8.700
    // for the third.
    EXPECT_EQ(dialog.rowLabel(0), "1F  ( 标高 2.900 米 )");
    EXPECT_EQ(dialog.rowLabel(2), "3F  ( 标高 8.700 米 )");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.rowComboText(row), "未选择");
    EXPECT_TRUE(dialog.openEnabled());
    EXPECT_FALSE(dialog.mergeEnabled());

    manager.currentBuilding().floors.pop_back();
    // The floor was removed without the dialog's knowledge; the refresh hides its row and cuts the
    // choices to two.
    dialog.refresh();
    EXPECT_FALSE(dialog.rowShown(2));
    EXPECT_EQ(dialog.floorChoice().size(), 2u);
}

TEST_F(MergeDialogFixture, BasePointsRefusalsAndAWholeMerge)
{
    GUI_Merge dialog;
    useFakeLoading(dialog);
    EXPECT_FALSE(dialog.pickPoint({1, 0, 1}));  // hidden
    dialog.setVisible(true);
    files.answers = {std::vector<std::string>{"/tmp/other.kvtx"}};
    boxes.answers = {os::MessageBoxAnswer::Yes};
    open(dialog);
    for (int frame = 0; frame < 6; ++frame)
        dialog.update(0.016);
    EXPECT_FALSE(dialog.shiftPending);
    EXPECT_EQ(dialog.alignmentStep, 0);
    EXPECT_TRUE(printed("请指定对位基点1（新导入模型中的定位点）", kConsoleHint));
    // Taken after the preparation has applied the shift, so the later comparison shows whether it
    // was applied twice.
    const VORN::Vector3 floorAt = dialog.sourceBuilding->floors[1]->getPosition();

    // The merge is refused until both points are given.
    dialog.executeMerge();
    EXPECT_TRUE(printed("请先指定对位关系", kConsoleError));
    EXPECT_TRUE(dialog.pickPoint({5, 0, 5}));
    EXPECT_TRUE(printed("请指定对位基点2（原模型中的定位基点）", kConsoleHint));
    EXPECT_EQ(dialog.alignmentStep, 1);
    // The height 3 differs from point 1's height 0, so a merge that also moved things vertically
    // would show in the stair's final y.
    EXPECT_TRUE(dialog.pickPoint({2, 3, 8}));
    EXPECT_TRUE(printed("请点击“确定合并”后完成合并", kConsoleHint));
    EXPECT_EQ(dialog.alignmentStep, 2);
    EXPECT_TRUE(dialog.pickPoint({9, 9, 9}));  // taken, nothing changes
    EXPECT_FLOAT_EQ(dialog.basePoint2.z, 8.0f);

    // Picking again: back to point 1, the imported floors are not moved a second time.
    console.lines.clear();
    dialog.prepareAlignment();
    EXPECT_EQ(dialog.alignmentStep, 0);
    EXPECT_TRUE(printed("请指定对位基点1（新导入模型中的定位点）", kConsoleHint));
    EXPECT_FLOAT_EQ(dialog.sourceBuilding->floors[1]->getPosition().x, floorAt.x);
    dialog.pickPoint({5, 0, 5});
    dialog.pickPoint({2, 3, 8});

    // A choice holds one source floor index for each current floor. The loaded project has floors
    // 0 and 1, so 2 means none: {2, 2, 2} picks nothing, and {1, 1, 2} uses floor 1 twice.
    struct Refusal {
        std::vector<int> choice;
        const char* message;
    } refusals[] = {{{2, 2, 2}, "请至少选定一个楼层"}, {{1, 1, 2}, "请确每个楼层最多只能使用一次"}};
    for (const Refusal& r : refusals) {
        for (int row = 0; row < 3; ++row)
            dialog.setFloorChoice(row, r.choice[size_t(row)]);
        dialog.executeMerge();
        EXPECT_TRUE(printed(r.message, kConsoleError)) << r.message;
        EXPECT_NE(dialog.sourceBuilding, nullptr);
        EXPECT_TRUE(dialog.visible);
    }

    // Hiding with a loaded project: No keeps everything.
    boxes.answers = {os::MessageBoxAnswer::No};
    dialog.setVisible(false);
    EXPECT_EQ(boxes.asked.back().text, "没有完成合并，是否放弃合并？");
    EXPECT_TRUE(dialog.visible);
    // The picked points survive the refused hiding, so the merge below can run without picking
    // again.
    EXPECT_EQ(dialog.alignmentStep, 2);

    // Source floor 1 (the stair) into current floor 0; only stairs ticked.
    MergeKinds stairs;
    stairs.stairs = true;
    dialog.setChosenKinds(stairs);
    dialog.setFloorChoice(0, 1);
    dialog.setFloorChoice(1, 2);
    dialog.setFloorChoice(2, 2);
    // Hiding with a loaded project asks a question, as seen above. A finished merge hides the
    // dialog too, and the unchanged count shows that it does so without asking.
    const size_t asked = boxes.asked.size();
    // Copied before the merge, so the expected position uses the shift in force when it ran.
    const VORN::Vector3 shift = dialog.shift;
    dialog.executeMerge();
    EXPECT_EQ(boxes.asked.size(), asked);  // no question on the way out
    EXPECT_FALSE(dialog.visible);
    EXPECT_EQ(dialog.sourceBuilding, nullptr);
    EXPECT_EQ(manager.buildings.size(), 1u);
    EXPECT_EQ(stair->getOwner().lock(), manager.currentBuilding().floors[0]);
    // Base point 1 onto base point 2 in plan; the height stays.
    EXPECT_FLOAT_EQ(stair->getPosition().x, 1.0f + (2 - 5) + shift.x);
    EXPECT_FLOAT_EQ(stair->getPosition().y, 0.0f);
    // Without the shift, the stair goes from (1, 0, 1) to x = 1 + (2 - 5) = -2 and z = 1 + (8 - 5)
    // = 4.
    EXPECT_FLOAT_EQ(stair->getPosition().z, 1.0f + (8 - 5) + shift.z);
}

TEST_F(MergeDialogFixture, HidingWithYesDropsTheLoadedProject)
{
    GUI_Merge dialog;
    useFakeLoading(dialog);
    dialog.setVisible(true);
    files.answers = {std::vector<std::string>{"/tmp/other.kvtx"}};
    // The first Yes lets the open step load the file, the second gives up the merge when the
    // dialog is hidden.
    boxes.answers = {os::MessageBoxAnswer::Yes, os::MessageBoxAnswer::Yes};
    open(dialog);
    ASSERT_NE(dialog.sourceBuilding, nullptr);
    dialog.setVisible(false);
    EXPECT_FALSE(dialog.visible);
    EXPECT_EQ(manager.buildings.size(), 1u);
    EXPECT_EQ(dialog.sourceBuilding, nullptr);
    // Back to its state before a preparation, and the main undo list is active again.
    EXPECT_TRUE(dialog.shiftPending);
    EXPECT_FALSE(undo.secondListActive());
}

}  // namespace
}  // namespace zel
