// The object core's upward seams: geometry's settings lookups, render's pick-rebuild request.
#include "app/LayerServices.h"

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "geometry/PolylineSettings.h"
#include "model/CollisionManager3.h"
#include "render/PickRebuild.h"

namespace zel {

void registerObjectCoreServices()
{
    PolylineSettingLookup& polyline = polylineSettingLookup();
    polyline.cableBox = [](const std::string& name) { return getPropertyLibrary(kPropertyCableBox).getOrCreate(name); };
    polyline.waterStop = [](const std::string& name) { return getPropertyLibrary(kPropertyWaterStop).find(name); };
    polyline.nameOf = [](const propertyBase& entry) -> const std::string& { return entry.name; };

    setPickRebuildRequest([] {
        if (CollisionManager3* query = CollisionManager3::getSingletonPtr())
            query->rebuildRequested.store(1);
    });
}

}  // namespace zel
