// The program's worker pool for a benchmark program whose code runs its parallel loops there:
// one worker per processor the program may run on (its affinity), as on a machine of that many
// processors. Without it those loops run on the calling thread alone.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/ThreadPool.h"
#include "runtime/WorkerSlots.h"

namespace benchsupport {

inline std::unique_ptr<zel::ThreadPool> startProgramPool()
{
    return std::make_unique<zel::ThreadPool>(zel::allowedProcessorCount());
}

// A benchmark program's main whose benchmarks run with the program's worker pool started.
inline int runBenchmarksOnProgramPool(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto pool = startProgramPool();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
