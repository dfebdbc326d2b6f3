// The DXF reader on outside bytes as a binary file (the input follows the binary sentinel): every
// input either reads or is refused with a message, never crashes, hangs or reads outside the data.
// The receiver copies every record it is handed, so the records must be whole; entity names the
// reader does not know go to a reader hook that consumes their groups.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "DxfFuzzReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr std::string_view kSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
    // Exactly as long as the file, so that a read past its end is caught.
    std::unique_ptr<char[]> file(new char[kSentinel.size() + size]);
    std::memcpy(file.get(), kSentinel.data(), kSentinel.size());
    if (size > 0)
        std::memcpy(file.get() + kSentinel.size(), data, size);
    const std::string_view bytes(file.get(), kSentinel.size() + size);
    readAndCheck(bytes);
    return 0;
}
