#include "app/SampleProject.h"

#include <chrono>
#include <thread>
#include <filesystem>

#include "app/GraphicsSystem.h"
#include "floor/FloorLayer.h"
#include "gfc/GFC_IO_Import.h"
#include "model/ObjectManager.h"
#include "runtime/ThreadPool.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"

namespace zel {

namespace {

// Frames until the queued calls and the workers have had nothing to do for a while.
bool settle(GraphicsSystem& graphics, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int quiet = 0;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        graphics.processIncoming();
        graphics.update(0.016f);
        graphics.lock().lock();
        graphics.flushOutgoing();
        graphics.lock().unlock();
        const ThreadPool* pool = ThreadPool::getSingletonPtr();
        const bool idle = !graphics.busy && graphics.deferredCount(GraphicsSystem::kDeferredA) == 0 &&
                          graphics.deferredCount(GraphicsSystem::kDeferredB) == 0 &&
                          graphics.deferredCount(GraphicsSystem::kDeferredC) == 0 &&
                          (!pool || (pool->queuedTasks() == 0 && // the first worker never waits
                                     pool->idleWorkers() >= pool->workerCount() - 1));
        quiet = idle ? quiet + 1 : 0;
        if (quiet >= 20)
            return true;
    }
    return false;
}

}  // namespace

bool makeSampleProject(GraphicsSystem& graphics, const std::string& gfcPath, const std::string& outPath,
                       std::string& problem)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects) {
        problem = "no project services";
        return false;
    }
    graphics.startNewProject();
    auto importer = std::make_shared<GFC_IO_Import>();
    if (!importer->runImport(std::filesystem::path(gfcPath).u16string(), true)) {
        problem = "the sample building cannot be read: " + gfcPath;
        return false;
    }
    if (!settle(graphics, 600)) {
        problem = "the sample building's members were not generated in time";
        return false;
    }
    BuildingRecord& building = objects->currentBuilding();
    if (building.floors.empty()) {
        problem = "the sample building has no floor";
        return false;
    }

    // A stair in the first floor's corner bay.
    auto& first = static_cast<FloorLayer&>(*building.floors.front());
    auto stair = makeObject<Stair>();
    first.addChild(stair);
    stairSetting setting = stair->getSetting();
    setting.setTotalHeight(first.storeyHeight > 0 ? first.storeyHeight : 3.0f);
    stair->applySetting(setting);
    stair->setPosition(VORN::Vector3(1.0f, first.elevation, -7.0f), false, false);
    stair->regenerate();
    if (!settle(graphics, 120)) {
        problem = "the sample stair was not generated in time";
        return false;
    }
    graphics.workPhase = 2;
    if (!graphics.writeProject(outPath, true, 0)) {
        problem = "cannot write " + outPath;
        return false;
    }
    return true;
}

}  // namespace zel
