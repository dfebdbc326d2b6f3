// The drawing-layout block on outside bytes, as a "*.Layout" file holds it (int 0, then the block)
// and as the project reads it. Every input either loads or raises "Loader error" leaving the
// manager and the sheet switches exactly as they were; whatever loaded saves and loads again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/SheetElementLists.h"

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string saved(const zel::LayoutManager& manager)
{
    zel::ArchiveWriter writer;
    manager.save(writer);
    return writer.bytes();
}

// Loads the bytes; checks the manager is unchanged after a refusal.
bool loadChecked(zel::LayoutManager& manager, const std::string& bytes, bool takeContents, bool takeSets, bool reset)
{
    const std::string before = saved(manager);
    const zel::SheetSwitchSet switchesBefore = zel::SheetSwitchSet::current();
    try {
        zel::Loader loader(bytes);
        manager.load(loader, takeContents, takeSets, reset);
        return true;
    } catch (const zel::LoaderError&) {
        check(saved(manager) == before);
        check(zel::SheetSwitchSet::current() == switchesBefore);
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    new zel::LayoutManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    zel::LayoutManager& manager = zel::LayoutManager::getSingleton();

    // Merged into a manager that already holds sets, as a layout file is.
    manager.reset();
    manager.setTableTextHeight(zel::kDefaultTableTextHeight);
    manager.createUniqueSet(zel::LayoutManager::kReadSheet, 1, 1.0f);
    loadChecked(manager, bytes, false, true, false);
    loadChecked(manager, bytes, true, false, false);

    // Read as a project's block; what loaded writes and reads back to the same bytes (after one
    // pass, which brings blocks without a table text height to the current one).
    if (loadChecked(manager, bytes, true, true, true)) {
        const std::string first = saved(manager);
        check(loadChecked(manager, first, true, true, true));
        const std::string second = saved(manager);
        check(loadChecked(manager, second, true, true, true));
        check(saved(manager) == second);
    }
    return 0;
}
