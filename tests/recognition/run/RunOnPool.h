// A search run on a small worker pool, and a digest of its result lists to compare runs with.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"

namespace runtest {

class RunTestSystem : public zel::MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

inline zel::MessageQueueSystem& runTestSystem()
{
    // Lives for the whole run, as the application's own system does.
    static zel::MessageQueueSystem* system = [] {
        auto* made = new RunTestSystem;
        zel::registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

// Runs the search on a pool of that many workers and waits for its end.
inline bool runOnPool(zel::BPCSearch& search, int workers = 4)
{
    zel::MessageQueueSystem& app = runTestSystem();
    auto pool = std::make_unique<zel::ThreadPool>(workers);
    std::atomic<bool> finished{false};
    int result = -2;
    zel::ThreadTaskBase* group = pool->createGroupTaskNoPercent([&](zel::ThreadTaskBase*, int, int r) {
        result = r;
        finished = true;
    });
    group->addChildTask([&](zel::ThreadTaskBase* task) { return search.run(task) ? 0 : 1; });
    group->submitChildren(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        app.processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pool.reset();
    return finished && result == 0;
}

struct ListDigest {
    std::vector<std::vector<std::vector<float>>> lists;  // per list, per result: kind, then outline
    bool operator==(const ListDigest&) const = default;
};

inline ListDigest digest(const zel::BPCSearch& search)
{
    ListDigest d;
    for (int number = 1; number <= 11; ++number) {
        d.lists.emplace_back();
        for (const auto& r : search.list(number)) {
            std::vector<float> v{float(r->kind)};
            for (const auto& p : r->recognisedOutline)
                v.insert(v.end(), {p.x, p.z});
            v.push_back(float(r->splitLines.size()));
            v.push_back(float(r->holes.size() + r->cableBoxes.size() + r->waterStops.size()));
            d.lists.back().push_back(std::move(v));
        }
    }
    return d;
}

}  // namespace runtest
