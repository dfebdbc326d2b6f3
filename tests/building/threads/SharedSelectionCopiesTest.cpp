// Copies of one selection taken and changed on several threads at once: each copy takes the
// shared tree over for itself, the set copied from keeps its content; run under
// ThreadSanitizer with the other threaded tests.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "building/SelectionSet.h"
#include "rebar/RebarData.h"

using namespace zel;

TEST(SharedSelectionCopies, CopiesChangedOnThreadsKeepTheSourceAndEachOther)
{
    SelectionSet source;
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int i = 0; i < 200; ++i) {
        bars.push_back(std::make_shared<RebarData>());
        source.rebarParts[bars.back()] = {i % 7, 10};
    }
    source.normalise();
    const SelectionSet& read = source;

    constexpr int kThreads = 6;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                SelectionSet copy = read;
                SelectionSet second = copy;
                if (t % 2)
                    copy.rebarParts[bars[static_cast<size_t>(round)]].push_back(100 + t);
                else
                    copy.rebarParts.erase(bars[static_cast<size_t>(round)]);
                copy.normalise();
                size_t total = 0;
                for (const auto& [bar, parts] : second.rebarParts)
                    total += parts.size();
                if (total != 400 || copy.rebarParts.size() != (t % 2 ? 200u : 199u))
                    ++failures[static_cast<size_t>(t)];
            }
        });
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
    ASSERT_EQ(source.rebarParts.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(source.rebarParts.find(bars[static_cast<size_t>(i)])->second,
                  (std::vector<int>{i % 7, 10}));
}
