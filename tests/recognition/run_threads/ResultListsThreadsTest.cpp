// The lists a result keeps out of line are read by the panel workers of a floor at once (the
// region bars of a slab region, the pieces drawn inside it): reading one, written or never
// written, makes nothing, so readers on several threads share the result without a lock; run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "recognition/SearchResult.h"

namespace {

using VORN::Vector3;
using zel::SearchResult;

TEST(ResultListsThreads, ReadersOnSeveralThreadsShareWrittenAndUnwrittenLists)
{
    // Half the results have their lists written before the readers start, half never do.
    std::vector<std::shared_ptr<SearchResult>> results;
    for (int i = 0; i < 16; ++i) {
        auto r = std::make_shared<SearchResult>(nullptr, zel::kResultSlab);
        if (i % 2 == 0) {
            r->regionBarPoints.push_back(Vector3(float(i), 0, 0));
            r->regionBarPoints.push_back(Vector3(float(i), 0, 1));
            r->openingMarks.emplace_back(Vector3(0, 0, float(i)), Vector3(1, 0, float(i)));
            r->pieceLinks.push_back(results.empty() ? r : results.back());
            r->stiffenerLines.push_back({VORN::Vector2(0, 0), VORN::Vector2(float(i), 1)});
        }
        results.push_back(r);
    }
    std::atomic<bool> go{false};
    std::vector<size_t> seen(6, 0);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < seen.size(); ++t)
        readers.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            size_t count = 0;
            for (int round = 0; round < 200; ++round)
                for (const auto& r : results) {
                    const VORN::FastArray<Vector3> bars = r->regionBarPoints;
                    count += bars.size() + r->openingMarks.size() + r->stiffenerLines.size();
                    for (const auto& link : r->pieceLinks)
                        count += link.expired() ? 0 : 1;
                    count += r->regionBarPoints.empty() ? 0 : 1;
                }
            seen[t] = count;
        });
    go = true;
    for (auto& reader : readers)
        reader.join();
    // Per round: 8 written results, each 2 bars + 1 mark + 1 stiffener + 1 live piece + 1.
    for (size_t count : seen)
        EXPECT_EQ(count, 200u * 8u * 6u);
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i]->regionBarPoints.empty(), i % 2 != 0);
}

}  // namespace
