// The panel's regeneration: the chain of rebuild steps of its slab type. Each step tests its own
// flag, clears it and works; the steps that the slab code has not filled yet only consume their
// flags. The bottom-bar steps, TC heights and spacer pads are in subPlateBottomBars.cpp.
#include <mutex>

#include "layout/DimProcessor.h"
#include "rebar/RebarBatch.h"
#include "render/overlay/TextBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

namespace {

// Tests and clears one step flag; records the step when the chain is being traced.
bool takeStep(subPlate& panel, uint8_t& flag, const char* name)
{
    traceStep(panel, name);
    if (!flag)
        return false;
    flag = 0;
    return true;
}

}  // namespace

// The bottom-bar steps are in subPlateBottomBars.cpp, the truss steps in subPlateTrusses.cpp, the gap
// bars and the removal under trusses in subPlateGapBars.cpp, the region bars in subPlateRegionBars.cpp,
// the column bars in subPlateColumnBars.cpp.

// The opening bars are in subPlateOpeningBars.cpp.

// Lifting rings and lift points are in subPlateLifting.cpp, the final bar heights in
// subPlateBarHeights.cpp.
// The labels are in subPlateLabels.cpp.
void subPlate::updateDimensions()
{
    // The edit dimensions belong to a shown panel: one without its scene node keeps the request.
    if (!sceneNode()) {
        traceStep(*this, "updateDimensions");
        return;
    }
    if (!labelBatch || !labelBatch->textRenderable()) {
        traceStep(*this, "updateDimensions");
        return;
    }
    if (!takeStep(*this, steps.dimensionsDirty, "updateDimensions"))
        return;
    DimProcessor processor;
    buildEditDimensions(processor);
}

void subPlate::updateBottomBarDiameters()
{
    traceStep(*this, "updateBottomBarDiameters");
    applyBottomBarDiameters();
}

void subPlate::updateEdgeGeometry()
{
    traceStep(*this, "updateEdgeGeometry");
    // The cable boxes move off the bars first; the edge data follow the outline as it ends up.
    const bool edges = steps.edgeGeometryDirty != 0;
    shiftCableBoxesOffBars();
    if (edges)
        rebuildEdgeData();
}

std::array<float, 2> subPlate::xBarDiameters() const
{
    const auto s = effectivePlateSetting();
    if (s->slabType == 2)
        return {s->tcBarDiameterX, s->tcBarDiameterX};
    const VORN::Vector3 axis = getOrientation() * VORN::Vector3::UNIT_X;
    if (std::fabs(axis.x) <= std::fabs(axis.z))
        return {s->bottomBarDiameterZ, s->bottomBarDiameterZ2 != 0 ? s->bottomBarDiameterZ2 : s->bottomBarDiameterZ};
    return {s->bottomBarDiameterX, s->bottomBarDiameterX2 != 0 ? s->bottomBarDiameterX2 : s->bottomBarDiameterX};
}

std::array<float, 2> subPlate::zBarDiameters() const
{
    const auto s = effectivePlateSetting();
    if (s->slabType == 2)
        return {s->tcBarDiameterZ, s->tcBarDiameterZ};
    const VORN::Vector3 axis = getOrientation() * VORN::Vector3::UNIT_Z;
    if (std::fabs(axis.x) <= std::fabs(axis.z))
        return {s->bottomBarDiameterZ, s->bottomBarDiameterZ2 != 0 ? s->bottomBarDiameterZ2 : s->bottomBarDiameterZ};
    return {s->bottomBarDiameterX, s->bottomBarDiameterX2 != 0 ? s->bottomBarDiameterX2 : s->bottomBarDiameterX};
}

void subPlate::reevaluateBarEnds()
{
    if (!takeStep(*this, steps.barEndRelayoutPending, "reevaluateBarEnds"))
        return;
    // Default anchorage dimensions of the anchored ends (asks for another pass when one changed).
    fillAnchorageDefaults();
    // The bar-end context (depth, larger X and Z diameters, settings) is read by the bar-end
    // treatment once the bottom-bar steps fill the groups; with no group there is nothing to do.
}

void subPlate::regenerate()
{
    std::lock_guard<std::mutex> guard(regenerateLock);
    regenerating.store(1);
    updateRenderData();
    const int32_t slabType = effectivePlateSetting()->slabType;
    const auto initialRules = [this] {
        if (!steps.xBarsDirty && steps.xBarsInitial)
            steps.xBarsInitial = 0;
    };
    const auto initialRulesZ = [this] {
        if (!steps.zBarsDirty && steps.zBarsInitial)
            steps.zBarsInitial = 0;
    };
    switch (slabType) {
    case 0:
        fillTrussGapBars();
        layoutXBottomBars();
        initialRules();
        layoutZBottomBars();
        initialRulesZ();
        layoutOpeningBars();
        layoutRegionBars();
        layoutColumnBars();
        layoutTrusses();
        removeBarsUnderTrusses();
        layoutLiftingBars();
        layoutLiftPointBars();
        updateBottomBarDiameters();
        finishBarLayout();
        reevaluateBarEnds();
        break;
    case 1:
        steps.barEndRelayoutPending = 0;
        fillTrussGapBars();
        layoutPrestressedTrusses();
        layoutXBottomBars();
        layoutLiftingBars();
        layoutPrestressedZBars();
        layoutOpeningBars();
        layoutRegionBars();
        layoutColumnBars();
        layoutLiftPointBars();
        updateBottomBarDiameters();
        finishBarLayout();
        break;
    case 2:
        steps.barEndRelayoutPending = 0;
        fillTrussGapBars();
        layoutXBottomBars();
        initialRules();
        layoutZBottomBars();
        initialRulesZ();
        layoutOpeningBars();
        layoutRegionBars();
        layoutColumnBars();
        layoutTrusses();
        // The spacer pads run between the web nodes the truss geometry gives.
        traceStep(*this, "updateTrussGeometry");
        if (trusses)
            for (const auto& truss : trusses->copyWalkingList())
                if (truss)
                    truss->updateGeometry();
        removeBarsUnderTrusses();
        layoutLiftingBars();
        layoutLiftPointBars();
        updateBottomBarDiameters();
        setTcHeights();
        layoutSpacerPads();
        break;
    default:
        regenerating.store(0);
        return;
    }
    updateEdgeGeometry();
    traceStep(*this, "refreshIfDirty");
    refreshIfDirty();
    updateLabels();
    updateDimensions();
    updateAll();
    regenerating.store(0);
}

}  // namespace zel
