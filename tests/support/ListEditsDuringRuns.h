// Bar lists edited on a thread of its own while the calling thread runs, again and again, a
// computation that keeps what it read between runs: for the thread checker, and for results kept
// from a run that an edit made stale.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace testsupport {

// One edit a bar of `made`, on another thread: the i-th adds made[i] to groups[i % groups.size()],
// or, every fourth, takes the front bar off that group's list under the group's lock (kept alive
// in `taken`: a run may still read a bar it found listed). Meanwhile this thread calls run() until
// the edits end. The last edit waits until the runs stop (after two at least), so that a run
// before it is the last one: a run after the return must find that edit by its count.
inline void editListsDuringRuns(const std::vector<zel::RebarBatch*>& groups,
                                const std::vector<std::shared_ptr<zel::RebarData>>& made,
                                std::vector<std::shared_ptr<zel::RebarData>>& taken, const std::function<void()>& run)
{
    std::atomic<bool> done{false}, pause{false}, paused{false};
    std::thread editor([&] {
        for (size_t i = 0; i < made.size(); ++i) {
            zel::RebarBatch& group = *groups[i % groups.size()];
            if (i % 4 == 3) {
                std::lock_guard lock(group.mutex);
                if (!group.rebars.empty()) {
                    taken.push_back(group.rebars.front());
                    group.removeRebar(taken.back().get());
                }
            } else {
                group.addExistingRebar(made[i]);
            }
            std::this_thread::yield();
            if (i + 2 == made.size()) {
                pause.store(true);
                while (!paused.load())
                    std::this_thread::yield();
            }
        }
        done.store(true);
    });
    int runs = 0;
    while (!done.load()) {
        if (pause.load() && runs >= 2) {
            paused.store(true);
            continue;
        }
        run();
        ++runs;
    }
    editor.join();
}

}  // namespace testsupport
