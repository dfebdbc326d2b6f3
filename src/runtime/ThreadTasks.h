// The kinds of thread task: single jobs with and without callbacks, children and stage children,
// group tasks that only collect their children, and the waiter of runAndWait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "runtime/ThreadTaskBase.h"

namespace zel {

// A job with progress and finish callbacks (made by ThreadPool::submitTask).
class ThreadTask : public ThreadTaskBase {
public:
    ThreadTask(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskWork work, TaskProgress progress,
               TaskFinish finish);
    void onProgress(float fraction, const std::string& caption) override;
    void run() override;
    void onFinished() override;

private:
    TaskWork work_;
    TaskProgress progress_;
    TaskFinish finish_;
};

// A job with a finish callback only (ThreadPool::submitTaskNoPercent).
class ThreadTask_NoPecent : public ThreadTaskBase {
public:
    ThreadTask_NoPecent(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskWork work, TaskFinish finish);
    void run() override;
    void onFinished() override;

private:
    TaskWork work_;
    TaskFinish finish_;
};

// Work without callbacks: children (kind 1) and ThreadPool::submitTaskNoCallback (kind 0).
class ThreadTask_NoCallback : public ThreadTaskBase {
public:
    ThreadTask_NoCallback(int kind, MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskWork work);
    void run() override;

private:
    TaskWork work_;
};

// A stage child (kind 2): when it is the last child of its parent to end, stage(parent) runs
// before the parent completes.
class ThreadTask_NoCallback_StageTask : public ThreadTaskBase {
public:
    ThreadTask_NoCallback_StageTask(std::atomic<bool>* cancelFlag, TaskWork work, TaskStage stage);
    void run() override;
    void onStageDone(ThreadTaskBase* parent) override;

private:
    TaskWork work_;
    TaskStage stage_;
};

// Collects children; progress and finish callbacks (ThreadPool::createGroupTask).
class ThreadGroupTask : public ThreadTaskBase {
public:
    ThreadGroupTask(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskProgress progress, TaskFinish finish);
    void onProgress(float fraction, const std::string& caption) override;
    void onFinished() override;

private:
    TaskProgress progress_;
    TaskFinish finish_;
};

// Collects children; finish callback only (ThreadPool::createGroupTaskNoPercent).
class ThreadGroupTask_NonePecent : public ThreadTaskBase {
public:
    ThreadGroupTask_NonePecent(MessageQueueSystem* target, std::atomic<bool>* cancelFlag, TaskFinish finish);
    void onFinished() override;

private:
    TaskFinish finish_;
};

// Collects children without callbacks, for a blocking parallel loop: add children, then
// runAndWait. Reports to the calling thread's system and runs on the given pool.
class ThreadGroupTask_NonePecentNoneEnd : public ThreadTaskBase {
public:
    explicit ThreadGroupTask_NonePecentNoneEnd(ThreadPool* pool, std::atomic<bool>* cancelFlag = nullptr);
};

// Lets runAndWait block until the last child is done. state: 0 waiting, 1 children done,
// 2 acknowledged by the waiting thread, 3 the signalling thread is finished with it.
struct TaskWaiter {
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::atomic<int> state{0};
};

}  // namespace zel
