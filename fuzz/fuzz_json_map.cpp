// The platform answer reader on outside text: parseJsonToMap must return a map (empty for
// anything that is not a JSON object) and never throw or crash, whatever the nesting.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "online/HttpJsonClient.h"
#include "online/PlatformRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto map = zel::parseJsonToMap(text);
    for (const auto& [key, value] : map)
        if (key.empty() && value.size() > size)
            __builtin_trap();
    std::map<std::string, std::string> reply;
    zel::readPlatformReply(reply, text);
    zel::utf8ToAnsi(text);
    return 0;
}
