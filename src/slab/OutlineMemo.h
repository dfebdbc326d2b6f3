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
    template <typename Make>
    const VORN::FastArray<VORN::Vector3>& get(const VORN::FastArray<VORN::Vector3>& input, float parameter, Make&& make)
    {
        for (Entry& e : entries)
            if (e.parameter == parameter && same(e.input, input))
                return e.output;
        VORN::FastArray<VORN::Vector3> output = make();
        Entry& e = entries[next];
        next = (next + 1) % entries.size();
        e.input = input;
        e.parameter = parameter;
        e.output = std::move(output);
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
};

}  // namespace zel
