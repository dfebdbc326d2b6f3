// The built-in text that column undo keeps, on outside bytes: every input must either be read or
// fail with the loader's error. What was read, written as text and read into the same column
// again, keeps its items, and the text settles after one round.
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
    // Written again with the items' own (distinct) ids and read into the same column, the items
    // stay; links are made both ways as they are read, so the order of a link list may settle
    // once, after which the text reads back to itself.
    const std::vector<std::shared_ptr<zel::WallBuildIn_base>> before = column->builtIns;
    column->setBuiltInsText(column->builtInsText());
    check(column->builtIns == before);
    const std::string settled = column->builtInsText();
    column->setBuiltInsText(settled);
    check(column->builtIns == before);
    check(column->builtInsText() == settled);
    return 0;
}
