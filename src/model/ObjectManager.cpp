#include "model/ObjectManager.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <unordered_set>

#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"

namespace zel {

namespace {

std::atomic<int64_t>& uniqueIdCounter()
{
    static std::atomic<int64_t> counter{1};
    return counter;
}

}  // namespace

BuildingRecord& ObjectManager::currentBuilding()
{
    return building(0);
}

BuildingRecord& ObjectManager::building(int index)
{
    while (int(buildings.size()) <= index)
        buildings.push_back(std::make_shared<BuildingRecord>());
    return *buildings[size_t(index)];
}

// ---- per-frame work ------------------------------------------------------------------------------

void ObjectManager::queueObjectUpdate(const std::shared_ptr<BaseObject>& object)
{
    if (!object)
        return;
    std::lock_guard<std::mutex> lock(pendingLock);
    if (std::find(pendingRenumber.begin(), pendingRenumber.end(), object) == pendingRenumber.end())
        pendingRenumber.push_back(object);
}

void ObjectManager::beginBusy()
{
    updatePaused = 1;
    busy = true;
    busySince = int64_t(std::time(nullptr));
}

void ObjectManager::finishRun()
{
    updatePaused = 0;
    busy = false;
}

// ---- smaller services ----------------------------------------------------------------------------

std::shared_ptr<Shape3D> ObjectManager::addFreeShape()
{
    if (!rootObject)
        rootObject = makeObject<Shape3D>();
    auto s = std::static_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
    rootObject->addChild(s);
    s->customColour = {0.5f, 0.3f, 0.3f};
    s->updateColours();
    s->setColourFlags(0x1);
    s->collisionEnabled = 1;
    s->setVisible(true);
    return s;
}

std::vector<std::shared_ptr<BaseObject>> ObjectManager::freeShapes() const
{
    std::vector<std::shared_ptr<BaseObject>> out;
    if (!rootObject)
        return out;
    for (const auto& c : rootObject->getChildren())
        if (!c->isRemoved() && c->getTypeFlag() == Shape3D::kTypeFlag)
            out.push_back(c);
    return out;
}

std::vector<std::shared_ptr<Shape3D>> ObjectManager::addFreeShapesFromLines(const MultiLine& lines)
{
    std::vector<std::shared_ptr<Shape3D>> out;
    for (const SingleLine& line : lines.lines) {
        auto s = addFreeShape();
        s->outline->addLine(line);
        out.push_back(s);
    }
    return out;
}

std::shared_ptr<ControlPointItem> ObjectManager::acquireMarkerItem(int32_t drawOrderClass)
{
    std::shared_ptr<ControlPoint2D>& pool = markerPools[drawOrderClass];
    if (!pool) {
        pool = makeObject<ControlPoint2D>();
        if ((pool->lineStyle & 0xF) != drawOrderClass) {
            pool->lineStyle = (pool->lineStyle & ~0xF) | (drawOrderClass & 0xF);
            pool->applyColourClassRenderQueue();
        }
    }
    queueObjectRefresh(pool.get());
    const auto hidden = pool->hiddenItems();
    if (hidden.empty()) {
        auto item = pool->addItem();
        for (uint32_t bit : {0x100u, 0x200u})
            if (item->flags & bit) {
                item->flags &= ~bit;
                pool->markRenderDataDirty();
            }
        return item;
    }
    auto item = hidden.back();
    if (!(item->flags & 0x1000000)) {
        item->flags |= 0x1000000;
        pool->markRenderDataDirty();
    }
    return item;
}

void ObjectManager::applyDetailFlags()
{
    if (updatePaused)
        return;
    for (const auto& b : buildings)
        for (const auto& f : b->floors)
            f->updateVisibilityMask(detailMask, true);
}

void ObjectManager::assignUniqueIds()
{
    getProjectId();
    // The floors, their members and the members' own children (panels of a region, flights of a
    // stair), in model order. A copy made by value carries its source's id: every holder of an id
    // that an earlier holder has gets a fresh one, never 0 and never one held anywhere here.
    // Objects read from the project come first, so that an id the file gave them stays theirs
    // and what links to it by that id (a detail sheet to its reverse model) finds it again; an
    // object made in this run that happens to hold the same id is the one renewed.
    std::vector<BaseObject*> holders;
    for (const auto& b : buildings)
        for (const auto& f : b->floors) {
            holders.push_back(f.get());
            for (const auto& c : f->getChildren()) {
                holders.push_back(c.get());
                for (const auto& g : c->getChildren())
                    holders.push_back(g.get());
            }
        }
    std::unordered_set<int64_t> held;
    for (BaseObject* h : holders)
        if (h->uniqueId != 0)
            held.insert(h->uniqueId);
    std::stable_partition(holders.begin(), holders.end(), [](const BaseObject* h) { return h->fileId != 0; });
    std::unordered_set<int64_t> taken;
    for (BaseObject* h : holders) {
        if (taken.insert(h->getUniqueId()).second)
            continue;
        int64_t fresh = 0;
        do
            fresh = newUniqueId();
        while (fresh == 0 || held.count(fresh) || taken.count(fresh));
        h->uniqueId = fresh;
        taken.insert(fresh);
    }
}

uint64_t ObjectManager::getProjectId()
{
    if (projectId == 0) {
        const uint64_t c = uint64_t(uniqueIdCounter().fetch_add(1));
        const uint64_t t = uint64_t(std::time(nullptr));
        const uint64_t a = 0;  // no account is signed in here
        const uint64_t base = (t << 32) | uint64_t(uint32_t(c << 8));
        projectId = (a << 44) | (base >> 20);
    }
    return projectId & ~uint64_t(0xF);
}

bool ObjectManager::setRebarDensity(float value)
{
    if (!(value >= 5000.0f && value <= 20000.0f) || value == steelDensity)
        return false;
    steelDensity = value;
    requestFullRegeneration();
    return true;
}

bool ObjectManager::setConcreteDensity(float value)
{
    if (!(value >= 1000.0f && value <= 5000.0f) || value == concreteDensity)
        return false;
    concreteDensity = value;
    requestFullRegeneration();
    return true;
}

RecordMergeContext ObjectManager::mergeContextFor(bool merge)
{
    RecordMergeContext context;
    context.merging = merge;
    // The merged project becomes the next building record: the first merge is building 2 and
    // keeps the prefix "2_", a second one "3_", so the two never share library names.
    if (merge)
        context.prefix = std::to_string(std::max<size_t>(buildings.size(), 1) + 1) + "_";
    return context;
}

}  // namespace zel
