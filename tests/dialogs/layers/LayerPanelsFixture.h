// The main window on the null renderer with the layer setting panel shown in work phase 0 (or the
// model settings panel in phase 1), a structure drawing whose layers hold plan entities and text
// groups, scripted message boxes, and helpers that act on the panels as a user does.
#pragma once

#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "../../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_LayerSetting.h"
#include "geometry/MultiLine.h"
#include "dialogs/GUI_ModelSetting.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "ui/DialogScopes.h"
#include "os/MessageBox.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "vorn/core/Plane.h"

namespace zel::layerpaneltest {

class LayerPanelsFixture : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        os::setMessageBoxBackend(&boxes);
        // The program hands undo and redo to the main window at start-up.
        undo.listener = main.get();
        // The fixture's floor goes: each test sets up the floors it needs.
        objects.currentBuilding().floors.clear();
        drawing = objects.referenceGraphs[0].get();
        objects.currentReferenceGraph = drawing;
        graphics.workPhase = 0;
        panel = main->layerSetting.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->rootWindow(), nullptr) << "the layout was read";
        for (CEGUI::Window* x = panel->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
        panel->setVisible(true);
        panel->selectMethod(0);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        undo.listener = nullptr;
        MainWindowFixture::TearDown();
    }

    // A plan entity (a closed square at x) on a layer of the drawing.
    std::shared_ptr<Shape3D> entity(const std::string& layer, float x = 0)
    {
        auto shape = makeShape3D();
        shape->outline->addPoint(VORN::Vector3(x, 0, 0));
        shape->outline->addPoint(VORN::Vector3(x + 1, 0, 0));
        shape->outline->addPoint(VORN::Vector3(x + 1, 0, 1));
        shape->outline->closeCurrentLine(true);
        drawing->entityLayers.insert(layer);
        drawing->entityLayerMap[layer].push_back(shape);
        return shape;
    }
    std::shared_ptr<TextBatch> texts(const std::string& layer)
    {
        auto batch = TextBatch::create();
        drawing->textLayers.insert(layer);
        drawing->textLayerMap[layer].push_back(batch);
        return batch;
    }

    // The selection of the view changes as a box selection does (one undo step).
    void select(const std::vector<std::shared_ptr<BaseObject>>& objectsToSelect,
                const std::vector<std::shared_ptr<TextBatch>>& labels = {})
    {
        SelectionSet s;
        s.objects = objectsToSelect;
        s.labels = labels;
        s.normalise();
        UndoBase* group = nullptr;
        main->setSelection(s, &group, true, true);
    }

    CEGUI::Window* w(const std::string& name) const { return panel->findWindow(name); }
    bool markOf(const std::string& button) const
    {
        CEGUI::Window* b = w(button);
        return b && b->isChild("SOk") && b->getChild("SOk")->isVisible();
    }
    std::string text(const std::string& name) const
    {
        CEGUI::Window* x = w(name);
        return x ? std::string(x->getText().c_str()) : std::string();
    }
    // Types into a box and accepts it.
    void enter(CEGUI::Window* box, const std::string& value)
    {
        ASSERT_NE(box, nullptr);
        box->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        CEGUI::WindowEventArgs args(box);
        box->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    std::shared_ptr<FloorLayer> addFloor(int storeys = 1)
    {
        return objects.currentBuilding().addFloor(storeys);
    }
    // The frustum of a plan box from (x0, z0) to (x1, z1).
    static std::array<VORN::Plane, 6> planBox(float x0, float z0, float x1, float z1)
    {
        return {VORN::Plane(1, 0, 0, -x0), VORN::Plane(-1, 0, 0, x1), VORN::Plane(0, 0, 1, -z0),
                VORN::Plane(0, 0, -1, z1),  VORN::Plane(0, 1, 0, 0),    VORN::Plane(0, -1, 0, 100)};
    }
    std::vector<std::string> consoleTexts() const
    {
        std::vector<std::string> out;
        for (const auto& e : console.entries())
            out.push_back(e.text);
        return out;
    }

    GraphicsSystem graphics;
    CommandManager commands;
    os::ScriptedMessageBoxes boxes;
    StrReferenceGraph* drawing = nullptr;
    GUI_LayerSetting* panel = nullptr;
};

}  // namespace zel::layerpaneltest
