// The project merge dialog of the main window with its windows, on the null renderer: the
// layout's names, the floor rows grown from the template row, the comboboxes of a loaded project
// and the buttons' states.
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "dialogs/GUI_Merge.h"
#include "os/MessageBox.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class MergeDialogWindows : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        dialog = main->merge.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        MainWindowFixture::TearDown();
    }
    CEGUI::Window* child(const char* name) const { return dialog->rootWindow()->getChild(name); }
    bool enabled(const char* name) const { return !child(name)->isDisabled(); }
    void press(const char* name)
    {
        CEGUI::WindowEventArgs args(child(name));
        dialog->onButton(args);
    }

    GUI_Merge* dialog = nullptr;
    os::ScriptedMessageBoxes boxes;
};

// The windows of that name in the tree below the window (itself included).
int windowsNamed(const CEGUI::Window* window, const std::string& name)
{
    int n = std::string(window->getName().c_str()) == name ? 1 : 0;
    for (size_t i = 0; i < window->getChildCount(); ++i)
        n += windowsNamed(window->getChildAtIdx(i), name);
    return n;
}

TEST(MergeLayout, ValidatesAgainstCeguisSchema)
{
    const std::string layout =
        (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/CEGUIdatafiles/layouts/merge.layout").string();
    std::string out;
    EXPECT_EQ(::testsupport::runProgram({"xmllint", "--noout", "--schema",
                                       "/usr/share/cegui-0.8.7/xml_schemas/GUILayout.xsd", layout},
                                      &out),
              0)
        << out;
}

TEST_F(MergeDialogWindows, LayoutNamesRowsAndLoadedProject)
{
    // Every name the dialog looks up is there once, with the type it is used as.
    for (const char* name : {"Floorlist_Frame", "desLayerName", "srcLayerName", "mOpenFile", "mSelectAllMerged",
                             "mExcuteMegre", "mMerg_plate", "mMerg_refdwgText"})
        EXPECT_EQ(windowsNamed(dialog->rootWindow(), name), 1) << name;
    EXPECT_NE(dynamic_cast<CEGUI::Combobox*>(dialog->rootWindow()->getChildRecursive("srcLayerName")), nullptr);
    EXPECT_EQ(std::string(dialog->rootWindow()->getName().c_str()), "merge");
    EXPECT_EQ(dialog->caption, "项目合并");
    EXPECT_EQ(dialog->windowTitle, "项目合并");
    EXPECT_FALSE(dialog->rootWindow()->isVisible());
    for (const char* name : {"mMerg_plate", "mMerg_beam", "mMerg_column", "mMerg_wall", "mMerg_stair", "mMerg_refdwg",
                             "mMerg_refdwgText"})
        EXPECT_NE(dynamic_cast<CEGUI::ToggleButton*>(child(name)), nullptr) << name;
    for (const char* name : {"mOpenFile", "mSelectAllMerged", "mExcuteMegre"})
        EXPECT_NE(dynamic_cast<CEGUI::PushButton*>(child(name)), nullptr) << name;
    const MergeKinds kinds = dialog->chosenKinds();
    EXPECT_TRUE(kinds.plates && kinds.beams && kinds.columns && kinds.walls && kinds.stairs && kinds.referenceDrawing &&
                kinds.referenceTexts);

    // More floors than the template row: rows are made; before a project is loaded every row
    // shows "未选择" and only "mOpenFile" is enabled.
    objects.currentBuilding().addFloor(1);
    objects.currentBuilding().addFloor(1);
    dialog->setVisible(true);
    ASSERT_EQ(dialog->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(dialog->rowShown(row));
        EXPECT_EQ(dialog->rowComboText(row), "未选择") << row;
        EXPECT_EQ(dialog->rowLabel(row).rfind(std::to_string(row + 1) + "F  ( 标高 ", 0), 0u) << dialog->rowLabel(row);
    }
    EXPECT_TRUE(enabled("mOpenFile"));
    EXPECT_FALSE(enabled("mExcuteMegre"));
    EXPECT_FALSE(enabled("mSelectAllMerged"));
    press("mOpenFile");
    EXPECT_EQ(dialog->framesToOpening, 2);
    dialog->framesToOpening = 0;

    // A loaded project of two floors: each combobox lists them and "未选择", which is chosen.
    BuildingRecord& second = objects.building(1);
    second.addFloor(1);
    second.addFloor(1);
    dialog->sourceBuilding = objects.sharedBuilding(&second);
    dialog->targetBuilding = objects.sharedBuilding(&objects.currentBuilding());
    dialog->refresh();
    EXPECT_FALSE(enabled("mOpenFile"));
    EXPECT_TRUE(enabled("mExcuteMegre"));
    EXPECT_TRUE(enabled("mSelectAllMerged"));
    EXPECT_EQ(dialog->floorChoice(), (std::vector<int>{2, 2, 2}));
    dialog->setFloorChoice(1, 0);
    EXPECT_EQ(dialog->floorChoice(), (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(dialog->rowComboText(1).rfind("1F", 0), 0u);

    // Fewer floors: the spare row is hidden.
    objects.currentBuilding().floors.pop_back();
    dialog->refresh();
    EXPECT_FALSE(dialog->rowShown(2));

    // Hiding with the project loaded asks; Yes drops it.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    dialog->setVisible(false);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "没有完成合并，是否放弃合并？");
    EXPECT_EQ(objects.buildings.size(), 1u);
    EXPECT_EQ(dialog->sourceBuilding, nullptr);
}

}  // namespace
}  // namespace zel
