// The record of a plan wall line (Wall2D) on outside bytes at any archive version: loading either
// succeeds or raises "Loader error", never crashes; a record that loaded writes out and reads
// back to the same bytes.
//
// Input: bytes 0-1 = archive version (little endian, taken modulo 600), the rest = the record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ObjectMakers.h"
#include "foundation/Loader.h"
#include "model/ObjectRecordText.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/Wall2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();  // children are made by their type flags
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    auto wall = zel::makeObject<zel::Wall2D>();
    zel::Loader loader(data + 2, size - 2);
    try {
        wall->load(loader, version);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    const std::string first = zel::saveObjectToString(*wall);
    auto copy = zel::makeObject<zel::Wall2D>();
    zel::loadObjectFromString(*copy, first);
    // Running ids are the process's own: give the copy those of the original.
    copy->runtimeId = wall->runtimeId;
    if (wall->referenceGraph && copy->referenceGraph)
        copy->referenceGraph->runtimeId = wall->referenceGraph->runtimeId;
    if (zel::saveObjectToString(*copy) != first)
        __builtin_trap();
    return 0;
}
