#include "slab/subPlate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/DirtyBytesMarks.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/DynamicRenderable.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

using VORN::Vector3;

subPlate::subPlate() : baseOutline(*outline)
{
    // A stamp of its own from the start: a panel made where another was freed never shows that
    // one's stamp.
    stampPublication();
    layerIndex = 2;
    labelBatch = TextBatch::create();
    labelBatch->setLayerIndex(13);
    constexpr uint32_t kReserved = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    for (DynamicRenderable* r :
         {labelBatch->textRenderable(), labelBatch->frameRenderable(), labelBatch->cursorRenderable()})
        if (r)
            r->setVisibilityFlags((r->getVisibilityFlags() & ~kReserved) | (0x1000u & kReserved));
}

subPlate::~subPlate()
{
    // The labels go before the groups and the mesh they hang under.
    labelBatch.reset();
}

void subPlate::updateVisibility()
{
    const bool shown = !isRemoved() && isShownInHierarchy();
    if (labelBatch && labelBatch->visible != shown)
        labelBatch->setVisible(shown);
    SimpleMesh::updateVisibility();
}

std::shared_ptr<Plate> subPlate::region() const
{
    std::shared_ptr<BaseObject> owner = getOwner().lock();
    // A region is almost always a Plate itself: its exact type is told apart without walking the
    // class tree (a class derived from Plate still goes the whole way).
    if (owner && typeid(*owner) == typeid(Plate))
        return std::static_pointer_cast<Plate>(std::move(owner));
    return std::dynamic_pointer_cast<Plate>(std::move(owner));
}

std::shared_ptr<plateSetting> subPlate::effectivePlateSetting() const
{
    if (auto kept = EdgeQueryScope::keptSetting(*this))
        return kept;
    if (auto own = std::atomic_load(&ownSetting))
        return own;
    if (const auto plate = region())
        return plate->effectivePlateSetting();
    return projectDefaultPlateSetting();
}

void subPlate::clearStepFlags()
{
    uint8_t* b = steps.bytes();
    // xBarsDirty (2) through edgeGeometryDirty (17).
    std::fill(b + 2, b + 18, uint8_t(0));
}

void subPlate::regenerateAll()
{
    {
        // The flags are set under the regeneration lock: a regeneration running on another
        // thread reads and clears them.
        std::lock_guard<std::mutex> guard(regenerateLock);
        steps.setAll();
    }
    regenerate();
}

bool subPlate::xAxisAlongShortSide() const
{
    const VORN::Vector3 axis = getLocalMatrix().transformDirectionAffine(VORN::Vector3::UNIT_X);
    const bool alongWorldX = std::fabs(axis.x) > std::fabs(axis.z);
    const auto plate = region();
    const bool firstExtentLonger =
        plate && plate->splitData ? plate->splitData->extentX >= plate->splitData->extentZ : true;
    return alongWorldX != firstExtentLonger;
}

void subPlate::requestBarRefresh()
{
    barRefresh = bottomBarRefresh = shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.xBarsDirty = f.xBarsInitial = f.zBarsDirty = f.zBarsInitial = 1;
    f.trussesDirty = f.trussGapBarsDirty = f.barsUnderTrussDirty = f.barHeightsDirty = 1;
    f.dimensionsDirty = f.barEndRelayoutPending = 1;
}

void subPlate::requestOpeningsRefresh()
{
    openingsChanged = shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.openingBarsDirty = f.openingBarsInitial = f.edgeGeometryDirty = f.dimensionsDirty = 1;
}

void subPlate::requestShapeRefresh()
{
    shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.dimensionsDirty = f.edgeGeometryDirty = 1;
}

void subPlate::requestOutlineRefresh()
{
    outlineRefresh = shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.userEdited = 1;
    f.xBarsDirty = f.xBarsInitial = f.zBarsDirty = f.zBarsInitial = 1;
    f.openingBarsDirty = f.openingBarsInitial = f.regionBarsDirty = 1;
    f.edgeGeometryDirty = f.dimensionsDirty = f.barEndRelayoutPending = 1;
}

void subPlate::requestBottomBarRelayout()
{
    bottomBarRequests[0] = bottomBarRequests[1] = bottomBarRequests[2] = true;
    barRefresh = bottomBarRefresh = shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.xBarsDirty = f.xBarsInitial = f.zBarsDirty = f.zBarsInitial = 1;
    f.trussGapBarsDirty = f.barsUnderTrussDirty = f.barHeightsDirty = f.diametersDirty = 1;
    f.dimensionsDirty = f.barEndRelayoutPending = 1;
}

void subPlate::requestTrussRelayout()
{
    trussRequests[0] = trussRequests[1] = true;
    barRefresh = true;
    RegenerationFlags& f = steps;
    f.trussesDirty = f.trussGapBarsDirty = f.barsUnderTrussDirty = f.barHeightsDirty = 1;
    f.dimensionsDirty = 1;
}

void subPlate::requestStiffenerRelayout()
{
    stiffenerRelayout = true;
    barRefresh = shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.openingBarsDirty = f.openingBarsInitial = f.columnBarsDirty = f.barHeightsDirty = 1;
    f.dimensionsDirty = 1;
}

void subPlate::requestStiffenerLines()
{
    stiffenerLineRequest = true;
    barRefresh = shapeRefresh = true;
    RegenerationFlags& f = steps;
    f.openingBarsDirty = f.openingBarsInitial = f.barHeightsDirty = f.dimensionsDirty = 1;
}

void subPlate::updateCollisionData()
{
    if (!dirtyFlags[0] || isRemoved())
        return;
    SimpleMesh::updateCollisionData();
    placeLabelBatch();
    if (!mesh)
        consolePrint("预制板 " + escapeConsoleMarkup(getName()) + " 没有网格数据，保留原样", kConsoleDebug, kConsoleBlack);
}

void subPlate::updateCollisionDataEx()
{
    if (!dirtyFlags[1] || isRemoved())
        return;
    SimpleMesh::updateCollisionDataEx();
    placeLabelBatch();
}

void subPlate::markRenderDataDirty()
{
    setAllDirtyBytes(dirtyFlags);
    needsRefresh = 1;
    if (const auto plate = region())
        plate->regionPiecesDirty = 1;
}

void subPlate::copyFrom(BaseObject& source)
{
    auto* other = dynamic_cast<subPlate*>(&source);
    SimpleMesh::copyFrom(source);
    if (!other)
        return;
    if (other != this) {
        editedOutline.assign(other->editedOutline);
        if (other->ownSetting) {
            auto copy = std::make_shared<plateSetting>();
            *copy = *other->ownSetting;
            ownSetting = std::move(copy);
        } else {
            ownSetting.reset();
        }
        const auto copyGroup = [&](RebarBatch* from, RebarBatch*& to) {
            if (!from)
                return;
            if (!to) {
                auto made = makeObject<RebarBatch>();
                addChild(made);
                to = made.get();
            }
            to->copyFrom(*from);
        };
        copyGroup(other->rxBars, rxBars);
        copyGroup(other->rzBars, rzBars);
        copyGroup(other->rxcBars, rxcBars);
        copyGroup(other->rzcBars, rzcBars);
        copyGroup(other->cxBars, cxBars);
        copyGroup(other->trussAuxBars, trussAuxBars);
        copyGroup(other->czBars, czBars);
        copyGroup(other->edgeStiffenerBars, edgeStiffenerBars);
        copyGroup(other->ccBars, ccBars);
        copyGroup(other->regionBars, regionBars);
        copyGroup(other->trusses, trusses);
        if (other->effectivePlateSetting()->createHandRings)
            copyGroup(other->liftingBars, liftingBars);
        holes = other->holes;
    }
    edgeSupportFlags = other->edgeSupportFlags;
    barShiftSide = other->barShiftSide;
    trussStartMargin = other->trussStartMargin;
    trussEndMargin = other->trussEndMargin;
    xBarsOffset = other->xBarsOffset;
    zBarsOffset = other->zBarsOffset;
    steps.dimensionsDirty = 1;
    uint8_t* b = steps.bytes();
    std::fill(b + 1, b + 18, uint8_t(0));  // userEdited through edgeGeometryDirty
}

bool subPlate::mirrorGeometry()
{
    SimpleMesh::mirrorGeometry();
    // Bars mirror across the panel's X axis; bars along Z also exchange their ends, and the
    // groups along X are put back in order of their bars' Z offset.
    struct GroupMirror {
        RebarBatch* group;
        bool exchangeEnds, resort;
    };
    for (const GroupMirror& m : {GroupMirror{rxBars, false, true}, {rzBars, true, false}, {cxBars, false, true},
                                 {trussAuxBars, false, true}, {czBars, true, false}, {rxcBars, false, true},
                                 {rzcBars, true, false}, {ccBars, false, false}, {regionBars, false, false},
                                 {liftingBars, false, false}, {edgeStiffenerBars, false, false}}) {
        if (!m.group)
            continue;
        for (const auto& bar : m.group->rebars)
            if (bar)
                bar->mirrorZ(m.exchangeEnds);
        if (m.resort)
            std::ranges::stable_sort(m.group->editRebars(), [](const auto& a, const auto& b) {
                return (a ? a->offset.z : 0.0f) < (b ? b->offset.z : 0.0f);
            });
        m.group->markRenderDataDirty();
    }
    if (trusses) {
        for (const auto& truss : trusses->walkingRebars)
            if (truss)
                truss->mirrorAcrossZ();
        trusses->markRenderDataDirty();
    }
    steps.dimensionsDirty = 1;
    steps.userEdited = 1;
    regenerateRequested = 1;
    return true;
}

float subPlate::outlineDistance(const Vector3& point, const Vector3& direction) const
{
    const MultiLine& outline = activeOutline();
    if (outline.lines.empty()) return 0;
    const auto& v = outline.lines[0].vertices;
    const size_t n = v.size();
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        // Ray p + t d against the segment a + s (b - a) in XZ.
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float den = direction.x * ez - direction.z * ex;
        if (std::fabs(den) < 1e-9f) continue;
        const float wx = a.x - point.x, wz = a.z - point.z;
        const float t = (wx * ez - wz * ex) / den;
        const float s = (wx * direction.z - wz * direction.x) / den;
        if (t >= -1e-5f && s >= -1e-5f && s <= 1 + 1e-5f) best = std::min(best, std::max(0.0f, t));
    }
    return best == std::numeric_limits<float>::max() ? 0.0f : best;
}

}  // namespace zel
