// A bar line's identity (radius, grade, flag, segment lengths in mm read the smaller way) against
// the former way of measuring it: the line copied out of the bar under its lock and measured by
// SingleLine::getSegmentLengths on the copy.
#include "rebar/BarTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

namespace {

BarLineIdentity copiedLineIdentity(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag)
{
    BarLineIdentity id;
    id.radiusMm = int32_t(std::lround(double(bar.radius) * 1000.0));
    id.grade = steelGradeName(gradeIndex);
    id.flag = flag;
    SingleLine line;
    {
        std::lock_guard lock(bar.mutex);
        if (lineIndex < 0 || size_t(lineIndex) >= bar.shape.lines.size())
            return id;
        line = bar.shape.lines[size_t(lineIndex)];
    }
    std::vector<float> lengths;
    line.getSegmentLengths(lengths);
    for (float x : lengths)
        id.segmentsMm.push_back(int32_t(std::lround(double(x) * 1000.0)));
    std::vector<int32_t> reversed(id.segmentsMm.rbegin(), id.segmentsMm.rend());
    if (reversed < id.segmentsMm)
        id.segmentsMm = std::move(reversed);
    return id;
}

// A random bar line: 0 to 9 vertices on half-millimetre steps (so that rounded lengths sit on
// their boundaries) or anywhere, open or closed, straight or with arc vertices, its caches
// built or not.
SingleLine randomLine(std::mt19937& random)
{
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    std::uniform_real_distribution<float> anywhere(-3.0f, 3.0f);
    SingleLine line;
    const int n = pick(10);
    const bool onSteps = pick(2) == 0;
    Vector3 p(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        if (onSteps) {
            (pick(2) == 0 ? p.x : p.z) += 0.0005f * float(pick(4000) - 2000);
            line.vertices.emplace_back(p);
        } else {
            line.vertices.emplace_back(Vector3(anywhere(random), anywhere(random), anywhere(random)));
        }
        if (i > 0 && pick(4) == 0)
            line.vertices.back().arcValue = 0.2f + 0.1f * float(pick(5));
    }
    line.closed = n > 2 && pick(3) == 0;
    if (pick(2) == 0)
        line.getLength();  // caches built
    return line;
}

}  // namespace

TEST(BarLineIdentityForms, RandomLinesHaveTheIdentityOfTheirMeasuredCopy)
{
    std::mt19937 random(982448743u);
    int straight = 0, arced = 0;
    for (int trial = 0; trial < 600; ++trial) {
        RebarData bar;
        bar.assignRadius(0.003f + 0.001f * float(random() % 8));
        for (int k = int(random() % 4); k > 0; --k)
            bar.editShape().lines.push_back(randomLine(random));
        for (int32_t lineIndex = -1; lineIndex <= int32_t(bar.shape.lines.size()); ++lineIndex) {
            const int32_t grade = int32_t(random() % 5);
            const bool flag = random() % 2 == 0;
            const BarLineIdentity expected = copiedLineIdentity(bar, grade, lineIndex, flag);
            EXPECT_EQ(barLineIdentity(bar, grade, lineIndex, flag), expected) << "trial " << trial << ", line " << lineIndex;
            if (lineIndex >= 0 && size_t(lineIndex) < bar.shape.lines.size())
                ++(bar.shape.lines[size_t(lineIndex)].hasArcEdges() ? arced : straight);
        }
    }
    // Both ways of measuring were reached.
    EXPECT_GT(straight, 200);
    EXPECT_GT(arced, 200);
}
