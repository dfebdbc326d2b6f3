/*
 * Range operations walk one list against the other and build their result in a new list, leaving
 * the operands unchanged; the union may pass its list on to the gap-closing merge. Bar layout
 * first chooses the number of gaps, then places both ends and the bars between them, and last
 * applies the remainder rule. Standard lengths are tried recursively from the longest down, after
 * which the span's ends are added to the joints and lists with a short last piece are filtered
 * out.
 */
#include "geometry/IntervalLists.h"

#include <algorithm>
#include <cmath>

namespace zel {

IntervalList mergeIntervals(const IntervalList& list, float gap)
{
    IntervalList out;
    for (const Interval& next : list) {
        // With gap 0.5, [0,1] and [1.5,2] become [0,2], as 1 is not below 1.5 - 0.5. Only the last
        // output range is compared, hence the need for sorted input.
        if (out.empty() || out.back().max < next.min - gap) {
            out.push_back(next);
        } else {
            Interval& cur = out.back();
            cur.min = std::min(cur.min, next.min);
            cur.max = std::max(cur.max, next.max);
        }
    }
    return out;
}

IntervalList unionIntervalLists(const IntervalList& a, const IntervalList& b, float gap)
{
    if (a.empty()) return b;
    if (b.empty()) return a;
    IntervalList list = b;
    for (const Interval& p : a) {
        // r is the first range ending after p starts, q the first ending at or after p's end. With
        // [0,1], [2,3], [5,6] and p = [0.5,2.5], r is 0 and q is 1, so the first two ranges become
        // [0,3].
        size_t r = 0;
        while (r < list.size() && !(list[r].max > p.min)) ++r;
        size_t q = 0;
        while (q < list.size() && !(list[q].max >= p.max)) ++q;
        if (r < list.size() && p.max >= list[r].min) {
            list[r].min = std::min(list[r].min, p.min);
            if (p.max <= list[r].max) continue;
            if (q == list.size()) {
                list[r].max = p.max;
                list.erase(list.begin() + ptrdiff_t(r) + 1, list.end());
            } else {
                // When p ends in the space before range q, that range stays and the last one
                // swallowed is its predecessor.
                if (p.max < list[q].min) --q;
                list[r].max = std::max(list[q].max, p.max);
                list.erase(list.begin() + ptrdiff_t(r) + 1, list.begin() + ptrdiff_t(q) + 1);
            }
        } else {
            list.insert(list.begin() + ptrdiff_t(r), p);
        }
    }
    return gap != 0 ? mergeIntervals(list, gap) : list;
}

IntervalList intersectIntervalLists(const IntervalList& a, const IntervalList& b)
{
    IntervalList out;
    for (const Interval& p : a) {
        for (const Interval& r : b) {
            if (r.max > p.min && r.min <= p.max) out.push_back({std::max(p.min, r.min), std::min(p.max, r.max)});
        }
    }
    return out;
}

IntervalList intersectIntervalListsWithin(const IntervalList& a, const IntervalList& b, float x)
{
    IntervalList out;
    for (const Interval& p : a) {
        size_t r = 0;
        while (r < b.size() && !(b[r].max > p.min - x)) ++r;
        if (r == b.size() || b[r].min > p.max + x) continue;
        // An end within x of the covering range's end is not clipped: with x = 0.1, [0,1] against
        // [0,0.95] gives [0,1].
        if (p.max <= b[r].max + x) {
            out.push_back({std::max(p.min, b[r].min), p.max});
            continue;
        }
        size_t q = 0;
        while (q < b.size() && !(b[q].min > p.max - x)) ++q;
        for (size_t i = r; i < q; ++i) out.push_back({std::max(b[i].min, p.min), std::min(b[i].max, p.max)});
    }
    return out;
}

IntervalList subtractIntervals(const IntervalList& a, const IntervalList& b)
{
    IntervalList out;
    for (const Interval& p : a) {
        // cur is where the part not yet covered starts. For [0,10] less [2,3] and [5,12] it goes
        // 0, 3, 12 and gives [0,2] and [3,5]. The first break relies on b being sorted by min.
        float cur = p.min;
        for (const Interval& r : b) {
            if (r.max <= cur) continue;
            if (r.min >= p.max) break;
            if (r.min > cur) out.push_back({cur, r.min});
            cur = std::max(cur, r.max);
            if (cur >= p.max) break;
        }
        if (cur < p.max) out.push_back({cur, p.max});
    }
    return out;
}

std::vector<float> distributeBarPositions(float a, float b, float c, int mode, float ratio)
{
    std::vector<float> out;
    // Spacings come from files unchecked: a zero, tiny or non-finite value would divide by zero
    // or ask for an unbounded number of bars.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(ratio) || !(c > 1e-4f))
        return out;
    const float e = b - a;
    if (double(c) * 0.2 >= double(e)) return out;
    // A span of more than ten thousand spacings is no bar layout either (no member holds a run of
    // that many bars): from a damaged file it would make hundreds of thousands of bars, each
    // tessellated and drawn, and hold the program for minutes.
    const double count = (double(c + e) - 0.001) / double(c);
    if (!(count < 1e4))
        return out;
    // f is the number of gaps. The 0.001 taken off keeps an exact multiple from gaining an empty
    // gap: a span of 9 at spacing 3 gives 3.9997, so 3 gaps, while a span of 10 gives 4.
    int f = int(count);
    float g = c;
    if (f >= 2) {
        if (mode == -1) {
            g = e - float(f - 1) * c;
        } else if (mode == 0) {
            // For 0..10 at spacing 3 both end gaps are (10 - 6) / 2 = 2. With ratio 0.5 that
            // exceeds 1.5, so a fifth gap is added and the end gaps shrink to 0.5.
            g = (e - float(f - 2) * c) / 2;
            if (ratio != 0 && g > c * ratio) {
                ++f;
                g = (e - float(f - 2) * c) / 2;
            }
        }
    }
    out.push_back(a);
    if (f >= 2) {
        float p = a + g;
        out.push_back(p);
        for (int i = 0; i < f - 2; ++i) {
            p += c;
            out.push_back(p);
        }
    }
    out.push_back(b);
    // With fewer than two gaps only the two ends stand; moving them by the remainder would put
    // bars outside the span, so the middle rules apply from two gaps on.
    if (f < 2) return out;
    const float rest = e - float(f - 1) * c;
    const size_t n = out.size();
    if (mode == 2) {
        if (n % 2 == 1) {
            out[n / 2] += rest;
        } else {
            out[n / 2 - 1] += rest / 2;
            out[n / 2] += rest / 2;
        }
    } else if (mode == 3) {
        const float extra = rest + (n % 2 == 1 ? out[n / 2] : out[n / 2 - 1]);
        out.insert(out.begin() + ptrdiff_t(n / 2), extra);
    }
    return out;
}

namespace {

// Appends to out the joints after s, without s itself, for each filling by lengths[0..i], which
// must be sorted ascending. For 0..7 with lengths 2 and 3 this gives {3,6}, {3,5,7} and {2,4,6}.
void fillSpan(float s, float b, int i, const std::vector<float>& lengths, std::vector<std::vector<float>>& out)
{
    if (i < 0 || lengths[0] >= (b - s) - 0.0001f) return;
    for (int k = i; k >= 0; --k) {
        const float len = lengths[size_t(k)];
        const double count = std::floor((double(b) - double(s) + 0.0001) / double(len));
        if (count < 1) continue;
        const int n = int(count);
        std::vector<float> run;
        run.reserve(size_t(n));
        float p = s;
        for (int j = 0; j < n; ++j) {
            p += len;
            run.push_back(p);
        }
        // A run counts as finished only when what is left is no longer than the shortest length.
        if (lengths[0] + 0.0001f >= b - run.back()) out.push_back(run);
        // Keep the first j pieces and fill the rest with shorter lengths only, so pieces never
        // grow along a list and a mix is not repeated in another order.
        for (int j = n; j >= 1; --j) {
            std::vector<std::vector<float>> rest;
            fillSpan(run[size_t(j - 1)], b, k - 1, lengths, rest);
            for (const std::vector<float>& r : rest) {
                std::vector<float> list(run.begin(), run.begin() + j);
                list.insert(list.end(), r.begin(), r.end());
                out.push_back(std::move(list));
            }
        }
    }
}

}  // namespace

std::vector<std::vector<float>> combineStandardLengths(float a, float b, std::vector<float> lengths, float minLast)
{
    std::vector<std::vector<float>> result;
    std::erase_if(lengths, [](float l) { return !(l > 0); });  // a zero length would never end a run
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        fillSpan(a, b, int(lengths.size()) - 1, lengths, result);
    }
    // The lists hold joints only; an end joint within 0.0001 of a or b is snapped to it, so no
    // sliver piece arises.
    for (std::vector<float>& list : result) {
        if (list.front() - a < 0.0001f) list.front() = a;
        else list.insert(list.begin(), a);
        if (b - list.back() < 0.0001f) list.back() = b;
        else list.push_back(b);
    }
    std::erase_if(result, [&](const std::vector<float>& list) {
        return list.size() < 2 || list[list.size() - 1] - list[list.size() - 2] < minLast - 0.0001f;
    });
    if (result.empty()) result.push_back({a, b});
    return result;
}

}  // namespace zel
