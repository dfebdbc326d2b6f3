// The bar records read from outside bytes at any archive version: plain, bent, hoop, shrouding
// wire and ring bars, anchor plates, truss bars and the bar part of a bar group. A read either
// succeeds or raises "Loader error"; a bar, hoop, wire or truss bar that was read (without
// anchor plates, whose running ids differ per object) writes out and reads back to the same bytes.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), byte 2 = which record
// (mod 8), the rest = the record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"

namespace {

const int32_t kKinds[5] = {1, 8, 0x40000, 32, 4096};

bool hasPlates(const zel::RebarData& bar)
{
    return bar.startPlate || bar.endPlate;
}

void checkBarRoundTrip(const zel::RebarData& bar, int32_t kind)
{
    if (hasPlates(bar))
        return;
    zel::ArchiveWriter first;
    bar.save(first);
    auto again = zel::RebarBatch::createRebarData(nullptr, kind);
    zel::Loader loader(first.bytes());
    again->load(loader, 516);
    zel::ArchiveWriter second;
    again->save(second);
    if (first.bytes() != second.bytes())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();  // children are made by their type flags
    if (size < 3)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    const int which = data[2] % 8;
    zel::Loader loader(data + 3, size - 3);
    try {
        if (which < 5) {
            auto bar = zel::RebarBatch::createRebarData(nullptr, kKinds[which]);
            bar->load(loader, version);
            bar->computeWeight(-1);
            checkBarRoundTrip(*bar, kKinds[which]);
        } else if (which == 5) {
            zel::AnchorPlate plate;
            plate.load(loader, version);
            plate.getShapeRecord();
            plate.getSize();
        } else if (which == 6) {
            zel::walkingReinforcement truss;
            if (!truss.load(loader, version))
                return 0;
            zel::ArchiveWriter first;
            truss.save(first);
            zel::walkingReinforcement again;
            zel::Loader back(first.bytes());
            if (!again.load(back, 516))
                __builtin_trap();
            zel::ArchiveWriter second;
            again.save(second);
            if (first.bytes() != second.bytes())
                __builtin_trap();
            truss.computeWeight(-1);
        } else {
            auto group = std::make_shared<zel::RebarBatch>();
            if (group->readGroupPart(loader, version)) {
                group->totalRebarWeight();
                zel::ArchiveWriter out;
                group->save(out);
            }
        }
    } catch (const zel::LoaderError&) {
        return 0;
    }
    return 0;
}
