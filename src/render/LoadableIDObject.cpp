#include "render/LoadableIDObject.h"

#include <atomic>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/SceneNodePool.h"

namespace zel {

namespace {
// Bumped for every object made, on every thread: kept on a cache line of its own so that the
// read-mostly data next to it is not dragged between the cores with it.
struct alignas(64) {
    std::atomic<uint32_t> value{0};
} runtimeIdCounterLine;
std::atomic<uint32_t>& runtimeIdCounter = runtimeIdCounterLine.value;

// Ids a worker thread has taken for the objects it makes next.
struct RuntimeIdBlock {
    uint32_t next = 0;
    uint32_t left = 0;
};
constexpr uint32_t kRuntimeIdBlock = 256;
}  // namespace

uint32_t nextRuntimeId()
{
    // Worker threads reading floors make thousands of objects each: they take ids in blocks, so
    // that they do not all meet on the counter for every object. The application thread takes
    // them one at a time, so its objects keep following each other.
    if (!onApplicationThread()) {
        thread_local RuntimeIdBlock block;
        if (block.left == 0) {
            block.next = runtimeIdCounter.fetch_add(kRuntimeIdBlock, std::memory_order_relaxed) + 1;
            block.left = kRuntimeIdBlock;
        }
        --block.left;
        return block.next++;
    }
    return runtimeIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

LoadableIDObject::LoadableIDObject() : runtimeId(nextRuntimeId()) {}

RuntimeIdRun::RuntimeIdRun(uint32_t count)
{
    // Worker threads take their numbers from their own blocks, one by one.
    if (count == 0 || !onApplicationThread())
        return;
    next_ = runtimeIdCounter.fetch_add(count, std::memory_order_relaxed) + 1;
    end_ = next_ + count;
}

RuntimeIdRun::~RuntimeIdRun()
{
    if (next_ == end_)
        return;
    // The counter holds the last number taken: while that is still the run's last, the numbers
    // from next_ on were never handed out.
    uint32_t last = end_ - 1;
    runtimeIdCounter.compare_exchange_strong(last, next_ - 1, std::memory_order_relaxed);
}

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
