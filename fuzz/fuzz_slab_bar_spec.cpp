// Slab bar designations and member names as the text commands read them from drawing texts:
// any bytes, any start offset and either direction parse without crashing or reading outside
// the text; a found designation has a known grade and direction, positive sizes and an end
// inside the text; a cut name is a leading part of its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/TextMatching.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool vertical = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // The start may lie anywhere, past the end as well.
    const size_t start = data[1] % (text.size() + 2);
    zel::SlabBarSpec spec;
    const size_t end = zel::parseSlabBarSpec(text, start, vertical, spec);
    if (spec.found()) {
        if (spec.grade < 0 || spec.grade > 3 || spec.direction < 0 || spec.direction > 3)
            abort();
        if (spec.diameter <= 0 || spec.spacing <= 0 || spec.secondDiameter < 0 || end > text.size() || end <= start)
            abort();
    } else if (end != 0) {
        abort();
    }
    const std::string name = zel::cutNameAtLastBracket(text);
    if (name.size() > text.size() || text.compare(0, name.size(), name) != 0)
        abort();
    return 0;
}
