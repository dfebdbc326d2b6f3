// The DXF reader on outside bytes, as a text file (or whatever the bytes begin with): every input
// either reads or is refused with a message, never crashes, hangs or reads outside the data.
// The receiver copies every record it is handed, so the records must be whole; entity names the
// reader does not know go to a reader hook that consumes their groups.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "DxfFuzzReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAndCheck(bytes);
    return 0;
}
