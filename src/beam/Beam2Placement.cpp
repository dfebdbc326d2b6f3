// Placement of a beam from its recognition result, the render preparation and the fixed order of
// the regeneration steps.
#include <algorithm>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "vorn/core/Quaternion.h"

namespace zel {

void Beam2::placeFromSearchResult()
{
    SearchResult* result = getSearchResult();
    if (!result)
        return;
    const MainAxis axis = polygonMainAxisXZ(result->outline());
    VORN::Vector3 s = axis.start, e = axis.end;
    float w = axis.width;
    const std::shared_ptr<Beam2D_Data> drawing = findDrawingSetting();
    if (drawing)
        w = resolveWidth();
    VORN::Vector3 d(e.x - s.x, 0.0f, e.z - s.z);
    const float l = d.length();
    // A degenerate outline would normalise a zero vector and a width or height that is not a
    // number would spread into every bar: keep the previous placement and show the beam plain.
    float h = resolveAutoDrawingValue();
    float top = resolveOffset_y();
    if (!(l > 1e-6f) || !std::isfinite(l) || !std::isfinite(w) || std::isnan(h) || !std::isfinite(top)) {
        consolePrint("梁 " + getName() + " 的识别轮廓无效或高度不是数值，保持原位置并按非预制梁显示", kConsoleHint);
        setDetailFlag(0);
        return;
    }
    d = d / l;
    const float half = w * 0.5f;
    const float ts = axis.startRatio * half, te = axis.endRatio * half;
    length = l - ts - te;
    width = w;
    const float cx = (s.x + d.x * ts + e.x - d.x * te) * 0.5f;
    const float cz = (s.z + d.z * ts + e.z - d.z * te) * 0.5f;
    if (std::fabs(d.z) < 0.001f) {
        if (d.x < 0.0f)
            d = -d;
    } else if (d.z < 0.0f) {
        d = -d;
    }
    float slab = 0.13f;
    if (!getOwner().expired())
        slab = adjoiningSlabDepth(*result);
    const VORN::Vector3 up(0, 1, 0);
    VORN::Vector3 across = d.crossProduct(up);
    across.normalise();
    VORN::Quaternion q;
    q.FromAxes(d, up, across);
    if (h <= 0.0f) {
        setDetailFlag(0);
        h = 0.4f;
    }
    if (!drawing)
        setDetailFlag(0);
    height = h;
    setPosition(VORN::Vector3(cx, top - h, cz), false, false);
    setOrientation(q, false);
    const float onsite = drawing ? resolveHeightOnsite_0() : 0.0f;
    if (drawing && (onsite != 0.0f && !std::isnan(onsite)) && std::fabs(onsite - kAutomatic) > 1.0f)
        precastHeight = onsite;
    else if (setting->mAutoOnsiteHeight_Edge)
        precastHeight = h - slab - std::max(top, 0.0f);
    else
        precastHeight = -(top - h) - (setting->mOnsite_Height_Edge - top);
}

float Beam2::onsiteHeightAtEdge() const
{
    if (!setting->mAutoOnsiteHeight_Edge)
        return setting->mOnsite_Height_Edge;
    return -(getPosition().y + precastHeight);
}

void Beam2::prepareRender()
{
    placeFromSearchResult();
    // A beam too wide or too large for a precast member is shown simplified by the body stage
    // (tooLargeForDetail); its detail flag stays so that its detailing is kept in the file.
}

void Beam2::updateRenderData()
{
    if (!getSearchResult())
        bodyMesh.reset();
    if (!dirtyFlags[2])
        return;
    prepareRender();
    buildBodyMesh();
}

void Beam2::regenerate()
{
    uint32_t ran = 0;
    auto step = [&ran](int index, uint8_t flag) {
        if (flag)
            ran |= 1u << index;
    };
    step(0, dirtyFlags[2]);
    updateRenderData();
    step(1, dirtyBottomBars);
    generateBottomBars();
    step(2, dirtySideBars);
    generateSideBars();
    step(3, dirtyHoops);
    generateHoops();
    step(4, dirtySpecialEnds);
    generateSpecialEnd();
    step(5, dirtyShroud);
    generateShroudWires();
    step(6, dirtyRings);
    generateLiftingRings();
    // The bent bars are checked once the bottom and side bars are final and before the erection
    // bars, which continue their bent ends, are laid out.
    step(14, bentBarCheckPending);
    checkBentBars();
    step(7, dirtyErectionBars);
    generateErectionBars();
    step(8, dirtyAdditionalErectionBars);
    generateAdditionalErectionBars();
    step(9, dirtySideBarBreaks);
    splitSideBarsAtBreaks();
    step(10, dirtyHaunchBars);
    generateHaunchBars();
    step(11, dirtyBuiltIns);
    generateBuiltIns();
    // The label step waits (its flag stays raised) until the beam has a scene node: it counts
    // as run only when it cleared its flag.
    const uint8_t labelsWaiting = labelDirty;
    updateLabels();
    step(12, labelsWaiting && !labelDirty);
    step(13, dirtyDimensions);
    updateDimensions();
    lastStepsRun = ran;
    updateAll();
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
