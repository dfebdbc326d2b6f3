// A project replaced while something outside the model still holds one of its floors: the old
// engine goes with the replacement, so the held floor keeps no scene node, renderable or pooled
// node of it, and dropping the floor later touches nothing of
// the old scene. Label app_gui.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "InProcessWindow.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/SceneNode.h"

namespace {

using namespace zel;

class ProjectReplacement : public apptest::InProcessWindowTest {};

TEST_F(ProjectReplacement, AFloorHeldAcrossTheReplacementKeepsNothingOfTheOldScene)
{
    frames(5);
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    building.firstStorey = 1;
    // Held as an export's options hold their floors, and by the test itself.
    auto options = std::make_shared<ExportDxfParm>();
    std::shared_ptr<FloorLayer> held = building.addFloor(2);
    held->storeyHeight = 3.0f;
    building.restackFloors();
    options->floorHolds.push_back(held);
    options->floors.push_back(held.get());
    frames(10);
    ASSERT_NE(held->sceneNode(), nullptr) << "the floor is shown before the replacement";

    system->startNewProject();
    frames(10);
    EXPECT_NE(modelScene(), nullptr);
    // Whatever node the floor has now belongs to the new scene.
    if (VORN::SceneNode* node = held->sceneNode())
        EXPECT_EQ(node->getCreator(), modelScene());

    options.reset();
    held.reset();
    frames(5);
}

TEST_F(ProjectReplacement, AFloorDroppedAfterTheReplacementTouchesNoOldNode)
{
    frames(5);
    BuildingRecord& building = ObjectManager::getSingleton().currentBuilding();
    building.firstStorey = 1;
    auto options = std::make_shared<ExportDxfParm>();
    {
        std::shared_ptr<FloorLayer> floor = building.addFloor(1);
        floor->storeyHeight = 3.0f;
        building.restackFloors();
        options->floorHolds.push_back(floor);
        options->floors.push_back(floor.get());
    }
    frames(10);
    system->startNewProject();
    frames(5);
    // The options are the floor's last holder.
    options.reset();
    frames(5);
    system->startNewProject();
    frames(5);
}

}  // namespace
