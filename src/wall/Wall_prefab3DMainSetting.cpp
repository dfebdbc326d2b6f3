// Applying a changed main settings record to a wall: the record is compared group by group with
// the wall's own, and only what the changed groups affect is rebuilt, either by marking the
// regeneration steps (light) or by laying the wall out again at once (full), with undo.
#include <algorithm>
#include <cmath>
#include <functional>

#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallLiveParts.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_link_base.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

using MS = subwall_mainSetting;

bool mainSettingFloatsDiffer(const MS& a, const MS& b, std::initializer_list<float MS::*> fields)
{
    for (float MS::*f : fields)
        if (std::fabs(a.*f - b.*f) > 1e-4f)
            return true;
    return false;
}

// Bytes are compared exactly, with no reduction to on or off, so a switch going from 1 to 2 counts
// as a change although both values are non-zero.
bool mainSettingBytesDiffer(const MS& a, const MS& b, std::initializer_list<uint8_t MS::*> fields)
{
    for (uint8_t MS::*f : fields)
        if (a.*f != b.*f)
            return true;
    return false;
}

bool mainSettingIntsDiffer(const MS& a, const MS& b, std::initializer_list<int32_t MS::*> fields)
{
    for (int32_t MS::*f : fields)
        if (a.*f != b.*f)
            return true;
    return false;
}

// Which field groups of the record differ between the wall's record (o) and the new one (n).
struct MainSettingChanges {
    // Each flag stands for one group of fields. The first six (width, layout, type, uniform,
    // truss, pockets) force the full application; the rest can be handled by the light one when
    // none of those six is set. Groups may share fields, so one edit can raise several flags.
    bool width, layout, type, uniform, truss, pockets, barBending, outsideHeight, beamFree, outsidePanel, presence,
        plateSwitches, outsideWidth, warmWidth, plateSizes, bulge, sideSpaces, warmLengths, topFloor, upperJoint,
        leafTop, bottomJoint, keyPoint, cover, beamHeights, lifting, piercings, braces, connectors, limiter,
        keyHoleSwitches, keyHoleSizes, linkBolts, lastFloat;
    // Grades, seismic class and the weight-reduction values: in none of the groups above, yet the
    // bars' anchorage lengths and the blocks follow them.
    bool materials;
};

// Each group is worked out on its own from the old and the new record, so this has to run before
// the wall's record is overwritten. A field added to the record must also be listed in a group
// here: a change in an unlisted field still reaches the wall's record, but the light way then sets
// no more than the general refresh flags for it.
MainSettingChanges compareMainSettings(const MS& o, const MS& n)
{
    MainSettingChanges c{};
    c.width = mainSettingFloatsDiffer(o, n, {&MS::mainComponentWidth});
    c.layout = mainSettingFloatsDiffer(o, n, {&MS::endPoinComponentMinLength, &MS::mergeEdgeEndpointThreshold}) ||
               mainSettingBytesDiffer(o, n, {&MS::mergeEdgeEndpoint});
    c.type = o.wallPrefabType != n.wallPrefabType;
    c.uniform = mainSettingBytesDiffer(o, n, {&MS::uniformWindowHeight});
    // outSidePanelHeightDifference is listed here as well as in outsideHeight below. Changing it
    // from 0.02 to 0.03 therefore sets both flags, and the one set here sends the change down the
    // full way.
    c.truss = mainSettingFloatsDiffer(o, n,
                                      {&MS::walkDisLeftRight, &MS::walkSpan, &MS::walkingDisTop, &MS::walkingDisBottom,
                                       &MS::walkingWidth, &MS::walkingDiameterTop, &MS::walkingDiameterSide,
                                       &MS::walkingDiameterBottom, &MS::outSidePanelHeightDifference});
    c.pockets = mainSettingFloatsDiffer(o, n,
                                        {&MS::cMKRadius, &MS::cMKDisToLR, &MS::cMKSpanX, &MS::cMKMidLeftSpan,
                                         &MS::cMKDisToTop, &MS::cMKDisToBottom, &MS::cMKSpanY});
    c.barBending = mainSettingFloatsDiffer(o, n, {&MS::intersectEnhanceLen}) ||
                   mainSettingBytesDiffer(o, n, {&MS::intersecteRebarBend, &MS::intersecteAddEnhance});
    c.outsideHeight = mainSettingFloatsDiffer(o, n, {&MS::outSidePanelHeightDifference});
    c.beamFree = mainSettingBytesDiffer(o, n, {&MS::createBeamWhenNoWindow});
    c.outsidePanel = mainSettingFloatsDiffer(o, n, {&MS::outsidePanelThickness});
    c.presence = mainSettingBytesDiffer(o, n, {&MS::haveOutsideComponent, &MS::haveWarmComponent});
    c.plateSwitches = o.haveWindowPlate != n.haveWindowPlate || o.sideSwitches != n.sideSwitches;
    // The leaf widths are tested against the new record's switches: a width edited while its leaf
    // is switched off raises nothing. Switching the leaf on later is caught by presence instead.
    c.outsideWidth = n.haveOutsideComponent && mainSettingFloatsDiffer(o, n, {&MS::outsideComponentWidth});
    c.warmWidth = n.haveWarmComponent && mainSettingFloatsDiffer(o, n, {&MS::warmComponentWidth});
    c.plateSizes = mainSettingFloatsDiffer(o, n,
                                           {&MS::windowPlateEndLen, &MS::windowPlateHeight_bottom,
                                            &MS::windowPlateHeight_top, &MS::windowPlateWidth_left,
                                            &MS::windowPlateWidth_right});
    c.bulge = mainSettingFloatsDiffer(o, n, {&MS::windowPlateBulgWidth});
    c.sideSpaces = mainSettingFloatsDiffer(o, n,
                                           {&MS::warmComponentLength_left, &MS::warmComponentLength_right,
                                            &MS::outSideCompentHalfSpace_left, &MS::outSideCompentHalfSpace_right,
                                            &MS::warmCompentHalfSpace_left, &MS::warmCompentHalfSpace_right});
    // These two lengths are also part of sideSpaces. They get a flag of their own because the
    // insulation part is marked on warmLengths, while the outer leaf is marked on the wider
    // sideSpaces.
    c.warmLengths = mainSettingFloatsDiffer(o, n, {&MS::warmComponentLength_left, &MS::warmComponentLength_right});
    c.topFloor = mainSettingBytesDiffer(o, n, {&MS::isTopFloorWall, &MS::skipBend}) ||
                 mainSettingIntsDiffer(o, n, {&MS::topFloorWall_RbMsk, &MS::topWallDirctionAnchorType}) ||
                 mainSettingFloatsDiffer(o, n, {&MS::rTopWallDirctionAnchorLen, &MS::aTopWallDirctionAnchorLen});
    c.upperJoint = mainSettingFloatsDiffer(o, n, {&MS::onsiteHeight_upper_main});
    c.leafTop = mainSettingFloatsDiffer(o, n, {&MS::onsiteHeight_upper_outside});
    c.bottomJoint = mainSettingFloatsDiffer(o, n, {&MS::onsiteHeight_bottom_main});
    c.keyPoint = mainSettingFloatsDiffer(o, n, {&MS::outSideWall_mKeyPointHeight});
    c.cover = mainSettingFloatsDiffer(o, n, {&MS::protection_Layer_Thickness});
    c.beamHeights = mainSettingFloatsDiffer(o, n, {&MS::beamComponmentMinHeight, &MS::beamComponmentMaxHeight});
    c.lifting = mainSettingFloatsDiffer(o, n,
                                        {&MS::hoistingMargin, &MS::hoistingMarginLeft, &MS::hoistingMarginRight,
                                         &MS::hoistingMarginLeftPercent, &MS::hoistingMarginRightPercent,
                                         &MS::auxiliaryRadius}) ||
                mainSettingBytesDiffer(o, n, {&MS::createHoisting, &MS::hoistingPosPercent, &MS::setHoistingMargin}) ||
                mainSettingIntsDiffer(o, n, {&MS::hoistingCount, &MS::wall_Hoisting_Type}) ||
                o.ringTypeName != n.ringTypeName;
    // Radius, margins and spacings sit in one group with the four side switches, so an edited
    // radius marks the piercing step even when all four switches are off.
    c.piercings = mainSettingFloatsDiffer(o, n,
                                          {&MS::pierceRadius, &MS::pierceMarginWallTop, &MS::pierceMarginWallBottom,
                                           &MS::pierceMarginWallGap, &MS::pierceMarginWallSpacing,
                                           &MS::pierceMarginWallSpacingY}) ||
                  mainSettingBytesDiffer(o, n,
                                         {&MS::createPierce_left, &MS::createPierce_right, &MS::createPierce_top,
                                          &MS::createPierce_bottom});
    c.braces = mainSettingFloatsDiffer(o, n,
                                       {&MS::bracePartMargin_left, &MS::bracePartMargin_right,
                                        &MS::bracePartMargin_bottom, &MS::bracePartSpacing, &MS::bracePartDepth,
                                        &MS::bracePartRadius}) ||
               mainSettingIntsDiffer(o, n, {&MS::bracePartCount_x, &MS::bracePartCount_y}) ||
               mainSettingBytesDiffer(o, n, {&MS::createBracePart});
    c.connectors = mainSettingFloatsDiffer(o, n, {&MS::conPartMargin_x, &MS::conPartMargin_y, &MS::conPartSpacing}) ||
                   mainSettingBytesDiffer(o, n, {&MS::createConPart});
    c.limiter = mainSettingBytesDiffer(o, n, {&MS::createPositionLimter});
    c.keyHoleSwitches = mainSettingBytesDiffer(o, n,
                                               {&MS::createKeyHole_left, &MS::createKeyHole_right,
                                                &MS::createKeyHole_Top, &MS::createSideKeyHole_OnlyInBeamHeight,
                                                &MS::createSideKeyHole_FullyHeight});
    c.keyHoleSizes = mainSettingFloatsDiffer(
        o, n,
        {&MS::keyHoleMargin_bottom, &MS::keyHoleMargin_top, &MS::keyHoleMargin_left, &MS::keyHole_space,
         &MS::keyHole_size_y, &MS::keyHole_depth, &MS::keyHole_EdgeAngle, &MS::fullHeightKeyHoleMargin_bottom,
         &MS::fullHeightKeyHoleMargin_top, &MS::topKeyHoleMargin_left, &MS::topKeyHoleMargin_right,
         &MS::topKeyHoleMargin_front, &MS::topKeyHole_space, &MS::topKeyHole_size_x, &MS::topKeyHole_depth,
         &MS::topKeyHole_EdgeAngle});
    c.linkBolts = mainSettingBytesDiffer(o, n, {&MS::createLinkBolt_left, &MS::createLinkBolt_right}) ||
                  mainSettingFloatsDiffer(o, n,
                                          {&MS::leftLinkBolt_Radius, &MS::leftLinkBolt_Length,
                                           &MS::leftLinkBolt_MarginTop, &MS::leftLinkBolt_MarginBottom,
                                           &MS::leftLinkBolt_Space, &MS::leftLinkBolt_InsideCon,
                                           &MS::rightLinkBolt_Radius, &MS::rightLinkBolt_Length,
                                           &MS::rightLinkBolt_MarginTop, &MS::rightLinkBolt_MarginBottom,
                                           &MS::rightLinkBolt_Space, &MS::rightLinkBolt_InsideCon});
    c.lastFloat = mainSettingFloatsDiffer(o, n, {&MS::extendLengthAtWelding});
    c.materials = mainSettingIntsDiffer(o, n, {&MS::rebar_Intensity, &MS::anti_Earthquake_Level,
                                               &MS::concrete_Intensity, &MS::weightVerticalCount_max}) ||
                  mainSettingFloatsDiffer(o, n,
                                          {&MS::weightReduceUpSpace, &MS::weightReduceBottomSpace,
                                           &MS::weightReduceLeftSpace, &MS::weightReduceDisEachpiece,
                                           &MS::weightReduceDisEachpiece_Vertical});
    return c;
}

// With all 32 bits set, the mask selects whatever kind bit a part carries, so it needs no change
// when a kind is added.
constexpr uint32_t kEveryPartKind = 0xFFFFFFFFu;

}  // namespace

// ---- Small marking helpers ------------------------------------------------------------------------

void Wall_prefab3D::markMergedDirty()
{
    // The step flags are set even when there is no merged part, so the steps stay requested; the
    // part itself is marked when it exists.
    regenFlags[6] = regenFlags[7] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
}

void Wall_prefab3D::markKeyHolesDirty()
{
    // Key holes have a step of their own, flag 8, yet they also mark the merged part's render
    // data, without asking for its steps 6 and 7.
    regenFlags[8] = 1;
    if (mergedPart)
        mergedPart->markRenderDataDirty();
}

void Wall_prefab3D::markAllPartsDirty()
{
    // This touches render data and leaves the bars alone; callers that need the bars rebuilt mark
    // them separately with markBarsDirty.
    forEachSubWall([](subwall_base& part) { part.markRenderDataDirty(); }, kEveryPartKind);
}

// Builds the undo record for the settings from a getter that reads the wall's present record, a
// setter that applies a stored one, and a copy of the record as it is now. It must be called
// before the record is replaced, or the copy would already hold the new values. With a null group
// the new record becomes the group; otherwise it is added as a child of the existing one.
UndoBase* Wall_prefab3D::makeMainSettingUndo(UndoBase*& group)
{
    // The lambdas hold this shared pointer, so the wall stays alive as long as the undo record
    // does. The wall must itself be owned by a shared_ptr for shared_from_this to work.
    auto self = std::static_pointer_cast<Wall_prefab3D>(shared_from_this());
    subwall_mainSetting before = *mainSetting;
    // The copy carries the same neutral dirtyIndex that replaceRecord gives the wall's record, so
    // a restored record does not bring back an old index.
    before.dirtyIndex = -1;
    UndoBase* record = ModifyUndo2<subwall_mainSetting>::make(
        [self] { return *self->mainSetting; },
        [self](const subwall_mainSetting& value) {
            // Undo and redo go through the same applying code as an edit, but with recording off.
            // Otherwise undoing would itself create new undo records. The null group is just a
            // placeholder, since the group is used only when recording.
            UndoBase* none = nullptr;
            self->applyMainSetting(value, none, false);
        },
        before);
    if (!group)
        return group = pushIfAsked(record, true);
    group->addChild(record);
    return record;
}

// ---- Applying ---------------------------------------------------------------------------------------

void Wall_prefab3D::applyMainSetting(const subwall_mainSetting& value, UndoBase*& group, bool recordUndo)
{
    // A wall without a record gets a default one first, so the comparison below has a left side,
    // and undo leads back to those defaults.
    if (!mainSetting)
        mainSetting = std::make_shared<subwall_mainSetting>();
    // An identical record leaves without an undo entry or a refresh, so confirming unchanged
    // settings costs nothing.
    if (mainSetting->equals(value))
        return;
    const MainSettingChanges c = compareMainSettings(*mainSetting, value);
    const bool hasWindow = std::any_of(segments.begin(), segments.end(),
                                       [](const auto& segment) { return isAboveFirstPoint(*segment); });
    // This looks at the new record. When an edit switches the last plate off, it is false, so the
    // plate sizes no longer force a rebuild, while plateSwitches still reports the switch itself.
    const bool anyPlateOn =
        std::any_of(value.haveWindowPlate.begin(), value.haveWindowPlate.end(), [](uint8_t v) { return v != 0; }) ||
        std::any_of(value.sideSwitches.begin(), value.sideSwitches.end(), [](uint8_t v) { return v != 0; });
    // The record is replaced in place: every part reads the wall's record through the wall.
    const auto replaceRecord = [this, &value] {
        *mainSetting = value;
        mainSetting->dirtyIndex = -1;
    };
    const auto rebuildKinds = [this](uint32_t mask) {
        forEachSubWall([](subwall_base& part) { part.markBarsDirty(); }, mask);
    };

    // This flag never comes without truss, so the light branch is skipped and the full application
    // follows. The marks set here add the endpoints and the merged part to the flats, which the
    // truss flag rebuilds further down.
    if (c.outsideHeight) {
        if (mergedPart)
            mergedPart->markRenderDataDirty();
        forEachSubWall(
            [](subwall_base& part) {
                part.markRenderDataDirty();
                part.markBarsDirty();
            },
            uint32_t(subwall_base::kFlat | subwall_base::kEndpoint));
    }

    // One of these six groups is enough to leave the light way. A changed cover alone stays light;
    // the same cover change together with a new width goes the full way.
    const bool light = !(c.width || c.layout || c.type || c.uniform || c.truss || c.pockets);
    if (light) {
        if (c.barBending) {
            // The state of each flat is recorded before its bars are marked, and before the record
            // is replaced, so undo finds the state that belongs to the old settings.
            const std::vector<subwall_base*> flats = subWallsOfKind(subwall_base::kFlat);
            if (recordUndo)
                for (subwall_base* part : flats)
                    part->recordStateUndo(group);
            for (subwall_base* part : flats)
                part->markBarsDirty();
        }
        const bool geometry = (hasWindow && c.plateSwitches) || c.sideSpaces || c.warmLengths || c.upperJoint ||
                              c.leafTop || c.bottomJoint;
        // Plate sizes matter to the layout only where there is an opening and at least one plate
        // is on; without either, new sizes are just stored.
        const bool rebuildParts =
            geometry || (hasWindow && anyPlateOn && c.plateSizes) || c.outsideWidth || c.warmWidth;
        // Placing the parts again lowers an opening's head that the coupling beam now reaches
        // into, and may drop parts left too small: the layout is recorded first, so that undo
        // gives the openings and parts back as they were, not only the record.
        const bool placesParts =
            rebuildParts || c.presence || c.beamFree || (hasWindow && (c.beamHeights || c.plateSwitches));
        if (recordUndo && placesParts)
            recordChangeUndo(group, uint64_t(1) << 11);
        // This has to stay ahead of replaceRecord, because the undo record copies the wall's
        // current settings.
        if (recordUndo)
            makeMainSettingUndo(group);
        const bool platesDirty = hasWindow && anyPlateOn && (c.bulge || c.presence || c.outsideWidth || c.warmWidth);
        replaceRecord();
        // From here on the new values are read through the wall's own record. The flags in c still
        // describe the difference from the old one, which is gone by now.
        const subwall_mainSetting& m = *mainSetting;
        if (hasWindow && c.beamHeights)
            layoutWallParts();
        // Each step is marked by its own group and by the joint heights it is tied to. For
        // example, a change of onsiteHeight_upper_main alone marks steps 1, 2, 3 and 5 here, but
        // not 4 or 9; a change of onsiteHeight_bottom_main alone marks 2, 3, 4 and 5, but not 1.
        // Step 8 joins in either case when a left, right or top key hole switch is on.
        if (c.lifting || c.upperJoint)
            regenFlags[1] = 1;
        if (c.piercings || c.upperJoint || c.bottomJoint)
            regenFlags[2] = 1;
        if (c.braces || c.bottomJoint || c.upperJoint)
            regenFlags[3] = 1;
        if (c.connectors || c.bottomJoint)
            regenFlags[4] = 1;
        if (c.limiter)
            regenFlags[9] = 1;
        // A changed switch marks the key holes in both directions, so turning the last one off
        // also clears them from the result. Sizes and joint heights count only while the left,
        // right or top switch is on: a new keyHole_depth with those three off is merely stored.
        if (c.keyHoleSwitches ||
            ((m.createKeyHole_left || m.createKeyHole_right || m.createKeyHole_Top) &&
             (c.bottomJoint || c.upperJoint || c.keyHoleSizes)))
            markKeyHolesDirty();
        if (c.linkBolts || c.upperJoint || c.bottomJoint)
            regenFlags[5] = 1;
        if (c.presence) {
            // The leaves follow their switches: made when switched on, removed when switched off.
            if (!m.haveOutsideComponent && outerLeafPart) {
                // The pointer is cleared together with the removal, so the checks further down
                // skip the leaf instead of marking a removed part. This has to happen before the
                // layout below, which then works with the leaves the new record asks for.
                outerLeafPart->setRemoved(true, false, false);
                outerLeafPart = nullptr;
            } else if (m.haveOutsideComponent && !outerLeafPart) {
                // The pointer is tested as well as the switch, because presence is also set when
                // just the other leaf changed; a leaf that already exists is then kept and not
                // made twice. The cast relies on the factory returning the class that belongs to
                // the requested kind.
                outerLeafPart = static_cast<subwall_outside*>(wallPartFactory(subwall_base::kOutside));
            }
            if (!m.haveWarmComponent && insulationPart) {
                insulationPart->setRemoved(true, false, false);
                insulationPart = nullptr;
            } else if (m.haveWarmComponent && !insulationPart) {
                insulationPart = static_cast<subwall_warm*>(wallPartFactory(subwall_base::kWarm));
            }
        }
        // The plates are set before the parts are laid out, so the layout below already runs with
        // the new set.
        if (hasWindow && c.plateSwitches)
            setWindowPlates(m.haveWindowPlate[0], m.haveWindowPlate[1], m.haveWindowPlate[2], m.haveWindowPlate[3]);
        if (rebuildParts || c.presence) {
            layoutWallParts();
            // The flags are raised both before and after the positioning, so they are up while it
            // runs and still up when it is done.
            regenFlags[10] = 1;
            markMergedDirty();
            positionWallParts();
            regenFlags[10] = 1;
            markMergedDirty();
        }
        // Laid out again around the openings as they stand (see the full way below).
        if (c.beamFree)
            layoutSegments(true);
        if (c.cover)
            rebuildKinds(kEveryPartKind);
        if (c.upperJoint && beamPart)
            beamPart->markBarsDirty();
        // This comes after the leaves were made or removed, so a leaf just created is marked and
        // one just removed is skipped through its null pointer.
        if (outerLeafPart && (c.presence || c.outsideWidth || c.sideSpaces || c.leafTop || c.bottomJoint ||
                              c.keyPoint || c.cover))
            outerLeafPart->markRenderDataDirty();
        if (insulationPart &&
            (c.presence || c.warmWidth || c.warmLengths || c.leafTop || c.bottomJoint || c.cover)) {
            insulationPart->markRenderDataDirty();
            // Changed leaf tops and bottom joints have already marked the merged part through the
            // layout above. A cover change causes no layout, so it needs this mark.
            if (mergedPart && (c.leafTop || c.bottomJoint || c.cover))
                mergedPart->markRenderDataDirty();
        }
        if ((hasWindow && c.plateSwitches) || platesDirty) {
            if (mergedPart)
                mergedPart->markRenderDataDirty();
            if (outerLeafPart) {
                outerLeafPart->markRenderDataDirty();
                // The leaf's bars are marked only when plates were switched on or off; a changed
                // bulge or leaf width refreshes just its render data here.
                if (c.plateSwitches)
                    outerLeafPart->markBarsDirty();
            }
            if (insulationPart)
                insulationPart->markRenderDataDirty();
            // Bottom and top plates are found among the segment's parts by their kind, whereas
            // side plates are kept in pairs in sidePlates, hence the two inner loops. With every
            // plate off there is nothing to mark. isLivePart comes first in the condition, so the
            // kind is read only from a part it accepts.
            if (anyPlateOn && hasWindow)
                for (const auto& segment : segments) {
                    for (subwall_base* part : segment->parts)
                        if (isLivePart(part) && (part->kind == subwall_base::kWindowPlateBottom ||
                                                 part->kind == subwall_base::kWindowPlateTop)) {
                            part->markRenderDataDirty();
                            part->markBarsDirty();
                        }
                    for (const auto& [a, b] : segment->sidePlates)
                        for (subwall_base* plate : {a, b})
                            if (isLivePart(plate)) {
                                plate->markRenderDataDirty();
                                plate->markBarsDirty();
                            }
                }
        }
        // A switched leaf reaches all parts only for wall type 1; a new outsidePanelThickness does
        // so for any type. Removed parts can still be among the children, so they are filtered
        // out.
        if ((c.presence && m.wallPrefabType == 1) || c.outsidePanel) {
            for (const auto& child : getChildren())
                if (child && child->getTypeFlag() == subwall_base::kTypeFlag && !child->isRemoved())
                    child->markRenderDataDirty();
            markMergedDirty();
        }
        // The children are cast because not each of them has to be a wall part; the others are
        // passed over.
        if (c.lastFloat)
            for (const auto& child : getChildren())
                if (auto* part = dynamic_cast<subwall_base*>(child.get()); part && !part->isRemoved())
                    part->markBarsDirty();
        if (c.topFloor)
            rebuildKinds(uint32_t(subwall_base::kFlat | subwall_base::kEndpoint));
        // Grades, seismic class and the weight-reduction values change the anchorage lengths of
        // every bar, as the cover does: every part is rebuilt.
        if (c.materials)
            rebuildKinds(kEveryPartKind);
        // These are set for every light application, even when no group was raised, for instance
        // when a float moved by less than the comparison's tolerance.
        regenFlags[0] = 1;
        needsRefresh = 1;
        return;
    }

    // Full application: the layout is recorded as a whole and rebuilt at once.
    if (recordUndo) {
        // Layout and settings go into the same group, so they are undone together, and both are
        // recorded before anything is changed.
        recordChangeUndo(group, uint64_t(1) << 11);
        makeMainSettingUndo(group);
    }
    // The old type must be saved now: replaceRecord overwrites the record in place, and the type
    // branch below needs to know what the wall was before.
    const int32_t oldType = mainSetting->wallPrefabType;
    replaceRecord();
    const subwall_mainSetting& m = *mainSetting;
    // Laid out again around the openings as they stand: uniform heights are made only when the
    // user switches them on, never because another setting changed (which gave every door and
    // window the first window's heights). Undo and redo leave the openings to the layout record.
    if (c.uniform && m.uniformWindowHeight && recordUndo) {
        // The heights are levelled before layoutSegments, so the segments are laid out around the
        // new openings.
        uniformWindowHeights(-1);
        uniformDoorHeights(-1);
    }
    if (c.layout || c.uniform)
        layoutSegments(true);
    // Length and height are passed on unchanged and only the thickness is new: a wall of 3.0 by
    // 2.8 by 0.2 with a new width of 0.25 is resized to 3.0 by 2.8 by 0.25.
    if (c.width)
        resize({size.x, size.y, m.mainComponentWidth});
    if (c.truss || c.pockets)
        rebuildKinds(uint32_t(subwall_base::kFlat));
    if (c.type) {
        const int32_t a = m.wallPrefabType;
        // On a change of type, the settings of the beam, flats, endpoints and links take that
        // type's defaults, replacing values set for the old type. Settings objects may be absent,
        // so each is checked first.
        if (beamPart && beamPart->setting)
            beamPart->setting->applyWallTypeDefaults(a);
        const auto resetBars = [](RebarBatch* batch) {
            if (batch)
                for (const auto& bar : batch->copyRebarList(true))
                    bar->reset(false);
        };
        for (subwall_base* part : subWallsOfKind(subwall_base::kFlat))
            if (auto* flat = dynamic_cast<subwall_flat*>(part)) {
                if (flat->flatSetting)
                    flat->flatSetting->applyWallTypeDefaults(a);
                if (flat->hoopSetting)
                    flat->hoopSetting->applyWallTypeDefaults(a);
                // The bars are reset after the defaults are in place, so whatever is rebuilt from
                // them starts from the new type's settings. The batch list may contain null
                // entries, which resetBars skips.
                std::vector<RebarBatch*> batches;
                flat->collectRebarBatches(batches);
                for (RebarBatch* batch : batches)
                    resetBars(batch);
            }
        for (subwall_base* part : subWallsOfKind(subwall_base::kEndpoint))
            if (auto* member = dynamic_cast<subwall_endpoint*>(part)) {
                if (member->setting)
                    member->setting->applyWallTypeDefaults(a);
                if (member->hoopSetting)
                    member->hoopSetting->applyWallTypeDefaults(a);
                std::vector<RebarBatch*> batches;
                member->collectRebarBatches(batches);
                for (RebarBatch* batch : batches)
                    resetBars(batch);
            }
        for (int32_t kind : {subwall_base::kLinkBottom, subwall_base::kLinkTop})
            for (subwall_base* part : subWallsOfKind(kind))
                if (auto* link = dynamic_cast<subwall_link_base*>(part); link && link->linkSetting)
                    link->linkSetting->applyWallTypeDefaults(a);
        // Types 1 and 2 have their window plates switched off, whatever the new record's plate
        // switches say.
        if (a == 1 || a == 2)
            setWindowPlates(false, false, false, false);
        if (a == 2) {
            uniformWindowHeights(-1);
            uniformDoorHeights(-1);
        }
        // This depends on the type being left, not the one chosen, so a change from 1 to 2 also
        // passes through here.
        if (oldType == 1 || oldType == 2) {
            // Openings laid out for the old type are clamped again; one squeezed to nothing goes.
            for (size_t i = 0; i < segments.size();) {
                WallSegment& segment = *segments[i];
                SegmentOpening* o = segment.firstOpening();
                if (!o) {
                    ++i;
                    continue;
                }
                const Opening clamped = clampOpening({o->x0, o->top, o->x1, o->bottom, 0}, int(i));
                o->x0 = clamped.start;
                o->top = clamped.top;
                o->x1 = clamped.end;
                o->bottom = clamped.bottom;
                // The segment's length has to follow its opening. An opening clamped to start 1.2
                // and end 1.2 gives length 0, which is below 0.001, so the segment goes; an end
                // before the start gives a negative length and is dropped too.
                segment.length = o->x1 - o->x0;
                if (segment.length < 0.001f) {
                    removeSegment(&segment);
                    // Neither segment nor o may be used after the removal, so the loop continues
                    // at once.
                    continue;
                }
                ++i;
            }
        }
        // The layout runs after the clamping, on the segments that are left. The children are
        // walked only afterwards, so parts made by the layout are marked as well.
        layoutSegments(true);
        for (const auto& child : getChildren())
            if (auto* part = dynamic_cast<subwall_base*>(child.get()); part && !part->isRemoved()) {
                part->markRenderDataDirty();
                part->markBarsDirty();
            }
    }
    // Materials changed together with a layout group are covered: the full way rebuilds all.
    raiseFlags({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Unlike the light way, the full way also marks the render data of the wall itself.
    markRenderDataDirty();
    needsRefresh = 1;
}

}  // namespace zel
