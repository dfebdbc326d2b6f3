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
    // By class, not by type flag alone: another object carrying the column's flag is no column.
    for (const auto& child : floor.getChildren()) {
        auto* column = dynamic_cast<Column2*>(child.get());
        // A column whose vertical bars are still to be built links after its regeneration.
        if (column && !column->isRemoved() && column->layerColours && column->barLinkDirty &&
            !column->verticalBarsDirty)
            out.push_back(column);
    }
    return out;
}

// The floors from the last to the first that have waiting columns, each with its waiting columns
// in child order. Preparing a floor changes no column's wait, so the lists can be taken first.
std::vector<std::vector<Column2*>> waitingFloors(const std::vector<std::shared_ptr<BaseObject>>& floors)
{
    std::vector<std::vector<Column2*>> perFloor;
    for (size_t f = floors.size(); f-- > 0;) {
        if (!floors[f]) continue;
        std::vector<Column2*> columns = waitingColumns(*floors[f]);
        if (!columns.empty()) perFloor.push_back(std::move(columns));
    }
    return perFloor;
}

// Pre-pass of one floor: everything its tasks would otherwise create or decide on a worker. It
// touches the floor's own columns and only reads the floor above.
void prepareFloor(const std::vector<Column2*>& columns, std::set<Column2*>& claimed)
{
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
}

// The whole pre-pass, floor by floor.
std::vector<std::vector<Column2*>> prepareLinks(const std::vector<std::shared_ptr<BaseObject>>& floors)
{
    std::vector<std::vector<Column2*>> perFloor;
    std::set<Column2*> claimed;
    for (size_t f = floors.size(); f-- > 0;) {
        if (!floors[f]) continue;
        std::vector<Column2*> columns = waitingColumns(*floors[f]);
        if (columns.empty()) continue;
        prepareFloor(columns, claimed);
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

ColumnLinkOrder::ColumnLinkOrder(size_t links)
{
    lastWriter_.reserve(links * 2);
}

std::array<int32_t, 2> ColumnLinkOrder::add(const Column2* own)
{
    // A link writes its own column's bars and those of the column above: each link waits for the
    // last earlier link that wrote either column (at most two), so every column sees its writers
    // in the floors' order.
    const int32_t i = count_++;
    const Column2* upper = own->linkUpperColumn;
    std::array<int32_t, 2> before = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        const Column2* touched = k == 0 ? own : upper;
        if (!touched || (k == 1 && upper == own)) continue;
        auto [it, fresh] = lastWriter_.try_emplace(touched, i);
        if (fresh) continue;
        before[size_t(k)] = it->second;
        it->second = i;
    }
    if (before[1] == before[0]) before[1] = -1;
    return before;
}

ColumnLinkGraph columnLinkGraph(const std::vector<std::vector<Column2*>>& perFloor)
{
    ColumnLinkGraph graph;
    for (const std::vector<Column2*>& columns : perFloor) graph.links.insert(graph.links.end(), columns.begin(), columns.end());
    const size_t n = graph.links.size();
    graph.next.assign(n, {-1, -1});
    graph.waitsFor.assign(n, 0);
    ColumnLinkOrder order(n);
    for (size_t i = 0; i < n; ++i)
        for (const int32_t b : order.add(graph.links[i])) {
            if (b < 0) continue;
            // A link is the next writer of each of its two columns at most once.
            std::array<int32_t, 2>& out = graph.next[size_t(b)];
            (out[0] < 0 ? out[0] : out[1]) = int32_t(i);
            ++graph.waitsFor[i];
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

// The links on the pool while the application thread still prepares the floors below: the
// application thread hands each prepared link over with the earlier links it waits for, and a
// link is queued once those are done and it has been handed over. A finished link marks its two
// successor slots done, so a successor handed over later does not wait for it. Every link is
// queued; the first runner to take it (from the queue, or as the link its own link freed) runs it.
class StreamedLinkRunners {
public:
    static constexpr int32_t kDone = -2;
    // A runner goes on with a link that its own link freed, up to this many links in a row: the
    // bars the link has just written are still in its caches. Then the link goes to the queue,
    // so that the stacks still take turns on the workers and none is left alone at the end.
    static constexpr int kRunLength = 4;

    StreamedLinkRunners(size_t links, int runners)
        : links_(links, nullptr), next_(links), pending_(links), queue_(links), taken_(links), runnersLeft_(runners)
    {
        for (size_t i = 0; i < links; ++i) {
            taken_[i].store(0, std::memory_order_relaxed);
            next_[i][0].store(-1, std::memory_order_relaxed);
            next_[i][1].store(-1, std::memory_order_relaxed);
            queue_[i].store(-1, std::memory_order_relaxed);
        }
    }

    // Application thread, links in the order of the pass: link i is prepared.
    void handOver(int32_t i, Column2* link, const std::array<int32_t, 2>& before)
    {
        links_[size_t(i)] = link;
        int32_t holds = 1;
        for (const int32_t b : before) holds += b >= 0 ? 1 : 0;
        pending_[size_t(i)].store(holds, std::memory_order_relaxed);
        for (const int32_t b : before)
            if (b >= 0 && !waitAfter(b, i)) release(i);
        release(i);
    }

    // A runner on a worker: takes the queued links until every link has been run.
    void run()
    {
        const size_t n = queue_.size();
        for (;;) {
            size_t at = head_.load(std::memory_order_acquire);
            if (at >= n || stopped_.load(std::memory_order_acquire)) return;
            const int32_t link = queue_[at].load(std::memory_order_acquire);
            if (link < 0) {
                // Queued by a link still running or not handed over yet: wait for the slot.
                if (link == -1) queue_[at].wait(-1, std::memory_order_acquire);
                continue;
            }
            if (!head_.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel)) continue;
            // A link that the runner that freed it has taken on is left to it.
            if (taken_[size_t(link)].exchange(1, std::memory_order_acq_rel) != 0) continue;
            int32_t current = link;
            for (int run = 1; current >= 0; ++run) {
                links_[size_t(current)]->runBarLinkTask();
                int32_t following = -1;
                for (std::atomic<int32_t>& slot : next_[size_t(current)]) {
                    const int32_t next = slot.exchange(kDone, std::memory_order_acq_rel);
                    if (next >= 0 && release(next) && following < 0 && run < kRunLength &&
                        taken_[size_t(next)].exchange(1, std::memory_order_acq_rel) == 0)
                        following = next;
                }
                current = following;
            }
        }
    }

    // A runner is done with run.
    void runnerLeft()
    {
        if (runnersLeft_.fetch_sub(1, std::memory_order_acq_rel) == 1) runnersLeft_.notify_all();
    }

    // Application thread: blocks until every runner has left run.
    void waitForRunners()
    {
        for (int left = runnersLeft_.load(std::memory_order_acquire); left != 0;
             left = runnersLeft_.load(std::memory_order_acquire))
            runnersLeft_.wait(left, std::memory_order_acquire);
    }

    // Application thread, when the pre-pass fails: the runners leave without the links not yet
    // taken.
    void stop()
    {
        stopped_.store(true, std::memory_order_release);
        const size_t at = head_.load(std::memory_order_acquire);
        if (at < queue_.size()) {
            int32_t empty = -1;
            queue_[at].compare_exchange_strong(empty, kDone, std::memory_order_acq_rel);
            queue_[at].notify_all();
        }
    }

private:
    // Registers link i as the successor of link b; false when b is done already.
    bool waitAfter(int32_t b, int32_t i)
    {
        for (std::atomic<int32_t>& slot : next_[size_t(b)]) {
            int32_t expected = -1;
            if (slot.compare_exchange_strong(expected, i, std::memory_order_acq_rel)) return true;
            if (expected == kDone) return false;
            // The slot holds the other successor (a link is the next writer of each of its two
            // columns at most once, so there are at most two).
        }
        return false;
    }

    bool release(int32_t i)
    {
        if (pending_[size_t(i)].fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
        const size_t slot = tail_.fetch_add(1, std::memory_order_relaxed);
        queue_[slot].store(i, std::memory_order_release);
        queue_[slot].notify_all();
        return true;
    }

    std::vector<Column2*> links_;
    std::vector<std::array<std::atomic<int32_t>, 2>> next_;
    std::vector<std::atomic<int32_t>> pending_;
    std::vector<std::atomic<int32_t>> queue_;
    std::vector<std::atomic<uint8_t>> taken_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    alignas(64) std::atomic<int> runnersLeft_;
    std::atomic<bool> stopped_{false};
};

}  // namespace

int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool)
{
    if (!pool) return runColumnLinkPassPreparedFirst(floors, nullptr);
    const std::vector<std::vector<Column2*>> perFloor = waitingFloors(floors);
    size_t tasks = 0;
    for (const std::vector<Column2*>& columns : perFloor) tasks += columns.size();
    if (tasks == 0) return 0;
    const int count = static_cast<int>(std::min<size_t>(size_t(std::max(1, pool->workerCount())), tasks));
    StreamedLinkRunners runners(tasks, count);
    auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
    for (int r = 0; r < count; ++r)
        group->addChildTask([&runners](ThreadTaskBase*) {
            runners.run();
            runners.runnerLeft();
            return 0;
        });
    // Once handed over, the group completes (and deletes itself) after its last runner.
    const bool onPool = group->submitChildren(true);
    try {
        std::set<Column2*> claimed;
        ColumnLinkOrder order(tasks);
        int32_t next = 0;
        for (const std::vector<Column2*>& columns : perFloor) {
            prepareFloor(columns, claimed);
            for (Column2* column : columns) runners.handOver(next++, column, order.add(column));
        }
    } catch (...) {
        runners.stop();
        if (onPool) runners.waitForRunners();
        throw;
    }
    if (onPool) {
        runners.waitForRunners();
    } else {
        // Nothing could be queued: the links run here, in the order they became ready.
        runners.run();
    }
    for (const std::vector<Column2*>& columns : perFloor) finishFloor(columns);
    return static_cast<int>(tasks);
}

int runColumnLinkPassPreparedFirst(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool)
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
