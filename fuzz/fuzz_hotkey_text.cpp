// The hotkey file is text the user edits by hand: the line reader must end on any bytes, store
// only aliases of registered keywords, lower-cased and free of blanks, tabs, line ends and '#'.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/HotkeyText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const zel::CommandKeywordMap commands{{"move", nullptr}, {"mirror", nullptr}, {"drawrebar", nullptr}};
    zel::HotkeyMap map;
    zel::parseHotkeyText(zel::hotkeyFileText(bytes), map, commands);
    zel::parseHotkeyText(bytes, map, commands);
    for (const auto& [alias, command] : map) {
        if (alias.empty() || !commands.count(command))
            __builtin_trap();
        for (char c : alias)
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || (c >= 'A' && c <= 'Z'))
                __builtin_trap();
    }
    return 0;
}
