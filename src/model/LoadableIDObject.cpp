#include "model/LoadableIDObject.h"

#include <atomic>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {
// Bumped for every object made, on every thread: kept on a cache line of its own so that the
// read-mostly data next to it is not dragged between the cores with it.
struct alignas(64) {
    std::atomic<uint32_t> value{0};
} runtimeIdCounterLine;
std::atomic<uint32_t>& runtimeIdCounter = runtimeIdCounterLine.value;
}

uint32_t nextRuntimeId()
{
    return runtimeIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

LoadableIDObject::LoadableIDObject() : runtimeId(nextRuntimeId()) {}

void LoadableIDObject::load(Loader& loader, int32_t version)
{
    int32_t id = 0;
    loader.readIntOrThrow(id);
    fileId = static_cast<uint32_t>(id);
    if (version >= 258)
        loader.readInt64OrThrow(uniqueId);
}

void LoadableIDObject::save(ArchiveWriter& writer) const
{
    writer.writeWord32(runtimeId);
    writer.writeVarint(uniqueId);
}

}  // namespace zel
