// A unit of work for the worker pool. A task may split into children that run in parallel and
// report into it; a top-level task reports to the message system of the thread that made it
// (progress 8001, completion 8002), so its callbacks run on that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/TaskCallables.h"

namespace zel {

class MessageQueueSystem;
class ThreadPool;
struct TaskWaiter;

// Progress is counted in units of 1/100000.
inline constexpr int kTaskProgressUnits = 100000;

class ThreadTaskBase {
public:
    enum Kind { TopLevel = 0, Child = 1, StageChild = 2 };

    // kind: 0 top-level, 1 child, 2 stage child. A given cancel flag is cleared for a top-level
    // task; children share their parent's flag and leave it alone, so that a cancel request
    // made while they run is not lost.
    ThreadTaskBase(int kind, MessageQueueSystem* target, std::atomic<bool>* cancelFlag);
    virtual ~ThreadTaskBase();
    ThreadTaskBase(const ThreadTaskBase&) = delete;
    ThreadTaskBase& operator=(const ThreadTaskBase&) = delete;

    // ---- overridable steps ------------------------------------------------------------------
    virtual void onProgress(float fraction, const std::string& caption);
    // Base: clears the cancel flag of a top-level task.
    virtual void run();
    virtual void onFinished();
    virtual void onStageDone(ThreadTaskBase* parent);

    // ---- children -----------------------------------------------------------------------------
    // A child with this task's cancel flag and pool; kept until submitChildren hands it over.
    ThreadTaskBase* addChildTask(TaskWork work);
    // The same as a stage child: stage(parent) runs when it is the last child of its parent to end.
    ThreadTaskBase* addStageTask(TaskWork work, TaskStage stage);
    // Hands the children to the pool; true when they were queued. When nothing was queued and
    // completeIfNothingQueued is set, the task completes at once.
    bool submitChildren(bool completeIfNothingQueued);
    // Like submitChildren(true), but when nothing was queued, runs inlineCall on this thread and
    // then completes the task, unless inlineCall submitted children again.
    bool submitChildrenOrRun(TaskInline inlineCall);
    // Submits the children and blocks until all of them are done, then completes the task.
    // The task must not be touched afterwards. With `whileWaiting`, the waiting thread calls it
    // about every millisecond until the children are done (never after).
    void runAndWait(const std::function<void()>& whileWaiting = nullptr);

    // ---- progress and completion ----------------------------------------------------------------
    // Adds fraction x 100000 (rounded) to the progress and reports.
    void addProgress(float fraction, const std::string& caption);
    // Reports the progress made since the last report: a child forwards its part to the parent,
    // a top-level task posts 8001 to its target.
    void reportProgress(const std::string& caption);
    // Completes the task once all its submitted children are done.
    void complete();

    // ---- state ------------------------------------------------------------------------------
    MessageQueueSystem* targetSystem() const { return target_; }
    std::atomic<bool>* cancelFlag() const { return cancelFlag_; }
    // True when a cancel flag is given and set.
    bool isCancelled() const { return cancelFlag_ && cancelFlag_->load(); }
    int status() const { return status_.load(); }
    int result() const { return result_.load(); }
    int sequenceNumber() const { return sequence_; }
    ThreadPool* pool() const { return pool_; }
    void setPool(ThreadPool* pool) { pool_ = pool; }
    int kind() const { return kind_; }
    std::atomic<int>& progress() { return progress_; }
    int reportedProgress() const { return reported_.load(); }
    int share() const { return share_; }
    // The units all children together add to this task; also caps each reported step.
    void setShare(int share) { share_ = share; }
    ThreadTaskBase* parent() const { return parent_; }
    uint32_t childCount() const { return childCount_; }
    uint32_t doneCount() const { return doneCount_.load(); }
    bool isFinished() const { return finished_.load(); }
    // Caption of the report a child sends when it completes.
    void setCompletionCaption(std::string caption) { completionCaption_ = std::move(caption); }

    // Work of a stopped pool: set once the pool has been stopped after this task was made. Such a
    // task no longer reaches its target's callbacks.
    bool isStale() const;

protected:
    // The standard run of the kinds with work: status 1 while it runs, then the work's result and
    // the cancel state.
    void runWork(const TaskWork& work);

private:
    friend class ThreadPool;

    void setParent(ThreadTaskBase* parent) { parent_ = parent; }
    ThreadTaskBase* adoptChild(ThreadTaskBase* child);
    // Steps shared by submitChildren, submitChildrenOrRun and runAndWait; returns true when the
    // children were queued.
    bool handChildrenToPool();
    // The bookkeeping of a finished child in its parent; ran is false for a child that a stopping
    // pool discards unrun.
    void finishAsChild(bool ran);
    // This stage child was the last of parent's children: runs its stage, then completes the
    // parent unless the stage handed new children to the pool.
    void runStageOf(ThreadTaskBase* parent);
    // A top-level task is done: deliver 8002 or delete it.
    void retireTopLevel();
    // Called by the pool for a queued task that is discarded unrun.
    void discardUnrun();
    // The worker holds a task while its run executes, so that its last child cannot delete it
    // under the worker; a completion requested meanwhile is carried out when the hold is released.
    void holdForRun() { hold_.store(1); }
    bool releaseRunHold();
    // Moves reported up to progress; returns the step to report (capped by share) and the
    // previous reported value.
    int takeProgressStep(int& oldReported);

    MessageQueueSystem* target_;
    std::atomic<bool>* cancelFlag_;
    std::atomic<int> status_{-1};
    std::atomic<int> result_{0};
    int sequence_;
    ThreadPool* pool_ = nullptr;
    int kind_;
    std::atomic<int> progress_{0};
    std::atomic<int> reported_{0};
    int share_ = kTaskProgressUnits;
    std::vector<ThreadTaskBase*> children_;
    ThreadTaskBase* parent_ = nullptr;
    uint32_t childCount_ = 0;
    std::atomic<uint32_t> doneCount_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> childrenSubmitted_{false};
    std::string completionCaption_;
    TaskWaiter* waiter_ = nullptr;
    // 0 not held, 1 held by a running worker, 2 held and a completion is waiting for the release.
    std::atomic<int> hold_{0};
    // Set once an 8001 record for this task has been posted.
    std::atomic<bool> postedProgress_{false};
    // Set when a stopping pool discards the task unrun.
    std::atomic<bool> abandoned_{false};
    uint64_t generation_;
};

// The 8001 payload: task pointer, the fraction as "%.6f" text in a zero-filled 12-byte field,
// then the caption bytes. The text does not depend on the locale.
std::vector<uint8_t> makeTaskProgressPayload(const ThreadTaskBase* task, double fraction, const std::string& caption);

struct TaskProgressRecord {
    ThreadTaskBase* task = nullptr;
    float fraction = 0.0f;
    std::string caption;
};
// Reads an 8001 payload; false when it is shorter than its 20-byte head.
bool parseTaskProgressPayload(const void* payload, uint32_t length, TaskProgressRecord& out);

}  // namespace zel
