// The custom bar shape file reader: any bytes either read as a shape, refuse (another tag), or
// raise "Loader error"; a shape that was read writes out and reads back to the same bytes.
//
// Input: the whole shape file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ObjectMakers.h"
#include "dialogs/CustomRebarShape.h"
#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();
    auto fresh = [] {
        zel::CustomRebarShape shape;
        shape.templateBar = zel::RebarBatch::createRebarData(nullptr, zel::RebarKind::Plain);
        shape.hoopBar = zel::RebarBatch::createRebarData(nullptr, zel::RebarKind::Hoop);
        return shape;
    };
    zel::CustomRebarShape shape = fresh();
    try {
        if (!shape.deserialize(std::string(reinterpret_cast<const char*>(data), size)))
            return 0;
    } catch (const zel::LoaderError&) {
        return 0;
    }
    if (shape.templateBar->startPlate || shape.templateBar->endPlate || shape.hoopBar->startPlate ||
        shape.hoopBar->endPlate)
        return 0;
    const std::string first = shape.serialize();
    zel::CustomRebarShape again = fresh();
    try {
        if (!again.deserialize(first))
            __builtin_trap();
    } catch (const zel::LoaderError&) {
        __builtin_trap();
    }
    if (again.serialize() != first)
        __builtin_trap();
    return 0;
}
