#include "building/ColumnLinkPass.h"

#include <algorithm>
#include <numeric>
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

size_t findRoot(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

std::vector<std::vector<Column2*>> columnLinkChains(const std::vector<std::vector<Column2*>>& perFloor)
{
    // A task writes its own column's bars and those of the column above: two tasks sharing either
    // column join one chain, which keeps the floors' order.
    std::vector<Column2*> order;
    for (const std::vector<Column2*>& columns : perFloor) order.insert(order.end(), columns.begin(), columns.end());
    std::vector<size_t> parent(order.size());
    std::iota(parent.begin(), parent.end(), size_t(0));
    std::unordered_map<const Column2*, size_t> lastTask;
    lastTask.reserve(order.size() * 2);
    for (size_t i = 0; i < order.size(); ++i)
        for (const Column2* touched : {static_cast<const Column2*>(order[i]), static_cast<const Column2*>(order[i]->linkUpperColumn)}) {
            if (!touched) continue;
            auto [it, fresh] = lastTask.try_emplace(touched, i);
            if (!fresh) parent[findRoot(parent, i)] = findRoot(parent, it->second);
        }
    std::vector<std::vector<Column2*>> chains;
    std::vector<size_t> chainOfRoot(order.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t root = findRoot(parent, i);
        if (chainOfRoot[root] == order.size()) {
            chainOfRoot[root] = chains.size();
            chains.emplace_back();
        }
        chains[chainOfRoot[root]].push_back(order[i]);
    }
    // Longest first, so that the last chains to start are short ones.
    std::stable_sort(chains.begin(), chains.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return chains;
}

int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool)
{
    const std::vector<std::vector<Column2*>> perFloor = prepareLinks(floors);
    int tasks = 0;
    for (const std::vector<Column2*>& columns : perFloor) tasks += static_cast<int>(columns.size());
    if (pool) {
        // One worker task per chain of stacked columns, its links run in the floors' order.
        auto* group = new ThreadGroupTask_NonePecentNoneEnd(pool);
        std::vector<std::vector<Column2*>> chains = columnLinkChains(perFloor);
        for (std::vector<Column2*>& chain : chains)
            group->addChildTask([links = std::move(chain)](ThreadTaskBase*) {
                for (Column2* column : links) column->runBarLinkTask();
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
