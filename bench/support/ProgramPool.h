// The program's worker pool for a benchmark program whose code runs its parallel loops there:
// one worker per processor the program may run on (its affinity), as on a machine of that many
// processors. Without it those loops run on the calling thread alone.
#pragma once

#include <memory>

#include "runtime/ThreadPool.h"
#include "runtime/WorkerSlots.h"

namespace benchsupport {

inline std::unique_ptr<zel::ThreadPool> startProgramPool()
{
    return std::make_unique<zel::ThreadPool>(zel::allowedProcessorCount());
}

}  // namespace benchsupport
