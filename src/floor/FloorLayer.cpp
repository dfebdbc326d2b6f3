#include "floor/FloorLayer.h"

#include "model/ObjectFactory.h"
#include "recognition/BPCSearch.h"

namespace zel {

namespace {
const ObjectFactoryRegistration registration(FloorLayer::kTypeFlag,
                                             [] { return std::static_pointer_cast<BaseObject>(makeObject<FloorLayer>()); });
}

FloorLayer::FloorLayer() : search(std::make_shared<BPCSearch>()) {}

const uint32_t& FloorLayer::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

BPCSearch* floorSearchOf(BaseObject& object)
{
    if (object.getTypeFlag() != FloorLayer::kTypeFlag)
        return nullptr;
    return static_cast<FloorLayer&>(object).search.get();
}

}  // namespace zel
