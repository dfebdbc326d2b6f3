// Module rows of a slab strip: the plain enumeration and the remembered search over it.
#include "slab/ModuleRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace zel {

namespace {

constexpr float kModuleMargin = 0.3f;

// Row length from the running sum of the widths (summed in row order, as the listing does).
float moduleRowLength(float sum, int32_t count, float joint)
{
    return count == 0 ? 0.0f : sum + float(count - 1) * joint;
}

float listedRowLength(const std::vector<float>& row, float joint)
{
    float sum = 0;
    for (float w : row)
        sum += w;
    return moduleRowLength(sum, int32_t(row.size()), joint);
}

struct ModuleRowLister {
    const std::vector<float>& widths;
    float length, joint;
    bool oddOnly;
    ModuleRowChoice best;
    bool found = false;

    void record(const std::vector<float>& row, float remainder)
    {
        if (oddOnly && row.size() % 2 == 0)
            return;
        if (!found || remainder < best.remainder) {
            best.widths = row;
            best.remainder = remainder;
            best.found = found = true;
        }
    }

    void enumerate(size_t a, std::vector<float>& row)
    {
        if (listedRowLength(row, joint) > length || a >= widths.size())
            return;
        row.push_back(widths[a]);
        const float c = listedRowLength(row, joint);
        if (c > length) {
            row.pop_back();
            record(row, std::fabs(length - listedRowLength(row, joint)));
            return;
        }
        if (c <= length - kModuleMargin) {
            for (size_t i = a; i < widths.size(); ++i)
                enumerate(i, row);
        } else {
            record(row, std::fabs(length - c));
        }
        row.pop_back();
    }
};

// The search state: the next width index, the count and the running sum of the row so far. Two
// rows with the same state have the same continuations and so the same remainders.
struct ModuleRowState {
    uint32_t index;
    int32_t count;
    uint32_t sumBits;
    bool operator==(const ModuleRowState&) const = default;
};

struct ModuleRowStateHash {
    size_t operator()(const ModuleRowState& s) const
    {
        const uint64_t k = (uint64_t(s.sumBits) << 32) ^ (uint64_t(s.index) << 8) ^ uint64_t(uint32_t(s.count));
        return size_t((k * 0x9E3779B97F4A7C15ull) >> 17);
    }
};

struct ModuleRowSearch {
    static constexpr float kNone = std::numeric_limits<float>::infinity();
    const std::vector<float>& widths;
    float length, joint;
    bool oddOnly;
    std::unordered_map<ModuleRowState, float, ModuleRowStateHash> memo;
    bool exact = false;

    static uint32_t bits(float v)
    {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }

    bool counts(int32_t count) const { return !oddOnly || count % 2 == 1; }

    // The least remainder recorded below the state (kNone when nothing is recorded there).
    float least(size_t a, float sum, int32_t count)
    {
        if (moduleRowLength(sum, count, joint) > length || a >= widths.size())
            return kNone;
        const ModuleRowState key{uint32_t(a), count, bits(sum)};
        if (const auto it = memo.find(key); it != memo.end())
            return it->second;
        // Nothing comes below a remainder of 0, and the listing keeps the first row reaching it:
        // the rest need not be searched (states left out are not remembered).
        if (exact)
            return kNone;
        const float next = sum + widths[a];
        const float c = moduleRowLength(next, count + 1, joint);
        float result = kNone;
        if (c > length) {
            if (counts(count))
                result = std::fabs(length - moduleRowLength(sum, count, joint));
        } else if (c <= length - kModuleMargin) {
            for (size_t i = a; i < widths.size(); ++i)
                result = std::min(result, least(i, next, count + 1));
        } else if (counts(count + 1)) {
            result = std::fabs(length - c);
        }
        memo.emplace(key, result);
        exact = exact || result == 0.0f;
        return result;
    }

    // Walks to the first row in listing order whose remainder is target.
    void collect(size_t a, float sum, int32_t count, float target, std::vector<float>& row)
    {
        const float next = sum + widths[a];
        const float c = moduleRowLength(next, count + 1, joint);
        if (c > length)
            return;
        row.push_back(widths[a]);
        if (c <= length - kModuleMargin)
            for (size_t i = a; i < widths.size(); ++i)
                if (least(i, next, count + 1) == target) {
                    collect(i, next, count + 1, target, row);
                    return;
                }
    }
};

}  // namespace

ModuleRowChoice chooseModuleRowByListing(const std::vector<float>& widths, float length, float joint, bool oddOnly)
{
    if (widths.empty())
        return {};
    if (length <= widths.front())
        return {{length}, 0.0f, true};
    ModuleRowLister lister{widths, length, joint, oddOnly, {}};
    std::vector<float> row;
    for (size_t start = 0; start < widths.size(); ++start)
        lister.enumerate(start, row);
    return lister.found ? lister.best : ModuleRowChoice{};
}

ModuleRowChoice chooseModuleRow(const std::vector<float>& widths, float length, float joint, bool oddOnly)
{
    if (widths.empty())
        return {};
    if (length <= widths.front())
        return {{length}, 0.0f, true};
    ModuleRowSearch search{widths, length, joint, oddOnly, {}, false};
    search.memo.reserve(1u << 15);
    float best = ModuleRowSearch::kNone;
    size_t first = 0;
    for (size_t start = 0; start < widths.size(); ++start) {
        const float r = search.least(start, 0.0f, 0);
        if (r < best)
            best = r, first = start;
    }
    if (best == ModuleRowSearch::kNone)
        return {};
    ModuleRowChoice choice;
    choice.remainder = best;
    choice.found = true;
    search.collect(first, 0.0f, 0, best, choice.widths);
    return choice;
}

}  // namespace zel
