// Module rows of a slab strip: the plain enumeration and the remembered search over it.
#include "slab/ModuleRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

// The remembered remainders by state: open addressing in one array (a search visits tens of
// thousands of states, each remembered once; a node per state would be an allocation each). The
// array lives on with the thread and is reused by the next search without being cleared: a slot
// holds a state of the search whose stamp it carries, any other stamp marks it free.
class ModuleRowMemo {
public:
    ModuleRowMemo() : table(threadTable())
    {
        if (table.slots.empty()) {
            table.slots.resize(size_t(1) << 12);
            table.shift = 64 - 12;
        }
        if (++table.stamp == 0) {
            // After 2^32 searches on the thread: every slot free again.
            for (Slot& slot : table.slots)
                slot.stamp = 0;
            table.stamp = 1;
        }
    }

    const float* find(const ModuleRowState& key) const
    {
        const size_t mask = table.slots.size() - 1;
        for (size_t k = home(key);; k = (k + 1) & mask) {
            const Slot& slot = table.slots[k];
            if (slot.stamp != table.stamp)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }

    // Only for a state not yet remembered.
    void add(const ModuleRowState& key, float value)
    {
        if ((used + 1) * 2 > table.slots.size())
            grow();
        place(key, value);
        ++used;
    }

private:
    struct Slot {
        ModuleRowState key{};
        float value = 0;
        uint32_t stamp = 0;
    };
    struct Table {
        std::vector<Slot> slots;
        int shift = 0;
        uint32_t stamp = 0;
    };

    static Table& threadTable()
    {
        thread_local Table table;
        return table;
    }

    // The slot a state starts looking at: the top bits of its mixed key (every bit of the key
    // reaches them).
    size_t home(const ModuleRowState& key) const
    {
        uint64_t k = (uint64_t(key.sumBits) << 32) ^ (uint64_t(key.index) << 24) ^ uint64_t(uint32_t(key.count));
        k ^= k >> 30;
        k *= 0xBF58476D1CE4E5B9ull;
        k ^= k >> 27;
        k *= 0x94D049BB133111EBull;
        k ^= k >> 31;
        return size_t(k >> table.shift);
    }

    void place(const ModuleRowState& key, float value)
    {
        const size_t mask = table.slots.size() - 1;
        size_t k = home(key);
        while (table.slots[k].stamp == table.stamp)
            k = (k + 1) & mask;
        table.slots[k] = Slot{key, value, table.stamp};
    }

    void grow()
    {
        std::vector<Slot> old(table.slots.size() * 2);
        old.swap(table.slots);
        --table.shift;
        for (const Slot& slot : old)
            if (slot.stamp == table.stamp)
                place(slot.key, slot.value);
    }

    Table& table;
    size_t used = 0;
};

struct ModuleRowSearch {
    static constexpr float kNone = std::numeric_limits<float>::infinity();
    const std::vector<float>& widths;
    float length, joint;
    bool oddOnly;
    ModuleRowMemo memo;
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
        if (const float* known = memo.find(key))
            return *known;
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
        memo.add(key, result);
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
