// The Tab reading order over chains of boxes a few pixels apart and over scattered boxes, checked by
// libstdc++'s debug mode and AddressSanitizer (this program builds alone, without GoogleTest, so
// that the debug containers never meet code built without them). Exit status 0: every case holds.
#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "ui/TabOrder.h"

namespace {

using Box = std::pair<float, float>;  // (x, y) of a box's top left corner

int failures = 0;

void expect(bool ok, const char* what, size_t n)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAILED: %s (%zu boxes)\n", what, n);
    }
}

// The order holds when the boxes are a permutation of the input, rows (decided from the top:
// a box 5 px or more below the first box of the current row starts the next) come top to bottom,
// and x rises inside a row.
void check(const std::vector<Box>& input)
{
    std::vector<Box> sorted = input;
    zel::sortReadingOrder(sorted.begin(), sorted.end(), [](const Box& b) { return b; });
    std::vector<Box> a = input, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    expect(a == b, "a permutation of the boxes", input.size());

    std::vector<float> tops;
    for (const Box& box : sorted)
        tops.push_back(box.second);
    std::vector<float> byTop = tops;
    std::stable_sort(byTop.begin(), byTop.end());
    std::vector<float> rowStarts;
    for (float y : byTop)
        if (rowStarts.empty() || y - rowStarts.back() >= 5.0f)
            rowStarts.push_back(y);
    auto rowOf = [&](float y) { return std::upper_bound(rowStarts.begin(), rowStarts.end(), y) - rowStarts.begin(); };
    for (size_t i = 1; i < sorted.size(); ++i) {
        const auto ra = rowOf(sorted[i - 1].second), rb = rowOf(sorted[i].second);
        expect(ra <= rb, "rows top to bottom", input.size());
        if (ra == rb)
            expect(sorted[i - 1].first <= sorted[i].first, "left to right in a row", input.size());
    }
}

}  // namespace

int main()
{
    // Chains 4 px apart (the case where "within 5 px of each other" is not transitive), x falling
    // or scattered, of lengths that take std::sort's insertion and introsort paths alike.
    for (size_t n : {2u, 3u, 16u, 17u, 40u, 200u, 1000u}) {
        std::vector<Box> falling, scattered;
        for (size_t i = 0; i < n; ++i) {
            falling.push_back(Box(float(n - i) * 10.0f, float(i) * 4.0f));
            scattered.push_back(Box(float((i * 37) % 101), float(i) * 4.0f));
        }
        check(falling);
        check(scattered);
    }
    // Boxes at random places on a small grid, many with equal tops or equal x.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        std::vector<Box> boxes(size_t(random() % 64));
        for (Box& b : boxes)
            b = Box(float(random() % 8) * 10.0f, float(random() % 40));
        check(boxes);
    }
    if (failures == 0)
        std::puts("reading order holds in every case");
    return failures == 0 ? 0 : 1;
}
