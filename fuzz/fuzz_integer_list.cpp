// Typed command input: whole-number lists are read from any text without undefined behaviour,
// and a valid list has at most one number per character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/CommandInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zel::IntegerList list = zel::parseIntegerList(text);
    if (!list.valid && !list.values.empty())
        __builtin_trap();
    if (list.values.size() > size)
        __builtin_trap();
    return 0;
}
