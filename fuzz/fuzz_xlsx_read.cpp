// The .xlsx reader on outside bytes (after the zip signature).
#include <cstddef>
#include <cstdint>

#include "XlFuzzWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char sig[4] = {'P', 'K', 3, 4};
    loadAndWalk(xl::xlCreateXMLBookA(), sig, sizeof sig, data, size);
    return 0;
}
