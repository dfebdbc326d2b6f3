#include "runtime/ThreadTaskBase.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"

namespace zel {

namespace {

std::atomic<int> nextSequenceNumber{0};

constexpr uint32_t kProgressHeadSize = 20;
constexpr size_t kFractionFieldSize = 12;

// What calls on this thread did to a given task: handed its children to the pool, or asked for
// its completion. Once children are queued they may run the task's next stage on other threads,
// and once a completion is asked for the task may be gone, so the caller cannot read the task's
// own fields to find out. Watches nest; an event marks every watch of its task.
class ScopedTaskWatch {
public:
    explicit ScopedTaskWatch(const ThreadTaskBase* task) : task_(task), outer_(current) { current = this; }
    ~ScopedTaskWatch() { current = outer_; }
    ScopedTaskWatch(const ScopedTaskWatch&) = delete;
    ScopedTaskWatch& operator=(const ScopedTaskWatch&) = delete;
    bool handedOver() const { return handedOver_; }
    bool completionAsked() const { return completionAsked_; }

    // Both compare the address only.
    static void noteHandOver(const ThreadTaskBase* task) { note(task, &ScopedTaskWatch::handedOver_); }
    static void noteCompletion(const ThreadTaskBase* task) { note(task, &ScopedTaskWatch::completionAsked_); }

private:
    static void note(const ThreadTaskBase* task, bool ScopedTaskWatch::*event)
    {
        for (ScopedTaskWatch* w = current; w; w = w->outer_)
            if (w->task_ == task)
                w->*event = true;
    }

    static thread_local ScopedTaskWatch* current;
    const ThreadTaskBase* task_;
    ScopedTaskWatch* outer_;
    bool handedOver_ = false;
    bool completionAsked_ = false;
};
thread_local ScopedTaskWatch* ScopedTaskWatch::current = nullptr;

}  // namespace

// ---- payloads ------------------------------------------------------------------------------------

std::vector<uint8_t> makeTaskProgressPayload(const ThreadTaskBase* task, double fraction, const std::string& caption)
{
    std::vector<uint8_t> payload(kProgressHeadSize + caption.size(), 0);
    const uint64_t pointer = reinterpret_cast<uintptr_t>(task);
    std::memcpy(payload.data(), &pointer, 8);
    // At most 11 characters, so the field always ends with a NUL; progress never exceeds 1.
    char text[kFractionFieldSize] = {};
    const auto done = std::to_chars(text, text + kFractionFieldSize - 1, fraction, std::chars_format::fixed, 6);
    if (done.ec != std::errc())
        std::memset(text, 0, sizeof text);
    std::memcpy(payload.data() + 8, text, kFractionFieldSize);
    if (!caption.empty())
        std::memcpy(payload.data() + kProgressHeadSize, caption.data(), caption.size());
    return payload;
}

bool parseTaskProgressPayload(const void* payload, uint32_t length, TaskProgressRecord& out)
{
    if (!payload || length < kProgressHeadSize)
        return false;
    const auto* bytes = static_cast<const char*>(payload);
    uint64_t pointer;
    std::memcpy(&pointer, bytes, 8);
    out.task = reinterpret_cast<ThreadTaskBase*>(static_cast<uintptr_t>(pointer));
    const char* text = bytes + 8;
    const size_t textLength = strnlen(text, kFractionFieldSize);
    double fraction = 0.0;
    if (std::from_chars(text, text + textLength, fraction).ec != std::errc())
        fraction = 0.0;
    out.fraction = static_cast<float>(fraction);
    out.caption.assign(bytes + kProgressHeadSize, length - kProgressHeadSize);
    return true;
}

// ---- life ------------------------------------------------------------------------------------------

ThreadTaskBase::ThreadTaskBase(int kind, MessageQueueSystem* target, std::atomic<bool>* cancelFlag)
    : target_(target),
      cancelFlag_(cancelFlag),
      sequence_(nextSequenceNumber.fetch_add(1)),
      kind_(kind),
      generation_(ThreadPool::generation())
{
    if (cancelFlag_ && kind_ == TopLevel)
        cancelFlag_->store(false);
}

ThreadTaskBase::~ThreadTaskBase()
{
    delete waiter_;
    // Children that were added but never handed to the pool belong to nobody else.
    for (ThreadTaskBase* child : children_)
        delete child;
}

void ThreadTaskBase::onProgress(float, const std::string&) {}

void ThreadTaskBase::run()
{
    if (cancelFlag_ && kind_ == TopLevel)
        cancelFlag_->store(false);
}

void ThreadTaskBase::onFinished() {}

void ThreadTaskBase::onStageDone(ThreadTaskBase*) {}

void ThreadTaskBase::runWork(const TaskWork& work)
{
    // Children share their parent's flag: clearing it here would swallow a cancel request made
    // while earlier siblings ran.
    if (cancelFlag_ && kind_ == TopLevel)
        cancelFlag_->store(false);
    status_.store(1);
    const int result = work ? work(this) : 0;
    // Children that already failed have set -1; a successful return must not hide that.
    if (result != 0)
        result_.store(result);
    status_.store(isCancelled() ? 1 : 0);
}

bool ThreadTaskBase::isStale() const
{
    return abandoned_.load() || generation_ != ThreadPool::generation();
}

// ---- children --------------------------------------------------------------------------------------

ThreadTaskBase* ThreadTaskBase::adoptChild(ThreadTaskBase* child)
{
    child->parent_ = this;
    child->pool_ = pool_;
    child->generation_ = generation_;
    children_.push_back(child);
    return child;
}

ThreadTaskBase* ThreadTaskBase::addChildTask(TaskWork work)
{
    return adoptChild(new ThreadTask_NoCallback(Child, nullptr, cancelFlag_, std::move(work)));
}

ThreadTaskBase* ThreadTaskBase::addStageTask(TaskWork work, TaskStage stage)
{
    return adoptChild(new ThreadTask_NoCallback_StageTask(cancelFlag_, std::move(work), std::move(stage)));
}

bool ThreadTaskBase::handChildrenToPool()
{
    std::vector<ThreadTaskBase*> list;
    list.swap(children_);
    childrenSubmitted_ = true;
    if (list.empty()) {
        childCount_ = 1;
        doneCount_.store(1);
        status_.store(0);
        return false;
    }
    for (ThreadTaskBase* child : list) {
        if (!child->pool_)
            child->pool_ = pool_;  // the pool may have been set after the child was added
    }
    childCount_ = static_cast<uint32_t>(list.size());
    doneCount_.store(0);
    status_.store(1);
    reported_.store(progress_.load());
    // Once queued, the last child may complete (and delete) this task at any moment.
    if (pool_ && pool_->submitMany(list)) {
        ScopedTaskWatch::noteHandOver(this);
        return true;
    }
    for (ThreadTaskBase* child : list)
        delete child;  // never queued, never run
    childCount_ = 1;
    doneCount_.store(1);
    status_.store(1);
    return false;
}

bool ThreadTaskBase::submitChildren(bool completeIfNothingQueued)
{
    if (handChildrenToPool())
        return true;
    if (completeIfNothingQueued)
        complete();
    return false;
}

bool ThreadTaskBase::submitChildrenOrRun(TaskInline inlineCall)
{
    if (handChildrenToPool())
        return true;
    // If the inline call submits children again, they may complete this task before the call
    // returns; a hold keeps the task alive until the call is over.
    int notHeld = 0;
    const bool ownHold = hold_.compare_exchange_strong(notHeld, 1);
    bool takenOver = false;
    bool completionAsked = false;
    {
        ScopedTaskWatch watch(this);
        if (inlineCall)
            inlineCall(this);
        takenOver = watch.handedOver();
        completionAsked = watch.completionAsked();
    }
    if (ownHold) {
        if (!releaseRunHold() && takenOver)
            return false;
        complete();
    } else if (!takenOver && !completionAsked) {
        complete();  // the holder may have let go and finished an asked-for completion already
    }
    return false;
}

void ThreadTaskBase::runAndWait(const std::function<void()>& whileWaiting)
{
    if (children_.empty()) {
        childrenSubmitted_ = true;
        childCount_ = 1;
        doneCount_.store(1);
        status_.store(0);
        complete();
        return;
    }
    if (!waiter_)
        waiter_ = new TaskWaiter;
    TaskWaiter* waiter = waiter_;
    waiter->state.store(0);
    {
        std::unique_lock<std::mutex> lock(waiter->mutex);
        if (handChildrenToPool()) {
            const auto done = [waiter] { return waiter->state.load() >= 1; };
            if (whileWaiting) {
                while (!waiter->wakeUp.wait_for(lock, std::chrono::milliseconds(1), done)) {
                    lock.unlock();
                    whileWaiting();
                    lock.lock();
                }
            } else if (!pool_ || !spinBriefly(pool_->idleSpinMicroseconds(), done)) {
                // Children that end within the pool's short look are seen without a sleep and
                // the wake-up that ends it.
                waiter->wakeUp.wait(lock, done);
            }
            waiter->state.store(2);
            while (waiter->state.load() != 3)
                std::this_thread::yield();
        }
    }
    waiter_ = nullptr;
    delete waiter;
    complete();
}

// ---- progress ----------------------------------------------------------------------------------------

void ThreadTaskBase::addProgress(float fraction, const std::string& caption)
{
    progress_.fetch_add(static_cast<int>(std::lround(fraction * static_cast<float>(kTaskProgressUnits))));
    reportProgress(caption);
}

int ThreadTaskBase::takeProgressStep(int& oldReported)
{
    // reported only moves forward, so two reports racing each other never count the same
    // progress twice.
    const int now = progress_.load();
    int old = reported_.load();
    do {
        if (now <= old)
            return 0;
    } while (!reported_.compare_exchange_weak(old, now));
    oldReported = old;
    const int delta = std::min(now, kTaskProgressUnits) - old;
    return std::clamp(delta, 0, std::max(share_, 0));
}

void ThreadTaskBase::reportProgress(const std::string& caption)
{
    if (kind_ != TopLevel) {
        int old = 0;
        const int step = takeProgressStep(old);
        if (step == 0 || !parent_)
            return;
        const float perChild = static_cast<float>(parent_->share_) * 0.00001f /
                               static_cast<float>(std::max<uint32_t>(1, parent_->childCount_));
        parent_->addProgress(perChild * static_cast<float>(step) * 0.00001f, caption);
        return;
    }
    ThreadPool* pool = pool_;
    if (!target_ || !pool) {
        int old = 0;
        takeProgressStep(old);
        return;
    }
    // The step is taken under the lock so that the fractions reach the target in rising order.
    std::lock_guard<VORN::LightweightMutex> guard(pool->lock());
    int old = 0;
    const int step = takeProgressStep(old);
    if (step == 0 || isStale())
        return;
    const auto payload = makeTaskProgressPayload(this, static_cast<double>(old + step) * 0.00001, caption);
    pool->postMessage(target_, kMessageTaskProgress, payload.data(), static_cast<uint32_t>(payload.size()));
    postedProgress_.store(true);
    pool->pump();
}

// ---- completion ----------------------------------------------------------------------------------------

bool ThreadTaskBase::releaseRunHold()
{
    return hold_.exchange(0) == 2;
}

void ThreadTaskBase::complete()
{
    if (childrenSubmitted_ && doneCount_.load() != childCount_)
        return;
    ScopedTaskWatch::noteCompletion(this);
    if (TaskWaiter* waiter = waiter_) {
        // The waiting thread finishes the completion. It may not be waiting yet, so the signal
        // is repeated until it answers.
        waiter->state.store(1);
        while (waiter->state.load() != 2) {
            waiter->wakeUp.notify_all();
            std::this_thread::yield();
        }
        waiter->state.store(3);
        return;
    }
    // The holder completes the task when it lets go; a second request while held is the same
    // request.
    int held = hold_.load();
    while (held != 0)
        if (hold_.compare_exchange_weak(held, 2))
            return;
    if (finished_.exchange(true))
        return;
    if (kind_ != TopLevel)
        finishAsChild(true);
    else
        retireTopLevel();
}

void ThreadTaskBase::finishAsChild(bool ran)
{
    if (ran) {
        progress_.fetch_add(kTaskProgressUnits);
        reportProgress(completionCaption_);
    }
    ThreadTaskBase* parent = parent_;
    ThreadPool* pool = pool_;
    if (parent) {
        if (!ran || result_.load() != 0)
            parent->result_.store(-1);
        // Read before counting this child in: once it is counted, the last child may complete
        // and delete the parent at any moment.
        const uint32_t count = parent->childCount_;
        const uint32_t done = parent->doneCount_.fetch_add(1) + 1;
        if (done == count) {
            parent->status_.store(parent->isCancelled() ? 1 : 0);
            if (kind_ == StageChild && ran)
                runStageOf(parent);
            else
                parent->complete();
        }
    }
    if (pool)
        pool->pushCompleted(this);
    else
        delete this;
}

void ThreadTaskBase::runStageOf(ThreadTaskBase* parent)
{
    // The stage may queue the parent's next children, which may run, finish and complete the
    // parent before it returns. A hold on the parent defers such a completion to its release;
    // without children queued, the parent completes here.
    int notHeld = 0;
    const bool ownHold = parent->hold_.compare_exchange_strong(notHeld, 1);
    bool handedOver = false;
    bool completionAsked = false;
    {
        ScopedTaskWatch watch(parent);
        onStageDone(parent);
        handedOver = watch.handedOver();
        completionAsked = watch.completionAsked();
    }
    if (ownHold) {
        if (parent->releaseRunHold() || !handedOver)
            parent->complete();
    } else if (!handedOver && !completionAsked) {
        // Another holder (the parent's own run) completes what the stage asked for, possibly
        // at once; only a stage that asked for nothing leaves the completion to this thread.
        parent->complete();
    }
}

void ThreadTaskBase::retireTopLevel()
{
    ThreadPool* pool = pool_ ? pool_ : ThreadPool::getSingletonPtr();
    if (target_ && pool) {
        std::lock_guard<VORN::LightweightMutex> guard(pool->lock());
        // Stopped work that never reported needs no message. Once a progress record is on its
        // way, the task must travel behind it, so the target deletes it (without its callback).
        if (!isStale() || postedProgress_.load()) {
            const uint64_t pointer = reinterpret_cast<uintptr_t>(this);
            pool->postMessage(target_, kMessageTaskFinished, &pointer, 8);
            // The finish goes out at once, ahead of the pump's interval: whoever waits for the
            // result would otherwise wait for the next pump, up to its whole interval.
            pool->flushOutgoing();
            pool->pump();
            return;
        }
    }
    delete this;
}

void ThreadTaskBase::discardUnrun()
{
    abandoned_.store(true);
    finished_.store(true);
    if (kind_ != TopLevel)
        finishAsChild(false);
    else
        retireTopLevel();
}

}  // namespace zel
