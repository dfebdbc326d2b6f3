#include "app/ObjectMakers.h"

#include <mutex>

#include "app/LayerServices.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "floor/MergedDuplicateLayer.h"
#include "layout/DimBatch.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "rebar/RebarBatch.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"
#include "stair/Stair.h"
#include "wall/Wall2D.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_WeightReduce.h"

namespace zel {

namespace {

// The maker of a kind that needs nothing beyond its own construction.
template <class T>
void registerPlain()
{
    registerObjectMaker(T::kTypeFlag, [] { return std::static_pointer_cast<BaseObject>(makeObject<T>()); });
}

// Registered from here, never by static objects beside each class: the program links the model
// as a static library, and a file that only registers a maker is left out of the program.
void registerAll()
{
    registerPlain<Shape3D>();
    registerPlain<RebarBatch>();
    registerPlain<FloorLayer>();
    registerPlain<MergedDuplicateLayer>();
    registerPlain<Stair>();
    registerPlain<LiftPoint>();
    registerPlain<Beam2>();
    registerPlain<Column2>();
    registerObjectMaker(Wall::kTypeFlag, [] {
        auto wall = makeObject<Wall>();
        wall->layerIndex = 5;
        return std::static_pointer_cast<BaseObject>(wall);
    });
    registerPlain<Wall_prefab3D>();
    registerPlain<subwall_WeightReduce>();
    registerObjectMaker(Wall2D::kTypeFlag, [] {
        auto wall = makeObject<Wall2D>();
        wall->layerIndex = 5;
        wall->lineStyle = (wall->lineStyle & ~0xF) | 10;
        wall->applyColourClassRenderQueue();
        return std::static_pointer_cast<BaseObject>(wall);
    });
    registerObjectMaker(Mark_Area::kTypeFlag, [] {
        auto area = makeObject<Mark_Area>();
        // A marked area is only shown: it gets no collision record (no box in the scene queries).
        area->collisionEnabled = 0;
        return std::static_pointer_cast<BaseObject>(area);
    });
    registerObjectMaker(Plate::kTypeFlag, [] {
        auto plate = makeObject<Plate>();
        plate->layerIndex = 2;
        return std::static_pointer_cast<BaseObject>(plate);
    });
    registerPlain<subPlate>();
    registerPlain<DimBatch>();
    registerPlain<VirtualRevModel>();
}

}  // namespace

void registerObjectMakers()
{
    static std::once_flag once;
    std::call_once(once, registerAll);
    // Records read and objects made reach higher layers through these registries, so every caller
    // that can make objects has them too.
    registerLayerServices();
}

}  // namespace zel
