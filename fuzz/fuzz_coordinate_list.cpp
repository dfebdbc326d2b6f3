// Typed command input: length lists are read from any text (with or without a leading '@'), every
// value finite and in float range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/CommandInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool at : {false, true}) {
        const zel::CoordinateList list = zel::parseCoordinateList(text, at);
        if (!list.valid && !list.values.empty())
            __builtin_trap();
        if (list.values.size() > size)
            __builtin_trap();
        for (float v : list.values)
            if (!std::isfinite(v))
                __builtin_trap();
    }
    return 0;
}
