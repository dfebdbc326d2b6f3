// Read-through accessors of a slab region to the fields of its settings in force.
#include "slab/Plate.h"

#include "slab/plateSetting.h"

namespace zel {

namespace {

// Gives callers typed, read-only access to the settings a slab region works by at the moment of
// the call. Nearly every accessor names one field of plateSetting by a pointer to member, and
// inForce asks the region for its settings in force and copies that field out. Nothing is cached,
// so a change of settings shows in the next call, and two calls with a change between them can
// answer from different settings. The truss margins at the end go through the region's own methods
// instead, and the two names are read without the helper because one is handed out by reference.
template <class T>
T inForce(const Plate& region, T plateSettingValues::*field)
{
    // The field is copied out before the full expression ends, so the result stays good even if
    // the pointer returned here is the last holder of the settings. The region must have settings
    // to give when this runs, as the pointer is dereferenced at once. T is the field's own type; a
    // conversion to the accessor's return type, if the two differ, happens in the accessor.
    return (*region.effectivePlateSetting()).*field;
}

}  // namespace

// The split editing code takes 1 as the later-pour joint and every other value as the close joint,
// so compare with 1 rather than testing for zero.
int32_t Plate::jointMode() const { return inForce(*this, &plateSetting::jointMode); }
bool Plate::chamferOnPiece() const { return inForce(*this, &plateSetting::chamferOnPiece); }
bool Plate::extendOnlyToPrestressed() const { return inForce(*this, &plateSetting::extendOnlyToPrestressed); }
bool Plate::columnBars() const { return inForce(*this, &plateSetting::columnBars); }
bool Plate::keepBarsAwayFromEdge() const { return inForce(*this, &plateSetting::keepBarsAwayFromEdge); }
// Named a type but returned as a bool, so a caller can tell only two cases apart.
bool Plate::bottomBarStartType() const { return inForce(*this, &plateSetting::bottomBarStartType); }
bool Plate::skipBarMinDistanceFromEdge() const { return inForce(*this, &plateSetting::skipBarMinDistanceFromEdge); }
bool Plate::stiffenAtUnclippedHoles() const { return inForce(*this, &plateSetting::stiffenAtUnclippedHoles); }
// The same field is the least joint width that the split editor plans with when jointMode() is not
// 1.
float Plate::closeGapMin() const { return inForce(*this, &plateSetting::closeGapMin); }
float Plate::liftPointMaxLength() const { return inForce(*this, &plateSetting::liftPointMaxLength); }
// The least and the greatest margin are two independent reads. Nothing here puts them in order, so
// a caller that clamps between them relies on the settings holding min <= max.
float Plate::trussMarginMin() const { return inForce(*this, &plateSetting::trussMarginMin); }
float Plate::trussMarginMax() const { return inForce(*this, &plateSetting::trussMarginMax); }
// The index comes back as stored, with no range check; test it against the table before using it
// as a subscript.
int32_t Plate::trussTypeIndex() const { return inForce(*this, &plateSetting::trussTypeIndex); }
bool Plate::trussAutoLength() const { return inForce(*this, &plateSetting::trussAutoLength); }
int32_t Plate::barLayering() const { return inForce(*this, &plateSetting::barLayering); }
float Plate::bottomBarMarginZ() const { return inForce(*this, &plateSetting::bottomBarMarginZ); }
float Plate::handRingTopMargin() const { return inForce(*this, &plateSetting::handRingTopMargin); }
float Plate::handRingBottomMargin() const { return inForce(*this, &plateSetting::handRingBottomMargin); }
float Plate::columnBarDiameter() const { return inForce(*this, &plateSetting::columnBarDiameter); }
float Plate::columnBarExtension() const { return inForce(*this, &plateSetting::columnBarExtension); }
float Plate::columnBarSkipDistance() const { return inForce(*this, &plateSetting::columnBarSkipDistance); }
float Plate::flightBarHeight() const { return inForce(*this, &plateSetting::flightBarHeight); }
// Returned in the unit the settings hold, with no conversion between degrees and radians.
float Plate::flightBarAngle() const { return inForce(*this, &plateSetting::flightBarAngle); }
float Plate::flightBarAnchorLength() const { return inForce(*this, &plateSetting::flightBarAnchorLength); }
float Plate::flightBarCloseLength() const { return inForce(*this, &plateSetting::flightBarCloseLength); }
float Plate::hoopBarHeight() const { return inForce(*this, &plateSetting::hoopBarHeight); }
float Plate::hoopBarWidth() const { return inForce(*this, &plateSetting::hoopBarWidth); }
// The stored distance comes back whatever removeDistanceIsHalfSpacing() says. Choosing between
// this figure and half the bar spacing is left to the caller.
float Plate::trussBottomBarRemoveDistance() const { return inForce(*this, &plateSetting::trussBottomBarRemoveDistance); }
float Plate::subPanelLength() const { return inForce(*this, &plateSetting::subPanelLength); }
float Plate::extraTrussBorderDistance() const { return inForce(*this, &plateSetting::extraTrussBorderDistance); }
bool Plate::twoWayTruss() const { return inForce(*this, &plateSetting::twoWayTruss); }
bool Plate::extraRing() const { return inForce(*this, &plateSetting::extraRing); }
bool Plate::noLiftPoints() const { return inForce(*this, &plateSetting::noLiftPoints); }
int32_t Plate::cableMoveType() const { return inForce(*this, &plateSetting::cableMoveType); }
int32_t Plate::bottomBarExtendType() const { return inForce(*this, &plateSetting::bottomBarExtendType); }
int32_t Plate::edgeBarExtendType() const { return inForce(*this, &plateSetting::edgeBarExtendType); }
bool Plate::barsAvoidHoles() const { return inForce(*this, &plateSetting::barsAvoidHoles); }
bool Plate::trussAvoidsHoles() const { return inForce(*this, &plateSetting::trussAvoidsHoles); }
bool Plate::barsAvoidWaterStops() const { return inForce(*this, &plateSetting::barsAvoidWaterStops); }
bool Plate::trussAvoidsWaterStops() const { return inForce(*this, &plateSetting::trussAvoidsWaterStops); }
bool Plate::removeBottomBarsUnderTruss() const { return inForce(*this, &plateSetting::removeBottomBarsUnderTruss); }
bool Plate::removeDistanceIsHalfSpacing() const { return inForce(*this, &plateSetting::removeDistanceIsHalfSpacing); }
bool Plate::keepBarsWhenTrussBroken() const { return inForce(*this, &plateSetting::keepBarsWhenTrussBroken); }
bool Plate::combineOblique() const { return inForce(*this, &plateSetting::combineOblique); }
bool Plate::reverseElevation() const { return inForce(*this, &plateSetting::reverseElevation); }
bool Plate::trussAlongShortEdge() const { return inForce(*this, &plateSetting::trussAlongShortEdge); }
bool Plate::closeJointIntoBeam() const { return inForce(*this, &plateSetting::closeJointIntoBeam); }
bool Plate::closeJointIntoColumn() const { return inForce(*this, &plateSetting::closeJointIntoColumn); }
// Reports the choice only: no size is rounded here, and the same goes for the other snap and round
// flags.
bool Plate::sizeSnapHalf() const { return inForce(*this, &plateSetting::sizeSnapHalf); }
bool Plate::notIntoColumn() const { return inForce(*this, &plateSetting::notIntoColumn); }
bool Plate::forceRectangle() const { return inForce(*this, &plateSetting::forceRectangle); }
bool Plate::barExtendSnapHalf() const { return inForce(*this, &plateSetting::barExtendSnapHalf); }
bool Plate::bentBar16() const { return inForce(*this, &plateSetting::bentBar16); }
bool Plate::customStiffenerAutoExtend() const { return inForce(*this, &plateSetting::customStiffenerAutoExtend); }
bool Plate::edgeBarAsBottomBar() const { return inForce(*this, &plateSetting::edgeBarAsBottomBar); }
// An integer that is passed on even when it is 0, so a caller that divides by it has to deal with
// that value first.
int32_t Plate::autoLengthMultiple() const { return inForce(*this, &plateSetting::autoLengthMultiple); }
int32_t Plate::cableBoxMoveTrussType() const { return inForce(*this, &plateSetting::cableBoxMoveTrussType); }
int32_t Plate::cableEnhanceBarLengthType() const { return inForce(*this, &plateSetting::cableEnhanceBarLengthType); }
int32_t Plate::liftOnSecond() const { return inForce(*this, &plateSetting::liftOnSecond); }
int32_t Plate::stiffenerDirection() const { return inForce(*this, &plateSetting::stiffenerDirection); }
int32_t Plate::defaultEndType() const { return inForce(*this, &plateSetting::defaultEndType); }
// Read on its own, with no fallback to defaultEndType() for any value it may hold.
int32_t Plate::defaultEndTypeBeam() const { return inForce(*this, &plateSetting::defaultEndTypeBeam); }
int32_t Plate::obliqueMode() const { return inForce(*this, &plateSetting::obliqueMode); }
bool Plate::extendLengthByPourWidth() const { return inForce(*this, &plateSetting::extendLengthByPourWidth); }
bool Plate::cableBoxRoundHalf() const { return inForce(*this, &plateSetting::cableBoxRoundHalf); }
// The chamfer sizes do not depend on chamferOnPiece() here; they are returned when that flag is
// off as well.
float Plate::chamferLengthTop() const { return inForce(*this, &plateSetting::chamferLengthTop); }
float Plate::chamferWidthBottom() const { return inForce(*this, &plateSetting::chamferWidthBottom); }
float Plate::chamferLengthBottom() const { return inForce(*this, &plateSetting::chamferLengthBottom); }
// Independent of noLiftPoints(): both flags can be true at once, and no precedence between them is
// settled here.
bool Plate::autoLiftPoints() const { return inForce(*this, &plateSetting::autoLiftPoints); }
bool Plate::autoHandRings() const { return inForce(*this, &plateSetting::autoHandRings); }
bool Plate::handRingsAlongLength() const { return inForce(*this, &plateSetting::handRingsAlongLength); }
int32_t Plate::handRingLineCount() const { return inForce(*this, &plateSetting::handRingLineCount); }
int32_t Plate::handRingRowCount() const { return inForce(*this, &plateSetting::handRingRowCount); }
// A whole number of percent, not a fraction. Dividing it by an integer 100 would lose the value
// (25 / 100 is 0), so the caller has to go over to float first.
int32_t Plate::handRingLeftMarginPercent() const { return inForce(*this, &plateSetting::handRingLeftMarginPercent); }
int32_t Plate::handRingRightMarginPercent() const { return inForce(*this, &plateSetting::handRingRightMarginPercent); }
int32_t Plate::midTrussLift() const { return inForce(*this, &plateSetting::midTrussLift); }
int32_t Plate::tooCloseBarAction() const { return inForce(*this, &plateSetting::tooCloseBarAction); }
bool Plate::pipeTrussAlongShortSide() const { return inForce(*this, &plateSetting::pipeTrussAlongShortSide); }
bool Plate::integralTrussLength() const { return inForce(*this, &plateSetting::integralTrussLength); }
// The two pipe truss margins are plain field reads, unlike trussMarginPos() and trussMarginNeg()
// below, which ask the region's own methods.
float Plate::pipeTrussMarginPos() const { return inForce(*this, &plateSetting::pipeTrussMarginPos); }
float Plate::pipeTrussMarginNeg() const { return inForce(*this, &plateSetting::pipeTrussMarginNeg); }
float Plate::pipeTrussWaveLength() const { return inForce(*this, &plateSetting::pipeTrussWaveLength); }
float Plate::pipeWallThickness() const { return inForce(*this, &plateSetting::pipeWallThickness); }
float Plate::pipeTrussEmbedDepth() const { return inForce(*this, &plateSetting::pipeTrussEmbedDepth); }
float Plate::crossBarSpacing3() const { return inForce(*this, &plateSetting::crossBarSpacing3); }
bool Plate::barInEveryTrough() const { return inForce(*this, &plateSetting::barInEveryTrough); }
bool Plate::prestressByCount() const { return inForce(*this, &plateSetting::prestressByCount); }
bool Plate::prestressExtendToBase() const { return inForce(*this, &plateSetting::prestressExtendToBase); }
// The count is returned even when prestressByCount() is false; check that flag before relying on
// it.
int32_t Plate::prestressBarCount() const { return inForce(*this, &plateSetting::prestressBarCount); }
// Both reduction thresholds are returned whether or not trussBottomReduce() and
// trussBottomReduceScale() are switched on.
float Plate::trussBottomReduceThreshold() const { return inForce(*this, &plateSetting::trussBottomReduceThreshold); }
float Plate::trussBottomReduceScaleThreshold() const { return inForce(*this, &plateSetting::trussBottomReduceScaleThreshold); }
float Plate::forceRectIgnoreEdgeLength() const { return inForce(*this, &plateSetting::forceRectIgnoreEdgeLength); }
int32_t Plate::trussBottomExtensionType() const { return inForce(*this, &plateSetting::trussBottomExtensionType); }
int32_t Plate::trussEnhanceType() const { return inForce(*this, &plateSetting::trussEnhanceType); }
int32_t Plate::trussOption() const { return inForce(*this, &plateSetting::trussOption); }
int32_t Plate::trussPlacementMode() const { return inForce(*this, &plateSetting::trussPlacementMode); }
bool Plate::trussBottomReduce() const { return inForce(*this, &plateSetting::trussBottomReduce); }
bool Plate::trussBottomReduceScale() const { return inForce(*this, &plateSetting::trussBottomReduceScale); }
bool Plate::cableBoxCutsBottomBars() const { return inForce(*this, &plateSetting::cableBoxCutsBottomBars); }
// Does not drop to 0 when trussBottomExtension() is false, so test the flag before adding this
// length to a bar.
float Plate::trussBottomExtensionLength() const { return inForce(*this, &plateSetting::trussBottomExtensionLength); }
bool Plate::trussBottomExtension() const { return inForce(*this, &plateSetting::trussBottomExtension); }

// Goes through trussMarginPosInForce(), so that method decides the value. Reading a field of the
// settings in its place could give a different answer.
float Plate::trussMarginPos() const { return trussMarginPosInForce(); }
float Plate::trussMarginNeg() const { return trussMarginNegInForce(); }
// Returns a reference into the settings object itself, so it holds only while that object lives
// and its name is unchanged. Copy the string before any step that may replace the region's
// settings.
const std::string& Plate::handRingTypeName() const { return effectivePlateSetting()->handRingTypeName; }
// Returned by value, unlike the name above: the caller owns the copy and may keep it across a
// change of settings.
std::string Plate::trussSpecName() const { return effectivePlateSetting()->trussSpecName; }

}  // namespace zel
