// The object manager's project section on outside bytes: opened or merged, every input must
// either load or be refused with the model left empty, and never crash. A section that loaded
// must save and load again.
//
// Input: byte 0 = mode (bit 0: merge), bytes 1-2 = archive version (little-endian, mod 600),
// the rest = the section.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ObjectMakers.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Console.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zel::registerObjectMakers();  // children are made by their type flags
    if (size < 3)
        return 0;
    const bool merge = (data[0] & 1) != 0;
    const int32_t version = int32_t((data[1] | (data[2] << 8)) % 600);
    const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);
    static zel::GUI_Console console;
    console.clear();
    zel::ObjectManager manager;
    manager.floorLoadWorkers = 2;
    manager.reset();
    try {
        zel::Loader loader(body);
        if (manager.load(loader, version, merge)) {
            zel::ArchiveWriter again;
            manager.save(again, merge ? 1 : 0);
            zel::Loader back(again.bytes());
            manager.clear();
            manager.reset();
            check(manager.load(back, zel::kArchiveVersion, false));
        } else if (!merge) {
            check(manager.buildings.empty() || manager.currentBuilding().floors.empty());
        }
    } catch (const zel::LoaderError&) {
    }
    manager.clear();
    return 0;
}
