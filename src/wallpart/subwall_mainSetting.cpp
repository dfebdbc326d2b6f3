/*
 * Stores the main settings of a wall and handles their archive layouts, comparison, presets and
 * checked edits. save writes one full layout, and load reads it back in the same order, passing
 * over the blocks an older archive lacks. Archives below 290 have another field order and go
 * through loadOldLayout. equals works from two tables of member pointers plus a list of the
 * remaining fields. A new stored field therefore needs a write at the end of save, a read behind a
 * new version test at the end of load, and an entry in the comparison.
 */
#include "wallpart/subwall_mainSetting.h"

#include <algorithm>

#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/SettingsLegacyRecords.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

namespace {

// The name of the library's default lifting record for the hoisting type.
std::string defaultRingName(int32_t hoistingType)
{
    // Type 0 asks the lookup with true, all other types with false. If no record is found the name
    // is empty.
    std::shared_ptr<RingRebarProperty> ring = getDefaultRingRebarProperty(hoistingType == 0);
    return ring ? ring->name : std::string();
}

// Like wallrec::setBounded, with the low end allowed.
bool setWithin(float& field, float value, float low, float high)
{
    // The range test is written in the positive and then negated so that NaN is refused too, as
    // every comparison with NaN is false. A value within 1e-4 of the current one counts as no
    // change: going from 0.2 to 0.20005 returns false and leaves the field as it is.
    if (!(value >= low && value <= high) || near(field, value, 1e-4f))
        return false;
    field = value;
    return true;
}

}  // namespace

subwall_mainSetting::subwall_mainSetting() = default;

void subwall_mainSetting::load(Loader& loader, int32_t version)
{
    // The base part comes first in both layouts, so it is read before the version decides between
    // them.
    LoadableIDObject::load(loader, version);
    if (version < 290) {
        loadOldLayout(loader, version);
        return;
    }
    settingLabel = readText(loader);
    // The reads from here to weightReduceDisEachpiece_Vertical mirror the first float list in
    // save. They are all floats, so a swapped pair would load without an error and only show as
    // wrong dimensions.
    mainComponentWidth = readF(loader);
    outsideComponentWidth = readF(loader);
    warmComponentWidth = readF(loader);
    warmComponentLength_left = readF(loader);
    warmComponentLength_right = readF(loader);
    outSideCompentHalfSpace_left = readF(loader);
    // Below 303 the right space is not taken from the left one. It keeps the value the object had
    // before the call, as do the other fields whose version test fails, unless a line sets them
    // explicitly.
    if (version >= 303)
        outSideCompentHalfSpace_right = readF(loader);
    warmCompentHalfSpace_left = readF(loader);
    warmCompentHalfSpace_right = readF(loader);
    onsiteHeight_upper_main = readF(loader);
    onsiteHeight_upper_outside = readF(loader);
    onsiteHeight_bottom_main = readF(loader);
    keyStepWidth = readF(loader);
    keyInnerWidth = readF(loader);
    outSideWall_mKeyPointHeight = readF(loader);
    windowPlateEndLen = readF(loader);
    windowPlateBulgWidth = readF(loader);
    windowPlateHeight_bottom = readF(loader);
    windowPlateHeight_top = readF(loader);
    windowPlateWidth_left = readF(loader);
    windowPlateWidth_right = readF(loader);
    endPoinComponentMinLength = readF(loader);
    beamComponmentMinHeight = readF(loader);
    beamComponmentMaxHeight = readF(loader);
    minReinforcedLength = readF(loader);
    // The spare values hold their place in the stream. They are also written back and compared, so
    // they survive a load and save.
    spareValue1 = readF(loader);
    spareValue2 = readF(loader);
    spareValue3 = readF(loader);
    protection_Layer_Thickness = readF(loader);
    pierceRadius = readF(loader);
    pierceMarginWallTop = readF(loader);
    pierceMarginWallBottom = readF(loader);
    pierceMarginWallGap = readF(loader);
    pierceMarginWallSpacing = readF(loader);
    hoistingMargin = readF(loader);
    hoistingMarginLeft = readF(loader);
    hoistingMarginRight = readF(loader);
    weightReduceUpSpace = readF(loader);
    weightReduceBottomSpace = readF(loader);
    weightReduceLeftSpace = readF(loader);
    weightReduceDisEachpiece = readF(loader);
    weightReduceDisEachpiece_Vertical = readF(loader);
    rebar_Intensity = readI(loader);
    anti_Earthquake_Level = readI(loader);
    concrete_Intensity = readI(loader);
    wall_Hoisting_Type = readI(loader);
    haveOutsideComponent = readSw(loader);
    haveWarmComponent = readSw(loader);
    // The array size is part of the stored layout: another length would shift every read after
    // this loop.
    for (uint8_t& s : haveWindowPlate)
        s = readSw(loader);
    for (uint8_t& s : sideSwitches)
        s = readSw(loader);
    createHoisting = readSw(loader);
    createPierce_left = readSw(loader);
    // Archives below 320 have one switch for both sides, so the right side starts as a copy of the
    // left. From 320 on, the later read replaces the copy. An archive of version 310 with the left
    // switch on thus gets both.
    createPierce_right = createPierce_left;
    hoistingCount = readI(loader);
    weightVerticalCount_max = readI(loader);
    // From here on the blocks follow in the order of the versions that added them, and that order
    // must match save. An archive of version 300 reads this block and the one for 294, then fails
    // every later test and gets its ring name from the default.
    if (version >= 292) {
        bracePartMargin_left = readF(loader);
        bracePartMargin_right = readF(loader);
        bracePartMargin_bottom = readF(loader);
        bracePartSpacing = readF(loader);
        conPartMargin_x = readF(loader);
        conPartMargin_y = readF(loader);
        conPartSpacing = readF(loader);
        createBracePart = readSw(loader);
        createConPart = readSw(loader);
        bracePartCount_x = readI(loader);
        bracePartCount_y = readI(loader);
    }
    if (version >= 294) {
        keyHoleMargin_bottom = readF(loader);
        keyHoleMargin_top = readF(loader);
        keyHoleMargin_left = readF(loader);
        keyHole_space = readF(loader);
        keyHole_size_y = readF(loader);
        keyHole_depth = readF(loader);
        keyHole_EdgeAngle = readF(loader);
        createKeyHole_left = readSw(loader);
        createKeyHole_right = readSw(loader);
    }
    // Older archives leave the wall type and the panel thickness at their current values.
    if (version >= 306) {
        wallPrefabType = readI(loader);
        outsidePanelThickness = readF(loader);
    }
    if (version >= 308)
        extendLengthAtWelding = readF(loader);
    if (version >= 309) {
        isTopFloorWall = readSw(loader);
        topFloorWall_RbMsk = readI(loader);
    }
    if (version >= 317)
        auxiliarySwitch = readSw(loader);
    // Stored far from the left switch because it was appended later.
    if (version >= 320)
        createPierce_right = readSw(loader);
    if (version >= 366)
        outSidePanelHeightDifference = readF(loader);
    // The top key hole fields start with a switch for the side key holes, so the block cannot be
    // split by subject without breaking the order.
    if (version >= 376) {
        createSideKeyHole_OnlyInBeamHeight = readSw(loader);
        topKeyHoleMargin_left = readF(loader);
        topKeyHoleMargin_right = readF(loader);
        topKeyHoleMargin_front = readF(loader);
        topKeyHole_space = readF(loader);
        topKeyHole_size_x = readF(loader);
        topKeyHole_depth = readF(loader);
        topKeyHole_EdgeAngle = readF(loader);
        createKeyHole_Top = readSw(loader);
    }
    // Both key hole margins, the twelve bolt floats and the three switches form one block. The
    // bolt list runs through all left values before the right ones, as in save.
    if (version >= 378) {
        fullHeightKeyHoleMargin_bottom = readF(loader);
        fullHeightKeyHoleMargin_top = readF(loader);
        for (float* f : {&leftLinkBolt_Radius, &leftLinkBolt_Length, &leftLinkBolt_MarginTop, &leftLinkBolt_MarginBottom,
                         &leftLinkBolt_Space, &leftLinkBolt_InsideCon, &rightLinkBolt_Radius, &rightLinkBolt_Length,
                         &rightLinkBolt_MarginTop, &rightLinkBolt_MarginBottom, &rightLinkBolt_Space,
                         &rightLinkBolt_InsideCon})
            *f = readF(loader);
        createSideKeyHole_FullyHeight = readSw(loader);
        createLinkBolt_left = readSw(loader);
        createLinkBolt_right = readSw(loader);
    }
    if (version >= 382) {
        uniformWindowHeight = readSw(loader);
        createBeamWhenNoWindow = readSw(loader);
    }
    // The radius joined the layout long after auxiliarySwitch, which is read from 317 on. An
    // archive in between sets the switch and leaves the radius unchanged.
    if (version >= 397)
        auxiliaryRadius = readF(loader);
    // The outside bottom joint is read here and not beside the main one near the start, since
    // inserting it there would have shifted all older archives.
    if (version >= 402)
        onsiteHeight_bottom_outside = readF(loader);
    if (version >= 429)
        skipBend = readSw(loader);
    if (version >= 436) {
        for (float* f : {&walkDisLeftRight, &walkSpan, &walkingDisTop, &walkingDisBottom, &walkingWidth,
                         &walkingDiameterTop, &walkingDiameterSide, &walkingDiameterBottom, &cMKRadius, &cMKDisToLR,
                         &cMKSpanX, &cMKMidLeftSpan, &cMKDisToTop, &cMKDisToBottom, &cMKSpanY})
            *f = readF(loader);
        (void)readI(loader);  // written as 0, unused
        // The integer discarded just above must still be consumed, or this float and everything
        // after it would be read from the wrong place.
        intersectEnhanceLen = readF(loader);
        cMKAutoSetMidLeftSpan = readSw(loader);
        intersecteAddEnhance = readSw(loader);
        intersecteRebarBend = readSw(loader);
    }
    // The top and bottom pierce switches have no older counterpart to copy from, unlike
    // createPierce_right, so earlier archives leave them as they were.
    if (version >= 443) {
        createPierce_top = readSw(loader);
        createPierce_bottom = readSw(loader);
        pierceMarginWallSpacingY = readF(loader);
    }
    if (version >= 445) {
        bracePartDepth = readF(loader);
        bracePartRadius = readF(loader);
    }
    // Archives from 290 to 453 hold no ring name, so it is looked up from the hoisting type read
    // earlier in this call. Returning here loses nothing, as all later fields need a higher
    // version.
    if (version < 454) {
        ringTypeName = defaultRingName(wall_Hoisting_Type);
        return;
    }
    ringTypeName = readText(loader);
    setHoistingMargin = readSw(loader);
    // The percent margins and the switch that goes with them arrive together, so an archive has
    // either all three or none.
    if (version >= 461) {
        hoistingMarginLeftPercent = readF(loader);
        hoistingMarginRightPercent = readF(loader);
        hoistingPosPercent = readSw(loader);
    }
    if (version >= 466) {
        rTopWallDirctionAnchorLen = readF(loader);
        aTopWallDirctionAnchorLen = readF(loader);
        topWallDirctionAnchorType = readI(loader);
    }
    // The newest block. A further field belongs after it, behind a higher version number, with its
    // write at the end of save.
    if (version >= 485) {
        mergeEdgeEndpoint = readSw(loader);
        mergeEdgeEndpointThreshold = readF(loader);
    }
}

// Runs after load has read the base part. The fields come in another order than in the present
// layout, and several that did not exist yet keep their current values.
void subwall_mainSetting::loadOldLayout(Loader& loader, int32_t version)
{
    // Archives from 226 to 283 carry six part records ahead of the main settings. They are loaded
    // into locals and dropped, purely to move the stream to the label, so their order matters
    // although their values do not.
    if (version < 284 && version >= 226) {
        subwall_beamSetting beam;
        Subwall_bodySetting body;
        Subwall_endpointSetting endpoint;
        SubwallSetting_flat flat;
        SubwallSetting_link link;
        SubwallSetting_outside outside;
        beam.load(loader, version);
        body.load(loader, version);
        endpoint.load(loader, version);
        flat.load(loader, version);
        link.load(loader, version);
        outside.load(loader, version);
    }
    settingLabel = readText(loader);
    warmComponentWidth = readF(loader);
    // Four raw measures of archives below 234, from which the lengths and half spaces are worked
    // out further down. They remain zero for newer archives, which store the results directly.
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    if (version < 234) {
        a = readF(loader);
        b = readF(loader);
        c = readF(loader);
    }
    onsiteHeight_upper_main = readF(loader);
    onsiteHeight_upper_outside = readF(loader);
    // There are three cases. Below 230 only d is stored here. Versions 230 to 233 store the main
    // width, then d, then the joint and key values. From 234 on d is gone.
    if (version >= 230) {
        mainComponentWidth = readF(loader);
        if (version < 234)
            d = readF(loader);
        onsiteHeight_bottom_main = readF(loader);
        keyStepWidth = readF(loader);
        keyInnerWidth = readF(loader);
        outSideWall_mKeyPointHeight = readF(loader);
    } else {
        d = readF(loader);
    }
    if (version >= 234) {
        warmComponentLength_left = readF(loader);
        warmComponentLength_right = readF(loader);
        outSideCompentHalfSpace_left = readF(loader);
        warmCompentHalfSpace_left = readF(loader);
        warmCompentHalfSpace_right = readF(loader);
    } else {
        // A zero d means that the right side uses the left measure. With a = 0.5, b = 0.01, c =
        // 0.03 and d = 0, both warm lengths become 0.47, the outside half space 0.01 and both warm
        // half spaces 0.02. With d = 0.4 the right warm length is 0.37 instead.
        const float dPrime = d != 0.0f ? d : a;
        outSideCompentHalfSpace_left = b;
        warmComponentLength_left = a - c;
        warmComponentLength_right = dPrime - c;
        warmCompentHalfSpace_left = warmCompentHalfSpace_right = c - b;
    }
    // This order is not that of the present layout: three pierce margins precede the protection
    // layer, and the bottom margin and the radius are absent, because they only follow at the end
    // from 289 on.
    for (float* f : {&windowPlateEndLen, &windowPlateBulgWidth, &windowPlateHeight_bottom, &windowPlateHeight_top,
                     &windowPlateWidth_left, &windowPlateWidth_right, &endPoinComponentMinLength,
                     &beamComponmentMinHeight, &beamComponmentMaxHeight, &minReinforcedLength, &spareValue1,
                     &spareValue2, &spareValue3, &pierceMarginWallTop, &pierceMarginWallGap, &pierceMarginWallSpacing,
                     &protection_Layer_Thickness, &hoistingMargin, &hoistingMarginLeft, &hoistingMarginRight})
        *f = readF(loader);
    if (version >= 239) {
        weightReduceUpSpace = readF(loader);
        weightReduceBottomSpace = readF(loader);
        weightReduceLeftSpace = readF(loader);
        weightReduceDisEachpiece = readF(loader);
    }
    // The vertical distance and its count were added together, while the present layout keeps them
    // apart, one among the floats and one after the switches.
    if (version >= 285) {
        weightReduceDisEachpiece_Vertical = readF(loader);
        weightVerticalCount_max = readI(loader);
    }
    rebar_Intensity = readI(loader);
    anti_Earthquake_Level = readI(loader);
    concrete_Intensity = readI(loader);
    // Types above 1 are folded into 1, so a stored 3 becomes 1 while 0 stays 0.
    wall_Hoisting_Type = std::min(readI(loader), 1);
    // Switches are whole integers in this layout, and only exactly 1 means on: a stored 2 reads as
    // off. Reading them with readSw, as the present layout does, would not apply this rule.
    auto oldSwitch = [&loader] { return uint8_t(readI(loader) == 1 ? 1 : 0); };
    haveOutsideComponent = oldSwitch();
    haveWarmComponent = oldSwitch();
    for (uint8_t& s : haveWindowPlate)
        s = oldSwitch();
    for (uint8_t& s : sideSwitches)
        s = oldSwitch();
    createHoisting = oldSwitch();
    hoistingCount = readI(loader);
    // These fields were added at the end of the old layout and use readSw, not the integer form
    // above. As in load, the single pierce switch serves both sides.
    if (version >= 289) {
        pierceRadius = readF(loader);
        pierceMarginWallBottom = readF(loader);
        createPierce_left = readSw(loader);
        createPierce_right = createPierce_left;
    }
}

// Writes every field whatever version the object was loaded from, so saving an old record turns it
// into the present layout. Nothing may be left out on a condition, since load tests only the
// version.
void subwall_mainSetting::save(ArchiveWriter& w) const
{
    LoadableIDObject::save(w);
    w.writeString(settingLabel);
    // Must stay in step with the single reads at the start of load, name by name.
    for (float f : {mainComponentWidth, outsideComponentWidth, warmComponentWidth, warmComponentLength_left,
                    warmComponentLength_right, outSideCompentHalfSpace_left, outSideCompentHalfSpace_right,
                    warmCompentHalfSpace_left, warmCompentHalfSpace_right, onsiteHeight_upper_main,
                    onsiteHeight_upper_outside, onsiteHeight_bottom_main, keyStepWidth, keyInnerWidth,
                    outSideWall_mKeyPointHeight, windowPlateEndLen, windowPlateBulgWidth, windowPlateHeight_bottom,
                    windowPlateHeight_top, windowPlateWidth_left, windowPlateWidth_right, endPoinComponentMinLength,
                    beamComponmentMinHeight, beamComponmentMaxHeight, minReinforcedLength, spareValue1, spareValue2,
                    spareValue3, protection_Layer_Thickness, pierceRadius, pierceMarginWallTop,
                    pierceMarginWallBottom, pierceMarginWallGap, pierceMarginWallSpacing, hoistingMargin,
                    hoistingMarginLeft, hoistingMarginRight, weightReduceUpSpace, weightReduceBottomSpace,
                    weightReduceLeftSpace, weightReduceDisEachpiece, weightReduceDisEachpiece_Vertical})
        w.writeFloat(f);
    w.writeInt(rebar_Intensity);
    w.writeInt(anti_Earthquake_Level);
    w.writeInt(concrete_Intensity);
    w.writeInt(wall_Hoisting_Type);
    w.writeBool(haveOutsideComponent);
    w.writeBool(haveWarmComponent);
    for (uint8_t s : haveWindowPlate)
        w.writeBool(s);
    for (uint8_t s : sideSwitches)
        w.writeBool(s);
    w.writeBool(createHoisting);
    // Only the left switch goes here, where load expects the one switch of older layouts. The
    // right one follows after auxiliarySwitch.
    w.writeBool(createPierce_left);
    w.writeInt(hoistingCount);
    w.writeInt(weightVerticalCount_max);
    for (float f : {bracePartMargin_left, bracePartMargin_right, bracePartMargin_bottom, bracePartSpacing,
                    conPartMargin_x, conPartMargin_y, conPartSpacing})
        w.writeFloat(f);
    w.writeBool(createBracePart);
    w.writeBool(createConPart);
    w.writeInt(bracePartCount_x);
    w.writeInt(bracePartCount_y);
    // Starts the key hole block that load reads from 294 on: seven floats, then the two side
    // switches.
    for (float f : {keyHoleMargin_bottom, keyHoleMargin_top, keyHoleMargin_left, keyHole_space, keyHole_size_y,
                    keyHole_depth, keyHole_EdgeAngle})
        w.writeFloat(f);
    w.writeBool(createKeyHole_left);
    w.writeBool(createKeyHole_right);
    w.writeInt(wallPrefabType);
    w.writeFloat(outsidePanelThickness);
    w.writeFloat(extendLengthAtWelding);
    w.writeBool(isTopFloorWall);
    w.writeInt(topFloorWall_RbMsk);
    w.writeBool(auxiliarySwitch);
    w.writeBool(createPierce_right);
    w.writeFloat(outSidePanelHeightDifference);
    w.writeBool(createSideKeyHole_OnlyInBeamHeight);
    for (float f : {topKeyHoleMargin_left, topKeyHoleMargin_right, topKeyHoleMargin_front, topKeyHole_space,
                    topKeyHole_size_x, topKeyHole_depth, topKeyHole_EdgeAngle})
        w.writeFloat(f);
    w.writeBool(createKeyHole_Top);
    // Two key hole margins, then six bolt values for the left and six for the right, in the order
    // of load's pointer list.
    for (float f : {fullHeightKeyHoleMargin_bottom, fullHeightKeyHoleMargin_top, leftLinkBolt_Radius,
                    leftLinkBolt_Length, leftLinkBolt_MarginTop, leftLinkBolt_MarginBottom, leftLinkBolt_Space,
                    leftLinkBolt_InsideCon, rightLinkBolt_Radius, rightLinkBolt_Length, rightLinkBolt_MarginTop,
                    rightLinkBolt_MarginBottom, rightLinkBolt_Space, rightLinkBolt_InsideCon})
        w.writeFloat(f);
    w.writeBool(createSideKeyHole_FullyHeight);
    w.writeBool(createLinkBolt_left);
    w.writeBool(createLinkBolt_right);
    w.writeBool(uniformWindowHeight);
    w.writeBool(createBeamWhenNoWindow);
    w.writeFloat(auxiliaryRadius);
    w.writeFloat(onsiteHeight_bottom_outside);
    w.writeBool(skipBend);
    for (float f : {walkDisLeftRight, walkSpan, walkingDisTop, walkingDisBottom, walkingWidth, walkingDiameterTop,
                    walkingDiameterSide, walkingDiameterBottom, cMKRadius, cMKDisToLR, cMKSpanX, cMKMidLeftSpan,
                    cMKDisToTop, cMKDisToBottom, cMKSpanY})
        w.writeFloat(f);
    // load throws this integer away, but it has to be written to keep intersectEnhanceLen in its
    // place.
    w.writeInt(0);
    w.writeFloat(intersectEnhanceLen);
    w.writeBool(cMKAutoSetMidLeftSpan);
    w.writeBool(intersecteAddEnhance);
    w.writeBool(intersecteRebarBend);
    w.writeBool(createPierce_top);
    w.writeBool(createPierce_bottom);
    w.writeFloat(pierceMarginWallSpacingY);
    w.writeFloat(bracePartDepth);
    w.writeFloat(bracePartRadius);
    // From here on load reads directly what it has to look up for archives below 454.
    w.writeString(ringTypeName);
    w.writeBool(setHoistingMargin);
    w.writeFloat(hoistingMarginLeftPercent);
    w.writeFloat(hoistingMarginRightPercent);
    w.writeBool(hoistingPosPercent);
    w.writeFloat(rTopWallDirctionAnchorLen);
    w.writeFloat(aTopWallDirctionAnchorLen);
    w.writeInt(topWallDirctionAnchorType);
    w.writeBool(mergeEdgeEndpoint);
    w.writeFloat(mergeEdgeEndpointThreshold);
}

// Gives equals its float fields as member pointers, so one loop can compare two objects. A float
// that is missing here is ignored by equals, and an edit to that field alone would pass for no
// change.
const std::vector<float subwall_mainSetting::*>& subwall_mainSetting::comparedFloats()
{
    using M = subwall_mainSetting;
    // Built on the first call and shared by all later ones, so returning a reference is valid for
    // the rest of the program. The order has no effect on equals and need not follow the archive.
    static const std::vector<float M::*> fields{
        &M::mainComponentWidth, &M::outsideComponentWidth, &M::warmComponentWidth, &M::warmComponentLength_left,
        &M::warmComponentLength_right, &M::outSideCompentHalfSpace_left, &M::outSideCompentHalfSpace_right,
        &M::warmCompentHalfSpace_left, &M::warmCompentHalfSpace_right, &M::onsiteHeight_upper_main,
        &M::onsiteHeight_upper_outside, &M::onsiteHeight_bottom_main, &M::onsiteHeight_bottom_outside,
        &M::keyStepWidth, &M::keyInnerWidth, &M::outSideWall_mKeyPointHeight, &M::windowPlateEndLen,
        &M::windowPlateBulgWidth, &M::windowPlateHeight_bottom, &M::windowPlateHeight_top, &M::windowPlateWidth_left,
        &M::windowPlateWidth_right, &M::endPoinComponentMinLength, &M::beamComponmentMinHeight,
        &M::beamComponmentMaxHeight, &M::mergeEdgeEndpointThreshold, &M::minReinforcedLength, &M::spareValue1,
        &M::spareValue2, &M::spareValue3, &M::protection_Layer_Thickness, &M::keyHoleMargin_bottom,
        &M::keyHoleMargin_top, &M::keyHoleMargin_left, &M::keyHole_space, &M::keyHole_size_y, &M::keyHole_depth,
        &M::keyHole_EdgeAngle, &M::fullHeightKeyHoleMargin_bottom, &M::fullHeightKeyHoleMargin_top,
        &M::topKeyHoleMargin_left, &M::topKeyHoleMargin_right, &M::topKeyHoleMargin_front, &M::topKeyHole_space,
        &M::topKeyHole_size_x, &M::topKeyHole_depth, &M::topKeyHole_EdgeAngle, &M::leftLinkBolt_Radius,
        &M::leftLinkBolt_Length, &M::leftLinkBolt_MarginTop, &M::leftLinkBolt_MarginBottom, &M::leftLinkBolt_Space,
        &M::leftLinkBolt_InsideCon, &M::rightLinkBolt_Radius, &M::rightLinkBolt_Length, &M::rightLinkBolt_MarginTop,
        &M::rightLinkBolt_MarginBottom, &M::rightLinkBolt_Space, &M::rightLinkBolt_InsideCon, &M::pierceRadius,
        &M::pierceMarginWallTop, &M::pierceMarginWallBottom, &M::pierceMarginWallGap, &M::pierceMarginWallSpacing,
        &M::pierceMarginWallSpacingY, &M::hoistingMargin, &M::hoistingMarginLeft, &M::hoistingMarginRight,
        &M::hoistingMarginLeftPercent, &M::hoistingMarginRightPercent, &M::bracePartMargin_left,
        &M::bracePartMargin_right, &M::bracePartMargin_bottom, &M::bracePartSpacing, &M::bracePartDepth,
        &M::bracePartRadius, &M::conPartMargin_x, &M::conPartMargin_y, &M::conPartSpacing,
        &M::rTopWallDirctionAnchorLen, &M::aTopWallDirctionAnchorLen, &M::weightReduceUpSpace,
        &M::weightReduceBottomSpace, &M::weightReduceLeftSpace, &M::weightReduceDisEachpiece,
        &M::weightReduceDisEachpiece_Vertical,
        // the second run
        &M::outsidePanelThickness, &M::outSidePanelHeightDifference, &M::auxiliaryRadius, &M::walkDisLeftRight,
        &M::walkSpan, &M::walkingDisTop, &M::walkingDisBottom, &M::walkingWidth, &M::walkingDiameterTop,
        &M::walkingDiameterSide, &M::walkingDiameterBottom, &M::cMKRadius, &M::cMKDisToLR, &M::cMKSpanX,
        &M::cMKMidLeftSpan, &M::cMKDisToTop, &M::cMKDisToBottom, &M::cMKSpanY, &M::intersectEnhanceLen,
        &M::extendLengthAtWelding};
    return fields;
}

// Holds the single switches. haveWindowPlate and sideSwitches are arrays, which a pointer to a
// uint8_t member cannot name, so equals compares them itself.
const std::vector<uint8_t subwall_mainSetting::*>& subwall_mainSetting::comparedSwitches()
{
    using M = subwall_mainSetting;
    static const std::vector<uint8_t M::*> fields{
        &M::haveOutsideComponent, &M::haveWarmComponent, &M::isTopFloorWall, &M::skipBend,
        &M::uniformWindowHeight, &M::createBeamWhenNoWindow, &M::mergeEdgeEndpoint, &M::createKeyHole_left,
        &M::createKeyHole_right, &M::createSideKeyHole_OnlyInBeamHeight, &M::createSideKeyHole_FullyHeight,
        &M::createKeyHole_Top, &M::createLinkBolt_left, &M::createLinkBolt_right, &M::createHoisting,
        &M::hoistingPosPercent, &M::setHoistingMargin, &M::createPierce_left, &M::createPierce_right,
        &M::createPierce_top, &M::createPierce_bottom, &M::cMKAutoSetMidLeftSpan, &M::intersecteAddEnhance,
        &M::intersecteRebarBend, &M::createBracePart, &M::createPositionLimter, &M::createConPart,
        &M::auxiliarySwitch};
    return fields;
}

// The base class part is not compared, so two records that differ only there are equal. Floats go
// through near and may differ slightly, while everything else must match exactly.
bool subwall_mainSetting::equals(const subwall_mainSetting& o) const
{
    for (float subwall_mainSetting::*f : comparedFloats())
        if (!near(this->*f, o.*f))
            return false;
    // The raw bytes are compared, so a 1 and a 2 would differ although both count as on. The
    // setters and presets here store only 0 or 1.
    for (uint8_t subwall_mainSetting::*s : comparedSwitches())
        if (this->*s != o.*s)
            return false;
    // The arrays are compared element by element. Integers and the ring name come last, after the
    // loops have ruled out most of the fields.
    return haveWindowPlate == o.haveWindowPlate && sideSwitches == o.sideSwitches &&
           rebar_Intensity == o.rebar_Intensity && anti_Earthquake_Level == o.anti_Earthquake_Level &&
           concrete_Intensity == o.concrete_Intensity && wall_Hoisting_Type == o.wall_Hoisting_Type &&
           wallPrefabType == o.wallPrefabType && hoistingCount == o.hoistingCount &&
           weightVerticalCount_max == o.weightVerticalCount_max && bracePartCount_x == o.bracePartCount_x &&
           bracePartCount_y == o.bracePartCount_y && topWallDirctionAnchorType == o.topWallDirctionAnchorType &&
           topFloorWall_RbMsk == o.topFloorWall_RbMsk && ringTypeName == o.ringTypeName;
}

// Overwrites the fields that depend on the wall type but does not store the type itself, which
// setWallPrefabType does before calling it.
void subwall_mainSetting::applyWallTypeDefaults(int32_t wallType)
{
    // The test also guards the tables below, which have four entries and are indexed by the type.
    if (wallType < 0 || wallType > 3)
        return;
    // Type 2 gets 0.025, types 1 and 3 get 0.015 and type 0 gets 0.02.
    static constexpr float cover[4] = {0.02f, 0.015f, 0.025f, 0.015f};
    protection_Layer_Thickness = cover[wallType];
    // Type 2 turns on the side key holes, the link bolts and auxiliarySwitch. Every other type
    // turns them off, so these do not outlast a change of type.
    const uint8_t nonBearing = wallType == 2 ? 1 : 0;
    createKeyHole_left = createKeyHole_right = nonBearing;
    createKeyHole_Top = 0;
    createLinkBolt_left = createLinkBolt_right = nonBearing;
    pierceMarginWallTop = 0.15f;
    pierceMarginWallBottom = wallType == 2 ? 0.17f : 0.15f;
    pierceMarginWallGap = wallType == 2 ? 0.1f : 0.15f;
    // Type 2 leaves this spacing alone, so it keeps whatever value it had, whereas the Y spacing
    // below is set for every type.
    if (wallType != 2)
        pierceMarginWallSpacing = 0.3f;
    pierceMarginWallSpacingY = wallType == 2 ? 0.5f : 0.3f;
    bracePartMargin_left = bracePartMargin_right = wallType == 2 ? 0.4f : 0.3f;
    bracePartMargin_bottom = wallType == 2 ? 0.7f : 0.55f;
    bracePartSpacing = wallType == 2 ? 1.6f : 1.39f;
    static constexpr float minEdge[4] = {0.45f, 0.4f, 0.2f, 0.4f};
    endPoinComponentMinLength = minEdge[wallType];
    auxiliarySwitch = nonBearing;
    // Only ever turned on here. A change from type 2 to type 0 leaves the switch at 1.
    if (wallType == 2)
        uniformWindowHeight = 1;
    // Set for type 3 alone, and no other type puts the former height back.
    if (wallType == 3)
        onsiteHeight_upper_main = 0.12f;
    static constexpr float bottomJoint[4] = {0.02f, 0.05f, 0.02f, 0.07f};
    onsiteHeight_bottom_main = bottomJoint[wallType];
    // Types 1 and 3 share hoisting type 1 and the 0.05 panel, types 0 and 2 use hoisting type 0
    // and 0.1.
    wall_Hoisting_Type = (wallType == 1 || wallType == 3) ? 1 : 0;
    outsidePanelThickness = (wallType == 1 || wallType == 3) ? 0.05f : 0.1f;
    // The window plates and side switches are cleared for these two types and not restored when
    // the type changes back.
    if (wallType == 1 || wallType == 3) {
        haveWindowPlate.fill(0);
        sideSwitches.fill(0);
    }
    if (wallType == 1)
        mergeEdgeEndpoint = 0;
}

bool subwall_mainSetting::setWallPrefabType(int32_t type)
{
    // Choosing the current type again returns false before the presets run, so values edited by
    // hand since then are kept.
    if (type < 0 || type > 3 || type == wallPrefabType)
        return false;
    wallPrefabType = type;
    applyWallTypeDefaults(type);
    return true;
}

bool subwall_mainSetting::setRingTypeName(const std::string& name)
{
    // Any other text is accepted, an empty one included, and is not checked against the library
    // here.
    if (name == ringTypeName)
        return false;
    ringTypeName = name;
    return true;
}

// The limits lie 0.0001 outside the round values, so 0.12 and 0.5 pass even when float rounding
// puts them slightly beyond. A width of 0.119 is refused.
bool subwall_mainSetting::setMainComponentWidth(float v) { return setWithin(mainComponentWidth, v, 0.1199f, 0.5001f); }
bool subwall_mainSetting::setWarmComponentLengthLeft(float v)
{
    // Negative lengths are allowed down to -0.5, which is why the range lies evenly around zero.
    return setWithin(warmComponentLength_left, v, -0.5001f, 0.5001f);
}
bool subwall_mainSetting::setWarmComponentLengthRight(float v)
{
    return setWithin(warmComponentLength_right, v, -0.5001f, 0.5001f);
}
bool subwall_mainSetting::setOnsiteHeightUpper(float v)
{
    // Changes the main part's upper joint only. onsiteHeight_upper_outside keeps its value.
    return setWithin(onsiteHeight_upper_main, v, -0.0001f, 1.0001f);
}
bool subwall_mainSetting::setOutsideKeyPointHeight(float v)
{
    return setWithin(outSideWall_mKeyPointHeight, v, -0.0001f, 0.5001f);
}
bool subwall_mainSetting::setWindowPlateWidthLeft(float v)
{
    // The accepted widths run from 0.05 to 0.2, so a plate cannot be removed by setting zero. Use
    // setHaveWindowPlate for that.
    return setWithin(windowPlateWidth_left, v, 0.0499f, 0.2001f);
}
bool subwall_mainSetting::setWindowPlateWidthRight(float v)
{
    return setWithin(windowPlateWidth_right, v, 0.0499f, 0.2001f);
}
bool subwall_mainSetting::setOutsidePanelHeightDifference(float v)
{
    // A value other than 0 makes subwall_link_base build its concrete from outlines instead of
    // boxes, provided the section profile has at least two lines.
    return setWithin(outSidePanelHeightDifference, v, -0.0001f, 0.5001f);
}

bool subwall_mainSetting::setHaveWindowPlate(int index, bool value)
{
    // A bad index and an unchanged value both return false, so the caller cannot tell them apart.
    // The range test must come first because the index is used in the same condition.
    if (index < 0 || index > 3 || haveWindowPlate[size_t(index)] == uint8_t(value))
        return false;
    haveWindowPlate[size_t(index)] = value ? 1 : 0;
    return true;
}

}  // namespace zel
