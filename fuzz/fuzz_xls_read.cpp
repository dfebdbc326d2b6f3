// The .xls reader on outside bytes (after the compound-file signature).
#include <cstddef>
#include <cstdint>

#include "XlFuzzWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char sig[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    loadAndWalk(xl::xlCreateBookA(), sig, sizeof sig, data, size);
    return 0;
}
