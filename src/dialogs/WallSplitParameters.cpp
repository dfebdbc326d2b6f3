/*
 * Gives access to the nine panel lengths by index or box name and checks a new value before
 * storing it. A box name becomes an index through indexOfBox, and set uses that index to pick the
 * range and the field.
 */
#include "dialogs/WallSplitParameters.h"

#include <cmath>

namespace zel {

float& WallSplitParameters::field(int index)
{
    // The order must match kBoxes and the case numbers in set. The index is not checked here, so
    // callers keep it within 0 to 8.
    float* fields[kCount] = {&endpointLengthD1,    &endpointLengthD3, &endpointLengthDE,
                             &middlepointLengthM1, &middlepointLengthM2, &middlepointLengthM3,
                             &maxWallLength,       &minWallLength,    &linkPointLength};
    return *fields[index];
}

float WallSplitParameters::field(int index) const
{
    return const_cast<WallSplitParameters*>(this)->field(index);
}

int WallSplitParameters::indexOfBox(std::string_view box)
{
    for (int i = 0; i < kCount; ++i)
        if (kBoxes[size_t(i)] == box)
            return i;
    return -1;
}

bool WallSplitParameters::set(int index, float value)
{
    if (index < 0 || index >= kCount || !std::isfinite(value))
        return false;
    float& stored = field(index);
    // A false result can therefore also mean that the value is already stored.
    if (std::fabs(value - stored) < 0.0001f)
        return false;
    // Lower bounds in single precision, upper ones in double, as typed values are compared.
    bool inRange;
    switch (index) {
    case 6: inRange = value >= 0.5f && value <= kMaxWallLengthLimit; break;
    case 7: inRange = double(value) >= 0.0999 && double(value) <= 1.5001; break;
    case 8: inRange = value >= 0.1f && double(value) <= 1.5001; break;
    default: inRange = value >= 0.0f && double(value) <= 1.5001; break;
    }
    if (!inRange)
        return false;
    // The combination is tried on a copy, so a refusal leaves the object unchanged. Edits may
    // depend on order: with a joint of 0.6, the joint must be lowered before the longest piece can
    // become 0.5.
    WallSplitParameters next = *this;
    next.field(index) = value;
    if (!(next.linkPointLength < next.maxWallLength) || !(next.minWallLength <= next.maxWallLength))
        return false;
    stored = value;
    return true;
}

}  // namespace zel
