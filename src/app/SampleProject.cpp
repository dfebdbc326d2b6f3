#include "app/SampleProject.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "app/GraphicsSystem.h"
#include "beam/Beam2.h"
#include "catalogue/RingRebarProperty.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "dialogs/GUI_SetPrefab.h"
#include "dialogs/WallConversion.h"
#include "floor/FloorLayer.h"
#include "gfc/GFC_IO_Import.h"
#include "lifting/LiftCheckRules.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "runtime/ThreadPool.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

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

// The opening command's edit of a wall: the rectangle clamped to where an opening may go, then
// the wall's parts laid out around it.
void addSampleOpening(Wall_prefab3D& wall, const Wall_prefab3D::Opening& rect)
{
    const Wall_prefab3D::Opening clamped = wall.clampOpening(rect, 0);
    if (clamped.end + 0.0001f < clamped.start + 0.05f)
        return;
    wall.addOpening(clamped);
    wall.rebuildParts(false);
}

// The sample's lifting anchor of one size, made on first use; none when a record of that name
// is something else (a library's own record is never changed here).
std::shared_ptr<RingRebarProperty> sampleLiftingAnchor(int32_t size)
{
    char name[32];
    std::snprintf(name, sizeof name, "DD_%.1fT", double(anchorRatedLoad(size)));
    auto anchor = getRingRebarProperty(name);
    if (!anchor) {
        anchor = getOrCreateRingRebarProperty(name, 3);
        if (anchor)
            anchor->anchorSize = size;
    }
    return anchor && anchor->type == 3 && anchor->anchorSize == size ? anchor : nullptr;
}

// A designer picks lifting parts by the member's weight: the lightest anchor size whose parts,
// as the lifting check counts them, carry the member. `useAnchor` names the anchor in the
// member's setting; a member whose parts already carry it keeps them. True when it changed.
bool sizeLiftingAnchor(BaseObject& member, const LiftCheckSettings& settings,
                       const std::function<void(const std::string&)>& useAnchor)
{
    const float weight = member.getWeight();
    if (liftPartCheck(member.getLiftingCapacities(), weight, settings).holds)
        return false;
    for (int32_t size = 0; size < kAnchorSizeCount; ++size) {
        const auto anchor = sampleLiftingAnchor(size);
        if (!anchor)
            continue;
        useAnchor(anchor->name);
        if (liftPartCheck(member.getLiftingCapacities(), weight, settings).holds)
            return true;
    }
    return true;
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

    // The import builds beams, columns and walls cast in place; the sample shows every precast
    // member kind and so every output: its straight walls become precast walls (a bent one stays
    // cast in place), and its beams and columns precast (columns with the default column setting).
    WallConversion conversion;
    {
        std::vector<std::shared_ptr<BaseObject>> beamsAndColumns;
        for (const auto& floor : building.floors) {
            const std::vector<std::shared_ptr<BaseObject>> children = floor->getChildren();
            for (const auto& child : children) {
                if (!child || child->isRemoved())
                    continue;
                if (child->getTypeFlag() == Wall::kTypeFlag)
                    conversion.convert(child, Wall_prefab3D::kTypeFlag);
                else if (dynamic_cast<Beam2*>(child.get()) || dynamic_cast<Column2*>(child.get()))
                    beamsAndColumns.push_back(child);
            }
        }
        GUI_SetPrefab::assignPrefab(beamsAndColumns, true);
    }
    // On every storey, as the wall face commands make them: a door in its first precast wall, a
    // window in its second (a sill part below it), a longitudinal-bar densification zone at the
    // start of its third; the other walls stay plain panels.
    {
        std::map<BaseObject*, int> wallsOnFloor;
        for (const auto& made : conversion.selection.objects) {
            auto* wall = dynamic_cast<Wall_prefab3D*>(made.get());
            if (!wall)
                continue;
            const int index = wallsOnFloor[wall->findFloorLayer()]++;
            const float length = wall->length(), height = wall->precastSize().y;
            if (index == 0 && length > 2.0f && height > 2.3f)
                addSampleOpening(*wall, {1.0f, 2.1f, 1.9f, 0.0f});
            else if (index == 1 && length > 3.0f && height > 2.5f)
                addSampleOpening(*wall, {1.2f, 2.4f, 2.7f, 0.9f});
            else if (index == 2 && length > 1.0f)
                wall->addEndPointZone(0.0f, 0.4f);
            wall->raiseRegenerationFlag();
        }
    }
    for (const auto& floor : building.floors)
        for (const auto& child : floor->getChildren())
            if (child && !child->isRemoved() && child->getTypeFlag() != Wall::kTypeFlag)
                child->regenerate();
    if (!settle(graphics, 600)) {
        problem = "the sample building's precast members were not generated in time";
        return false;
    }

    // Lifting anchors for the weight of each precast wall and column.
    {
        const LiftCheckSettings liftSettings = LiftCheckSettings::current();
        for (const auto& floor : building.floors)
            for (const auto& child : floor->getChildren()) {
                if (!child || child->isRemoved())
                    continue;
                if (auto* wall = dynamic_cast<Wall_prefab3D*>(child.get())) {
                    if (wall->mainSetting &&
                        sizeLiftingAnchor(*wall, liftSettings,
                                          [wall](const std::string& name) { wall->mainSetting->setRingTypeName(name); }))
                        wall->raiseRegenerationFlag();
                } else if (auto* column = dynamic_cast<Column2*>(child.get())) {
                    ColumnSetting2 setting = column->getSetting();
                    if (sizeLiftingAnchor(*column, liftSettings, [&](const std::string& name) {
                            *setting.ringTypeName() = name;
                            column->assignSettings(setting);
                        })) {
                        column->markForRegeneration(false);
                        column->regenerate();
                    }
                }
            }
        if (!settle(graphics, 600)) {
            problem = "the sample building's lifting parts were not generated in time";
            return false;
        }
    }

    // A stair in the first floor's corner bay, the bay the slab leaves open for it.
    auto& first = static_cast<FloorLayer&>(*building.floors.front());
    auto stair = makeObject<Stair>();
    first.addChild(stair);
    stairSetting setting = stair->getSetting();
    setting.setTotalHeight(first.storeyHeight > 0 ? first.storeyHeight : 3.0f);
    stair->applySetting(setting);
    stair->setPosition(VORN::Vector3(0.3f, first.elevation, -4.5f), false, false);
    stair->regenerate();
    if (!settle(graphics, 120)) {
        problem = "the sample stair was not generated in time";
        return false;
    }
    // The project opens looking straight down on the whole building.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& floor : building.floors)
        for (const auto& child : floor->getChildren()) {
            const VORN::Vector3 p = child->getPosition();
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    if (minX <= maxX) {
        SavedView& view = objects->savedView;
        const float cx = 0.5f * (minX + maxX), cz = 0.5f * (minZ + maxZ);
        view.flag = 1;
        view.orientation = {0.70710678f, -0.70710678f, 0.0f, 0.0f};  // looking down -Y
        view.position = {cx, 100.0f, cz};
        view.orthoWidth = std::max(maxX - minX, 1.5f * (maxZ - minZ)) + 8.0f;
        view.orthoHeight = view.orthoWidth / 1.5f;
        view.nearClip = 0.1f;
        view.farClip = 1000.0f;
        view.shownFloor = -1;
        view.orbitCentre = {cx, 0.0f, cz};
        view.orbitDistance = 100.0f;
    }
    graphics.workPhase = 2;
    if (!graphics.writeProject(outPath, true, 0)) {
        problem = "cannot write " + outPath;
        return false;
    }
    return true;
}

}  // namespace zel
