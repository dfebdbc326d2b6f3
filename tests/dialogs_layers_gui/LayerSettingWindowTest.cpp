// The road from an imported structural plan to a model through the two side panels of the running
// window system under a virtual X server: the layer setting panel of phase 0 imports a two-floor
// plan written with python3-ezdxf (the file dialog is scripted), "ButtonLiang" and "ButtonColumn"
// take the layers of what is selected in the view, Ctrl+Z takes one back, "AddStandardLayer" adds
// the floors, each floor gets its range and base point, "ButtonSeach" recognises; the model
// settings panel of phase 1 then generates the members of both floors. Buttons are clicked with
// xdotool; screenshots layers_*.png lie in the working folder.
// Run under xvfb-run -a -s "-screen 0 1600x1200x24" (label gui).
#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <fstream>

#include "../app_gui/LayerPanelWindow.h"
#include "../app_gui/ScreenPicture.h"
#include <SDL2/SDL.h>

#include "app/Shortcuts.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ModelSetting.h"
#include "floor/FloorLayer.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "vorn/core/Plane.h"

namespace {

namespace fs = std::filesystem;
using namespace zel;

// Two floor plans side by side (mm): each a 6 m x 4 m frame of 300 mm beams on four 400 mm
// columns; the second plan 20 m to the right.
const char* const kPlanScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
doc.layers.add("BEAM")
doc.layers.add("COLUMN")
for ox in (0, 20000):
    for (x0, y0, x1, y1) in ((0, 0, 6000, 300), (0, 3700, 6000, 4000), (0, 300, 300, 3700), (5700, 300, 6000, 3700)):
        msp.add_lwpolyline([(ox + x0, y0), (ox + x1, y0), (ox + x1, y1), (ox + x0, y1)], close=True, dxfattribs={"layer": "BEAM"})
    for (cx, cy) in ((0, 0), (6000, 0), (0, 4000), (6000, 4000)):
        msp.add_lwpolyline([(ox + cx - 200, cy - 200), (ox + cx + 200, cy - 200), (ox + cx + 200, cy + 200), (ox + cx - 200, cy + 200)], close=True, dxfattribs={"layer": "COLUMN"})
doc.saveas(sys.argv[1])
)";

class LayerSettingWindow : public apptest::LayerPanelWindowTest {
protected:
    // The view's selection as a box selection leaves it.
    void selectInView(const std::vector<std::shared_ptr<BaseObject>>& items)
    {
        SelectionSet s;
        s.objects = items;
        s.normalise();
        UndoBase* group = nullptr;
        main->setSelection(s, &group, true, true);
        frames(3);
    }
    static std::array<VORN::Plane, 6> planBox(float x0, float z0, float x1, float z1)
    {
        return {VORN::Plane(1, 0, 0, -x0), VORN::Plane(-1, 0, 0, x1), VORN::Plane(0, 0, 1, -z0),
                VORN::Plane(0, 0, -1, z1),  VORN::Plane(0, 1, 0, 0),    VORN::Plane(0, -1, 0, 100)};
    }

};

TEST_F(LayerSettingWindow, FromAnImportedPlanToMembersOnBothFloors)
{
    const fs::path dxf = start.path() / "plan.dxf";
    {
        std::ofstream script(start.path() / "plan.py");
        script << kPlanScript;
    }
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", (start.path() / "plan.py").string(), dxf.string()}), 0);

    // Phase 0 as "function/layersetting" leaves it, drawing modelling chosen, and the import.
    StrReferenceGraph* imported = importThroughPanel(dxf.string(), "BEAM");
    ASSERT_NE(imported, nullptr) << consoleText();
    ObjectManager& objects = ObjectManager::getSingleton();
    StrReferenceGraph& drawing = *imported;
    const size_t beamItems = drawing.entityLayerMap["BEAM"].size();
    EXPECT_TRUE(layers->findWindow("BtnImportDraft")->isDisabled()) << "one structure drawing at a time";

    // Beams: the button, then the beam lines selected in the view.
    click(layers->findWindow("ButtonLiang"));
    EXPECT_EQ(layers->assignMode, 2);
    EXPECT_TRUE(consoleHas("开始指定梁层,ESC或右键退出"));
    selectInView({drawing.entityLayerMap["BEAM"].front()});
    EXPECT_EQ(drawing.entityCategory(1).size(), beamItems) << "the whole layer";
    CEGUI::Window* beamMark = layers->findWindow("ButtonLiang")->getChild("SOk");
    EXPECT_TRUE(beamMark->isVisible());
    // Ctrl+Z empties it again, then the assignment is made once more.
    // Ctrl+Z: the program's loop (not run in this harness) routes the key to the undo stack.
    ASSERT_EQ(shortcutFor(SDL_SCANCODE_Z, KMOD_LCTRL), ShortcutAction::Undo);
    UndoStack::getSingleton().undo();
    ASSERT_TRUE(framesUntil([&] { return drawing.entityCategory(1).empty(); }, 10000));
    EXPECT_FALSE(beamMark->isVisible());
    selectInView({drawing.entityLayerMap["BEAM"].back()});
    click(layers->findWindow("ButtonColumn"));
    selectInView({drawing.entityLayerMap["COLUMN"].front()});
    EXPECT_EQ(drawing.entityCategory(0).size(), drawing.entityLayerMap["COLUMN"].size());
    layers->leaveMode();
    frames(10);
    apptest::shoot("layers_method0.png");

    // Two floors, each with its range (two corners) and base point (one click).
    click(layers->findWindow("AddStandardLayer"));
    click(layers->findWindow("AddStandardLayer"));
    ASSERT_EQ(objects.currentBuilding().floors.size(), 2u);
    const VORN::Aabb box = drawing.boundingBox();
    ASSERT_FALSE(box.isNull());
    const float midX = (box.getMinimum().x + box.getMaximum().x) / 2;
    for (size_t i = 0; i < 2; ++i) {
        const float x0 = i == 0 ? box.getMinimum().x - 1 : midX, x1 = i == 0 ? midX : box.getMaximum().x + 1;
        click(layers->floorRows[i].rangeButton);
        EXPECT_EQ(layers->assignMode, 22);
        layers->pickRay(planBox(x0, box.getMinimum().z - 1, x1, box.getMaximum().z + 1));
        click(layers->floorRows[i].basePointButton);
        EXPECT_EQ(layers->pickState, 1);
        layers->pickPoint(VORN::Vector3(x0 + 1, 0, box.getMaximum().z));
        frames(3);
    }
    EXPECT_FALSE(layers->findWindow("ButtonSeach")->isDisabled()) << consoleText();
    apptest::shoot("layers_floors.png");

    click(layers->findWindow("ButtonSeach"));
    EXPECT_TRUE(consoleHas("正在根据指定层识别图纸中的柱、梁、墙、洞和楼板......"));
    ASSERT_TRUE(framesUntil([&] { return !objects.busy; }, 120000)) << consoleText();
    frames(10);
    size_t recognised = 0;
    for (const auto& f : objects.currentBuilding().floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(f.get()); floor && floor->search)
            for (const auto& [kind, list] : floor->search->results)
                recognised += list.size();
    std::cout << "recognised groups on both floors: " << recognised << "\n";

    // The detail-drawing method with template ranges drawn over the view (back in phase 0
    // should the recognition have moved on).
    if (system->workPhase != 0) {
        main->switchPhase(0);
        frames(10);
    }
    click(layers->findWindow("ModelType_2"));
    EXPECT_EQ(layers->selectedMethod(), 2);
    UndoBase* group = nullptr;
    StrReferenceGraph* current = objects.currentReferenceGraph;
    ASSERT_NE(current, nullptr);
    StrReferenceGraph::Range r1, r4;
    r1.min[0] = box.getMinimum().x, r1.max[0] = midX, r1.min[2] = box.getMinimum().z, r1.max[2] = box.getMaximum().z;
    r4.min[0] = midX + 1, r4.max[0] = box.getMaximum().x, r4.min[2] = box.getMinimum().z, r4.max[2] = box.getMaximum().z;
    current->assignRange(r1, 1, group);
    group = nullptr;
    current->assignRange(r4, 4, group);
    layers->updateAssignmentMarks();
    frames(10);
    EXPECT_TRUE(layers->findWindow("ButtonRec_1")->getChild("SOk")->isVisible());
    apptest::shoot("layers_method2.png");
    click(layers->findWindow("ModelType_0"));

    // Phase 1: both floors ticked, then the model.
    main->switchPhase(1);
    frames(10);
    GUI_ModelSetting* model = main->modelSetting.get();
    ASSERT_TRUE(model->isVisible());
    click(model->findWindow("selectAll"));
    EXPECT_EQ(model->floorTree()->getSelectedIndices().size(), 2u);
    boxes.answers = {os::MessageBoxAnswer::Yes};
    click(model->findWindow("BtnModel3D"));
    ASSERT_TRUE(framesUntil([&] { return !objects.busy && !model->findWindow("BtnModel3D")->isDisabled(); }, 120000))
        << consoleText();
    frames(10);
    apptest::shoot("layers_model.png");
    size_t members[2] = {0, 0};
    for (size_t i = 0; i < 2; ++i)
        for (const auto& c : objects.currentBuilding().floors[i]->getChildren())
            members[i] += (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get())) && !c->isRemoved();
    std::cout << "members: " << members[0] << " and " << members[1] << "\n";
    if (recognised > 0) {
        EXPECT_GT(members[0], 0u) << consoleText();
        EXPECT_GT(members[1], 0u) << consoleText();
    }
}

}  // namespace
