#include "building/ColumnLinkPass.h"

#include <set>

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

}  // namespace

int runColumnLinkPass(const std::vector<std::shared_ptr<BaseObject>>& floors, ThreadPool* pool)
{
    // Pre-pass: everything a task would otherwise create or decide on a worker.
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
        for (Column2* column : columns) {
            for (const std::string& note : column->linkNotes) consolePrint(note, kConsoleHint);
            column->linkNotes.clear();
            column->linkUpperColumn = nullptr;
            column->linkUpperAssigned = false;
        }
        tasks += static_cast<int>(columns.size());
    }
    return tasks;
}

}  // namespace zel
