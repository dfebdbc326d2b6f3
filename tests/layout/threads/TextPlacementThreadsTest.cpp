// The text placement's search keeps the searched item's boxes and allowed offsets in its own
// processor: eight threads arranging seeded scenes of their own at once, each many times, place
// them as the offsets tested as first written place them on one thread.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "layout/BoundProcessor.h"

namespace {

using zel::BoundProcessor;
using VORN::Vector2;

std::vector<Vector2> arrangedScene(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0, 3), size(0.02f, 0.4f), room(0, 1.2f);
    BoundProcessor p;
    for (int i = 0; i < 14; ++i) {
        const Vector2 at(pos(rng), pos(rng));
        const float r = room(rng);
        const Vector2 lo = i % 3 == 0 ? Vector2(r * 2, 0.01f) : Vector2(r, r * 0.7f);
        auto* b = p.addBox(at, at - lo, at + Vector2(r, r * 0.5f), 3, 1 + int(rng() % 4));
        const float w = size(rng), h = size(rng);
        b->boxes.push_back({at.x - w, at.y + h, at.x + w, at.y - h});
        if (i % 2 == 0)
            b->boxes.push_back({at.x - w / 2, at.y - h, at.x + w / 3, at.y - 2 * h});
        b->computeBox();
    }
    p.addText({1.5f, 1.5f}, {0, 0}, {3, 3}, "L1\\PL2", 0.15f, 1, 0, 0.4f, 2, false);
    p.arrange(0.1f);
    std::vector<Vector2> placed;
    for (auto& it : p.items)
        placed.push_back(it->placed());
    return placed;
}

TEST(TextPlacementThreads, EightThreadsPlaceAsTheFormerSearchOnOne)
{
    constexpr int kThreads = 8, kScenes = 4;
    std::vector<std::vector<Vector2>> former;
    BoundProcessor::formerOffsetTestOnThisThread = true;
    for (int s = 0; s < kThreads * kScenes; ++s)
        former.push_back(arrangedScene(uint32_t(700 + s)));
    BoundProcessor::formerOffsetTestOnThisThread = false;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (int s = 0; s < kScenes; ++s) {
                    const int scene = t * kScenes + s;
                    if (arrangedScene(uint32_t(700 + scene)) != former[size_t(scene)])
                        ++mismatches[size_t(t)];
                }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
