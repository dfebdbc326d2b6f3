#include "model/ObjectFactory.h"

#include <map>
#include <mutex>

#include "model/BaseObject.h"
#include "model/Mark_Area.h"

namespace zel {

namespace {

// Only these kinds are made by flag; the others are made by their owners.
constexpr uint32_t kMadeByFactory = 0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x800 | 0x2000 | 0x4000 |
                                    0x8000 | 0x10000 | 0x40000 | 0x80000 | 0x100000 | 0x200000;

struct Registry {
    std::mutex mutex;
    std::map<uint32_t, ObjectMaker> makers;
};

Registry& registry()
{
    static Registry r;
    // Kinds of the object model itself; later subsystems register their own.
    static const bool builtIn = [] {
        r.makers[Mark_Area::kTypeFlag] = [] { return std::static_pointer_cast<BaseObject>(makeObject<Mark_Area>()); };
        return true;
    }();
    (void)builtIn;
    return r;
}

bool singleBit(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

bool registerObjectMaker(uint32_t typeFlag, ObjectMaker maker)
{
    if (!singleBit(typeFlag))
        return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.makers[typeFlag] = std::move(maker);
    return true;
}

ObjectMaker registeredObjectMaker(uint32_t typeFlag)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.makers.find(typeFlag);
    return it == r.makers.end() ? ObjectMaker() : it->second;
}

std::shared_ptr<BaseObject> makeObjectByType(uint32_t typeFlag)
{
    if (!singleBit(typeFlag) || !(typeFlag & kMadeByFactory))
        return nullptr;
    ObjectMaker maker;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.makers.find(typeFlag);
        if (it == r.makers.end() || !it->second)
            return nullptr;
        maker = it->second;
    }
    return maker();
}

}  // namespace zel
