// Typed points: any text gives a valid finite point or the invalid result at the origin.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/CommandInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zel::PointInput p = zel::parsePointInput(text, VORN::Vector3(1, 2, 3), VORN::Vector3(4, 2, -1));
    if (!p.valid && !(p.point.x == 0 && p.point.y == 0 && p.point.z == 0))
        __builtin_trap();
    if (p.valid && !(std::isfinite(p.point.x) && std::isfinite(p.point.y) && std::isfinite(p.point.z)))
        __builtin_trap();
    return 0;
}
