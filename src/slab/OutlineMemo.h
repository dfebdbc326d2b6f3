// The last outlines a pure outline function was asked for, with its answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "vorn/core/FastArray.h"
#include "vorn/core/Vector3.h"

namespace zel {

// Keeps the answers of a pure outline function (an offset, a closing) for the last 32 inputs it
// was asked for: the same region outline is offset or closed on every bar-end query of its
// panels, and the straight-skeleton work behind that costs far more than comparing a few points.
// An entry takes its new key only once its answer is made, so a `make` that throws leaves no key
// answering with another input's outline.
class OutlineMemo {
public:
    // How an input is looked for among the entries.
    enum class Lookup {
        // The entry that answered last is compared first: the queries of one panel ask for the
        // same outline one after another. No two entries hold the same key (an input is keyed
        // only when none answers for it), so the entry found is the one the scan finds.
        LastFirst,
        // Every entry in turn from the first.
        Scan,
    };
    explicit OutlineMemo(Lookup lookup = Lookup::LastFirst) : lookup_(lookup) {}

    template <typename Make>
    const VORN::FastArray<VORN::Vector3>& get(const VORN::FastArray<VORN::Vector3>& input, float parameter, Make&& make)
    {
        if (lookup_ == Lookup::LastFirst) {
            Entry& e = entries[last];
            if (e.parameter == parameter && same(e.input, input))
                return e.output;
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& e = entries[i];
            if (e.parameter == parameter && same(e.input, input)) {
                last = i;
                return e.output;
            }
        }
        VORN::FastArray<VORN::Vector3> output = make();
        const size_t slot = next;
        Entry& e = entries[slot];
        next = (next + 1) % entries.size();
        e.input = input;
        e.parameter = parameter;
        e.output = std::move(output);
        last = slot;
        return e.output;
    }

private:
    struct Entry {
        VORN::FastArray<VORN::Vector3> input, output;
        float parameter = std::numeric_limits<float>::quiet_NaN();
    };
    static bool same(const VORN::FastArray<VORN::Vector3>& a, const VORN::FastArray<VORN::Vector3>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp(&a[i], &b[i], sizeof(VORN::Vector3)) != 0)
                return false;
        return true;
    }
    std::array<Entry, 32> entries;
    size_t next = 0;
    // The entry that answered last (an unkeyed one, whose NaN parameter matches nothing, at first).
    size_t last = 0;
    Lookup lookup_;
};

}  // namespace zel
