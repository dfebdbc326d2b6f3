#include "rebar/AnchorPlateOutlines.h"

#include <cmath>
#include <mutex>

namespace zel {

namespace {
// Built on first use rather than at start-up: its outlines take their empty bounds from a
// constant of another file, whose initialisation order against this one is unspecified.
AnchorPlateOutlineStore& store()
{
    static AnchorPlateOutlineStore outlines;
    return outlines;
}
std::once_flag gFilled;
}  // namespace

const AnchorPlateOutlineStore& anchorPlateOutlines(const std::function<void(AnchorPlateOutlineStore&)>& fill)
{
    // call_once makes late callers wait for the running fill instead of skipping it, which a bare
    // "first one fills" flag would let them do.
    AnchorPlateOutlineStore& outlines = store();
    std::call_once(gFilled, [&] { fill(outlines); });
    return outlines;
}

int32_t anchorPlateBarEndIndex(float barRadius, bool variant)
{
    double diameterMm = double(barRadius) * 2000.0;
    int32_t k = 0;
    if (diameterMm >= 40.0)
        k = 32;
    else if (diameterMm >= 8.0)  // also keeps NaN at 0
        k = int32_t(std::floor(diameterMm + 0.5)) - 8;
    return variant ? 2 * k : 2 * k + 1;
}

}  // namespace zel
