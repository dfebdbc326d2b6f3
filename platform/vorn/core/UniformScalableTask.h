// Work split evenly over the scene manager's worker threads: execute runs once on every worker.
#pragma once

#include <cstddef>

namespace VORN {

class UniformScalableTask {
public:
    virtual ~UniformScalableTask() = default;
    // Called once per worker with its index (0 .. numThreads-1) and the worker count.
    virtual void execute(size_t threadId, size_t numThreads) = 0;
};

}  // namespace VORN
