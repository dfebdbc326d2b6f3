#include "slab/Plate.h"

#include "geometry/MultiLine.h"
#include "recognition/SearchResult.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

const uint32_t& Plate::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

std::shared_ptr<plateSetting> Plate::effectivePlateSetting() const
{
    return ownSetting ? ownSetting : projectDefaultPlateSetting();
}

bool Plate::layoutPanels(const plateSplitData& split, bool /*fromRecognition*/)
{
    const std::shared_ptr<SearchResult> result = split.reference.lock();
    if (!result || result->hidden || result->outline().size() < 3)
        return false;
    auto panel = makeObject<subPlate>();
    for (const VORN::Vector3& p : result->outline())
        panel->baseOutline.addPoint(VORN::Vector3(p.x, 0.0f, p.z));
    panel->baseOutline.closeCurrentLine(true);
    addChild(panel);
    return true;
}

}  // namespace zel
