#include "beam/Beam2.h"

#include <algorithm>
#include <cmath>

#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "vorn/core/Quaternion.h"

namespace zel {

Beam2::Beam2() : setting(std::make_shared<beamSetting2>()) {}

const uint32_t& Beam2::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Beam2::setUpFromResult(const SearchResult& result)
{
    if (result.outline().size() < 4)
        return;
    SearchResult::Box box = result.boundingBox();
    VORN::Vector3 a = box.first, b = box.second;
    VORN::Vector3 d(b.x - a.x, 0.0f, b.z - a.z);
    length = d.length();
    width = box.width;
    if (length > 0.0f)
        d = d / length;
    else
        d = VORN::Vector3(1, 0, 0);
    height = 0.6f;
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        height = manager->defaultBeamHeight;
    if (!result.beamTypeName.empty())
        if (auto type = getBeam2DData(result.beamTypeName); type && type->height > 0.0f)
            height = type->height;
    const VORN::Vector3 up(0, 1, 0);
    VORN::Quaternion q;
    q.FromAxes(d, up, d.crossProduct(up));
    setPosition(VORN::Vector3(a.x, 0.0f, a.z), false, false);
    setOrientation(q, false);
}

float Beam2::resolveAutoDrawingValue()
{
    if (drawingValueA == kAutomatic)
        drawingValueA = 0.6f * height;
    return drawingValueA;
}

float Beam2::adjoiningSlabDepth(const SearchResult& result) const
{
    const std::shared_ptr<plateSetting> own = slabSetting ? slabSetting : projectDefaultPlateSetting();
    float s = own->panelThickness + own->toppingThickness;
    for (const auto& linked : result.linkedResults()) {
        if (linked->kind != 4)
            continue;
        for (const auto& model : linked->liveModels()) {
            if (model->getTypeFlag() != Plate::kTypeFlag || model->getOwner().expired())
                continue;
            const auto setting = static_cast<Plate&>(*model).effectivePlateSetting();
            s = std::max(s, setting->panelThickness + setting->toppingThickness);
        }
    }
    return s;
}

}  // namespace zel
