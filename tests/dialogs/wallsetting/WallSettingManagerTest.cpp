// The wall settings dialog without a display: modes and their prompts, the picked base point,
// linking walls to a wall drawing and assigning wall properties, the list rows, and deleting a
// drawing that walls still link (asked first, the walls unlinked, so a reload loses nothing
// silently).
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "RecordingConsole.h"
#include "catalogue/PropertyLibrary.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/LogBase.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/SubWallSettingManager.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {
namespace {

using VORN::Vector3;

// Gives each test its own floor, store and dialog, with the three outside parts replaced: the
// import hook makes drawings in memory, message boxes answer from a script, and console lines are
// recorded. The store is not handed to the dialog, yet what the dialog imports or unlinks is read
// back from it, so both must exist together.
class WallSettingDialog : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo = std::make_unique<UndoStack>();
        objects = std::make_unique<ObjectManager>();
        objects->reset();
        floor = objects->currentBuilding().addFloor(1);
        store = std::make_unique<SubWallSettingManager>();
        dialog = std::make_unique<GUI_SubWallSettingManager>();
        ASSERT_NE(dialog->rootWindow(), nullptr);
        mRoot->addChild(dialog->rootWindow());
        // Stands in for the file reader. The failing path returns before the counter moves, so a
        // failed import uses up no number: one failure followed by three imports still ends at
        // elevation_3.dxf.
        dialog->importDrawing = [this](StrReferenceGraph& drawing) {
            if (!importSucceeds)
                return false;
            drawing.sourcePath = "/tmp/walls/elevation_" + std::to_string(++imported) + ".dxf";
            // One shape on the layer BOX is enough to tell whether the drawing is on show; shown()
            // looks up exactly this layer and its first entity.
            drawing.entityLayerMap["BOX"] = {makeShape3D()};
            return true;
        };
        os::setMessageBoxBackend(&boxes);
        dialog->setVisible(true);
    }
    void TearDown() override
    {
        // The backend points at a member of this fixture, so it is taken out before the fixture
        // dies. The rest goes in the reverse order of SetUp: the dialog before the store it works
        // on, the floor before the object manager.
        os::setMessageBoxBackend(nullptr);
        dialog.reset();
        store.reset();
        floor.reset();
        objects.reset();
        undo.reset();
        GuiTestFixture::TearDown();
    }
    // A bare wall without size or segments, for tests that compare just its drawing link or its
    // property; anything that places items needs addLaidOutWall().
    std::shared_ptr<Wall_prefab3D> addWall()
    {
        auto wall = std::make_shared<Wall_prefab3D>();
        floor->addChild(wall);
        return wall;
    }
    // A wall of 3 x 2.9 x 0.2 laid out, so that items can be placed on it.
    std::shared_ptr<Wall_prefab3D> addLaidOutWall()
    {
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {3.0f, 2.9f, 0.2f};
        wall->layoutSegments(true);
        floor->addChild(wall);
        return wall;
    }
    // An entity whose one closed line is the rectangle of the half sizes around (x, 0, z).
    static std::shared_ptr<Shape3D> rectangleEntity(float x, float z, float hx, float hz)
    {
        auto entity = makeShape3D();
        entity->outline = std::make_shared<MultiLine>();
        SingleLine line;
        // The drawing lies in the x-z plane, with y kept at 0. For (2, 3.8, 0.1, 0.05) the corners
        // run from x 1.9 to 2.1 and from z 3.75 to 3.85.
        line.addPoint(Vector3(x - hx, 0, z - hz));
        line.addPoint(Vector3(x + hx, 0, z - hz));
        line.addPoint(Vector3(x + hx, 0, z + hz));
        line.addPoint(Vector3(x - hx, 0, z + hz));
        // The flag joins the fourth point to the first, so the first is not added again.
        line.closed = true;
        entity->outline->lines.push_back(line);
        return entity;
    }
    // Keeps the wording and order of the console lines but drops their kind; a test that cares
    // about the kind counts it separately.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& line : console.lines)
            out.push_back(line.text);
        return out;
    }
    static bool shown(const StrReferenceGraph& drawing)
    {
        return drawing.entityLayerMap.at("BOX").front()->isDisplayed();
    }
    // List 0 means the property rows, any other number the drawing rows. A row past the end throws
    // instead of reading a stray widget.
    bool selected(int list, size_t row) const
    {
        const auto& rows = list == 0 ? dialog->propertyRows : dialog->drawingRows;
        return isToggleSelected(rows.at(row).check);
    }

    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<ObjectManager> objects;
    std::shared_ptr<FloorLayer> floor;
    std::unique_ptr<SubWallSettingManager> store;
    std::unique_ptr<GUI_SubWallSettingManager> dialog;
    ::testsupport::RecordingConsole console;
    os::ScriptedMessageBoxes boxes;
    bool importSucceeds = true;
    // Starts again at 0 in each test, since gtest builds a new fixture object for each one.
    int imported = 0;
};

TEST_F(WallSettingDialog, ButtonsEnterTheirModesWithTheirPromptsAndLeavingPrintsTheExitMessage)
{
    struct Case {
        const char* button;
        int mode;
        std::vector<std::string> prompts;
        const char* exit;  // null: leaving says nothing
    };
    const Case cases[] = {
        {"ButtonBasePoint", 2, {"请选择墙参照图的一个点作为墙（正立面）的基点,ESC或右键退出"}, nullptr},
        {"ButtonBasePoint2", 3, {"请选择墙参照图的一个点作为墙（背立面）的基点,ESC或右键退出"}, nullptr},
        {"BtnCableBoxlayer", 5,
         {"开始指定线盒层,（请先选择合适的线盒属性）,ESC或右键退出", "线盒边线需围合成封闭区域才能被识别"},
         "已退出线盒层指定"},
        {"BtnEmbedmentlayer", 6, {"开始指定埋件层,ESC或右键退出"}, "已退出埋件层指定"},
        {"BtnCapholeslayer", 7, {"开始指定孔洞层,ESC或右键退出"}, "已退出孔洞层指定"},
    };
    // Without a wall drawing the buttons do nothing.
    for (const Case& c : cases) {
        dialog->pressButton(c.button);
        EXPECT_EQ(dialog->mode, 0) << c.button;
    }
    EXPECT_TRUE(console.lines.empty());

    dialog->pressButton("ButtonImport");
    ASSERT_EQ(store->referenceDrawings.size(), 1u);
    for (const Case& c : cases) {
        console.lines.clear();
        dialog->pressButton(c.button);
        EXPECT_EQ(dialog->mode, c.mode) << c.button;
        EXPECT_EQ(texts(), c.prompts) << c.button;
        // Together with the text comparison above, this shows that all the prompts are hints: as
        // many hint lines as there are lines.
        EXPECT_EQ(console.count(kConsoleHint), int(c.prompts.size()));
        EXPECT_TRUE(shown(*store->referenceDrawings[0])) << "the drawing is on show in " << c.button;
        // Cleared again so that the exit message is compared without the prompts that came before
        // it.
        console.lines.clear();
        dialog->leaveMode();
        EXPECT_EQ(dialog->mode, 0);
        // A null exit text becomes an empty list, so for the two base-point modes even one line on
        // leaving fails the test.
        EXPECT_EQ(texts(), c.exit ? std::vector<std::string>{c.exit} : std::vector<std::string>{}) << c.button;
        EXPECT_FALSE(shown(*store->referenceDrawings[0]));
    }
}

TEST_F(WallSettingDialog, PickedBasePointLosesItsHeightAndStartsLinking)
{
    // The return value is false here and also for the accepted point further down, so it does not
    // tell whether a point was taken; the base point and the mode do.
    EXPECT_FALSE(dialog->pickPoint(Vector3(1, 2, 3))) << "not taken outside the base-point modes";
    EXPECT_EQ(dialog->basePoint, Vector3::ZERO);
    dialog->pressButton("ButtonImport");
    dialog->pressButton("ButtonBasePoint2");
    console.lines.clear();
    EXPECT_FALSE(dialog->pickPoint(Vector3(4.5f, 7, -2)));
    // The height 7 is dropped because the drawing is flat in x and z: (4.5, 7, -2) becomes (4.5,
    // 0, -2).
    EXPECT_EQ(dialog->basePoint, Vector3(4.5f, 0, -2));
    EXPECT_TRUE(dialog->backElevation);
    EXPECT_EQ(dialog->mode, GUI_SubWallSettingManager::kLinkWalls);
    EXPECT_EQ(texts(), std::vector<std::string>{"请选择要链接的墙"});
    // Hiding in mode 4 says so and goes idle.
    console.lines.clear();
    dialog->setVisible(false);
    EXPECT_EQ(dialog->mode, 0);
    EXPECT_EQ(texts(), std::vector<std::string>{"已退出链接墙模式"});
}

TEST_F(WallSettingDialog, LinkingCountsOnlyWallsAndStoresTheBasePointAndSide)
{
    dialog->pressButton("ButtonImport");
    dialog->pressButton("ButtonImport");
    ASSERT_EQ(store->referenceDrawings.size(), 2u);
    // Row 0 stays selected; the second import leaves it so.
    EXPECT_TRUE(selected(1, 0));
    EXPECT_FALSE(selected(1, 1));
    setToggleSelected(dialog->drawingRows[1].check, true);
    EXPECT_FALSE(selected(1, 0)) << "selecting a row deselects the other";
    setToggleSelected(dialog->drawingRows[1].check, false);
    EXPECT_TRUE(selected(1, 1)) << "a row cannot be deselected by the user";

    // The front is linked first, then the back. Each pass adds three new walls and the earlier
    // ones stay on the floor, which leaves six linked walls for the build below.
    for (const bool back : {false, true}) {
        std::vector<std::shared_ptr<BaseObject>> selection;
        std::vector<std::shared_ptr<Wall_prefab3D>> walls;
        for (int i = 0; i < 3; ++i) {
            walls.push_back(addLaidOutWall());
            selection.push_back(walls.back());
        }
        // Two shapes that are not walls bring the selection to five, while the message must still
        // say 3.
        selection.push_back(makeShape3D());
        selection.push_back(makeShape3D());
        dialog->pressButton(back ? "ButtonBasePoint2" : "ButtonBasePoint");
        dialog->pickPoint(Vector3(2, 9, 5));
        console.lines.clear();
        UndoBase* group = nullptr;
        EXPECT_TRUE(dialog->handleSelection(selection, group));
        EXPECT_EQ(texts(), std::vector<std::string>{"已经将参照图链接到  3 个墙"});
        for (const auto& wall : walls) {
            // Linked to the second drawing because its row is the selected one, not because it was
            // imported last.
            EXPECT_EQ(wall->referenceDrawing, store->referenceDrawings[1]);
            // The flag records the side: true for the front elevation, false for the back.
            EXPECT_EQ(wall->autoHoleFlag, !back);
            EXPECT_EQ(wall->auxVector, Vector3(2, 0, 5));
        }
        EXPECT_EQ(dialog->mode, GUI_SubWallSettingManager::kLinkWalls) << "linking goes on";
        EXPECT_TRUE(shown(*store->referenceDrawings[1])) << "back to the drawing for the next point";
        // Ends linking so that the next pass starts from idle with the other base-point button.
        dialog->leaveMode();
    }
    // Applying builds every linked wall of the building once, and hides the dialog: a hole of
    // 0.2 x 0.1 drawn 1.2 below the base point lands in the middle of each linked wall, 1.2 up,
    // whichever face the drawing was linked to.
    store->referenceDrawings[1]->entityCategory(2) = {rectangleEntity(2.0f, 5.0f - 1.2f, 0.1f, 0.05f)};
    // Laid out like the others but without a drawing, so an item on it would mean that the build
    // does not look at the link.
    auto unlinked = addLaidOutWall();
    dialog->pressButton("ButtonEnter");
    EXPECT_FALSE(dialog->visible);
    int built = 0;
    for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>()) {
        built += int(wall->buildIns.size());
        for (const auto& item : wall->buildIns) {
            // The hole's x equals the base point's, so it sits at half the wall length, 3 / 2 =
            // 1.5, for both faces. Its height is the base z less the hole z: 5 - 3.8 = 1.2.
            EXPECT_NEAR(item->position.x, 1.5f, 1e-4f);
            EXPECT_NEAR(item->position.y, 1.2f, 1e-4f);
        }
    }
    // Two passes of three walls with one hole each. Building a wall twice would raise the sum.
    EXPECT_EQ(built, 6);
    EXPECT_TRUE(unlinked->buildIns.empty());
    // The library is reached through a global function and TearDown does not reset it, so types
    // left by the build would still be there for the next test.
    getPropertyLibrary(kPropertyWallBuildIn).clear();
}

TEST_F(WallSettingDialog, AssigningAPropertyIsOneShot)
{
    struct Case {
        size_t properties;
        int walls;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {2, 2, {"开始指定墙属性,ESC或右键退出", "已成功设置2墙属性", "已退出指定墙属性"}},
        {2, 0, {"开始指定墙属性,ESC或右键退出", "已成功设置0墙属性", "已退出指定墙属性"}},
        {0, 1, {"开始指定墙属性,ESC或右键退出", "请先创建新的墙属性", "已退出指定墙属性"}},
    };
    for (const Case& c : cases) {
        // The store lives through the whole loop, so the properties of the previous case must go
        // first.
        store->settings.clear();
        for (size_t i = 0; i < c.properties; ++i) {
            store->settings.push_back(std::make_shared<subwall_mainSetting>());
            store->settings.back()->settingLabel = "P" + std::to_string(i);
        }
        dialog->pressButton("ButtonBack");
        ASSERT_FALSE(dialog->drawingPage);
        if (c.properties > 1)
            setToggleSelected(dialog->propertyRows[1].check, true);
        // Starts with a shape that is not a wall, so the case without walls still passes a
        // selection that is not empty.
        std::vector<std::shared_ptr<BaseObject>> selection{makeShape3D()};
        std::vector<std::shared_ptr<Wall_prefab3D>> walls;
        for (int i = 0; i < c.walls; ++i) {
            walls.push_back(addWall());
            selection.push_back(walls.back());
        }
        console.lines.clear();
        dialog->pressButton("BtnAppointSetting");
        EXPECT_TRUE(dialog->assigning);
        UndoBase* group = nullptr;
        // The selection counts as handled even with no wall or no property, and assigning ends in
        // each case; another round needs the button again.
        EXPECT_TRUE(dialog->handleSelection(selection, group));
        EXPECT_FALSE(dialog->assigning);
        EXPECT_EQ(texts(), c.messages);
        for (const auto& wall : walls)
            if (c.properties > 1)
                EXPECT_EQ(wall->mainSetting, store->settings[1]);
    }
}

TEST_F(WallSettingDialog, RenamingAPropertyChangesOnlyItsRecord)
{
    for (const char* name : {"外墙", "内墙"}) {
        store->settings.push_back(std::make_shared<subwall_mainSetting>());
        store->settings.back()->settingLabel = name;
    }
    dialog->pressButton("ButtonBack");
    ASSERT_GE(dialog->propertyRows.size(), 2u);
    EXPECT_EQ(std::string(dialog->propertyRows[1].edit->getText().c_str()), "内墙");
    EXPECT_TRUE(selected(0, 0));
    dialog->propertyRows[1].edit->setText(utf8("隔墙"));
    CEGUI::WindowEventArgs args(dialog->propertyRows[1].edit);
    // Fires by hand the event CEGUI raises when Enter is pressed in an edit box.
    dialog->propertyRows[1].edit->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    EXPECT_EQ(store->settings[0]->settingLabel, "外墙");
    EXPECT_EQ(store->settings[1]->settingLabel, "隔墙");
    // Editing the second row also moves the selection to it from the first.
    EXPECT_TRUE(selected(0, 1));
    EXPECT_FALSE(selected(0, 0));
}

TEST_F(WallSettingDialog, DrawingRowsShowTheFileNameAndSurplusRowsHide)
{
    importSucceeds = false;
    dialog->pressButton("ButtonImport");
    EXPECT_TRUE(store->referenceDrawings.empty()) << "a failed read changes nothing";
    importSucceeds = true;
    for (int i = 0; i < 3; ++i)
        dialog->pressButton("ButtonImport");
    ASSERT_EQ(dialog->drawingRows.size(), 3u);
    // Just the last part of the path is shown, without /tmp/walls.
    EXPECT_EQ(std::string(dialog->drawingRows[2].edit->getText().c_str()), "elevation_3.dxf");
    EXPECT_TRUE(dialog->drawingRows[2].edit->isDisabled()) << "drawing names are not edited";
    // A Yes lies ready, so the removal would succeed even if a question came up; the empty list of
    // questions below is what proves that none did.
    boxes.answers = {os::MessageBoxAnswer::Yes};
    CEGUI::WindowEventArgs args(dialog->drawingRows[2].remove);
    dialog->drawingRows[2].remove->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    EXPECT_EQ(store->referenceDrawings.size(), 2u);
    EXPECT_TRUE(boxes.asked.empty()) << "an unlinked drawing goes without a question";
    // The surplus row is hidden, not destroyed, so index 2 stays valid and the number of rows may
    // exceed the number of drawings.
    EXPECT_FALSE(dialog->drawingRows[2].frame->isVisible());
    EXPECT_TRUE(dialog->drawingRows[1].frame->isVisible());
}

// The wall writes its link as the drawing's id, and the reader drops an id that names no stored
// drawing: deleting a linked drawing asks first and unlinks the walls with it, so what is saved
// is what comes back.
TEST_F(WallSettingDialog, DeletingALinkedDrawingAsksAndUnlinksItsWallsSoAReloadAgrees)
{
    dialog->pressButton("ButtonImport");
    dialog->pressButton("ButtonImport");
    auto kept = addWall();
    auto dropped = addWall();
    // One wall per drawing, so the question about the first drawing must name 1 wall, not 2.
    kept->referenceDrawing = store->referenceDrawings[1];
    dropped->referenceDrawing = store->referenceDrawings[0];

    // Answers are used in order: the first removal is refused, the second goes through.
    boxes.answers = {os::MessageBoxAnswer::No, os::MessageBoxAnswer::Yes};
    dialog->removeDrawing(0);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "确认");
    EXPECT_NE(boxes.asked[0].text.find("1 个墙"), std::string::npos) << boxes.asked[0].text;
    EXPECT_EQ(store->referenceDrawings.size(), 2u) << "answered No: nothing changes";
    EXPECT_EQ(dropped->referenceDrawing, store->referenceDrawings[0]);

    dialog->removeDrawing(0);
    ASSERT_EQ(store->referenceDrawings.size(), 1u);
    EXPECT_EQ(dropped->referenceDrawing, nullptr);
    // The remaining drawing has moved from index 1 to 0, but the wall still links the same one, so
    // a link does not depend on the position in the list.
    EXPECT_EQ(kept->referenceDrawing, store->referenceDrawings[0]);

    // Saved and read back: each wall has the link it had before the save.
    ArchiveWriter writer;
    // The drawings are written before the walls and read back in the same order, because a wall's
    // stored id can be resolved only once its drawing is loaded.
    store->save(writer);
    kept->save(writer);
    dropped->save(writer);
    // Emptied so that the link read back can come from the loaded drawings alone.
    store->clear();
    Loader loader(writer.bytes());
    store->load(loader, 516);
    ASSERT_EQ(store->referenceDrawings.size(), 1u);
    Wall_prefab3D keptAgain, droppedAgain;
    ASSERT_TRUE(keptAgain.load(loader, 516));
    ASSERT_TRUE(droppedAgain.load(loader, 516));
    EXPECT_EQ(keptAgain.referenceDrawing, store->referenceDrawings[0]);
    EXPECT_EQ(droppedAgain.referenceDrawing, nullptr);
}

}  // namespace
}  // namespace zel
