#include "building/ColumnLinkPass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <unordered_map>

#include "column/Column2.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

namespace zel {

namespace {

std::vector<Column2*> waitingColumns(BaseObject& floor)
{
    std::vector<Column2*> out;
    if (floor.isRemoved()) return out;
    for (Column2* column : floor.childrenOfType<Column2>())
        // A column whose vertical bars are still to be built links after its regeneration.
        if (!column->isRemoved() && column->layerColours && column->barLinkDirty && !column->verticalBarsDirty)
            out.push_back(column);
    return out;
}

// Pre-pass: everything a task would otherwise create or decide on a worker. The floors from the
// last to the first, each with its waiting columns in child order.
std::vector<std::vector<Column2*>> prepareLinks(const std::vector<std::shared_ptr<BaseObject>>& floors)
{
    std::vector<std::vector<Column2*>> perFloor;
    std::set<Column2*> claimed;
    for (size_t f = floors.size(); f-- > 0;) {
        if (!floors[f]) continue;
        std::vector<Column2*> columns = waitingColumns(*floors[f]);
        if (columns.empty()) continue;
        for (Column2* column : columns) {
            for (ColumnBarSlot slot : {ColumnBarSlot::VerticalCornerBars, ColumnBarSlot::VerticalBSideBars,
                                       ColumnBarSlot::VerticalHSideBars, ColumnBarSlot::VerticalAddedBars})
                column->ensureRebarBatch(slot, false);
            Column2* upper = column->findAdjacentColumn(false);
            if (upper && !claimed.insert(upper).second) {
                consolePrint("柱 " + escapeConsoleMarkup(column->getName()) + " 与其他柱共用上层柱 " + escapeConsoleMarkup(upper->getName()) + "，已跳过钢筋连接",
                             kConsoleNotice);
                upper = nullptr;
            }
            column->linkUpperColumn = upper;
            column->linkUpperAssigned = true;
            column->linkNotes.clear();
        }
        perFloor.push_back(std::move(columns));
    }
    return perFloor;
}

// Application thread, after a floor's tasks: their notes in column order, the links cleared.
void finishFloor(const std::vector<Column2*>& columns)
{
    for (Column2* column : columns) {
        for (const std::string& note : column->linkNotes) consolePrint(note, kConsoleHint);
        column->linkNotes.clear();
        column->linkUpperColumn = nullptr;
        column->linkUpperAssigned = false;
    }
}

}  // namespace

ColumnLinkGraph columnLinkGraph(const std::vector<std::vector<Column2*>>& perFloor)
{
    // A link writes its own column's bars and those of the column above: each link waits for the
    // last earlier link that wrote either column (at most two), so every column sees its writers
    // in the floors' order.
    ColumnLinkGraph graph;
    for (const std::vector<Column2*>& columns : perFloor) graph.links.insert(graph.links.end(), columns.begin(), columns.end());
    const size_t n = graph.links.size();
    graph.next.assign(n, {-1, -1});
    graph.waitsFor.assign(n, 0);
    std::unordered_map<const Column2*, int32_t> lastWriter;
    lastWriter.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        Column2* own = graph.links[i];
        Column2* upper = own->linkUpperColumn;
        int32_t before[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
            const Column2* touched = k == 0 ? own : upper;
            if (!touched || (k == 1 && upper == own)) continue;
            auto [it, fresh] = lastWriter.try_emplace(touched, int32_t(i));
            if (fresh) continue;
            before[k] = it->second;
            it->second = int32_t(i);
        }
        if (before[1] == before[0]) before[1] = -1;
        for (const int32_t b : before) {
            if (b < 0) continue;
            // A link is the next writer of each of its two columns at most once.
            std::array<int32_t, 2>& out = graph.next[size_t(b)];
            (out[0] < 0 ? out[0] : out[1]) = int32_t(i);
            ++graph.waitsFor[i];
        }
    }
    return graph;
}

namespace {

// The links of a graph on the pool: one runner per worker takes the links that are ready in the
// order they became ready; a finished link frees those that waited for it. Each link is queued
// exactly once, so the queue is an array with a head and a tail.
class LinkRunners {
public:
    explicit LinkRunners(const ColumnLinkGraph& graph)
        : graph_(graph), waiting_(graph.links.size()), queue_(graph.links.size())
    {
        for (size_t i = 0; i < queue_.size(); ++i) queue_[i].store(-1, std::memory_order_relaxed);
        for (size_t i = 0; i < waiting_.size(); ++i) {
            waiting_[i].store(graph.waitsFor[i], std::memory_order_relaxed);
            if (graph.waitsFor[i] == 0) queue_[tail_++].store(int32_t(i), std::memory_order_relaxed);
        }
    }

    void run()
    {
        const size_t n = queue_.size();
        for (;;) {
            size_t at = head_.load(std::memory_order_acquire);
            if (at >= n) return;
            const int32_t link = queue_[at].load(std::memory_order_acquire);
            if (link < 0) {
                // Queued by a link still running: wait until its slot is filled.
                queue_[at].wait(-1, std::memory_order_acquire);
                continue;
            }
            if (!head_.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel)) continue;
            graph_.links[size_t(link)]->runBarLinkTask();
            for (const int32_t next : graph_.next[size_t(link)])
                if (next >= 0 && waiting_[size_t(next)].fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    const size_t slot = tail_.fetch_add(1, std::memory_order_relaxed);
                    queue_[slot].store(next, std::memory_order_release);
                    queue_[slot].notify_all();
                }
        }
    }

private:
    const ColumnLinkGraph& graph_;
    std::vector<std::atomic<int32_t>> waiting_;
    std::vector<std::atomic<int32_t>> queue_;
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
};

}  // namespace

int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool)
{
    const std::vector<std::vector<Column2*>> perFloor = prepareLinks(floors);
    int tasks = 0;
    for (const std::vector<Column2*>& columns : perFloor) tasks += static_cast<int>(columns.size());
    if (pool) {
        const ColumnLinkGraph graph = columnLinkGraph(perFloor);
        LinkRunners runners(graph);
        auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
        const int count = std::max(1, std::min(pool->workerCount(), tasks));
        for (int r = 0; r < count; ++r)
            group->addChildTask([&runners](ThreadTaskBase*) {
                runners.run();
                return 0;
            });
        group->runAndWait();
    } else {
        for (const std::vector<Column2*>& columns : perFloor)
            for (Column2* column : columns) column->runBarLinkTask();
    }
    for (const std::vector<Column2*>& columns : perFloor) finishFloor(columns);
    return tasks;
}

int runColumnLinkPassByFloors(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool)
{
    const std::vector<std::vector<Column2*>> perFloor = prepareLinks(floors);
    int tasks = 0;
    for (const std::vector<Column2*>& columns : perFloor) {
        if (pool) {
            auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
            for (Column2* column : columns)
                group->addChildTask([column](ThreadTaskBase*) {
                    column->runBarLinkTask();
                    return 0;
                });
            group->runAndWait();
        } else {
            for (Column2* column : columns) column->runBarLinkTask();
        }
        finishFloor(columns);
        tasks += static_cast<int>(columns.size());
    }
    return tasks;
}

}  // namespace zel
