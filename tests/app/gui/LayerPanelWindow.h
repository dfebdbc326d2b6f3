// A window test with the layer setting panel of phase 0 at hand: the main window's X window, the
// main window and the panel, clicks on CEGUI windows through xdotool, and a drawing file imported
// through the panel's import button (the file dialog scripted).
#pragma once

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "InProcessWindow.h"
#include "building/SelectionSet.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ModelSetting.h"
#include "model/UndoBase.h"
#include "vorn/core/Plane.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Main.h"

namespace apptest {

class LayerPanelWindowTest : public InProcessWindowTest {
protected:
    // workers: the pool's worker count (0 runs the tasks inline).
    explicit LayerPanelWindowTest(int workers = 0) : InProcessWindowTest(workers) {}

    void SetUp() override
    {
        InProcessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frames(5);
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        main = zel::GUI_Main::getSingletonPtr();
        ASSERT_NE(main, nullptr);
        layers = main->layerSetting.get();
        ASSERT_NE(layers, nullptr);
    }

    // Moves the pointer to (x, y) of the main window.
    void moveTo(int x, int y)
    {
        const std::map<std::string, int> g = geometryOf(mainX);
        xdotool({"mousemove", "--sync", std::to_string(g.at("X") + x), std::to_string(g.at("Y") + y)});
    }
    void click(const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        moveTo(int(r.left() + r.getWidth() / 2), int(r.top() + r.getHeight() / 2));
        frames(2);
        xdotool({"mousedown", "1"});
        frames(2);
        xdotool({"mouseup", "1"});
        frames(3);
    }

    // A right click in an empty corner of the view (its right edge carries the tool columns),
    // which leaves the panels' modes.
    void rightClickInView()
    {
        const auto [left, top, w, h] = main->viewportPixelRect();
        moveTo(int(left + 60), int(top + h - 60));
        frames(3);
        xdotool({"mousedown", "3"});
        frames(2);
        xdotool({"mouseup", "3"});
        frames(5);
    }

    // Phase 0 with drawing modelling chosen, then the file imported through "BtnImportDraft"
    // until the layer `layer` of the project drawing has content; the project drawing.
    zel::StrReferenceGraph* importThroughPanel(const std::string& path, const std::string& layer)
    {
        main->switchPhase(0);
        frames(10);
        EXPECT_TRUE(layers->isVisible());
        click(layers->findWindow("ModelType_0"));
        EXPECT_EQ(layers->selectedMethod(), 0);
        files.answers = {std::vector<std::string>{path}};
        click(layers->findWindow("BtnImportDraft"));
        if (!framesUntil([&] { return !files.asked.empty(); }, 20000))
            return nullptr;
        zel::StrReferenceGraph& drawing = *zel::ObjectManager::getSingleton().referenceGraphs[0];
        if (!framesUntil([&] { return !drawing.entityLayerMap[layer].empty(); }, 20000))
            return nullptr;
        return &drawing;
    }

    // The view's selection as a box selection leaves it: the objects and the drawing's texts.
    void selectInView(const std::vector<std::shared_ptr<zel::BaseObject>>& items,
                      const std::vector<std::shared_ptr<zel::TextBatch>>& texts = {})
    {
        zel::SelectionSet s;
        s.objects = items;
        s.labels = texts;
        s.normalise();
        zel::UndoBase* group = nullptr;
        main->setSelection(s, &group, true, true);
        frames(3);
    }
    // The planes of a box over the plan from (x0, z0) to (x1, z1), as a range pick hands them on.
    static std::array<VORN::Plane, 6> planBox(float x0, float z0, float x1, float z1)
    {
        return {VORN::Plane(1, 0, 0, -x0), VORN::Plane(-1, 0, 0, x1), VORN::Plane(0, 0, 1, -z0),
                VORN::Plane(0, 0, -1, z1),  VORN::Plane(0, 1, 0, 0),    VORN::Plane(0, -1, 0, 100)};
    }
    // The model settings panel of phase 1 builds the members of every floor: "selectAll", then
    // "BtnModel3D" with the overwrite question answered Yes, until the button is enabled again.
    void buildModelOfAllFloors()
    {
        if (system->workPhase != 1) {
            main->switchPhase(1);
            frames(10);
        }
        zel::GUI_ModelSetting* model = main->modelSetting.get();
        ASSERT_TRUE(model && model->isVisible());
        click(model->findWindow("selectAll"));
        boxes.answers = {os::MessageBoxAnswer::Yes};
        click(model->findWindow("BtnModel3D"));
        ASSERT_TRUE(framesUntil([&] { return consoleHas("正在生成3D模型"); }, 10000)) << consoleText();
        const zel::ObjectManager& objects = zel::ObjectManager::getSingleton();
        ASSERT_TRUE(framesUntil([&] { return !objects.busy && !model->findWindow("BtnModel3D")->isDisabled(); },
                                120000))
            << consoleText();
        frames(10);
    }

    std::string mainX;
    zel::GUI_Main* main = nullptr;
    zel::GUI_LayerSetting* layers = nullptr;
};

}  // namespace apptest
