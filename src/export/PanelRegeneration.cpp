/*
 * Sorts slab regions into groups by layout key, runs one layout search per group and applies the
 * results to the live plates. regeneratePanelsBySetting drives the sequence: group the regions,
 * inset their outlines, gather the context panels, search, apply. The searches share one context
 * list, which is complete before the first of them starts and is only read afterwards. The search
 * function is replaceable and kept behind a mutex, so a replacement reaches the groups that fetch
 * it later.
 */
#include "export/PanelRegeneration.h"

#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <set>

#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "runtime/ThreadTasks.h"
#include "slab/Plate.h"
#include "slab/PlateSplitPlanner.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"

namespace zel {

namespace {

std::mutex relayoutSearchMutex;
SlabLayoutSearch relayoutSearch;

// Returns a copy taken under the lock, so the lock is free again before the search runs and
// workers can search side by side. An empty stored function selects the planner, so the result can
// be called without a check.
SlabLayoutSearch currentLayoutSearch()
{
    std::lock_guard<std::mutex> lock(relayoutSearchMutex);
    if (relayoutSearch)
        return relayoutSearch;
    return [](const std::vector<std::shared_ptr<SearchResult>>& outlines, const plateSetting& setting,
              bool byOutline, const std::vector<const PanelGroup*>& context) {
        return planSlabSplitsWithExisting(outlines, setting, byOutline, context);
    };
}

uint32_t packMillimetres(float first, float second)
{
    // Negative lengths count as 0. The mask holds each value to 16 bits, up to 65.535 m, so the
    // second cannot spill into the first: 2.4 and 0.6 give 2400 * 65536 + 600 = 157287000.
    auto mm = [](float v) { return uint32_t(std::lround(std::max(0.0f, v) * 1000.0f)) & 0xFFFFu; };
    return mm(first) * 65536u + mm(second);
}

constexpr const char* kRelayoutFailed = "重新切分失败!";

// One new layout given to its region, the panels' numbers and names carried over. By outline
// (strategy 3) the panels follow the pieces and split lines of the recognised outline and the
// region's selection display is renewed; otherwise the region's floor is queued for the per-frame
// panel refresh. False when the layout could not be applied (the region is then as the failed
// layout left it, its panels marked for a rebuild).
bool applyPlateSplitTask(Plate& region, const std::shared_ptr<plateSplitData>& layout, bool byOutline)
{
    bool applied = true;
    try {
        if (byOutline) {
            // The ids must be saved before layoutPanels builds the new panels and restored after
            // it; the selection display comes last so that it shows the finished panels.
            region.savePanelIds();
            region.layoutPanels(layout, true);
            region.restorePanelIds();
            region.refreshSelection();
        } else {
            region.relayout(layout);
        }
    } catch (const std::exception&) {
        applied = false;
    } catch (...) {
        applied = false;
    }
    // Reached after an exception too, because a layout that threw part way may already have
    // changed the region.
    region.markSplitDisplayDirty();
    region.markChildrenDirty();
    return applied;
}

}  // namespace

SlabLayoutKey slabLayoutKey(const plateSetting& s)
{
    // Values of the joint mode not in force stay out of the key, so regions that differ only there
    // share one search.
    const bool laterPour = s.jointMode == 1;
    const float A = laterPour ? s.maxPanelWidthLaterPour : s.maxPanelWidthClose;
    const float B = laterPour ? s.minPanelWidthLaterPour : s.minPanelWidthClose;
    const float C = laterPour ? s.laterPourWidthMin : s.closeGapMin;
    const float D = laterPour ? s.laterPourWidthMax : s.closeGapMax;
    return {uint32_t(s.jointMode), packMillimetres(A, B), packMillimetres(C, D), packMillimetres(s.maxPanelLength, A)};
}

void setSlabLayoutSearch(SlabLayoutSearch search)
{
    std::lock_guard<std::mutex> lock(relayoutSearchMutex);
    relayoutSearch = std::move(search);
}

int relayoutPlateGroup(ThreadTaskBase* /*task*/, RelayoutGroup& group, const std::vector<const PanelGroup*>& context,
                       int mode)
{
    if (group.regions.empty())
        return 0;
    try {
        // Equal keys mean equal panel limits to the millimetre, so the first region's setting
        // serves the whole group. Without a setting the layouts stay empty and the group does not
        // count as failed.
        const std::shared_ptr<plateSetting> setting = group.regions.front()->effectivePlateSetting();
        if (!setting)
            return 0;
        group.layouts = currentLayoutSearch()(group.outlines, *setting, mode == 3, context);
        return 0;
    } catch (const std::exception&) {
        // Exceptions stop here and become -1, so none leaves the worker body; the caller skips the
        // group on that value.
        group.layouts.clear();
        return -1;
    } catch (...) {
        group.layouts.clear();
        return -1;
    }
}

int regeneratePanelsBySetting(BuildingRecord& building, const std::vector<std::shared_ptr<Plate>>& regions,
                              int strategy)
{
    if (strategy < 0 || strategy > 3)
        return kNothingToRegenerate;
    if (regions.empty())
        return kPanelsRegenerated;

    // Groups by layout key, regions in list order.
    std::map<SlabLayoutKey, RelayoutGroup> groups;
    // The regions being split again, kept so that their outgoing panels are not counted as
    // context.
    std::set<const Plate*> given;
    std::set<BaseObject*> floorSet;
    for (const auto& region : regions) {
        if (!region || region->isRemoved())
            continue;
        const auto setting = region->effectivePlateSetting();
        if (!setting)
            continue;
        groups[slabLayoutKey(*setting)].regions.push_back(region.get());
        given.insert(region.get());
        if (BaseObject* floor = region->findFloorLayer())
            floorSet.insert(floor);
    }
    for (auto& [key, group] : groups)
        for (Plate* region : group.regions) {
            SearchResult* outline = region->getSearchResult();
            // Such a region stays in the group without an outline, so regions and outlines need
            // not match by index. Layouts find their plate through their source outline instead.
            if (!outline)
                continue;
            const auto setting = region->effectivePlateSetting();
            // The edge inset shrinks the outline: setOutlineOffset shrinks a loop for a negative
            // distance.
            outline->setOutlineOffset(-(setting ? setting->outlineInset : 0.01f));
            group.outlines.push_back(outline->shared_from_this());
        }

    // The panel groups of the other regions the strategy counts with.
    std::vector<const PanelGroup*> context;
    // The context holds raw pointers into panelGroups; these owners keep that split data alive
    // until the searches end.
    std::vector<std::shared_ptr<plateSplitData>> contextOwners;
    auto addContextOf = [&](BaseObject& floor) {
        std::vector<std::shared_ptr<BaseObject>> children;
        {
            // The list is copied under childLock, so the lock is not held while the children are
            // examined.
            std::lock_guard<VORN::LightweightMutex> lock(floor.childLock);
            children = floor.children;
        }
        for (const auto& child : children) {
            if (!child || child->getTypeFlag() != Plate::kTypeFlag || child->isRemoved() ||
                given.count(static_cast<const Plate*>(child.get())))
                continue;
            const auto split = static_cast<Plate&>(*child).splitData;
            if (!split)
                continue;
            contextOwners.push_back(split);
            for (const PanelGroup& g : split->panelGroups)
                context.push_back(&g);
        }
    };
    // Strategies 0 and 3 add nothing here, so their searches get an empty context.
    if (strategy == 1) {
        for (const auto& floor : building.floors)
            if (floor)
                addContextOf(*floor);
    } else if (strategy == 2) {
        for (BaseObject* floor : floorSet)
            addContextOf(*floor);
    }

    if (groups.empty())
        return kNoRegionGroup;

    // Workers compute the layouts; nothing of the model is written until all have finished.
    std::vector<RelayoutGroup*> ordered;
    for (auto& [key, group] : groups)
        ordered.push_back(&group);
    // Sized once, because each task keeps a pointer to its own element and a later resize would
    // invalidate it.
    std::vector<int> results(ordered.size(), 0);
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (pool) {
        auto* task = new ThreadGroupTask_NonePecentNoneEnd(pool);
        for (size_t i = 0; i < ordered.size(); ++i) {
            RelayoutGroup* group = ordered[i];
            int* result = &results[i];
            task->addChildTask([group, result, &context, strategy](ThreadTaskBase* t) {
                *result = relayoutPlateGroup(t, *group, context, strategy);
                return *result;
            });
        }
        // The wait is required: the tasks refer to context, results and groups, which are locals
        // of this function.
        task->runAndWait();
    } else {
        for (size_t i = 0; i < ordered.size(); ++i)
            results[i] = relayoutPlateGroup(nullptr, *ordered[i], context, strategy);
    }

    // Applied here, group by group: each layout goes to the live slab region made from its outline.
    bool failed = false;
    for (size_t i = 0; i < ordered.size(); ++i) {
        // A failed group is skipped while the others are still applied.
        if (results[i] != 0) {
            failed = true;
            continue;
        }
        for (const auto& layout : ordered[i]->layouts) {
            if (!layout)
                continue;
            // The layout does not own its outline; if the outline is gone, the layout is dropped
            // without counting as a failure.
            const std::shared_ptr<SearchResult> outline = layout->source.lock();
            if (!outline)
                continue;
            Plate* region = nullptr;
            for (const auto& model : outline->liveModels())
                if (model && model->getTypeFlag() == Plate::kTypeFlag) {
                    region = static_cast<Plate*>(model.get());
                    break;
                }
            if (!region)
                continue;
            if (!applyPlateSplitTask(*region, layout, strategy == 3))
                failed = true;
            outline->resetOutline();
        }
    }
    if (failed)
        consolePrint(kRelayoutFailed, kConsoleError, kConsoleBlack);
    return kPanelsRegenerated;
}

}  // namespace zel
