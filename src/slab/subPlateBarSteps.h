// Small steps the bar layouts of a slab panel share: recording a step of the regeneration chain,
// marking a changed bar for a rebuild, and the truss spec name a setting names.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "foundation/PooledList.h"
#include "rebar/RebarData.h"
#include "runtime/ThreadPool.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

// Records the step when the regeneration chain is being traced.
inline void traceStep(subPlate& panel, const char* name)
{
    if (subPlate::recordSteps.load(std::memory_order_relaxed))
        panel.stepLog.emplace_back(name);
}

// Opens a pool worker's list pool for the lists a step builds, while subPlate::poolStepLists is
// set. From the heap, a list built on a worker takes a block of the worker's arena nearly every
// time (the blocks it freed last went back on other threads); pooled, the lists are cut from a
// few shared chunks, each freed with the last of its lists. Any other thread builds them on the
// heap, whose blocks freed last it gets back still warm.
class StepListPool {
public:
    StepListPool()
    {
        if (subPlate::poolStepLists.load(std::memory_order_relaxed) && ThreadPool::currentWorkerIndex() >= 0)
            scope_.emplace();
    }

private:
    std::optional<ListPoolScope> scope_;
};

// Asks for the bar's shape to be rebuilt and its owner to be redrawn.
inline void markChanged(RebarData& bar)
{
    bar.rebuildPending = true;
    bar.markOwnerDirty();
}

// The setting's own truss spec name; null when it names none.
inline const std::string* specNameOf(const plateSetting& s)
{
    return s.trussSpecName.empty() ? nullptr : &s.trussSpecName;
}

}  // namespace zel
