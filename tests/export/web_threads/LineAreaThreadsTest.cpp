// The areas of panel outlines measured on several threads at once: each thread triangulates in
// lists of its own, kept from line to line, and must give every line the area of the former
// form (a fresh ring and triangle list each time) bit for bit. Run again under ThreadSanitizer
// by ./test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "../../geometry/FormerLineArea.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Outline and holes of a panel: the outline of 4 to 200 corners (some edges arcs), up to three
// small and large holes; the same seed gives the same outline.
MultiLine panelOutline(unsigned seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    MultiLine outline;
    const int n = pick(0, 4) == 0 ? pick(81, 200) : pick(4, 12);
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * float(k) / float(n);
        const float r = uniform(2.0f, 3.0f);
        outline.addPoint({5 + r * std::cos(a), 0, 5 + r * std::sin(a)});
        if (pick(0, 5) == 0)
            outline.lines.back().vertices.back().arcValue = uniform(-0.3f, 0.3f);
    }
    outline.closeCurrentLine(true);
    for (int h = pick(0, 3); h > 0; --h) {
        const float s = pick(0, 1) ? 0.1f : 0.5f, x = 4.0f + float(h) * 0.3f;
        for (auto [dx, dz] : {std::pair{0.f, 0.f}, {s, 0.f}, {s, s}, {0.f, s}})
            outline.addPoint({x + dx, 0, 4.5f + dz});
        outline.closeCurrentLine(true);
    }
    for (SingleLine& line : outline.lines) {
        line.updateOrientation();
        line.markArcsStale();
    }
    return outline;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(LineAreaThreads, OutlinesMeasuredOnSeveralThreadsHaveTheirFormerAreas)
{
    constexpr unsigned lines = 120;
    std::vector<std::vector<float>> former(lines);
    for (unsigned s = 0; s < lines; ++s) {
        MultiLine outline = panelOutline(s);
        for (SingleLine& line : outline.lines)
            former[s].push_back(formerarea::lineArea(line));
    }
    constexpr int threads = 4;
    std::vector<int> mismatches(threads, 0);
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Each thread its own lines (a line's arc caches are built on measuring), taken
                // in an order of its own.
                for (unsigned k = 0; k < lines; ++k) {
                    const unsigned s = (k * 7 + unsigned(t) * 31) % lines;
                    MultiLine outline = panelOutline(s);
                    const MultiLine::Areas areas = outline.getAreas();
                    for (size_t i = 0; i < outline.lines.size(); ++i)
                        if (!sameBits(outline.lines[i].getArea(), former[s][i]))
                            ++mismatches[t];
                    if (!sameBits(areas.outer, former[s][0]))
                        ++mismatches[t];
                }
            });
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}
