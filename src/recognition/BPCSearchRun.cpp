// The search run of a floor: six stages, each fanning out into worker tasks (per region, per
// beam pair, per new slab) or running inline; the step after a stage merges the task outputs.
#include "recognition/BPCSearch.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <set>

#include "geometry/PairCenterLine_DoublePrecission.h"
#include "model/Shape3D.h"
#include "recognition/LineNetwork.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "runtime/ThreadTaskBase.h"

namespace zel {

namespace {

// Work of one task; an exception (out of memory in the kernel, say) fails the task instead of
// leaving the worker.
int guardedWork(const std::function<int(ThreadTaskBase*)>& work, ThreadTaskBase* task)
{
    try {
        return work(task);
    } catch (const std::exception&) {
        return 1;
    }
}

// One task per item on the task's pool, then `next` with the task once the last has finished;
// inline (no task): every item in order on this thread, then next(nullptr).
void fanOut(ThreadTaskBase* task, size_t count, const std::function<int(size_t, ThreadTaskBase*)>& work, int share,
            const std::function<void(ThreadTaskBase*)>& next)
{
    if (!task) {
        for (size_t i = 0; i < count; ++i)
            guardedWork([&](ThreadTaskBase* t) { return work(i, t); }, nullptr);
        next(nullptr);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        task->addStageTask([work, i](ThreadTaskBase* t) { return guardedWork([&](ThreadTaskBase* c) { return work(i, c); }, t); },
                           next);
    task->setShare(std::max(1, share));
    task->submitChildrenOrRun(next);
}

void addProgress(ThreadTaskBase* task, int units)
{
    if (!task)
        return;
    task->progress().fetch_add(units);
    task->reportProgress("");
}

using OutlineGroups = std::vector<std::vector<std::vector<VORN::Vector3>>>;

std::vector<VORN::Vector3> pointsOf(const VORN::FastArray<VORN::Vector3>& outline)
{
    return std::vector<VORN::Vector3>(outline.begin(), outline.end());
}

}  // namespace

bool BPCSearch::run(ThreadTaskBase* task)
{
    if (!drawing)
        return false;
    running.store(true, std::memory_order_release);
    changed = true;
    // Every list exists before the workers start, so that none is added to the map meanwhile.
    for (int number = 1; number <= 11; ++number)
        list(number);
    // The axis, column and wall sets first; the beam, slab and item sets, read from the beam
    // stage on, are built by tasks of the column stage beside its region tasks.
    releaseLineSets();
    auto inputs = std::make_shared<LineSetInputs>(lineSetInputs());
    for (int i = 0; i < kEarlyLineSets; ++i)
        buildLineSet(i, *inputs);
    regions = computeSearchRegions();
    addProgress(task, 10000);
    outputs[0].assign(regions.size(), {});
    const size_t lateSets = size_t(kLineSetCount - kEarlyLineSets);
    fanOut(
        task, lateSets + regions.size(),
        [this, inputs, lateSets](size_t i, ThreadTaskBase* t) {
            if (i < lateSets) {
                buildLineSet(kEarlyLineSets + int(i), *inputs);
                return 0;
            }
            return searchColumnsInRegion(t, regions[i - lateSets], outputs[0][i - lateSets]);
        },
        10000, [this](ThreadTaskBase* t) { beginWallStage(t); });
    return true;
}

void BPCSearch::beginWallStage(ThreadTaskBase* task)
{
    // A set whose task failed (out of memory, say) is built here.
    for (int i = kEarlyLineSets; i < kLineSetCount; ++i)
        if (!lineSets[size_t(i)])
            buildLineSet(i, lineSetInputs());
    ResultList& columns = list(1);
    const size_t before = columns.size();
    for (const ResultList& found : outputs[0])
        appendDistinctResults(found, columns, before);
    OutlineGroups groups;
    for (const auto& c : columns)
        if (c)
            groups.push_back({pointsOf(c->recognisedOutline)});
    for (int32_t category : {4, 8})
        if (SegmentProcessor* set = lineSet(category))
            set->cutPairsByRegions(groups);
    outputs[0].assign(regions.size(), {});
    outputs[1].assign(regions.size(), {});
    fanOut(
        task, regions.size(),
        [this](size_t i, ThreadTaskBase* t) { return searchWallsInRegion(t, regions[i], outputs[0][i], outputs[1][i]); },
        10000, [this](ThreadTaskBase* t) { beginBeamStage(t); });
}

void BPCSearch::beginBeamStage(ThreadTaskBase* task)
{
    ResultList& cast = list(2);
    ResultList& precast = list(3);
    const size_t castBefore = cast.size(), precastBefore = precast.size();
    for (const ResultList& found : outputs[0])
        appendDistinctResults(found, cast, castBefore);
    for (const ResultList& found : outputs[1])
        appendDistinctResults(found, precast, precastBefore);

    OutlineGroups groups;
    for (const auto& c : list(1))
        if (c)
            groups.push_back({pointsOf(c->recognisedOutline)});
    for (const ResultList* walls : {&cast, &precast})
        for (const auto& w : *walls) {
            if (!w)
                continue;
            std::vector<std::vector<VORN::Vector3>> group{pointsOf(w->recognisedOutline)};
            for (const SearchResult* hole : collectLiveResults(*w))
                group.push_back(pointsOf(hole->recognisedOutline));
            groups.push_back(std::move(group));
        }
    SegmentProcessor* beams = lineSet(1);
    // The beam pairs are cut by the outlines in stretches on the workers, the pieces joined in
    // stretch order; few pairs are cut here.
    if (task && beamCutsOnWorkers && beams && beams->pairs.size() >= 64) {
        const size_t n = beams->pairs.size();
        const size_t count = std::min<size_t>(8, (n + 31) / 32);
        struct Cuts {
            OutlineGroups groups;
            std::vector<std::vector<PairCenterLine_DoublePrecission>> pieces;
            std::vector<uint8_t> done;
        };
        auto cuts = std::make_shared<Cuts>();
        cuts->groups = std::move(groups);
        cuts->pieces.resize(count);
        cuts->done.assign(count, 0);
        const TaskStage next = [this, cuts](ThreadTaskBase* t) {
            SegmentProcessor* set = lineSet(1);
            if (std::all_of(cuts->done.begin(), cuts->done.end(), [](uint8_t d) { return d != 0; })) {
                set->pairs.clear();
                for (const auto& piece : cuts->pieces)
                    set->pairs.insert(set->pairs.end(), piece.begin(), piece.end());
            } else {
                // A stretch failed or never ran: the pairs are still whole.
                set->cutPairsByRegions(cuts->groups);
            }
            connectBeamPairs(t);
        };
        for (size_t i = 0; i < count; ++i)
            task->addStageTask([beams, cuts, i, n, count](ThreadTaskBase*) {
                try {
                    cuts->pieces[i] = beams->cutPairRange(cuts->groups, i * n / count, (i + 1) * n / count);
                    cuts->done[i] = 1;
                } catch (const std::exception&) {
                }
                return 0;
            }, next);
        // The cutting tasks add no progress: the stage's share goes to the beam tasks.
        task->setShare(0);
        task->submitChildrenOrRun(next);
        return;
    }
    if (beams)
        beams->cutPairsByRegions(groups);
    connectBeamPairs(task);
}

void BPCSearch::connectBeamPairs(ThreadTaskBase* task)
{
    SegmentProcessor* beams = lineSet(1);
    std::vector<PairCenterLine_DoublePrecission*> lines;
    if (beams) {
        beams->splitPairsAtCrossings();
        for (auto& pair : beams->pairs)
            lines.push_back(&pair);
    }
    const ResultList& cast = list(2);
    const ResultList& precast = list(3);
    ResultList supports = cast;
    supports.insert(supports.end(), precast.begin(), precast.end());
    network = std::make_unique<LineNetwork>();
    network->setLines(lines, list(1), supports);
    // The line ends take their outlines in stretches on the workers; the rest of connectEnds
    // follows on the stage's thread. Few lines are connected here at once.
    const size_t n = network->lines.size();
    if (task && endOutlinesOnWorkers && n >= 64) {
        const size_t count = std::min<size_t>(8, (n + 31) / 32);
        auto done = std::make_shared<std::vector<uint8_t>>(count, 0);
        const TaskStage next = [this, done, n, count](ThreadTaskBase* t) {
            // A stretch that failed or never ran is attached here; attaching again is harmless.
            for (size_t i = 0; i < count; ++i)
                if (!(*done)[i])
                    network->attachEndsToOutlines(i * n / count, (i + 1) * n / count);
            network->connectAttachedEnds();
            searchBeamsAlongNetwork(t);
        };
        for (size_t i = 0; i < count; ++i)
            task->addStageTask([this, done, i, n, count](ThreadTaskBase*) {
                try {
                    network->attachEndsToOutlines(i * n / count, (i + 1) * n / count);
                    (*done)[i] = 1;
                } catch (const std::exception&) {
                }
                return 0;
            }, next);
        // The attaching tasks add no progress: the stage's share goes to the beam tasks.
        task->setShare(0);
        task->submitChildrenOrRun(next);
        return;
    }
    network->connectEnds();
    searchBeamsAlongNetwork(task);
}

void BPCSearch::searchBeamsAlongNetwork(ThreadTaskBase* task)
{
    pairResults.assign(network->lines.size(), PairEntry{nullptr, nullptr});
    // The slab arrangement takes the pairs the beam tasks keep and the outlines of lists 1 to 3,
    // final from here on: its build runs as the first task of this stage, beside the beam tasks,
    // which only read the pairs and the lists as it does.
    slabArrangement.reset();
    const size_t first = slabArrangementBesideBeams ? 1 : 0;
    fanOut(
        task, first + pairResults.size(),
        [this, first](size_t i, ThreadTaskBase* t) {
            if (i < first)
                return buildSlabArrangementBesideBeams();
            return searchBeamAlongPair(t, network->lines[i - first], pairResults[i - first]);
        },
        10000, [this](ThreadTaskBase* t) { beginSlabStage(t); });
}

int BPCSearch::buildSlabArrangementBesideBeams()
{
    std::vector<const PairCenterLine_DoublePrecission*> kept;
    for (const PairCenterLine_DoublePrecission* pair : network->lines)
        if (beamPairSearched(pair))
            kept.push_back(pair);
    slabArrangement = buildSlabArrangement(kept, slabBoundingResults());
    return 0;
}

void BPCSearch::beginSlabStage(ThreadTaskBase* task)
{
    std::erase_if(pairResults, [](const PairEntry& e) { return e.first == nullptr; });
    ResultList beams;
    for (const PairEntry& e : pairResults)
        beams.push_back(e.second);
    ResultList& beamList = list(4);
    appendDistinctResults(beams, beamList, beamList.size());

    if (task)
        task->setShare(30000);
    ResultList& slabs = list(5);
    const std::set<const SearchResult*> earlier = [&] {
        std::set<const SearchResult*> s;
        for (const auto& r : slabs)
            s.insert(r.get());
        return s;
    }();
    searchSlabs(task);
    addProgress(task, 30000);
    pairResults.clear();
    pairResults.shrink_to_fit();

    for (const auto& slab : slabs) {
        if (!slab || slab->locked)
            continue;
        if (const SegmentProcessor* split = lineSet(9))
            collectSplitLines(*slab, *split, true);
        if (const SegmentProcessor* outlines = lineSet(17))
            collectSplitLines(*slab, *outlines, false);
        if (const SegmentProcessor* bars = lineSet(18))
            collectBarLines(*slab, *bars);
    }
    auto newSlabs = std::make_shared<ResultList>();
    for (const auto& slab : slabs)
        if (slab && !earlier.count(slab.get()))
            newSlabs->push_back(slab);
    for (auto& slot : outputs)
        slot.assign(newSlabs->size(), {});
    pendingItemSettings.assign(newSlabs->size(), {});
    // The item line sets are only read from here on: the tasks share them.
    fanOut(
        task, newSlabs->size(),
        [this, newSlabs](size_t i, ThreadTaskBase* t) {
            return searchSlabContents(t, (*newSlabs)[i], *lineSet(2), *lineSet(3), *lineSet(5), *lineSet(6),
                                      *lineSet(17), outputs[0][i], outputs[1][i], outputs[2][i], outputs[3][i],
                                      outputs[4][i], &pendingItemSettings[i]);
        },
        20000, [this](ThreadTaskBase* t) { finishSearch(t); });
}

void BPCSearch::finishSearch(ThreadTaskBase* task)
{
    for (int k = 0; k < 5; ++k) {
        ResultList& target = list(6 + k);
        for (const ResultList& found : outputs[size_t(k)])
            target.insert(target.end(), found.begin(), found.end());
    }
    // Settings records are looked up or made here, one at a time, never by the tasks.
    for (const auto& pending : pendingItemSettings)
        for (const PendingItemSetting& p : pending)
            applyItemSetting(p);
    pendingItemSettings.clear();

    // Prefabrication state of the results; the model objects follow on the application thread
    // (applyPrefabToModels), or here at once in the inline mode.
    for (int number : {1, 2, 3, 4, 5})
        for (const auto& r : list(number)) {
            if (!r)
                continue;
            if (number == 2)
                r->prefab = false;
            else
                r->prefab = r->prefabEnabled = true;
        }
    if (!task)
        applyPrefabToModels();
    releaseLineSets();
    // The links of lists 1 to 5: the outline tests fan out, sixteen results a task; the links are
    // then made in order, as rebuildLinks makes them.
    const std::shared_ptr<LinkPass> pass = beginLinkPass();
    constexpr size_t perTask = 16;
    const size_t sources = linkSourceCount(*pass);
    fanOut(
        task, (sources + perTask - 1) / perTask,
        [this, pass, sources](size_t i, ThreadTaskBase*) {
            for (size_t k = i * perTask; k < std::min(sources, (i + 1) * perTask); ++k)
                testLinks(*pass, k);
            return 0;
        },
        1, [this, pass](ThreadTaskBase* t) {
            applyLinkPass(*pass);
            finishAfterLinks(t);
        });
}

void BPCSearch::finishAfterLinks(ThreadTaskBase* task)
{
    if (notationSearch)
        notationSearch(*this);

    if (!task) {
        for (int number = 1; number <= 5; ++number)
            for (const auto& r : list(number))
                if (r)
                    r->modelShapeDirty = true;
        completeProgress(nullptr);
        return;
    }
    auto refreshed = std::make_shared<std::vector<SearchResult*>>();
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : list(number))
            if (r)
                refreshed->push_back(r.get());
    // Sixty-four results a task: each mark is far shorter than handing a task to a worker.
    constexpr size_t perTask = 64;
    fanOut(
        task, (refreshed->size() + perTask - 1) / perTask,
        [refreshed](size_t i, ThreadTaskBase* t) {
            int failed = 0;
            for (size_t k = i * perTask; k < std::min(refreshed->size(), (i + 1) * perTask); ++k)
                failed |= markResultRefreshTask(t, *(*refreshed)[k]);
            return failed;
        },
        10000, [this](ThreadTaskBase* t) { completeProgress(t); });
}

void BPCSearch::completeProgress(ThreadTaskBase* task)
{
    addProgress(task, 10001);
    running.store(false, std::memory_order_release);
}

void BPCSearch::applyPrefabToModels()
{
    for (int number : {1, 2, 3, 4, 5})
        for (const auto& r : list(number))
            if (r && r->model)
                r->model->setDetailFlag(r->prefab && r->prefabEnabled ? 1 : 0);
}

}  // namespace zel
