// Putting a changed slab settings record into force for one slab region: from the fields that
// changed it decides how much of the panels must be rebuilt (nothing, some rebuild steps, a
// preset, a re-spacing of the joints or a new layout) and records all of it in the caller's undo
// group.
#include <algorithm>
#include <cmath>

#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/PanelUndoScope.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

// The next update of the object manager groups every floor's regions by equal settings again.
void markObjectSettingsChanged()
{
    // Without an object manager there is nothing to regroup, so the request is dropped silently.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->regroupFloorsPending = 1;
}

// Adds the record to the group; an empty group takes it as the group, pushed onto the stack.
void addToSettingGroup(UndoBase*& group, UndoBase* record)
{
    UndoBase::group(group, group ? record : pushIfAsked(record, true));
}

// The change groups of a settings change that needs no new layout, each set when one of its
// fields changed.
struct SettingChangeGroups {
    // The groups overlap, since one field may set several: a changed coverThickness sets xBars,
    // zBars and openings, and through them heights and barEnds.
    bool thickness = false, topping = false, trussLayout = false, twoWayTruss = false, extraRing = false,
         layering = false, xBars = false, zBars = false, heights = false, diameters = false, barEnds = false,
         removal = false, cableBoxes = false, openings = false, regionBars = false, customStiffeners = false,
         columnBars = false, cableMove = false, barAvoidance = false, trussAvoidance = false, trussLength = false,
         rounding = false, chamfers = false, handRings = false, liftingPoints = false, endDefaults = false;

    // Whether any group other than thickness and topping holds.
    bool beyondThickness() const
    {
        // applySetting skips its panel loop when this is false, so a new group has to be listed
        // here too; otherwise a change of that group alone would never reach setPanelFlags.
        return trussLayout || twoWayTruss || extraRing || layering || xBars || zBars || heights || diameters ||
               barEnds || removal || cableBoxes || openings || regionBars || customStiffeners || columnBars ||
               cableMove || barAvoidance || trussAvoidance || trussLength || rounding || chamfers || handRings ||
               liftingPoints || endDefaults;
    }
};

// The macro expects two records named a and b in the scope where it is used; applySetting defines
// it again for old and next. The comparison is exact, with no tolerance for floats.
#define KVTA_CHANGED(field) (a.field != b.field)

// X or Z bars from a change of the X (alongX) or Z spacing or margin: both when some panel is
// turned against the first, else the one whose bars run nearer the world direction named.
void barsByDirection(const std::vector<subPlate*>& panels, bool alongX, SettingChangeGroups& g)
{
    // front() on an empty vector is undefined, so this test has to stay ahead of it.
    if (panels.empty())
        return;
    // The panel's own X axis in world coordinates, the reference for the other panels.
    const Vector3 first = panels.front()->getOrientation() * Vector3::UNIT_X;
    // 0.707107 is the cosine of 45 degrees. The absolute value makes a panel turned by 180 degrees
    // (dot product -1) count as parallel, while one turned by 90 degrees (dot product 0) counts as
    // turned.
    for (const subPlate* p : panels)
        if (std::fabs((p->getOrientation() * Vector3::UNIT_X).dotProduct(first)) < 0.707107f) {
            g.xBars = g.zBars = true;
            return;
        }
    // With panels turned by 90 degrees, first is about (0, 0, 1) or (0, 0, -1) and worldX is
    // false: a change of the X spacing then sets zBars and a change of the Z spacing sets xBars.
    // An exact 45 degree tie counts as Z.
    const bool worldX = std::fabs(first.x) > std::fabs(first.z);
    if (worldX == alongX)
        g.xBars = true;
    else
        g.zBars = true;
}

// Compares the old record a with the new record b field by field. Some groups are built from
// earlier ones, so the order of the assignments matters: cableBoxes comes before openings and
// barAvoidance, and heights and barEnds come last because they read the final xBars, zBars and
// openings.
SettingChangeGroups changeGroups(const plateSetting& a, const plateSetting& b, const std::vector<subPlate*>& panels)
{
    SettingChangeGroups g;
    g.thickness = KVTA_CHANGED(panelThickness) || KVTA_CHANGED(notIntoColumn);
    g.topping = KVTA_CHANGED(toppingThickness);
    g.trussLayout = KVTA_CHANGED(trussMarginMin) || KVTA_CHANGED(trussMarginMax) || KVTA_CHANGED(trussOption) ||
                    KVTA_CHANGED(trussPlacementMode) || KVTA_CHANGED(trussBottomExtension) ||
                    KVTA_CHANGED(trussEnhanceLength) || KVTA_CHANGED(trussEnhanceType) ||
                    KVTA_CHANGED(trussBottomExtensionLength) || KVTA_CHANGED(trussBottomExtensionType) ||
                    KVTA_CHANGED(tcTrussLeftSpan);
    // This group does not concern all panels: setPanelFlags narrows it to those that are full
    // width for the old or the new subPanelLength.
    g.twoWayTruss = KVTA_CHANGED(twoWayTruss) || KVTA_CHANGED(subPanelLength) || KVTA_CHANGED(extraTrussBorderDistance);
    g.extraRing = KVTA_CHANGED(extraRing);
    g.layering = KVTA_CHANGED(barLayering);
    const bool bothBars =
        KVTA_CHANGED(bentBar16) || KVTA_CHANGED(coverThickness) || KVTA_CHANGED(bottomBarStartType) ||
        KVTA_CHANGED(keepBarsAwayFromEdge) || KVTA_CHANGED(skipBarMinDistanceFromEdge) ||
        KVTA_CHANGED(combineOblique) || KVTA_CHANGED(halfBeamOffset) || KVTA_CHANGED(reverseElevation) ||
        KVTA_CHANGED(obliqueMode) || KVTA_CHANGED(closeJointIntoBeam) || KVTA_CHANGED(closeJointIntoColumn) ||
        KVTA_CHANGED(barExtendSnapHalf) || KVTA_CHANGED(minValidBarDistance) || KVTA_CHANGED(tooCloseBarAction) ||
        KVTA_CHANGED(trussBottomReduce) || KVTA_CHANGED(trussBottomReduceScale) ||
        KVTA_CHANGED(trussBottomReduceThreshold) || KVTA_CHANGED(trussBottomReduceScaleThreshold) ||
        KVTA_CHANGED(bentBarHeight) || KVTA_CHANGED(bentBarStraightLength) || KVTA_CHANGED(tcBarSpacingX) ||
        KVTA_CHANGED(tcBarMarginX);
    // These two plain assignments must precede the barsByDirection calls, which only switch flags
    // on; placed after them they would wipe out what the calls had found.
    g.xBars = bothBars;
    g.zBars = bothBars || KVTA_CHANGED(edgeBarExtendType) || KVTA_CHANGED(tcBarSpacingZ) ||
              KVTA_CHANGED(tcBarMarginZ) || KVTA_CHANGED(tcBarExtensionZ);
    if (KVTA_CHANGED(bottomBarMarginX) || KVTA_CHANGED(bottomBarSpacingX))
        barsByDirection(panels, true, g);
    if (KVTA_CHANGED(bottomBarMarginZ) || KVTA_CHANGED(bottomBarSpacingZ))
        barsByDirection(panels, false, g);
    // The widest group in its effects: through barEnds it asks for new bar heights, and scopeOf
    // adds trusses, both bottom bar directions and opening bars to the undo scope for it.
    g.diameters = KVTA_CHANGED(bottomBarDiameterX) || KVTA_CHANGED(bottomBarDiameterZ) ||
                  KVTA_CHANGED(tcBarDiameterX) || KVTA_CHANGED(tcBarDiameterZ) || KVTA_CHANGED(bottomBarDiameterX2) ||
                  KVTA_CHANGED(bottomBarDiameterZ2) || KVTA_CHANGED(edgeBarDiameter) ||
                  KVTA_CHANGED(edgeBarAsBottomBar) || KVTA_CHANGED(pourWidthExtension) ||
                  KVTA_CHANGED(extendLengthByPourWidth) || KVTA_CHANGED(seismicBars) ||
                  KVTA_CHANGED(steelGradeIndex) || KVTA_CHANGED(seismicClassIndex) ||
                  KVTA_CHANGED(concreteGradeIndex) || KVTA_CHANGED(bottomBarExtendType) ||
                  KVTA_CHANGED(barExtendSnapHalf) || KVTA_CHANGED(bendRadiusFactor) ||
                  KVTA_CHANGED(extendOnlyToPrestressed);
    g.removal = KVTA_CHANGED(removeBottomBarsUnderTruss) || KVTA_CHANGED(trussBottomBarRemoveDistance) ||
                KVTA_CHANGED(removeDistanceIsHalfSpacing) || KVTA_CHANGED(keepBarsWhenTrussBroken);
    g.cableBoxes = KVTA_CHANGED(cableBoxCutsBottomBars) || KVTA_CHANGED(cableBoxBarClearance) ||
                   KVTA_CHANGED(clearanceA) || KVTA_CHANGED(clearanceR) || KVTA_CHANGED(cableEnhanceBarLengthType);
    g.openings = g.cableBoxes || KVTA_CHANGED(stiffenerSpacing) || KVTA_CHANGED(stiffenerDiameter) ||
                 KVTA_CHANGED(extendOnlyToPrestressed) || KVTA_CHANGED(coverThickness) ||
                 KVTA_CHANGED(steelGradeIndex) || KVTA_CHANGED(seismicClassIndex) ||
                 KVTA_CHANGED(concreteGradeIndex) || KVTA_CHANGED(stiffenAtUnclippedHoles) ||
                 KVTA_CHANGED(stiffenerDirection) || KVTA_CHANGED(pourWidthExtension) ||
                 KVTA_CHANGED(extendLengthByPourWidth);
    g.regionBars = KVTA_CHANGED(customStiffenerAutoExtend) || KVTA_CHANGED(pourWidthExtension) ||
                   KVTA_CHANGED(extendLengthByPourWidth);
    g.customStiffeners = KVTA_CHANGED(customStiffenerRadius);
    g.columnBars = KVTA_CHANGED(columnBarDiameter) || KVTA_CHANGED(columnBarExtension) || KVTA_CHANGED(columnBars) ||
                   KVTA_CHANGED(columnBarSkipDistance);
    g.cableMove = KVTA_CHANGED(cableMoveType) || KVTA_CHANGED(cableBoxMoveTrussType);
    g.barAvoidance = g.cableBoxes || KVTA_CHANGED(barsAvoidHoles) || KVTA_CHANGED(barsAvoidWaterStops);
    g.trussAvoidance = KVTA_CHANGED(trussAvoidsHoles) || KVTA_CHANGED(trussAvoidsWaterStops);
    // For slab type 2 the positive margin counts as 0 and tcTrussLeftSpan stands in for the
    // negative one. If trussMarginPos goes from 0.05 to 0.08 on such a slab, posA and posB are
    // both 0 and the truss length is not treated as changed.
    const float posA = a.slabType == 2 ? 0.0f : a.trussMarginPos, posB = b.slabType == 2 ? 0.0f : b.trussMarginPos;
    const float endA = a.slabType == 2 ? a.tcTrussLeftSpan : a.trussMarginNeg;
    const float endB = b.slabType == 2 ? b.tcTrussLeftSpan : b.trussMarginNeg;
    g.trussLength = KVTA_CHANGED(trussTypeIndex) || KVTA_CHANGED(trussAutoLength) || posA != posB || endA != endB ||
                    KVTA_CHANGED(autoLengthMultiple) || KVTA_CHANGED(cableBoxMoveTrussType);
    g.rounding = KVTA_CHANGED(cableBoxRoundHalf);
    g.chamfers = KVTA_CHANGED(chamferTop) || KVTA_CHANGED(chamferWidthTop) || KVTA_CHANGED(chamferLengthTop) ||
                 KVTA_CHANGED(chamferBottom) || KVTA_CHANGED(chamferWidthBottom) ||
                 KVTA_CHANGED(chamferLengthBottom) || KVTA_CHANGED(chamferOnPiece);
    g.handRings = KVTA_CHANGED(createHandRings) || KVTA_CHANGED(handRingTypeName) || KVTA_CHANGED(autoHandRings) ||
                  KVTA_CHANGED(handRingsAlongLength) || KVTA_CHANGED(handRingLineCount) ||
                  KVTA_CHANGED(handRingRowCount) || KVTA_CHANGED(handRingLeftMarginPercent) ||
                  KVTA_CHANGED(handRingRightMarginPercent) || KVTA_CHANGED(handRingTopMargin) ||
                  KVTA_CHANGED(handRingBottomMargin) || KVTA_CHANGED(noLiftPoints);
    g.liftingPoints = KVTA_CHANGED(liftPointMaxLength) || KVTA_CHANGED(autoLiftPoints) || KVTA_CHANGED(liftOnSecond) ||
                      KVTA_CHANGED(midTrussLift) || KVTA_CHANGED(createHandRings) || KVTA_CHANGED(noLiftPoints);
    g.endDefaults = KVTA_CHANGED(defaultEndLength) || KVTA_CHANGED(defaultEndLengthBeam) ||
                    KVTA_CHANGED(defaultEndType) || KVTA_CHANGED(defaultEndTypeBeam) ||
                    KVTA_CHANGED(flightBarHeight) || KVTA_CHANGED(flightBarAngle) ||
                    KVTA_CHANGED(flightBarAnchorLength) || KVTA_CHANGED(flightBarCloseLength) ||
                    KVTA_CHANGED(hoopBarHeight) || KVTA_CHANGED(hoopBarWidth);
    // The end defaults reach bottom bars, opening bars and region bars alike, so all of these are
    // rebuilt. This has to happen before heights and barEnds are worked out: a changed
    // defaultEndLength sets xBars here, and xBars then sets both of them below.
    if (g.endDefaults)
        g.xBars = g.zBars = g.openings = g.regionBars = true;
    g.heights = g.xBars || g.zBars || KVTA_CHANGED(tcHeelOffset) || KVTA_CHANGED(tcHeelHeight);
    g.barEnds = g.diameters || KVTA_CHANGED(stiffenerDiameter) || KVTA_CHANGED(trussTypeIndex) ||
                KVTA_CHANGED(barLayering) || KVTA_CHANGED(customStiffenerRadius) || g.xBars || g.zBars || g.openings;
    return g;
}

// The counterpart of setPanelFlags: that function marks what is rebuilt, this one names what the
// undo record has to cover. A change to the steps of a group therefore concerns both functions.
PanelUndoScope scopeOf(const SettingChangeGroups& g)
{
    PanelUndoScope s;
    s.placement = g.thickness || g.topping;
    s.trusses = g.trussLayout || g.layering || g.trussAvoidance || g.trussLength || g.twoWayTruss || g.diameters;
    // removal counts for the X bars and not for the Z bars, in line with setPanelFlags, where
    // xBars and removal both raise barsUnderTrussDirty and zBars does not.
    s.xBottomBars = g.xBars || g.barAvoidance || g.removal || g.diameters;
    s.zBottomBars = g.zBars || g.barAvoidance || g.diameters;
    s.openingBars = g.openings || g.barAvoidance || g.diameters;
    s.outline = g.cableMove || g.barAvoidance || g.trussAvoidance || g.rounding;
    s.finishPass = g.barEnds || g.barAvoidance || g.customStiffeners || g.heights || g.thickness;
    s.refresh = g.chamfers;
    s.liftingDirty = s.trussLiftPoints = g.liftingPoints || g.trussLength;
    s.liftingBars = g.handRings;
    s.ccBars = g.columnBars;
    s.liftPointBars = g.extraRing;
    s.regionBars = g.regionBars || g.customStiffeners || g.cableBoxes;
    // Set whatever the groups are, because the caller replaces the region's settings right after
    // recording.
    s.regionSetting = 1;
    s.spacerPads = g.heights;
    return s;
}

// Gives an empty list for a null group and leaves out null entries and bars marked removed. The
// list holds shared pointers of its own, so the bars stay alive while the caller changes or
// re-places them.
std::vector<std::shared_ptr<RebarData>> liveBarsOf(const RebarBatch* group)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (!group)
        return out;
    for (const auto& bar : group->copyRebarList(false))
        if (bar && !bar->removed)
            out.push_back(bar);
    return out;
}

// Mostly raises step flags for a later regeneration and never clears one, so steps already pending
// survive. Custom stiffener radii, bar avoidance, the re-placing of bars and the outline layers
// are handled at once, which is why the new settings must already be in force when this runs.
void setPanelFlags(subPlate& p, const SettingChangeGroups& g, const plateSetting& next, float oldSubPanelLength)
{
    RegenerationFlags& f = p.steps;
    const auto trussSteps = [&f] { f.trussesDirty = f.trussGapBarsDirty = f.edgeGeometryDirty = 1; };
    // A two-way truss change touches only panels that are full width for the new or the old
    // sub-panel length. Testing the old length as well catches the panels that have just stopped
    // being full width. After a truss layout change the test is needless, as every panel gets the
    // same steps.
    if (g.trussLayout)
        trussSteps();
    else if (g.twoWayTruss && (p.isFullWidth(next.subPanelLength) || p.isFullWidth(oldSubPanelLength)))
        trussSteps();
    if (g.layering)
        f.barHeightsDirty = 1;
    if (g.openings)
        f.openingBarsDirty = f.edgeGeometryDirty = p.needsRefresh = 1;
    if (g.regionBars)
        f.regionBarsDirty = f.edgeGeometryDirty = p.needsRefresh = 1;
    if (g.customStiffeners) {
        // The radius is stored in each bar, so the existing bars have to be given the new value
        // one by one and marked for rebuilding.
        for (const auto& bar : liveBarsOf(p.regionBars)) {
            bar->assignRadius(next.customStiffenerRadius);
            bar->rebuildPending = true;
        }
        f.barHeightsDirty = 1;
    }
    if (g.xBars)
        f.xBarsDirty = f.barsUnderTrussDirty = f.edgeGeometryDirty = p.needsRefresh = 1;
    if (g.zBars)
        f.zBarsDirty = f.edgeGeometryDirty = p.needsRefresh = 1;
    if (g.barAvoidance)
        p.updateBottomBarGroups(0, 0, 0, 0, true);
    if (g.trussLength || g.trussAvoidance)
        f.trussesDirty = f.trussGapBarsDirty = f.edgeGeometryDirty = f.liftingBarsDirty = 1;
    // Each bar is placed again at the offset it already has, so it keeps its position while its
    // line is worked out anew. The third argument is true for the rzBars group and false for the
    // rxBars group.
    if (g.diameters || g.cableMove) {
        for (const auto& bar : liveBarsOf(p.rzBars))
            p.placeBarLine(bar, bar->offset, true, true, nullptr);
        for (const auto& bar : liveBarsOf(p.rxBars))
            p.placeBarLine(bar, bar->offset, false, true, nullptr);
        f.dimensionsDirty = p.needsRefresh = 1;
        p.markRenderDataDirty();
        queueObjectUpdate(p);
        // A change of diameters alone does not flag the edge geometry in this branch. rounding is
        // tested both here and in the else branch, so it takes effect with or without a change of
        // diameters or cable move.
        if (g.cableMove || g.rounding)
            f.edgeGeometryDirty = p.needsRefresh = 1;
    } else if (g.rounding) {
        f.edgeGeometryDirty = p.needsRefresh = 1;
    }
    if (g.removal)
        f.trussGapBarsDirty = f.barsUnderTrussDirty = f.edgeGeometryDirty = p.needsRefresh = 1;
    if (g.chamfers)
        p.updateOutlineLayers(true);
    if (g.liftingPoints || g.handRings)
        f.liftingBarsDirty = 1;
    if (g.columnBars)
        f.columnBarsDirty = f.edgeGeometryDirty = p.needsRefresh = 1;
    if (g.barEnds)
        f.barHeightsDirty = 1;
    if (g.heights)
        f.spacerPadsDirty = f.barHeightsDirty = 1;
    if (g.extraRing)
        f.liftPointBarsDirty = 1;
    // Raised for each panel that gets here, even when no step above applied to it, as with a
    // two-way truss change on a panel that is not full width.
    f.userEdited = 1;
}

// The panel sizes a region not yet split into panels takes from a settings change: each value
// the setter's range accepts and that differs by more than half a millimetre.
bool takePanelSizes(plateSetting& into, const plateSetting& from)
{
    // The setter call stands left of || on purpose: written as any || setter, the first accepted
    // value would short-circuit the rest and the later sizes would never be taken over.
    bool any = false;
    any = into.setMinPanelLength(from.minPanelLength) || any;
    any = into.setMaxPanelLength(from.maxPanelLength) || any;
    any = into.setMinPanelWidth(from.minPanelWidth) || any;
    any = into.setMaxPanelWidthClose(from.maxPanelWidthClose) || any;
    any = into.setMaxPanelWidthLaterPour(from.maxPanelWidthLaterPour) || any;
    return any;
}

#undef KVTA_CHANGED

}  // namespace

// The strips as the panels now lie (PlateSplitEdit.cpp).
std::vector<PanelGroup> plateStripsFromPanels(const Plate& region);

// Returns true when the caller has to lay the region out again, and false for a null or unchanged
// record and for changes dealt with here. The branches are tried in order and the first match
// returns, so their order is a ranking: slab type, pipe trusses, prestress, joint widths, new
// split, truss direction, then everything else. The whole new record is put in force whichever
// branch is taken.
bool Plate::applySetting(const std::shared_ptr<plateSetting>& setting, UndoBase*& group)
{
    if (!setting)
        return false;
    const std::shared_ptr<plateSetting> oldRecord = effectivePlateSetting();
    // A copy by value, because the record behind oldRecord may be written to or replaced below
    // while the old values are still needed for comparing.
    const plateSetting old = *oldRecord;
    const plateSetting& next = *setting;
    const std::shared_ptr<Plate> self = std::static_pointer_cast<Plate>(shared_from_this());

    if (!splitIntoPanels) {
        // The sizes go into the record in force, which the floor or the project may share with
        // other regions: the change is recorded in the caller's group and named on the console.
        plateSetting changed = old;
        // changed starts as a copy of the old settings, so only the accepted sizes can differ in
        // it. The undo record is made before the assignment, while its getter still returns the
        // old values, and the captured pointer keeps the settings record alive.
        if (takePanelSizes(changed, next)) {
            const std::shared_ptr<plateSetting> target = oldRecord;
            addToSettingGroup(group, ModifyUndo2<plateSetting>::make([target] { return *target; },
                                                                      [target](const plateSetting& v) { *target = v; },
                                                                      plateSetting()));
            *target = changed;
            const char* owner = ownSetting == target ? "本楼板区域" : "楼层或项目";
            consolePrint(std::string("板尺寸设置已写入") + owner + "的板设置", kConsoleHint, kConsoleBlack);
        }
        // Any other change becomes the region's own settings, and the caller lays the region out
        // with them.
        if (*effectivePlateSetting() == next)
            return false;
        // When the sizes just written were the whole difference, the comparison above has already
        // returned false, so the region gets no settings of its own for them.
        recordUndo(self, group, PanelUndoScope{.regionSetting = 1});
        setOwnSetting(next);
        for (subPlate* p : panels())
            p->markRenderDataDirty();
        return true;
    }
    if (old == next)
        return false;

    // The function itself goes into the group, since the grouping of regions depends on the
    // settings that an undo puts back. It is added ahead of the branches, so each of them has it.
    addToSettingGroup(group, FillValueUndo2::create(markObjectSettingsChanged, false));

#define KVTA_CHANGED(field) (old.field != next.field)
    const bool jointWidths = KVTA_CHANGED(laterPourWidthMin) || KVTA_CHANGED(laterPourWidthMax) ||
                             KVTA_CHANGED(closeGapMin) || KVTA_CHANGED(closeGapMax);
    const bool resplit = KVTA_CHANGED(jointMode) || KVTA_CHANGED(productionWidthIndent);
    const float oldSubPanelLength = old.subPanelLength;
    const std::vector<subPlate*> list = panels();

    // For slab type 2 a new joint width is treated like a change of type: the preset is applied
    // again and a layout requested, so the re-spacing of strips further down never sees that type.
    if (KVTA_CHANGED(slabType) || (jointWidths && old.slabType == 2)) {
        recordUndo(self, group, PanelUndoScope{.regionSetting = 1});
        setOwnSetting(next);
        markObjectSettingsChanged();
        for (subPlate* p : list) {
            p->applySlabTypePreset(next.slabType);
            p->regenerateRequested = 1;
        }
        return true;
    }
    // trussSpecName counts only for slab type 1. The type is the same in both records here, as a
    // changed one has returned above.
    if (KVTA_CHANGED(pipeTrussAlongShortSide) || KVTA_CHANGED(integralTrussLength) ||
        KVTA_CHANGED(pipeTrussMarginNeg) || KVTA_CHANGED(pipeTrussMarginPos) || KVTA_CHANGED(pipeTrussWaveLength) ||
        KVTA_CHANGED(pipeWallThickness) || KVTA_CHANGED(pipeTrussEmbedDepth) ||
        (next.slabType == 1 && KVTA_CHANGED(trussSpecName))) {
        recordUndo(self, group,
                   PanelUndoScope{.trusses = 1, .zBottomBars = 1, .finishPass = 1, .liftingDirty = 1,
                                  .trussLiftPoints = 1, .regionSetting = 1});
        setOwnSetting(next);
        for (subPlate* p : list) {
            // The flag has flipped, so each panel is turned by 90 degrees without checking its
            // shape, unlike the trussAlongShortEdge branch below.
            if (KVTA_CHANGED(pipeTrussAlongShortSide)) {
                p->turnWalkingDirection90();
                p->regenerateRequested = 1;
                markObjectSettingsChanged();
            }
            RegenerationFlags& f = p->steps;
            f.trussesDirty = f.trussGapBarsDirty = f.barsUnderTrussDirty = f.barHeightsDirty = 1;
            f.xBarsDirty = f.zBarsDirty = f.edgeGeometryDirty = f.liftingBarsDirty = 1;
            p->needsRefresh = 1;
        }
        markChildrenDirty();
        return false;
    }
    if (KVTA_CHANGED(prestressByCount) || KVTA_CHANGED(prestressBarDiameter) || KVTA_CHANGED(prestressBarSpacing) ||
        KVTA_CHANGED(prestressBarMargin) || KVTA_CHANGED(prestressBarCount) || KVTA_CHANGED(prestressExtendToBase) ||
        KVTA_CHANGED(prestressBarExtension) || KVTA_CHANGED(crossBarDiameter) || KVTA_CHANGED(crossBarExtension) ||
        KVTA_CHANGED(crossBarSpacing1) || KVTA_CHANGED(crossBarSpacing2) || KVTA_CHANGED(crossBarSpacing3) ||
        KVTA_CHANGED(crossBarSpacing4) || KVTA_CHANGED(bentBarRadius) || KVTA_CHANGED(barInEveryTrough)) {
        recordUndo(self, group,
                   PanelUndoScope{.xBottomBars = 1, .zBottomBars = 1, .finishPass = 1, .regionSetting = 1});
        setOwnSetting(next);
        // applyPrestressValues is passed no values, so the new settings are put in force before
        // the loop. This is the only branch that raises xBarsInitial and zBarsInitial along with
        // the dirty flags.
        for (subPlate* p : list) {
            p->applyPrestressValues();
            RegenerationFlags& f = p->steps;
            f.xBarsDirty = f.xBarsInitial = f.zBarsDirty = f.zBarsInitial = 1;
            f.barsUnderTrussDirty = f.barHeightsDirty = f.diametersDirty = f.edgeGeometryDirty = 1;
            p->needsRefresh = 1;
        }
        markChildrenDirty();
        return false;
    }
    if (jointWidths) {
        // Counts the panels over all strips; groups with counts 2 and 1 give 3. With one panel or
        // none there is no joint to re-space, and only the settings are stored.
        int32_t n = 0;
        if (splitData)
            for (const PanelGroup& g : splitData->panelGroups)
                n += g.count;
        if (n > 1) {
            // The new joint width is the smaller limit of the pair that the joint mode uses, in
            // whichever order the two were entered: limits of 0.3 and 0.2 give 0.2.
            const float S = old.jointMode == 1 ? std::min(next.laterPourWidthMin, next.laterPourWidthMax)
                                               : std::min(next.closeGapMin, next.closeGapMax);
            std::vector<PanelGroup> entries = plateStripsFromPanels(*this);
            bool needed = false;
            // If only the limits of the other joint mode changed, the joints may already equal S;
            // the strips are then left alone and the settings merely stored.
            for (const PanelGroup& e : entries)
                needed = needed || std::fabs(e.joint - S) > 0.0001f;
            if (needed) {
                UndoBase* own = nullptr;
                if (clearSelectionHook)
                    clearSelectionHook(own);
                recordStateUndo(own);
                setOwnSetting(next);
                // The strips take up the change of the joints so that the overall width stays the
                // same. With three entries and joints going from 0.04 to 0.05, d is 0.01 and the
                // widths shrink by 0.005, 0.01 and 0.005: 0.02 in all, which is what the two
                // joints between them gain.
                for (size_t i = 0; i < entries.size(); ++i) {
                    PanelGroup& e = entries[i];
                    const float d = S - e.joint;
                    e.width -= i == 0 || i + 1 == entries.size() ? d / 2 : d;
                    e.joint = S;
                    // Must follow the new width and joint, so that the key matches the values
                    // stored with it.
                    e.updateSizeKey();
                }
                // splitData cannot be null here, because n stays 0 without it. entries is moved
                // from and must not be read afterwards.
                splitData->panelGroups = std::move(entries);
                relayout(splitData);
                refreshSelection();
                markChildrenDirty();
                return false;
            }
        }
        recordUndo(self, group, PanelUndoScope{.regionSetting = 1});
        setOwnSetting(next);
        return false;
    }
    if (resplit) {
        recordUndo(self, group, PanelUndoScope{.regionSetting = 1});
        setOwnSetting(next);
        markObjectSettingsChanged();
        for (subPlate* p : list)
            p->regenerateRequested = 1;
        return true;
    }
    if (list.empty()) {
        // No panel to rebuild: the region keeps the new settings (recorded) and the caller lays
        // it out with them.
        recordUndo(self, group, PanelUndoScope{.regionSetting = 1});
        setOwnSetting(next);
        return true;
    }
    if (KVTA_CHANGED(trussAlongShortEdge)) {
        recordUndo(self, group, PanelUndoScope{.regionSetting = 1});
        setOwnSetting(next);
        // Recorded per panel and only for those that are turned, because turning a panel affects
        // all its bars and its outline; the region's own record above covers just the settings.
        const PanelUndoScope everyGroup{.trusses = 1, .xBottomBars = 1, .zBottomBars = 1, .openingBars = 1,
                                        .outline = 1, .finishPass = 1, .refresh = 1, .liftingDirty = 1,
                                        .trussLiftPoints = 1, .liftingBars = 1, .ccBars = 1,
                                        .edgeStiffenerBars = 1, .liftPointBars = 1, .regionBars = 1};
        for (subPlate* p : list) {
            bool fits;
            // The trusses should now run along the long side, so the panel fits if its outline is
            // longer in x than in z by more than 0.0001. An outline of 3.6 by 2.4 fits and is
            // skipped; one of 2.4 by 2.4 does not and is turned.
            if (!next.trussAlongShortEdge) {
                float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
                for (const auto& line : p->activeOutline().lines)
                    for (const auto& v : line.vertices)
                        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
                fits = (x1 - x0) - (z1 - z0) > 0.0001f;
            } else {
                fits = p->xAxisAlongShortSide();
            }
            if (fits)
                continue;
            // The undo callbacks hold this shared pointer, so the panel lives as long as the
            // records that refer to it.
            const std::shared_ptr<subPlate> held = std::static_pointer_cast<subPlate>(p->shared_from_this());
            addToSettingGroup(group, FillValueUndo2::create([held] { held->markRenderDataDirty(); }, false));
            addToSettingGroup(group, ModifyUndo2<VORN::Quaternion>::create(
                                         [held] { return held->getOrientation(); },
                                         [held](const VORN::Quaternion& q) { held->setOrientation(q, true); },
                                         VORN::Quaternion::IDENTITY, nullptr, false));
            // The orientation and the panel's state are both recorded before the turn; afterwards
            // the old values would be gone.
            p->recordStateUndo(group, everyGroup);
            p->turnWalkingDirection90();
            p->regenerateRequested = 1;
        }
        markObjectSettingsChanged();
        return false;
    }
#undef KVTA_CHANGED

    const SettingChangeGroups g = changeGroups(old, next, list);
    // Recording comes before setOwnSetting so that the old settings are the ones saved. The steps
    // after it rely on the new settings being in force.
    recordUndo(self, group, scopeOf(g));
    setOwnSetting(next);
    if (old.bentBar16 != next.bentBar16)
        updateElevation();
    if (g.thickness)
        applyThickness(false, true);
    if (g.topping)
        applyThickness(true, false);
    // A change of thickness or topping alone is finished by applyThickness, so the panels get no
    // step flags here.
    if (g.beyondThickness())
        for (subPlate* p : list)
            setPanelFlags(*p, g, next, oldSubPanelLength);
    markChildrenDirty();
    markObjectSettingsChanged();
    // Each panel is asked to regenerate, including those without a flagged step. The result is
    // still false, because the existing layout is kept.
    for (subPlate* p : list)
        p->regenerateRequested = 1;
    return false;
}

}  // namespace zel
