// Small steps the bar layouts of a slab panel share: recording a step of the regeneration chain,
// marking a changed bar for a rebuild, and the truss spec name a setting names.
#pragma once

#include <atomic>
#include <string>

#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

// Records the step when the regeneration chain is being traced.
inline void traceStep(subPlate& panel, const char* name)
{
    if (subPlate::recordSteps.load(std::memory_order_relaxed))
        panel.stepLog.emplace_back(name);
}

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
