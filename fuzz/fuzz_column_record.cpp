// One column's record on outside bytes: every input must either load or fail with the loader's
// error, never crash or hang. A column that loaded must save, and that save must load again and
// save the same bytes once the objects carry the ids they were read with.
//
// Input: bytes 0-1 = archive version (little-endian, mod 600), the rest = the column record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FileIds.h"
#include "app/ObjectMakers.h"
#include "column/Column2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/WallBuildIn_base.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void takeFileIds(zel::Column2& column)
{
    takeObjectFileIds(column);
    for (const auto& item : column.builtIns)
        item->runtimeId = item->fileId;
}

std::string saved(const zel::Column2& column)
{
    zel::ArchiveWriter w;
    column.save(w);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = int32_t((data[0] | (data[1] << 8)) % 600);
    zel::registerObjectMakers();  // bar groups are made by their type flags
    zel::Loader loader(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    auto column = zel::makeObject<zel::Column2>();
    try {
        if (!column->load(loader, version))
            return 0;
    } catch (const zel::LoaderError&) {
        return 0;
    }
    const std::string first = saved(*column);
    auto again = zel::makeObject<zel::Column2>();
    zel::Loader back(first);
    check(again->load(back, zel::kArchiveVersion));
    takeFileIds(*again);
    const std::string second = saved(*again);
    auto third = zel::makeObject<zel::Column2>();
    zel::Loader backAgain(second);
    check(third->load(backAgain, zel::kArchiveVersion));
    takeFileIds(*third);
    check(saved(*third) == second);
    // What was read also survives the built-in text of undo.
    const std::string text = third->builtInsText();
    auto fourth = zel::makeObject<zel::Column2>();
    fourth->setBuiltInsText(text);
    check(fourth->builtIns.size() == third->builtIns.size());
    return 0;
}
