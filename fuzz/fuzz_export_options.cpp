// The export dialog's stored options ("ExportPara") on outside text: the reader keeps only values
// that fit their keys and never throws; what it keeps is written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/ExportOptionStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zel::ExportOptionValues values = zel::parseExportOptions(text);
    for (const auto& [name, value] : values) {
        const zel::ExportOptionKey* key = zel::findExportOptionKey(name);
        if (!key || !zel::exportOptionValueFits(*key, value))
            __builtin_trap();
    }
    const std::string written = zel::writeExportOptions(values);
    if (zel::parseExportOptions(written) != values)
        __builtin_trap();
    int number = 0;
    zel::readLeadingInt(text, number);
    return 0;
}
