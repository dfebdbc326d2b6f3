#include "foundation/ThreadRuns.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace zel {

namespace {

constexpr size_t kMostHelpers = 7;
// How long a helper, and the calling thread waiting for the helpers, look for the next step before
// they sleep: waking a sleeping thread takes tens of microseconds, as long as a short loop takes.
constexpr std::chrono::microseconds kSpinTime(1000);

// Spins until done() holds or the spin time has passed; whether done() holds.
template <class Done>
bool spinUntil(const Done& done)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until)
            return done();
    }
}

// The helper threads: each waits for the next loop that asks for it, takes runs with the calling
// thread until none is left, and reports back. One loop at a time has them.
class RunHelpers {
public:
    // Made on first use and never destroyed: the helpers wait until the process ends.
    static RunHelpers& instance()
    {
        static RunHelpers* helpers = new RunHelpers;
        return *helpers;
    }

    // False, with nothing done, while another loop has the helpers.
    bool run(size_t runs, size_t helpers, const std::function<void(size_t)>& work)
    {
        bool expected = false;
        if (!busy_.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return false;
        std::exception_ptr error;
        {
            std::unique_lock lock(mutex_);
            startHelpers(std::min(helpers, kMostHelpers));
            work_ = &work;
            runs_ = runs;
            next_.store(0);
            failed_.store(false);
            error_ = nullptr;
            wanted_ = std::min(helpers, threads_.size());
            active_.store(wanted_);
            generation_.fetch_add(1, std::memory_order_release);
        }
        start_.notify_all();
        take();
        spinUntil([this] { return active_.load(std::memory_order_acquire) == 0; });
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return active_.load() == 0; });
            error = error_;
            error_ = nullptr;
            work_ = nullptr;
        }
        busy_.store(false, std::memory_order_release);
        if (error)
            std::rethrow_exception(error);
        return true;
    }

private:
    // Starts helpers up to the count; one that cannot be started leaves its share to the others.
    void startHelpers(size_t count)
    {
        try {
            while (threads_.size() < count) {
                const size_t index = threads_.size();
                std::thread(&RunHelpers::loop, this, index).detach();
                threads_.push_back(index);
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }

    void take()
    {
        for (size_t r = next_.fetch_add(1); r < runs_ && !failed_.load(); r = next_.fetch_add(1)) {
            try {
                (*work_)(r);
            } catch (...) {
                std::lock_guard lock(errorLock_);
                if (!error_)
                    error_ = std::current_exception();
                failed_.store(true);
            }
        }
    }

    void loop(size_t index)
    {
        uint64_t seen = 0;
        for (;;) {
            spinUntil([&] { return generation_.load(std::memory_order_acquire) != seen; });
            {
                std::unique_lock lock(mutex_);
                start_.wait(lock, [&] { return generation_.load() != seen && index < wanted_; });
                seen = generation_.load();
            }
            take();
            {
                std::lock_guard lock(mutex_);
                if (active_.fetch_sub(1) == 1)
                    done_.notify_all();
            }
        }
    }

    std::atomic<bool> busy_{false};
    std::mutex mutex_;
    std::condition_variable start_, done_;
    std::vector<size_t> threads_;  // the helpers started, by index
    std::atomic<uint64_t> generation_{0};  // changed under the lock, looked at outside it too
    size_t wanted_ = 0;                    // helpers taking part in the current loop
    std::atomic<size_t> active_{0};        // of them, those not yet done (changed under the lock)
    const std::function<void(size_t)>* work_ = nullptr;
    size_t runs_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex errorLock_;
    std::exception_ptr error_;
};

}  // namespace

int allowedProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void runOnThreads(size_t runs, int threads, const std::function<void(size_t)>& work)
{
    const size_t count = std::min(runs, size_t(std::max(threads, 1)));
    if (count > 1 && RunHelpers::instance().run(runs, count - 1, work))
        return;
    for (size_t r = 0; r < runs; ++r)
        work(r);
}

}  // namespace zel
