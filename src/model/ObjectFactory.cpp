#include "model/ObjectFactory.h"

#include <array>
#include <atomic>
#include <bit>
#include <mutex>
#include <vector>

#include "model/BaseObject.h"

namespace zel {

namespace {

// Only these kinds are made by flag; the others are made by their owners.
constexpr uint32_t kMadeByFactory = 0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x800 | 0x2000 | 0x4000 |
                                    0x8000 | 0x10000 | 0x40000 | 0x80000 | 0x100000 | 0x200000;

// One slot per flag bit. Makers are registered at start-up and read by every thread that
// loads objects (one floor per worker), so a read is a single atomic load with no lock. A
// maker replaced later (a stand-in registered for a while) is kept alive, never freed, since a
// reader may still be calling it; replacements are rare, so the kept ones stay few.
struct Registry {
    std::array<std::atomic<const ObjectMaker*>, 32> slots{};
    std::mutex writeMutex;
    std::vector<std::unique_ptr<const ObjectMaker>> owned;

    void set(uint32_t typeFlag, ObjectMaker maker)
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        owned.push_back(std::make_unique<const ObjectMaker>(std::move(maker)));
        slots[size_t(std::countr_zero(typeFlag))].store(owned.back().get(), std::memory_order_release);
    }
    const ObjectMaker* find(uint32_t typeFlag) const
    {
        return slots[size_t(std::countr_zero(typeFlag))].load(std::memory_order_acquire);
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool singleBit(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

bool registerObjectMaker(uint32_t typeFlag, ObjectMaker maker)
{
    if (!singleBit(typeFlag))
        return false;
    registry().set(typeFlag, std::move(maker));
    return true;
}

ObjectMaker registeredObjectMaker(uint32_t typeFlag)
{
    if (!singleBit(typeFlag))
        return ObjectMaker();
    const ObjectMaker* maker = registry().find(typeFlag);
    return maker ? *maker : ObjectMaker();
}

std::shared_ptr<BaseObject> makeObjectByType(uint32_t typeFlag)
{
    if (!singleBit(typeFlag) || !(typeFlag & kMadeByFactory))
        return nullptr;
    const ObjectMaker* maker = registry().find(typeFlag);
    if (!maker || !*maker)
        return nullptr;
    return (*maker)();
}

}  // namespace zel
