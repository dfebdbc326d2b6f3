// The kept answers of a pure outline function: asked again for an input they hold, they answer
// without making it again; asked for anything else, they make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "slab/OutlineMemo.h"

using zel::OutlineMemo;
using VORN::FastArray;
using VORN::Vector3;

namespace {

FastArray<Vector3> square(float side)
{
    FastArray<Vector3> points;
    points.push_back(Vector3(0, 0, 0));
    points.push_back(Vector3(side, 0, 0));
    points.push_back(Vector3(side, 0, side));
    points.push_back(Vector3(0, 0, side));
    return points;
}

// The answer the memo is asked to keep: the input grown by the parameter on every side.
FastArray<Vector3> grown(const FastArray<Vector3>& input, float by)
{
    FastArray<Vector3> out;
    for (const Vector3& p : input)
        out.push_back(Vector3(p.x < 0.5f ? p.x - by : p.x + by, p.y, p.z < 0.5f ? p.z - by : p.z + by));
    return out;
}

void expectSame(const FastArray<Vector3>& a, const FastArray<Vector3>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
}

}  // namespace

TEST(OutlineMemo, AnswersAKeptInputWithoutMakingItAgainAndMakesEveryOther)
{
    OutlineMemo memo;
    int made = 0;
    const auto ask = [&](const FastArray<Vector3>& input, float by) -> const FastArray<Vector3>& {
        return memo.get(input, by, [&] { ++made; return grown(input, by); });
    };
    const FastArray<Vector3> a = square(2), b = square(3);
    expectSame(ask(a, 0.1f), grown(a, 0.1f));
    expectSame(ask(a, 0.1f), grown(a, 0.1f));
    EXPECT_EQ(made, 1);
    // Another parameter or another input is another answer.
    expectSame(ask(a, 0.2f), grown(a, 0.2f));
    expectSame(ask(b, 0.1f), grown(b, 0.1f));
    EXPECT_EQ(made, 3);
    // A corner one float step away is another input.
    FastArray<Vector3> near = a;
    near[2].x = std::nextafter(near[2].x, 10.0f);
    expectSame(ask(near, 0.1f), grown(near, 0.1f));
    EXPECT_EQ(made, 4);
    // Past its 32 entries the oldest answer is made again.
    for (int i = 0; i < 40; ++i)
        ask(square(4.0f + float(i)), 0.1f);
    made = 0;
    expectSame(ask(a, 0.1f), grown(a, 0.1f));
    EXPECT_EQ(made, 1);
}

TEST(OutlineMemo, AnAnswerThatThrewIsNeverKeptUnderItsInput)
{
    // An entry's slot already holds another input's answer when the next one is made: an answer
    // that throws must not leave the new input keyed to that old outline.
    for (int filled : {0, 1, 31, 32, 33}) {
        SCOPED_TRACE(filled);
        OutlineMemo memo;
        for (int i = 0; i < filled; ++i) {
            const FastArray<Vector3> s = square(10.0f + float(i));
            memo.get(s, 0.1f, [&] { return grown(s, 0.1f); });
        }
        const FastArray<Vector3> a = square(2);
        EXPECT_THROW(memo.get(a, 0.1f, []() -> FastArray<Vector3> { throw std::runtime_error("offset failed"); }),
                     std::runtime_error);
        int made = 0;
        expectSame(memo.get(a, 0.1f, [&] { ++made; return grown(a, 0.1f); }), grown(a, 0.1f));
        EXPECT_EQ(made, 1);
        // The inputs kept before the throw still answer as they did.
        for (int i = 0; i < std::min(filled, 31); ++i) {
            const FastArray<Vector3> s = square(10.0f + float(filled - 1 - i));
            expectSame(memo.get(s, 0.1f, [&] { return FastArray<Vector3>(); }), grown(s, 0.1f));
        }
    }
}

// The memo that compares the entry that answered last first against the one that scans every
// entry from the first, on random runs of asks: inputs repeated one after another and
// interleaved, more inputs than entries, inputs a float step apart, parameters repeated with
// other inputs, and answers that throw. Both must answer alike and make the same answers.
TEST(OutlineMemo, LastAnsweredFirstAnswersAsTheScanOfEveryEntry)
{
    std::mt19937 random(516);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        OutlineMemo quick(OutlineMemo::Lookup::LastFirst), scan(OutlineMemo::Lookup::Scan);
        const int inputs = 2 + int(random() % 60);
        std::vector<FastArray<Vector3>> pool;
        for (int i = 0; i < inputs; ++i) {
            FastArray<Vector3> s = square(1.0f + float(i % 7));
            if (i >= 7)
                s[size_t(i) % 4].x = std::nextafter(s[size_t(i) % 4].x, 100.0f + float(i));
            pool.push_back(s);
        }
        const float parameters[3] = {0.1f, 0.2f, -0.0f};
        int madeQuick = 0, madeScan = 0;
        size_t k = 0;
        float by = 0.1f;
        for (int ask = 0; ask < 400; ++ask) {
            // Mostly the same input again, else another one.
            if (random() % 3 == 0)
                k = random() % pool.size(), by = parameters[random() % 3];
            const bool throws = random() % 25 == 0;
            const FastArray<Vector3>& input = pool[k];
            const auto make = [&](int& made) {
                return [&]() -> FastArray<Vector3> {
                    if (throws)
                        throw std::runtime_error("offset failed");
                    ++made;
                    return grown(input, by);
                };
            };
            const FastArray<Vector3>* a = nullptr;
            const FastArray<Vector3>* b = nullptr;
            bool threwQuick = false, threwScan = false;
            try {
                a = &quick.get(input, by, make(madeQuick));
            } catch (const std::runtime_error&) {
                threwQuick = true;
            }
            try {
                b = &scan.get(input, by, make(madeScan));
            } catch (const std::runtime_error&) {
                threwScan = true;
            }
            ASSERT_EQ(threwQuick, threwScan);
            ASSERT_EQ(madeQuick, madeScan);
            if (threwQuick)
                continue;
            expectSame(*a, *b);
            expectSame(*a, grown(input, by));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}
