/*
 * Binds stored callables to the virtual steps of ThreadTaskBase, which does the queueing, counting
 * and completion. Kinds with work pass it through runWork; group kinds carry none and leave it to
 * their children. Top-level kinds report to a target message system, while a stage child has none
 * and reports through its parent.
 */
#include "runtime/ThreadTasks.h"

#include <utility>

#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"

namespace zel {

ThreadTask::ThreadTask(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskWork work,
                       TaskProgress progress, TaskFinish finish)
    : ThreadTaskBase(TopLevel, target, cancelFlag),
      work_(std::move(work)),
      progress_(std::move(progress)),
      finish_(std::move(finish))
{
}

void ThreadTask::onProgress(float fraction, const std::string& caption)
{
    // An empty callback drops the report only here; the base has already posted it to the target.
    if (progress_)
        progress_(this, fraction, caption);
}

void ThreadTask::run()
{
    runWork(work_);
}

void ThreadTask::onFinished()
{
    if (finish_)
        finish_(this, status(), result());
}

ThreadTask_NoPecent::ThreadTask_NoPecent(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskWork work,
                                         TaskFinish finish)
    : ThreadTaskBase(TopLevel, target, cancelFlag), work_(std::move(work)), finish_(std::move(finish))
{
}

void ThreadTask_NoPecent::run()
{
    runWork(work_);
}

void ThreadTask_NoPecent::onFinished()
{
    if (finish_)
        finish_(this, status(), result());
}

ThreadTask_NoCallback::ThreadTask_NoCallback(int kind, MessageQueueSystem* target, std::atomic<bool>* cancelFlag,
                                             TaskWork work)
    : ThreadTaskBase(kind, target, cancelFlag), work_(std::move(work))
{
}

void ThreadTask_NoCallback::run()
{
    runWork(work_);
}

ThreadTask_NoCallback_StageTask::ThreadTask_NoCallback_StageTask(std::atomic<bool>* cancelFlag, TaskWork work,
                                                                 TaskStage stage)
    : ThreadTaskBase(StageChild, nullptr, cancelFlag), work_(std::move(work)), stage_(std::move(stage))
{
}

void ThreadTask_NoCallback_StageTask::run()
{
    runWork(work_);
}

// Runs on the thread that ends the parent's last child, so a stage given to just one of several
// siblings may not run. If it submits two new children, the parent completes after those two
// instead of right after this call.
void ThreadTask_NoCallback_StageTask::onStageDone(ThreadTaskBase* parent)
{
    if (stage_)
        stage_(parent);
}

ThreadGroupTask::ThreadGroupTask(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskProgress progress,
                                 TaskFinish finish)
    : ThreadTaskBase(TopLevel, target, cancelFlag), progress_(std::move(progress)), finish_(std::move(finish))
{
}

void ThreadGroupTask::onProgress(float fraction, const std::string& caption)
{
    if (progress_)
        progress_(this, fraction, caption);
}

void ThreadGroupTask::onFinished()
{
    // With three children of which one returns 5, the result here is -1, not 5, and the status is
    // still 0 unless the task was cancelled.
    if (finish_)
        finish_(this, status(), result());
}

ThreadGroupTask_NonePecent::ThreadGroupTask_NonePecent(MessageQueueSystem* target, std::atomic<bool>* cancelFlag,
                                                       TaskFinish finish)
    : ThreadTaskBase(TopLevel, target, cancelFlag), finish_(std::move(finish))
{
}

void ThreadGroupTask_NonePecent::onFinished()
{
    if (finish_)
        finish_(this, status(), result());
}

// The target is taken from the constructing thread, so the thread that creates the task matters.
ThreadGroupTask_NonePecentNoneEnd::ThreadGroupTask_NonePecentNoneEnd(ThreadPool* pool, std::atomic<bool>* cancelFlag)
    : ThreadTaskBase(TopLevel, currentThreadMessageSystem(), cancelFlag)
{
    // Set before children are added, because they copy the pool pointer when adopted.
    setPool(pool);
}

}  // namespace zel
