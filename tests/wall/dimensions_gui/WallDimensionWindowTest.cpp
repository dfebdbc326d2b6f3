// A precast wall's live dimensions in the running program under a virtual X server: a numbered
// 6 m wall in the model phase gets its dimension chains once it stands in the scene; a length
// typed into its editable 6000 dimension (a double click on the label, the keys, Return)
// lengthens the wall in one undo step, the project is written and read back with the new
// length, and Ctrl+Z restores it (written and read back too); typed relative values ("+300",
// "-500") change the length by that much, and "u" typed on the command line takes each back. Screenshots
// wall_dimensions_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../../app/gui/LayerPanelWindow.h"
#include "../../app/gui/ViewLabelTyping.h"
#include "../../app/gui/ScreenPicture.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/RenderPackage.h"
#include "render/TextElement.h"
#include "vorn/core/Camera.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

class WallDimensionWindow : public apptest::ViewLabelTyping<apptest::LayerPanelWindowTest> {
protected:
    // The editable dimension of the given length (metres), or null.
    static std::shared_ptr<DimItem> editableDimension(const Wall_prefab3D& wall, float length)
    {
        if (!wall.dimBatchA)
            return nullptr;
        for (const auto& item : wall.dimBatchA->items())
            if (std::fabs(item->length() - length) < 1e-4f && item->label && item->label->enabled)
                return item;
        return nullptr;
    }
    // Text typed into the focused main window, then Return.
    void typeLine(const std::string& text)
    {
        apptest::xdotool({"windowfocus", "--sync", mainX});
        apptest::xdotool({"type", "--delay", "40", text});
        frames(5);
        apptest::xdotool({"key", "Return"});
        frames(8);
    }
    // The length of the first precast wall of the last floor of the project at path; -1 when none.
    float savedLength(const fs::path& path)
    {
        if (!system->loadProject(path.string(), ProjectLoadMode{}))
            return -1;
        const auto& floors = ObjectManager::getSingleton().currentBuilding().floors;
        if (floors.empty())
            return -1;
        for (const auto& c : floors.back()->children)
            if (auto w = std::dynamic_pointer_cast<Wall_prefab3D>(c))
                return w->length();
        return -1;
    }
};

TEST_F(WallDimensionWindow, ALengthTypedIntoTheDimensionLengthensTheWallAndIsSaved)
{
    ObjectManager& objects = ObjectManager::getSingleton();
    main->switchPhase(2);
    frames(10);
    auto floor = objects.currentBuilding().addFloor(1);
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    wall->number = 1;
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    floor->addChild(wall);
    ASSERT_TRUE(framesUntil([&] { return editableDimension(*wall, 6.0f) != nullptr; }, 20000))
        << "labels pending " << int(wall->labelDirty) << ", batch " << (wall->dimBatchA != nullptr);
    // The name labels are placed: the face marker shows.
    const auto elements = wall->labelBatch->snapshot();
    ASSERT_GE(elements.size(), 4u);
    EXPECT_EQ(elements[2]->text.asUTF8(), "(正/内)");
    EXPECT_TRUE(elements[2]->visible);
    // Looking at the wall's front face: the chains stand on it.
    RenderPackage* package = main->currentPackage();
    ASSERT_TRUE(package && package->camera);
    package->camera->setPosition(VORN::Vector3(3.0f, 1.45f, 30.0f));
    package->camera->setOrientation(VORN::Quaternion::IDENTITY);
    package->camera->setOrthoWindow(9.0f, 6.0f);
    frames(10);
    EXPECT_TRUE(wall->dimensionSide);
    apptest::shoot("wall_dimensions_before.png");

    UndoStack& undo = UndoStack::getSingleton();
    const size_t records = undo.activeRecords().size();
    std::shared_ptr<DimItem> dim = editableDimension(*wall, 6.0f);
    viewWindow = mainX;
    ASSERT_TRUE(startEditing(*dim->label)) << "hovered " << (main->selection.hoveredElement != nullptr);
    // The clicks on the label select it: a step of its own before the edit.
    const size_t beforeEdit = undo.activeRecords().size();
    EXPECT_LE(beforeEdit, records + 1);
    ASSERT_TRUE(replaceText(*dim->label, "6300")) << dim->label->text.asUTF8();
    ASSERT_TRUE(framesUntil([&] { return std::fabs(wall->length() - 6.3f) < 1e-4f; }, 10000)) << wall->length();
    EXPECT_EQ(undo.activeRecords().size(), beforeEdit + 1);
    // The chain is rebuilt for the new length.
    ASSERT_TRUE(framesUntil([&] { return editableDimension(*wall, 6.3f) != nullptr; }, 20000));
    frames(30);
    apptest::shoot("wall_dimensions_lengthened.png");

    const fs::path project = start.path() / "wall_dimensions.kvta";
    ASSERT_TRUE(system->writeProject(project.string(), true, 0)) << consoleText();

    // Ctrl+Z takes the edit back.
    apptest::xdotool({"windowfocus", "--sync", mainX});
    apptest::xdotool({"key", "--clearmodifiers", "ctrl+z"});
    ASSERT_TRUE(framesUntil([&] { return std::fabs(wall->length() - 6.0f) < 1e-4f; }, 10000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return editableDimension(*wall, 6.0f) != nullptr; }, 20000));

    // Relative values: "+300" lengthens the wall by 300 mm, "-500" on the new chain shortens it
    // by 500 mm; "u" typed on the command line takes each back.
    frames(30);
    dim = editableDimension(*wall, 6.0f);
    ASSERT_TRUE(startEditing(*dim->label)) << "hovered " << (main->selection.hoveredElement != nullptr);
    ASSERT_TRUE(replaceText(*dim->label, "+300")) << dim->label->text.asUTF8();
    ASSERT_TRUE(framesUntil([&] { return std::fabs(wall->length() - 6.3f) < 1e-4f; }, 10000)) << wall->length();
    ASSERT_TRUE(framesUntil([&] { return editableDimension(*wall, 6.3f) != nullptr; }, 20000));
    frames(30);
    dim = editableDimension(*wall, 6.3f);
    ASSERT_TRUE(startEditing(*dim->label));
    ASSERT_TRUE(replaceText(*dim->label, "-500")) << dim->label->text.asUTF8();
    ASSERT_TRUE(framesUntil([&] { return std::fabs(wall->length() - 5.8f) < 1e-4f; }, 10000)) << wall->length();
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(wall->length() - 6.3f) < 1e-4f; }, 10000)) << consoleText();
    typeLine("u");
    ASSERT_TRUE(framesUntil([&] { return std::fabs(wall->length() - 6.0f) < 1e-4f; }, 10000)) << consoleText();
    ASSERT_TRUE(framesUntil([&] { return editableDimension(*wall, 6.0f) != nullptr; }, 20000));
    apptest::shoot("wall_dimensions_undone.png");
    const fs::path restored = start.path() / "wall_dimensions_undone.kvta";
    ASSERT_TRUE(system->writeProject(restored.string(), true, 0)) << consoleText();

    EXPECT_NEAR(savedLength(project), 6.3f, 1e-4f) << consoleText();
    EXPECT_NEAR(savedLength(restored), 6.0f, 1e-4f) << consoleText();
}

}  // namespace
