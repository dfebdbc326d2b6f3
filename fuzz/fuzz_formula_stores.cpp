// The two outside forms of the formula library: a store blob (from the server or a file) and the
// reply body of the download message. Neither may crash; a store blob that read writes out and
// reads back to the same entries.
//
// Input: byte 0 = which reader (even: store blob, odd: download reply), the rest = its bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/CloudFormulas.h"
#include "reverse/FormulaStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        zel::formulaStore(1).clear();
        zel::formulaStore(2).clear();
        zel::loadStoreBlob(bytes, 1);
        const std::string again = zel::storeToBlob(zel::formulaStore(1));
        zel::loadStoreBlob(again, 2);
        if (zel::storeToBlob(zel::formulaStore(2)) != again)
            __builtin_trap();
    } else {
        for (const auto& [store, block] : zel::readFormulaDownloadReply(bytes))
            if (store < 0 || store > 2)
                __builtin_trap();
    }
    return 0;
}
