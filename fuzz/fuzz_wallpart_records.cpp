// Wall-part records and wall-part settings records on outside bytes: every input must either
// load or fail with the loader's error, never crash or hang. A record that loaded must save, and
// that save must load again.
//
// Input: byte 0 = which reader (mod 13), bytes 1-2 = archive version (little-endian, mod 600),
// the rest = the record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_link_top.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"
#include "wallpart/subwall_warm.h"

namespace {

// Traps rather than using assert, so a false condition ends the process as a crash in builds with
// NDEBUG too.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Round trip for a settings record: load, save, load the saved bytes into a fresh object, compare
// with equals. Only the first load sits inside the try, because a LoaderError there is an accepted
// outcome. The same error from the second load leaves this function and fails the run.
template <class R>
void settings(const std::string& bytes, int32_t version)
{
    R record;
    zel::Loader loader(bytes);
    try {
        record.load(loader, version);
    } catch (const zel::LoaderError&) {
        return;
    }
    zel::ArchiveWriter w;
    record.save(w);
    R again;
    zel::Loader back(w.bytes());
    // The saved bytes are read at 516 whatever version the input named, since save takes no
    // version.
    again.load(back, 516);
    if (record.equals(record))  // a stored NaN equals nothing, not even itself
        check(again.equals(record));
}

// Same round trip for a part, which is made with makeObject and added to a wall before it loads.
// The two parts are not compared; the check is that the second load returns true and raises
// nothing.
template <class P>
void part(const std::string& bytes, int32_t version)
{
    auto wall = zel::makeObject<zel::Wall_prefab3D>();
    auto p = zel::makeObject<P>();
    wall->addChild(p);
    zel::Loader loader(bytes);
    try {
        p->load(loader, version);
    } catch (const zel::LoaderError&) {
        return;
    }
    zel::ArchiveWriter w;
    p->save(w);
    auto again = zel::makeObject<P>();
    wall->addChild(again);
    zel::Loader back(w.bytes());
    check(again->load(back, 516));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three header bytes are needed; an input of exactly three goes on with an empty record.
    if (size < 3)
        return 0;
    zel::registerObjectMakers();
    const int which = data[0] % 13;
    // The low byte comes first: bytes 4 and 2 give 4 + 512 = 516, which stays 516, while 255 and
    // 255 give 65535, which wraps to 135.
    const int32_t version = int32_t((data[1] | (data[2] << 8)) % 600);
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    switch (which) {
    case 0:
        settings<zel::subwall_mainSetting>(bytes, version);
        break;
    case 1:
        settings<zel::subwall_beamSetting2>(bytes, version);
        break;
    case 2:
        settings<zel::subwall_endpointSetting2>(bytes, version);
        break;
    case 3:
        settings<zel::subwall_flatSetting2>(bytes, version);
        break;
    case 4:
        settings<zel::subwall_flatHoopSetting>(bytes, version);
        break;
    case 5:
        settings<zel::subwall_linkSetting2>(bytes, version);
        break;
    case 6:
        settings<zel::subwall_outsideSetting2>(bytes, version);
        break;
    case 7:
        part<zel::subwall_flat>(bytes, version);
        break;
    case 8:
        part<zel::subwall_endpoint>(bytes, version);
        break;
    case 9:
        part<zel::subwall_beam>(bytes, version);
        break;
    case 10:
        part<zel::subwall_link_top>(bytes, version);
        break;
    case 11:
        part<zel::subwall_outside>(bytes, version);
        break;
    // Reached by 12 alone, as the remainder lies between 0 and 12.
    default:
        part<zel::subwall_warm>(bytes, version);
        break;
    }
    return 0;
}
