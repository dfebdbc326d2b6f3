// Whether the selected members of a settings panel share a value: commonValue gives the first
// member's value and whether every other member holds the same (floats within a tolerance, other
// values exactly; texts byte by byte). commonValueWithAuto also resolves the automatic mark
// (-666666) of a settings record through the member's own reference record (its plan notation)
// and says whether the value equals that reference. Used by the beam, column, stair and wall
// panels. Header only: the getters are the callers' lambdas.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "ui/FieldValueDisplay.h"

namespace zel {

inline constexpr double kAutomaticMark = -666666.0;

namespace selectionvalue {

template <typename V>
bool sameValue(const V& a, const V& b, float tolerance)
{
    if constexpr (std::is_floating_point_v<V>)
        return std::fabs(double(a) - double(b)) <= double(tolerance);
    else if constexpr (std::is_arithmetic_v<V>)
        return double(a) == double(b);
    else
        return a == b;
}

}  // namespace selectionvalue

// The value the getter gives every member of the range; present when all agree. For an empty
// range: not present, value-initialised. The value is the first member's in any case.
template <typename Range, typename Getter>
auto commonValue(const Range& members, Getter&& get, float tolerance = 1e-4f)
{
    using V = std::decay_t<decltype(get(*std::begin(members)))>;
    OptionalValue<V> out;
    auto it = std::begin(members);
    if (it == std::end(members))
        return out;
    out.value = get(*it);
    for (++it; it != std::end(members); ++it)
        if (!selectionvalue::sameValue(get(*it), out.value, tolerance))
            return out;
    out.present = true;
    return out;
}

// A float getter whose first value is taken as a whole number: the later values are compared
// with the truncated first one, exactly.
template <typename Range, typename Getter>
OptionalValue<int32_t> commonIntegerValue(const Range& members, Getter&& get)
{
    OptionalValue<int32_t> out;
    auto it = std::begin(members);
    if (it == std::end(members))
        return out;
    const double first = std::trunc(double(get(*it)));
    out.value = std::fabs(first) < 2e9 ? int32_t(first) : 0;
    for (++it; it != std::end(members); ++it)
        if (double(get(*it)) != first)
            return out;
    out.present = true;
    return out;
}

// The answer of commonValueWithAuto: present when all members agree; inherited when the value
// equals each member's reference value (an automatic mark counts as equal).
template <typename V>
struct InheritedValue {
    bool inherited = false;
    V value{};
    bool present = false;

    TrackedValue<V> tracked() const { return TrackedValue<V>{inherited, value, present}; }
};

// items: the members, each paired with its own reference (a null reference counts as a reference
// value of 0); stored(item) reads the member's record value, reference(item) the value of its
// reference. An empty range answers (false, 0, false).
template <typename Range, typename Stored, typename Reference>
auto commonValueWithAuto(const Range& items, Stored&& stored, Reference&& reference, float tolerance = 1e-4f)
{
    using V = std::decay_t<decltype(stored(*std::begin(items)))>;
    InheritedValue<V> out;
    auto it = std::begin(items);
    if (it == std::end(items))
        return out;
    auto isAuto = [&](const V& v) { return std::fabs(double(v) - kAutomaticMark) <= double(tolerance); };
    V v = stored(*it);
    const V r0 = reference(*it);
    if (isAuto(v)) {
        v = r0;
        out.inherited = true;
    } else {
        out.inherited = selectionvalue::sameValue(r0, v, tolerance);
    }
    out.value = v;
    for (++it; it != std::end(items); ++it) {
        V h = stored(*it);
        const V r = reference(*it);
        if (isAuto(h))
            h = r;
        else if (!selectionvalue::sameValue(r, h, tolerance))
            out.inherited = false;
        if (!selectionvalue::sameValue(h, v, tolerance))
            return out;
    }
    out.present = true;
    return out;
}

}  // namespace zel
