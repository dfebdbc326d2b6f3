// One-dimensional layout arithmetic: set operations on sorted range lists, bar positions at a
// spacing with a rule for the remainder, and the ways of filling a span with standard lengths.
#pragma once

#include <vector>

namespace zel {

struct Interval {
    float min = 0;
    float max = 0;
    bool operator==(const Interval&) const = default;
};

using IntervalList = std::vector<Interval>;

// Joins ranges that overlap or lie at most `gap` apart; the input is sorted by min.
IntervalList mergeIntervals(const IntervalList& list, float gap);
// Union of A and B (B sorted and disjoint), then gaps up to `gap` closed. An empty operand gives
// a plain copy of the other, without gap closing.
IntervalList unionIntervalLists(const IntervalList& a, const IntervalList& b, float gap);
// The parts of A's ranges that B covers; a range of B touching one of A at its max gives a range
// of zero length.
IntervalList intersectIntervalLists(const IntervalList& a, const IntervalList& b);
// As intersectIntervalLists, ranges within `tolerance` counting as overlapping.
IntervalList intersectIntervalListsWithin(const IntervalList& a, const IntervalList& b, float tolerance);
// The parts of A's ranges that B does not cover, each of positive length.
IntervalList subtractIntervals(const IntervalList& a, const IntervalList& b);

// Positions from a to b at the spacing c. mode -1 puts the remainder first, 0 splits it between
// both ends (a first gap above ratio x spacing adds one more bar when ratio is not 0), 1 puts it
// last, 2 moves the middle bar(s) by it, 3 inserts one more bar in the middle. Empty when the
// span is at most a fifth of the spacing, and for non-finite input or a spacing of 1e-4 or less.
std::vector<float> distributeBarPositions(float a, float b, float c, int mode, float ratio);

// Every way of filling a..b with runs of the standard lengths (largest first), each list holding
// a, the joints and b; lists whose last piece is shorter than minLast are dropped. The single
// list {a, b} when nothing fits.
std::vector<std::vector<float>> combineStandardLengths(float a, float b, std::vector<float> lengths, float minLast);

}  // namespace zel
