// The beside-the-ray test of a panel loop's box with the ray's and the box's terms worked out
// beforehand against the test that works out every term itself, on random boxes and rays: rays
// whose line passes a corner at about the margin (on either side, within the span's share of it
// or the coordinates' share), boxes squashed to a line or a point, coordinates up to and past the
// bound, not-finite points, and directions a little off unit length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "slab/LoopBoxBesideRay.h"

using zel::LoopBoxBesideRay;
using zel::RayLineTerms;
using VORN::Vector2;

TEST(LoopBoxBesideRay, TermsWorkedOutBeforehandGiveTheAnswerOfTheFullTest)
{
    std::mt19937 random(516);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float scales[] = {1.0f, 50.0f, 1e4f, 1e9f, 9e14f, 2e15f};
    size_t beside = 0, notBeside = 0, nearMargin = 0;
    for (int k = 0; k < 200000; ++k) {
        const float scale = scales[random() % 6];
        const Vector2 at(scale * (unit(random) - 0.5f), scale * (unit(random) - 0.5f));
        // A loop of a few points; some squashed to a line or a point, a few not finite.
        std::vector<Vector2> loop;
        const int shape = int(random() % 10);
        const float w = shape == 0 ? 0.0f : 10.0f * unit(random), h = shape == 1 ? 0.0f : 10.0f * unit(random);
        const size_t points = 1 + random() % 6;
        for (size_t i = 0; i < points; ++i)
            loop.emplace_back(at.x + (shape == 2 ? 0.0f : w * unit(random)), at.y + (shape == 2 ? 0.0f : h * unit(random)));
        if (shape == 3 && random() % 4 == 0)
            loop[random() % loop.size()].x = random() % 2 ? std::numeric_limits<float>::quiet_NaN()
                                                          : std::numeric_limits<float>::infinity();
        LoopBoxBesideRay box;
        box.take(loop);
        // A direction of unit length, or a little or well off it.
        const float angle = random() % 4 == 0 ? 1.5707964f * float(random() % 4) : 6.2831855f * unit(random);
        Vector2 d(std::cos(angle), std::sin(angle));
        if (random() % 8 == 0)
            d = d * (0.98f + 0.04f * unit(random));
        // The origin moved across the line so that the nearest corner lies about a margin off it,
        // on either side.
        Vector2 o(at.x + scale * (unit(random) - 0.5f), at.y + scale * (unit(random) - 0.5f));
        if (std::isfinite(box.minX) && std::isfinite(box.maxX) && random() % 4 != 0) {
            const Vector2 n(d.y, -d.x);
            const auto side = [&](float x, float y) { return (x - o.x) * d.y - (y - o.y) * d.x; };
            const float c[4] = {side(box.minX, box.minY), side(box.maxX, box.minY), side(box.maxX, box.maxY),
                                side(box.minX, box.maxY)};
            const bool right = random() % 2 != 0;
            float nearest = right ? c[0] : -c[0];
            for (float v : c)
                nearest = std::min(nearest, right ? v : -v);
            const float big = std::max(box.boxBig, std::max(std::fabs(o.x), std::fabs(o.y)));
            const float parts[3] = {1e-4f, 2e-5f * ((box.maxX - box.minX) + (box.maxY - box.minY)), 1e-5f * big};
            const float margin = parts[0] + parts[1] + parts[2];
            // At the margin, just inside the coordinates' share or the span's, or well off.
            const float target = random() % 3 == 0 ? margin * (0.5f + unit(random))
                                 : random() % 2   ? parts[0] + parts[2] + parts[1] * unit(random)
                                                  : parts[0] + parts[1] + parts[2] * unit(random);
            const float shift = (nearest - target) * (right ? 1.0f : -1.0f);
            o = o + n * shift;
            ++nearMargin;
        }
        const bool full = box.besideRay(o, d);
        const bool quick = box.besideRay(RayLineTerms(o, d));
        ASSERT_EQ(full, quick) << "box " << box.minX << "," << box.minY << " - " << box.maxX << "," << box.maxY
                               << " o " << o.x << "," << o.y << " d " << d.x << "," << d.y;
        (full ? beside : notBeside) += 1;
    }
    // Both answers come up often.
    EXPECT_GT(beside, 20000u);
    EXPECT_GT(notBeside, 20000u);
    EXPECT_GT(nearMargin, 100000u);
}
