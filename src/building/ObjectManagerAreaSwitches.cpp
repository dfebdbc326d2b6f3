// The show switches of the floors' numbering areas, by member kind.
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "render/RenderManager.h"

namespace zel {

namespace {

// Index into ObjectManager::numberingAreasShown; -1 for a flag of no kind with areas.
int areaSwitchOfKind(uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x80000:
    case 0x100000:
        return 0;
    case 256:
    case 1024:
        return 1;
    case 0x8000:
        return 2;
    case 512:
        return 3;
    case 8192:
        return 4;
    default:
        return -1;
    }
}

}  // namespace

void ObjectManager::setNameIDAreaKindShown(uint32_t typeFlag, bool on)
{
    const int index = areaSwitchOfKind(typeFlag);
    if (index >= 0) {
        if (on)
            numberingAreasShown.fill(false);
        numberingAreasShown[size_t(index)] = on;
    }
    if (!buildings.empty())
        for (const auto& floor : currentBuilding().floors)
            if (floor)
                floor->setVisible(floor->isDisplayed());
    requestRedraw();
}

}  // namespace zel
