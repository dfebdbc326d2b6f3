// The callables a thread task carries: its work, its progress and finish callbacks, the
// continuation of a stage child and the inline fallback of submitChildrenOrRun.
#pragma once

#include <functional>
#include <string>

namespace zel {

class ThreadTaskBase;

// Does the job; 0 for success, any other value for failure. Must not let exceptions escape.
using TaskWork = std::function<int(ThreadTaskBase* task)>;
// Fraction 0..1 of the whole task and a UTF-8 caption; runs on the task's target thread.
using TaskProgress = std::function<void(ThreadTaskBase* task, float fraction, const std::string& caption)>;
// Called once on the target thread before the task is deleted.
using TaskFinish = std::function<void(ThreadTaskBase* task, int cancelled, int result)>;
// Runs with the parent when all children of that parent are done.
using TaskStage = std::function<void(ThreadTaskBase* parent)>;
// Runs on the calling thread when submitChildrenOrRun could queue nothing.
using TaskInline = std::function<void(ThreadTaskBase* task)>;

}  // namespace zel
