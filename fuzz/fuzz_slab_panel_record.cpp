// The slab panel record read from outside bytes at any archive version, the panel placed in a slab
// region on a floor as the project loader places it: a read either succeeds (possibly with its
// bar groups ignored and the panel listed), fails or raises "Loader error". A panel that was read
// writes a record that reads back whole, and that panel writes a record of the same length and
// fields again.
//
// Input: bytes 0-1 = archive version (little-endian, taken mod 600), the rest = the stream (its
// format flag, then the record).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ObjectMakers.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/BaseObject.h"
#include "model/PostLoad.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace {

struct Placed {
    std::shared_ptr<zel::FloorLayer> floor = zel::makeObject<zel::FloorLayer>();
    std::shared_ptr<zel::Plate> region = zel::makeObject<zel::Plate>();
    std::shared_ptr<zel::subPlate> panel = zel::makeObject<zel::subPlate>();
    Placed()
    {
        floor->addChild(region);
        region->addChild(panel);
    }
};

// The second panel's objects take the first one's ids, group by group.
void copyIds(const zel::subPlate& from, zel::subPlate& to)
{
    to.runtimeId = from.runtimeId;
    to.uniqueId = from.uniqueId;
    for (auto field : {&zel::subPlate::trusses, &zel::subPlate::rxBars, &zel::subPlate::rzBars,
                       &zel::subPlate::cxBars, &zel::subPlate::czBars, &zel::subPlate::liftingBars,
                       &zel::subPlate::ccBars, &zel::subPlate::edgeStiffenerBars, &zel::subPlate::liftPointBars,
                       &zel::subPlate::regionBars, &zel::subPlate::rxcBars, &zel::subPlate::rzcBars}) {
        const zel::RebarBatch* a = from.*field;
        zel::RebarBatch* b = to.*field;
        if (a && b) {
            b->runtimeId = a->runtimeId;
            b->uniqueId = a->uniqueId;
        }
    }
}

std::string saved(const zel::BaseObject& o)
{
    zel::ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int32_t version = static_cast<int32_t>((data[0] | (data[1] << 8)) % 600);
    static const bool registered = (zel::registerObjectMakers(), true);  // groups are made by type flag
    (void)registered;
    zel::projectBadRebarPanels().clear();
    Placed first;
    try {
        zel::Loader loader(data + 2, size - 2);
        if (!first.panel->load(loader, version))
            return 0;
    } catch (const zel::LoaderError&) {
        return 0;
    }
    // What was read must write a record that reads back whole, with nothing ignored; read once
    // more, it gives the same panel.
    try {
        const std::string bytes = saved(*first.panel);
        Placed second;
        zel::Loader back(bytes);
        if (!second.panel->load(back, 516) || !back.atEnd() || !second.floor->badRebarPanels.empty())
            __builtin_trap();
        const std::string again = saved(*second.panel);
        Placed third;
        zel::Loader last(again);
        if (!third.panel->load(last, 516) || !last.atEnd() || !third.floor->badRebarPanels.empty())
            __builtin_trap();
        // Records nested in the object parts (drawing results, reference graphs) take new ids of
        // their own, so the bytes are compared where ids cannot differ: the length and the
        // panel's own fields.
        copyIds(*second.panel, *third.panel);
        const zel::subPlate& a = *second.panel;
        const zel::subPlate& b = *third.panel;
        if (saved(b).size() != again.size() || a.edgeSupportFlags != b.edgeSupportFlags ||
            a.barShiftSide != b.barShiftSide || a.xBarsOffset != b.xBarsOffset || a.zBarsOffset != b.zBarsOffset ||
            a.steps.userEdited != b.steps.userEdited ||
            std::bit_cast<uint32_t>(a.marginStart) != std::bit_cast<uint32_t>(b.marginStart) ||
            std::bit_cast<uint32_t>(a.marginEnd) != std::bit_cast<uint32_t>(b.marginEnd))
            __builtin_trap();
        for (auto field : {&zel::subPlate::trusses, &zel::subPlate::rxBars, &zel::subPlate::rzBars,
                           &zel::subPlate::cxBars, &zel::subPlate::czBars, &zel::subPlate::liftingBars,
                           &zel::subPlate::ccBars, &zel::subPlate::edgeStiffenerBars, &zel::subPlate::liftPointBars,
                           &zel::subPlate::regionBars, &zel::subPlate::rxcBars, &zel::subPlate::rzcBars}) {
            const zel::RebarBatch* ga = a.*field;
            const zel::RebarBatch* gb = b.*field;
            if (!ga != !gb || (ga && (ga->copyRebarList(true).size() != gb->copyRebarList(true).size() ||
                                      ga->copyWalkingList().size() != gb->copyWalkingList().size())))
                __builtin_trap();
        }
    } catch (const zel::LoaderError&) {
        __builtin_trap();
    }
    return 0;
}
