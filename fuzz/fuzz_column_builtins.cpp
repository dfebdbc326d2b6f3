// The built-in text that column undo keeps, on outside bytes: every input must either be read or
// fail with the loader's error. A text that was read must give the same text back, and reading
// that text into the same column again must keep its items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "column/Column2.h"
#include "foundation/Loader.h"
#include "wall/WallBuildIn_base.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto column = zel::makeObject<zel::Column2>();
    try {
        column->setBuiltInsText(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const zel::LoaderError&) {
        return 0;
    }
    for (const auto& item : column->builtIns)
        item->runtimeId = item->fileId;
    const std::string text = column->builtInsText();
    const std::vector<std::shared_ptr<zel::WallBuildIn_base>> before = column->builtIns;
    column->setBuiltInsText(text);
    check(column->builtIns == before);
    check(column->builtInsText() == text);
    return 0;
}
