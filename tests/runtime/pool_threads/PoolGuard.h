// The hang guard the worker pool's thread tests wait with: a wake-up that is lost fails the test
// after several seconds instead of hanging it (a guard, not a measure of speed).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace poolguard {

constexpr auto kHangGuard = std::chrono::seconds(20);

// Waits until done() holds or the guard passes; returns done().
inline bool waitFor(const std::function<bool()>& done, std::chrono::seconds guard = kHangGuard)
{
    const auto end = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs body on a thread of its own (no message system: finished loops are deleted at once) and
// waits for it with the hang guard; a body that does not end ends the program with a failure.
inline void runGuarded(const std::function<void()>& body)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto mutex = std::make_shared<std::mutex>();
    auto ended = std::make_shared<std::condition_variable>();
    std::thread runner([=] {
        body();
        std::lock_guard<std::mutex> lock(*mutex);
        done->store(true);
        ended->notify_all();
    });
    std::unique_lock<std::mutex> lock(*mutex);
    if (!ended->wait_for(lock, kHangGuard, [&] { return done->load(); })) {
        std::fprintf(stderr, "work on the worker pool never ended\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    lock.unlock();
    runner.join();
}

}  // namespace poolguard
