// The per-object record of model objects on outside bytes (a project file's objects): loading
// must either succeed or raise "Loader error", never crash; a record that loaded writes and
// reads back to the same state.
//
// Input: bytes 0-1 = archive version (little endian, taken modulo 600), the rest = the stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectRecordText.h"
#include "recognition/StrReferenceGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();  // children are made by their type flags
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    auto object = zel::makeObject<zel::FloorLayer>();
    zel::Loader loader(data + 2, size - 2);
    try {
        object->load(loader, version);
    } catch (const zel::LoaderError&) {
        return 0;
    }
    // What loaded must survive its own round trip.
    const std::string first = zel::saveObjectToString(*object);
    auto copy = zel::makeObject<zel::FloorLayer>();
    zel::loadObjectFromString(*copy, first);
    // Running ids are the process's own: give the copy those of the original.
    copy->runtimeId = object->runtimeId;
    if (object->referenceGraph && copy->referenceGraph)
        copy->referenceGraph->runtimeId = object->referenceGraph->runtimeId;
    if (zel::saveObjectToString(*copy) != first)
        __builtin_trap();
    return 0;
}
