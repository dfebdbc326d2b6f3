#include "model/LoadableIDObject.h"

#include <atomic>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

namespace {
std::atomic<uint32_t> runtimeIdCounter{0};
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
