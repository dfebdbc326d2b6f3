// A GUI on the null renderer with an object manager whose services record calls (work phase
// settable), a fixture building with recognised members and 2D walls, and the main window's
// selection hook pointing at a list the test fills.
#pragma once

#include <memory>
#include <vector>

#include "../../model/PostLoadTestFakes.h"
#include "GuiTestFixture.h"
#include "RateBuilding.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "building/MainWindowHooks.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace zel::ratetest {

// The list is a function-local static so that the captureless lambda in SetUp can reach it. Being
// inline, the function gives one list to the whole test program, so SetUp and TearDown both empty
// it to keep tests apart.
inline std::vector<std::shared_ptr<BaseObject>>& selection()
{
    static std::vector<std::shared_ptr<BaseObject>> list;
    return list;
}

// A derived fixture runs this SetUp before it builds its calculator and destroys the calculator
// before this TearDown.
class RateFixture : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        undo = std::make_unique<UndoStack>();
        objects = std::make_unique<ObjectManager>();
        objects->serviceOverride = services;
        objects->postLoadOverride = std::make_shared<PostLoadSteps>();
        // With a storey height of 3 this leaves 3 - 0.5 = 2.5 of member height, so a 1 x 1 column
        // has volume 2.5.
        objects->defaultBeamHeight = 0.5f;
        services->phase = 4;
        selection().clear();
        // Copies the list at each call, so a test may fill it after SetUp.
        MainWindowHooks::selectedObjects = [](std::vector<std::shared_ptr<BaseObject>>& out) {
            out = selection();
            return true;
        };
    }
    void TearDown() override
    {
        // The hook is static and would outlive this fixture.
        MainWindowHooks::selectedObjects = nullptr;
        selection().clear();
        // Reverse order of creation, before the GUI goes.
        objects.reset();
        undo.reset();
        GuiTestFixture::TearDown();
    }

    BuildingRecord& building() { return objects->currentBuilding(); }
    FloorLayer& addFloor(float storeyHeight)
    {
        FloorLayer& f = *building().addFloor(1);
        f.storeyHeight = storeyHeight;
        return f;
    }
    static std::shared_ptr<SearchResult> rect(FloorLayer& f, int32_t kind, float x0, float z0, float x1, float z1,
                                              bool prefab, int32_t subKind = 0)
    {
        return addRect(f, kind, x0, z0, x1, z1, prefab, subKind);
    }
    static std::shared_ptr<Wall2D> wall(FloorLayer& f, int32_t kind, float length, float z, bool prefab)
    {
        return addWall(f, kind, length, z, prefab);
    }

    // Shared with the object manager, so a phase set here mid-test reaches it.
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    std::unique_ptr<UndoStack> undo;
    std::unique_ptr<ObjectManager> objects;
};

}  // namespace zel::ratetest
