/*
 * Keeps the slab settings: compares them, stores them, loads them from files of many versions and
 * changes them through checked setters. One table in file order drives saving, loading and the
 * comparison of whole numbers and flags; further tables serve the comparison of reals and the
 * repair after a load. Several setters read or move other fields, so the order of calls counts:
 * slabType decides many ranges, and for slab type 2 the topping thickness follows the truss
 * height. Many setters put groupIndex back to -1 when they store. The project default is one
 * shared record behind a lock.
 */
#include "slab/plateSetting.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"
#include "foundation/RebarGrades.h"

namespace zel {

namespace {

using V = plateSettingValues;

// One position of the record in file order: the version from which it is stored and the field.
struct E {
    // The kind says which of the four member pointers below is set; Reserved sets none and only
    // holds a place in the file.
    enum class Kind : uint8_t { Float, Int, Flag, Text, Reserved };
    int position;
    int version;
    Kind kind;
    // Only the pointer that matches the kind is non-null, so code walking the table must look at
    // the kind before it dereferences one.
    float V::*f = nullptr;
    int32_t V::*i = nullptr;
    bool V::*b = nullptr;
    std::string V::*s = nullptr;

    // These builders keep kind and pointer in step: F takes only a float member, B only a bool
    // member, so a row cannot pair a kind with a field of another type.
    static constexpr E F(int p, int v, float V::*m) { return {p, v, Kind::Float, m, nullptr, nullptr, nullptr}; }
    static constexpr E I(int p, int v, int32_t V::*m) { return {p, v, Kind::Int, nullptr, m, nullptr, nullptr}; }
    static constexpr E B(int p, int v, bool V::*m) { return {p, v, Kind::Flag, nullptr, nullptr, m, nullptr}; }
    static constexpr E S(int p, int v, std::string V::*m) { return {p, v, Kind::Text, nullptr, nullptr, nullptr, m}; }
    static constexpr E R(int p, int v) { return {p, v, Kind::Reserved}; }
};

// The file carries no field tags, so the rows must stand in stored order and each read starts
// where the last one ended. Versions never fall from row to row: a file of version 160 holds
// positions 1 to 49 and nothing after them. A new value therefore goes at the end with the version
// that introduces it; inserting or reordering rows would shift every later value of existing
// files.
const E kFileOrder[] = {
    E::F(1, 0, &V::panelThickness),
    E::F(2, 0, &V::toppingThickness),
    E::F(3, 0, &V::maxPanelLength),
    E::I(4, 0, &V::jointMode),
    E::F(5, 0, &V::laterPourWidthMin),
    E::F(6, 0, &V::maxPanelWidthLaterPour),
    E::F(7, 0, &V::minPanelWidthLaterPour),
    E::F(8, 0, &V::maxPanelWidthClose),
    E::F(9, 0, &V::minPanelWidthClose),
    E::I(10, 0, &V::trussTypeIndex),
    E::F(11, 0, &V::auxLengthA),
    E::F(12, 0, &V::auxLengthB),
    E::F(13, 0, &V::trussMarginPos),
    E::F(14, 0, &V::bottomBarMarginX),
    E::F(15, 0, &V::bottomBarMarginZ),
    E::F(16, 0, &V::auxLengthD),
    E::F(17, 0, &V::auxLengthE),
    E::F(18, 0, &V::auxLengthF),
    E::F(19, 0, &V::auxLengthG),
    E::F(20, 0, &V::bottomBarDiameterX),
    E::F(21, 0, &V::bottomBarSpacingX),
    E::F(22, 0, &V::bottomBarSpacingZ),
    E::I(23, 0, &V::barLayering),
    E::B(24, 0, &V::createHandRings),
    E::F(25, 0, &V::auxLengthH),
    E::F(26, 0, &V::coverThickness),
    E::I(27, 0, &V::steelGradeIndex),
    E::I(28, 0, &V::seismicClassIndex),
    E::I(29, 0, &V::concreteGradeIndex),
    E::F(30, 105, &V::stiffenerDiameter),
    E::I(31, 111, &V::cableMoveType),
    E::I(32, 111, &V::bottomBarExtendType),
    E::B(33, 111, &V::barsAvoidHoles),
    E::B(34, 111, &V::auxFlagA),
    E::F(35, 114, &V::stiffenerSpacing),
    E::F(36, 116, &V::trussMarginNeg),
    E::B(37, 116, &V::trussAutoLength),
    E::F(38, 121, &V::bottomBarDiameterZ),
    E::I(39, 121, &V::edgeBarExtendType),
    E::B(40, 122, &V::removeBottomBarsUnderTruss),
    E::I(41, 122, &V::autoLengthMultiple),
    E::F(42, 131, &V::minPanelLength),
    E::F(43, 131, &V::minPanelWidth),
    E::B(44, 142, &V::seismicBars),
    E::F(45, 145, &V::laterPourWidthMax),
    E::B(46, 150, &V::auxFlagB),
    E::B(47, 160, &V::extendLengthByPourWidth),
    E::B(48, 160, &V::cableBoxRoundHalf),
    E::F(49, 160, &V::pourWidthExtension),
    E::B(50, 161, &V::chamferTop),
    E::F(51, 161, &V::chamferWidthTop),
    E::F(52, 161, &V::chamferLengthTop),
    E::B(53, 161, &V::chamferBottom),
    E::F(54, 161, &V::chamferWidthBottom),
    E::F(55, 161, &V::chamferLengthBottom),
    E::F(56, 163, &V::closeGapMin),
    E::F(57, 163, &V::closeGapMax),
    E::F(58, 163, &V::chamferLengthBottom),
    E::B(59, 163, &V::autoLiftPoints),
    E::F(60, 170, &V::productionWidthIndent),
    E::F(61, 170, &V::liftPointMaxLength),
    E::F(62, 203, &V::trussMarginMin),
    E::F(63, 203, &V::trussMarginMax),
    E::I(64, 203, &V::cableBoxMoveTrussType),
    E::F(65, 211, &V::handRingTopMargin),
    E::F(66, 211, &V::handRingBottomMargin),
    E::B(67, 211, &V::autoHandRings),
    E::I(68, 211, &V::handRingLineCount),
    E::I(69, 211, &V::handRingRowCount),
    E::I(70, 211, &V::handRingLeftMarginPercent),
    E::I(71, 211, &V::handRingRightMarginPercent),
    E::R(72, 211),
    E::B(73, 214, &V::handRingsAlongLength),
    E::S(74, 218, &V::handRingTypeName),
    E::S(75, 242, &V::trussSpecName),
    E::B(76, 244, &V::chamferOnPiece),
    E::I(77, 246, &V::liftOnSecond),
    E::I(78, 246, &V::midTrussLift),
    E::F(79, 256, &V::columnBarDiameter),
    E::F(80, 256, &V::columnBarExtension),
    E::B(81, 256, &V::columnBars),
    E::B(82, 256, &V::columnBarExtendType),
    E::F(83, 266, &V::columnBarSkipDistance),
    E::F(84, 266, &V::trussBottomBarRemoveDistance),
    E::B(85, 266, &V::keepBarsAwayFromEdge),
    E::B(86, 266, &V::bottomBarStartType),
    E::B(87, 267, &V::skipBarMinDistanceFromEdge),
    E::B(88, 273, &V::stiffenAtUnclippedHoles),
    E::B(89, 281, &V::twoWayTruss),
    E::F(90, 281, &V::subPanelLength),
    E::F(91, 282, &V::extraTrussBorderDistance),
    E::I(92, 283, &V::stiffenerDirection),
    E::B(93, 286, &V::extraRing),
    E::B(94, 288, &V::combineOblique),
    E::B(95, 291, &V::trussAlongShortEdge),
    E::B(96, 291, &V::closeJointIntoBeam),
    E::I(97, 300, &V::defaultEndType),
    E::I(98, 301, &V::defaultEndTypeBeam),
    E::I(99, 301, &V::obliqueMode),
    E::F(100, 310, &V::stiffenerLength),
    E::B(101, 312, &V::sizeSnapHalf),
    E::B(102, 312, &V::barExtendSnapHalf),
    E::B(103, 330, &V::closeJointIntoColumn),
    E::F(104, 340, &V::bendRadiusFactor),
    E::I(105, 368, &V::tooCloseBarAction),
    E::F(106, 368, &V::minValidBarDistance),
    E::F(107, 373, &V::bottomBarDiameterX2),
    E::F(108, 373, &V::bottomBarDiameterZ2),
    E::F(109, 373, &V::edgeBarDiameter),
    E::B(110, 374, &V::edgeBarAsBottomBar),
    E::F(111, 382, &V::clipHoleSizeMin),
    E::B(112, 390, &V::trussAvoidsHoles),
    E::B(113, 390, &V::barsAvoidWaterStops),
    E::B(114, 390, &V::trussAvoidsWaterStops),
    E::F(115, 397, &V::customStiffenerRadius),
    E::B(116, 397, &V::customStiffenerAutoExtend),
    E::B(117, 399, &V::removeDistanceIsHalfSpacing),
    E::I(118, 406, &V::trussOption),
    E::I(119, 406, &V::trussPlacementMode),
    E::B(120, 406, &V::trussBottomExtension),
    E::F(121, 409, &V::flightBarHeight),
    E::F(122, 409, &V::flightBarAngle),
    E::F(123, 409, &V::flightBarAnchorLength),
    E::F(124, 409, &V::flightBarCloseLength),
    E::B(125, 409, &V::keepBarsWhenTrussBroken),
    E::B(126, 411, &V::trussAtCableBoxes),
    E::B(127, 411, &V::trussAtWaterStops),
    E::B(128, 411, &V::trussAtHoles),
    E::B(129, 417, &V::extendOnlyToPrestressed),
    E::B(130, 421, &V::trussBottomReduce),
    E::F(131, 421, &V::trussBottomReduceThreshold),
    E::B(132, 422, &V::reverseElevation),
    E::B(133, 423, &V::pipeTrussAlongShortSide),
    E::B(134, 423, &V::integralTrussLength),
    E::F(135, 423, &V::pipeTrussMarginPos),
    E::F(136, 423, &V::pipeTrussMarginNeg),
    E::F(137, 423, &V::pipeTrussValueA),
    E::F(138, 423, &V::pipeTrussValueB),
    E::F(139, 423, &V::pipeTrussWaveLength),
    E::F(140, 423, &V::pipeDiameter),
    E::F(141, 423, &V::pipeWallThickness),
    E::F(142, 423, &V::pipeTrussValueC),
    E::F(143, 423, &V::pipeTrussEmbedDepth),
    E::I(144, 423, &V::pipeSteelGradeIndex),
    E::I(145, 423, &V::pipeWebBarTypeIndex),
    E::B(146, 423, &V::prestressByCount),
    E::I(147, 423, &V::prestressBarCount),
    E::F(148, 423, &V::prestressBarExtension),
    E::F(149, 423, &V::crossBarExtension),
    E::B(150, 423, &V::barInEveryTrough),
    E::F(151, 423, &V::crossBarSpacing1),
    E::F(152, 423, &V::crossBarSpacing2),
    E::F(153, 423, &V::crossBarSpacing3),
    E::F(154, 423, &V::crossBarSpacing4),
    E::B(155, 427, &V::trussBottomReduceScale),
    E::F(156, 427, &V::trussBottomReduceScaleThreshold),
    E::F(157, 428, &V::prestressBarDiameter),
    E::F(158, 428, &V::prestressBarSpacing),
    E::F(159, 428, &V::prestressBarMargin),
    E::F(160, 428, &V::crossBarDiameter),
    E::B(161, 428, &V::prestressExtendToBase),
    E::B(162, 451, &V::cableBoxCutsBottomBars),
    E::F(163, 451, &V::cableBoxBarClearance),
    E::F(164, 451, &V::clearanceR),
    E::F(165, 451, &V::clearanceA),
    E::I(166, 451, &V::cableEnhanceBarLengthType),
    E::B(167, 458, &V::forceRectangle),
    E::B(168, 462, &V::bentBar16),
    E::F(169, 462, &V::bentBarHeight),
    E::F(170, 462, &V::bentBarStraightLength),
    E::F(171, 463, &V::bentBarRadius),
    E::I(172, 467, &V::trussBottomExtensionType),
    E::F(173, 467, &V::trussBottomExtensionLength),
    E::F(174, 468, &V::auxLengthI),
    E::I(175, 469, &V::slabType),
    E::F(176, 469, &V::tcMinPanelLength),
    E::I(177, 470, &V::trussEnhanceType),
    E::F(178, 470, &V::trussEnhanceLength),
    E::F(179, 473, &V::forceRectIgnoreEdgeLength),
    E::F(180, 475, &V::tcBarDiameterX),
    E::F(181, 475, &V::tcBarDiameterZ),
    E::F(182, 475, &V::tcBarSpacingX),
    E::F(183, 475, &V::tcBarSpacingZ),
    E::F(184, 475, &V::tcBarMarginX),
    E::F(185, 475, &V::tcBarMarginZ),
    E::F(186, 475, &V::tcBarExtensionZ),
    E::F(187, 475, &V::tcTrussLeftSpan),
    E::F(188, 475, &V::tcHeelOffset),
    E::F(189, 475, &V::tcHeelHeight),
    E::I(190, 476, &V::tcModuleWidths),
    E::I(191, 476, &V::tcModuleLengths),
    E::F(192, 477, &V::tcOddWidthMax),
    E::I(193, 481, &V::tcSplitDirection),
    E::B(194, 493, &V::notIntoColumn),
    E::F(195, 498, &V::stiffenerRadius),
    E::F(196, 499, &V::halfBeamOffset),
    E::B(197, 499, &V::noLiftPoints),
    E::F(198, 502, &V::hoopBarHeight),
    E::F(199, 502, &V::hoopBarWidth),
};

// Positions whose failed read ends the load with false; the others before 79 keep the field.
bool failEndsLoad(int position)
{
    // That leaves 65, 66, 68 to 72, 74 to 76 and 78 as the positions where a failed read is passed
    // over.
    return position <= 64 || position == 67 || position == 73 || position == 77;
}

// The tolerance itself still counts as near. A NaN on either side gives false, so a record holding
// one is unequal even to itself.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// Reals compared with the length tolerance: groups 1 and 5 of the declaration.
constexpr float V::*kReals[] = {
#define R(n) &V::n
    R(panelThickness), R(toppingThickness), R(maxPanelLength), R(laterPourWidthMin), R(laterPourWidthMax),
    R(maxPanelWidthLaterPour), R(minPanelWidthLaterPour), R(maxPanelWidthClose), R(minPanelWidthClose),
    R(auxLengthA), R(auxLengthB), R(trussMarginPos), R(trussMarginNeg), R(bottomBarMarginX), R(bottomBarMarginZ),
    R(auxLengthC), R(auxLengthD), R(auxLengthE), R(auxLengthF), R(auxLengthG), R(cableBoxBarClearance),
    R(clearanceR), R(clearanceA), R(bottomBarDiameterX), R(bottomBarDiameterZ), R(bottomBarDiameterX2),
    R(bottomBarDiameterZ2), R(edgeBarDiameter), R(bendRadiusFactor), R(bottomBarSpacingX), R(bottomBarSpacingZ),
    R(halfBeamOffset), R(auxLengthH), R(stiffenerDiameter), R(stiffenerSpacing), R(coverThickness),
    R(minPanelLength), R(minPanelWidth), R(pourWidthExtension), R(chamferWidthTop), R(chamferLengthTop),
    R(chamferWidthBottom), R(chamferLengthBottom), R(closeGapMin), R(closeGapMax), R(liftPointMaxLength),
    R(productionWidthIndent), R(cableBoxValidMoveDistance), R(trussMarginMin), R(trussMarginMax),
    R(handRingTopMargin), R(handRingBottomMargin), R(columnBarDiameter), R(columnBarExtension),
    R(columnBarSkipDistance), R(flightBarHeight), R(flightBarAngle), R(flightBarAnchorLength),
    R(flightBarCloseLength), R(hoopBarHeight), R(hoopBarWidth), R(clipHoleSizeMin), R(cableBoxMoveCustom),
    R(trussBottomBarRemoveDistance), R(subPanelLength), R(extraTrussBorderDistance), R(pipeTrussMarginPos),
    R(pipeTrussMarginNeg), R(pipeTrussValueA), R(pipeTrussValueB), R(pipeTrussWaveLength), R(pipeDiameter),
    R(pipeWallThickness), R(pipeTrussValueC), R(pipeTrussEmbedDepth), R(bentBarHeight), R(bentBarStraightLength),
    R(bentBarRadius), R(trussBottomExtensionLength), R(trussEnhanceLength), R(auxLengthI), R(prestressBarDiameter),
    R(prestressBarSpacing), R(prestressBarMargin), R(prestressBarExtension), R(crossBarDiameter),
    R(crossBarExtension), R(crossBarSpacing1), R(crossBarSpacing2), R(crossBarSpacing3), R(crossBarSpacing4),
    R(defaultEndLength), R(defaultEndLengthBeam), R(stiffenerLength), R(customStiffenerRadius), R(stiffenerRadius),
    R(trussBottomReduceThreshold), R(trussBottomReduceScaleThreshold), R(forceRectIgnoreEdgeLength),
    R(minValidBarDistance),
    R(tcMinPanelLength), R(tcOddWidthMax), R(tcBarDiameterX), R(tcBarDiameterZ), R(tcBarSpacingX), R(tcBarSpacingZ),
    R(tcBarMarginX), R(tcBarMarginZ), R(tcBarExtensionZ), R(tcTrussLeftSpan), R(tcHeelOffset), R(tcHeelHeight),
};

// Spacings and diameters that must be positive after a load.
constexpr float V::*kPositive[] = {
    R(bottomBarDiameterX), R(bottomBarDiameterZ), R(edgeBarDiameter), R(bottomBarSpacingX), R(bottomBarSpacingZ),
    R(stiffenerDiameter), R(stiffenerSpacing), R(prestressBarDiameter), R(prestressBarSpacing), R(crossBarDiameter),
    R(crossBarSpacing1), R(crossBarSpacing2), R(crossBarSpacing3), R(crossBarSpacing4), R(tcBarDiameterX),
    R(tcBarDiameterZ), R(tcBarSpacingX), R(tcBarSpacingZ), R(pipeTrussWaveLength),
#undef R
};

// Both bounds are allowed values.
struct CountRange {
    int32_t V::*field;
    int32_t low, high;
};
// The limits repeat those that the setters of the same fields pass to setCount. Change both
// together, or a load would clamp a value that the setter accepts.
const CountRange kCounts[] = {
    {&V::handRingLineCount, 2, 5},         {&V::handRingRowCount, 2, 5},
    {&V::handRingLeftMarginPercent, 10, 30}, {&V::handRingRightMarginPercent, 10, 30},
    {&V::prestressBarCount, 2, 100},       {&V::midTrussLift, 0, 3},
    {&V::trussBottomExtensionType, 0, 1},  {&V::trussEnhanceType, 0, 1},
    {&V::trussOption, 0, 1},               {&V::trussPlacementMode, 0, 3},
    {&V::tcSplitDirection, 0, 2},
};

// Reads one value of the given kind; false when it cannot be read. A non-finite real raises.
bool readValue(Loader& l, const E& e, V& v)
{
    switch (e.kind) {
    case E::Kind::Float: {
        // The real is read into a local first, so a failed or non-finite read leaves the field as
        // it was.
        float x = 0;
        if (!l.readFloat(x))
            return false;
        // This raises instead of returning false, so a non-finite real ends the load even at a
        // position where a failed read would be passed over.
        if (!std::isfinite(x))
            throw LoaderError();
        v.*e.f = x;
        return true;
    }
    case E::Kind::Int: return l.readInt(v.*e.i);
    case E::Kind::Flag: {
        bool x = false;
        if (!l.readBool(x))
            return false;
        v.*e.b = x;
        return true;
    }
    case E::Kind::Text: return l.readString(v.*e.s);
    case E::Kind::Reserved: {
        // The integer is read and dropped to bring the loader to the next position.
        int32_t ignored = 0;
        return l.readInt(ignored);
    }
    }
    return false;
}

}  // namespace

// ---- value semantics ----------------------------------------------------------------------------

plateSetting::plateSetting(const plateSetting& other) : plateSettingValues(other) {}

// Assignment takes over the values but not the grouping index, even when a record is assigned to
// itself. Code that wants to keep the index has to copy it afterwards.
plateSetting& plateSetting::operator=(const plateSetting& other)
{
    plateSettingValues::operator=(other);
    groupIndex = -1;
    return *this;
}

// Equality covers the settings only; groupIndex is left out, so two records in different groups
// can be equal.
bool plateSetting::operator==(const plateSetting& o) const
{
    // Half a millimetre counts as equal: 0.0600 and 0.0604 match, 0.060 and 0.061 do not. Equality
    // is therefore not transitive. The same tolerance applies to entries that are no lengths, such
    // as flightBarAngle and bendRadiusFactor.
    for (float V::*m : kReals)
        if (!near(this->*m, o.*m, 0.0005f))
            return false;
    // Reals and texts are passed over here, as kReals and the final return deal with them. A new
    // whole number or flag joins the comparison through its row in the table, whereas a new real
    // also needs an entry in kReals.
    for (const E& e : kFileOrder) {
        if (e.kind == E::Kind::Int && this->*e.i != o.*e.i)
            return false;
        if (e.kind == E::Kind::Flag && this->*e.b != o.*e.b)
            return false;
    }
    // The first two fields have no row in the file table, so they have to be named here.
    return cableBoxMoveCustomOn == o.cableBoxMoveCustomOn && auxCount == o.auxCount &&
           handRingTypeName == o.handRingTypeName && trussSpecName == o.trussSpecName;
}

// ---- record ---------------------------------------------------------------------------------------

void plateSetting::save(ArchiveWriter& w) const
{
    // Every row is written whatever its version, so the result has the newest layout, and load
    // must be given a version of at least 502 to read all of it back. The version itself is not
    // written here. Fields without a row, such as defaultEndLength, are not stored.
    for (const E& e : kFileOrder) {
        switch (e.kind) {
        case E::Kind::Float: w.writeFloat(this->*e.f); break;
        case E::Kind::Int: w.writeInt(this->*e.i); break;
        case E::Kind::Flag: w.writeBool(this->*e.b); break;
        case E::Kind::Text: w.writeString(this->*e.s); break;
        // The zero keeps position 72 occupied; without it load would take the next value for the
        // reserved one.
        case E::Kind::Reserved: w.writeVarint(0); break;
        }
    }
}

// Values go straight into the record as they are read, so after a false result or an exception it
// is partly filled. Fields newer than v keep what the record held before: with v = 100 only
// positions 1 to 29 are read. The version steps after the loop build on the values read, and the
// repair comes last so that it sees their results too.
bool plateSetting::load(Loader& l, int32_t v)
{
    groupIndex = -1;
    bool truncatedTail = false;  // a 406-408 file ends after position 120
    for (const E& e : kFileOrder) {
        if (v < e.version)
            continue;
        // From version 488 on, the slab type stands alone and takes the ordinary path below. A
        // failed read in this branch raises, as it does for other positions from 79 up.
        if (e.position == 175 && v >= 469 && v <= 487) {
            // The slab type, then two integer lists that these versions kept and nothing reads.
            l.readIntOrThrow(slabType);
            // Each list is a count followed by that many integers. They must be consumed, or
            // position 176 would be read from inside a list.
            for (int list = 0; list < 2; ++list) {
                int32_t count = 0;
                l.readCountOrThrow(count, 1);
                for (int32_t k = 0; k < count; ++k) {
                    int32_t ignored = 0;
                    l.readIntOrThrow(ignored);
                }
            }
            // The slab type is already stored, so the ordinary read must not run for this row.
            continue;
        }
        if (!readValue(l, e, *this)) {
            // A failed read has three outcomes by position: from 79 up it raises, at a position
            // named by failEndsLoad it gives false, and elsewhere the loop goes on with the next
            // row. So 64 ends the load, 65 does not, and 80 raises.
            if (e.position >= 79)
                throw LoaderError();
            if (failEndsLoad(e.position))
                return false;
        }
        // The test comes after the read, so the flag at position 120 is consumed and then replaced
        // by false.
        if (e.position == 120 && v >= 406 && v <= 408) {
            trussBottomExtension = false;
            truncatedTail = true;
            break;
        }
    }
    // trussAutoLength is stored after both margins, so this can be decided only once the loop is
    // done. Below version 116 the file has no such flag and the value already in the record
    // decides.
    if (v < 246 && trussAutoLength)
        trussMarginPos = trussMarginNeg = 0.0f;
    // The flag is in the file at position 24 of every version, but below 203 its stored value is
    // dropped.
    if (v < 203)
        createHandRings = false;
    // The second and edge diameters are stored from version 373 on; older files take them from the
    // first diameters. As this runs before the repair, a non-positive edgeBarDiameter copied here
    // is still replaced below.
    if (v < 373) {
        bottomBarDiameterX2 = bottomBarDiameterX;
        bottomBarDiameterZ2 = edgeBarDiameter = bottomBarDiameterZ;
    }
    // Position 112 begins with version 390; before that one flag stood for bars and trusses alike.
    if (v < 390)
        trussAvoidsHoles = barsAvoidHoles;
    // This must come before the clamping of the counts: a stored 2 becomes 0 here, while the clamp
    // would turn it into 1. It does not count as a repair, so it causes no note.
    if (!truncatedTail && v >= 467 && trussBottomExtensionType > 1)
        trussBottomExtensionType = 0;

    // Values no setter would take: defaults for non-positive spacings and diameters, counts
    // clamped into their setter's range; one note for the record.
    bool repaired = false;
    // A freshly built value set supplies the replacements, so they follow the declared defaults
    // without a second list.
    const plateSettingValues defaults;
    // The test is a negated comparison, so NaN is replaced as well as zero and negative values.
    for (float V::*m : kPositive)
        if (!(this->*m > 0.0f)) {
            this->*m = defaults.*m;
            repaired = true;
        }
    for (const CountRange& c : kCounts) {
        // For handRingLineCount with its range 2 to 5, a stored 9 becomes 5 and a stored 0 becomes
        // 2.
        const int32_t clamped = std::clamp(this->*c.field, c.low, c.high);
        if (clamped != this->*c.field) {
            this->*c.field = clamped;
            repaired = true;
        }
    }
    if (repaired)
        consolePrint("板设置中有超出范围的数值，已改为默认值或最近的有效值", kConsoleHint, kConsoleBlack);
    groupIndex = -1;
    return true;
}

// ---- derived values -------------------------------------------------------------------------------

std::string plateSetting::trussName() const
{
    // An explicit name wins over the type index, the same precedence that the height lookup uses.
    return trussSpecName.empty() ? trussGirderTypeName(trussTypeIndex) : trussSpecName;
}

namespace {

// Height of a truss: the settings library's record of that name, else the number of a standard
// type name ("A70" is 70 mm), else 0.
float trussHeightOf(int32_t index, const std::string& specName)
{
    const std::string name = specName.empty() ? trussGirderTypeName(index) : specName;
    if (name.empty())
        return 0.0f;
    // A library record wins over the number in the name, so a standard type can have a height that
    // differs from its digits.
    if (const auto property = getWalkingRebarProperty(name))
        return property->height;
    // Only a name that came from the index is parsed. A custom name the library does not know
    // gives 0, even if it looks like a standard one. The first character is skipped, and atoi
    // gives 0 when no digits follow.
    if (specName.empty() && name.size() > 1)
        return float(std::atoi(name.c_str() + 1)) * 0.001f;
    return 0.0f;
}

// Web (side) bar diameter of the named truss; 0 when the library has no such record.
float trussWebDiameter(const std::string& name)
{
    const auto property = getWalkingRebarProperty(name);
    return property ? property->diameter_side : 0.0f;
}

}  // namespace

// Setters call this before and after a change of truss and use the difference, so the first call
// must come before any field is written.
float plateSetting::trussHeight() const
{
    return trussHeightOf(trussTypeIndex, trussSpecName);
}

// Three sources are tried in turn: the record with the stored name, the first ring record of type
// 0, and last the record "BDT_1" from the get-or-create call.
std::shared_ptr<RingRebarProperty> plateSetting::findHandRingProperty() const
{
    if (auto named = getRingRebarProperty(handRingTypeName))
        return named;
    // The cast passes over null entries and records of another class; among several rings of type
    // 0 the first in library order wins.
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).records())
        if (auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && ring->type == 0)
            return ring;
    return getOrCreateRingRebarProperty("BDT_1");
}

// A stored name that finds no record is replaced by the name of the one used instead. If the name
// already matches, the setter refuses it and groupIndex stays.
void plateSetting::normaliseHandRingTypeName()
{
    if (const auto property = findHandRingProperty())
        setHandRingTypeName(property->name);
}

// Bit k of the mask stands for entry k of the table, so a mask of 5 gives 0.6 and 1.2. The list
// comes out in ascending order and is empty for a mask of 0. The width setters use the same bit
// numbers, so the table must not be reordered.
std::vector<float> plateSetting::tcModuleWidthList() const
{
    std::vector<float> out;
    const float widths[] = {0.6f, 0.9f, 1.2f};
    for (int k = 0; k < 3; ++k)
        if (tcModuleWidths & (1 << k))
            out.push_back(widths[k]);
    return out;
}

// Works like the width list with two bits: a mask of 2 gives 3.0 alone, a mask of 3 gives 2.4 and
// 3.0.
std::vector<float> plateSetting::tcModuleLengthList() const
{
    std::vector<float> out;
    const float lengths[] = {2.4f, 3.0f};
    for (int k = 0; k < 2; ++k)
        if (tcModuleLengths & (1 << k))
            out.push_back(lengths[k]);
    return out;
}

// Gives the extension as a whole number of bar diameters: 0.4 m with a 0.01 m bar gives 40.
uint32_t plateSetting::columnBarExtensionMultiple() const
{
    // Zero, negative and NaN diameters all end here, before the division.
    if (!(columnBarDiameter > 0.0f))
        return 0;
    const float n = std::round(columnBarExtension / columnBarDiameter);
    // The bounds guard the cast, since converting a float outside the range of uint32_t is
    // undefined. NaN fails both comparisons and gives 0.
    return n > 0.0f && n < 4.0e9f ? uint32_t(n) : 0u;
}

// Packs the values that govern the split into three integers, so that settings which agree in them
// to the millimetre get the same key. Only the widths and joint limits of the current joint mode
// take part; changing those of the other mode leaves the key alone.
std::array<int32_t, 3> plateSetting::splitKey() const
{
    const auto mm = [](float x) { return int64_t(std::llround(double(x) * 1000.0)); };
    // The first length goes into the upper 16 bits and the second into the lower: 3.0 and 1.5 m
    // give 3000 * 65536 + 1500 = 196609500. The sum is formed in 64 bits and cut to 32 through
    // unsigned types, so no signed overflow occurs. The halves stay apart while the second value
    // lies between 0 and 65.535 m.
    const auto key = [&](float a, float b) { return int32_t(uint32_t(uint64_t(mm(a) * 65536 + mm(b)))); };
    // Every mode other than 1 is treated as the close joint.
    const bool later = jointMode == 1;
    const float maxWidth = later ? maxPanelWidthLaterPour : maxPanelWidthClose;
    const float minWidth = later ? minPanelWidthLaterPour : minPanelWidthClose;
    return {key(maxWidth, minWidth), later ? key(laterPourWidthMin, laterPourWidthMax) : key(closeGapMin, closeGapMax),
            key(maxPanelLength, maxWidth)};
}

// ---- setters ----------------------------------------------------------------------------------------

namespace {

// Names how near to the stored value a new one must be to count as unchanged. With Never even an
// equal value is stored, which means a true result and, where the setter resets it, a cleared
// groupIndex.
enum class Same : uint8_t { Never, Half, Tenth, Epsilon };

// The common rule of the real setters: refuse non-finite values, values outside [low, high]
// (the caller's bounds already hold their margins) and unchanged ones; else store.
bool setReal(float& field, int32_t& group, float x, bool inRange, Same same, bool resetGroup = true)
{
    // The finite test is needed beside inRange, because some callers pass true as their range.
    if (!std::isfinite(x) || !inRange)
        return false;
    // Never also lands on the last tolerance, but the next test leaves it unused.
    const float tolerance = same == Same::Half ? 0.0005f : same == Same::Tenth ? 0.0001f : 1.2e-7f;
    // With Half and a stored 0.060, a new 0.0604 is refused and the old value stays; 0.061 is
    // stored.
    if (same != Same::Never && std::fabs(x - field) <= tolerance)
        return false;
    field = x;
    // A -1 marks the group as no longer known after a change. Four setters pass false to keep the
    // index: those of subPanelLength, extraTrussBorderDistance and the two default end lengths.
    if (resetGroup)
        group = -1;
    return true;
}

// Both bounds belong to the range, and NaN is outside every range.
bool in(float x, float low, float high) { return x >= low && x <= high; }

}  // namespace

// The range argument is pasted into the member function, so it can use x and any other field, such
// as slabType or pipeDiameter. It is evaluated on each call with the fields as they are then.
#define KVTA_REAL(setter, field, range, same) \
    bool plateSetting::setter(float x) { return setReal(field, groupIndex, x, (range), same); }

// The slab type chooses the range: 50 to 500 mm for type 0, 35 to 100 mm for type 1, any finite
// value for the rest. Set the type first. The topping thickness is not tested again here, although
// its range for type 1 depends on this value.
bool plateSetting::setPanelThickness(float x)
{
    if (slabType == 0)
        return setReal(panelThickness, groupIndex, x, x > 0.0495f && x <= 0.5005f, Same::Half);
    if (slabType == 1)
        return setReal(panelThickness, groupIndex, x, x > 0.0345f && x <= 0.1005f, Same::Half);
    return setReal(panelThickness, groupIndex, x, true, Same::Never);
}

// Three rules by slab type: a fixed range for type 0, a range that follows the panel thickness for
// type 1, and any finite value otherwise. For the last group an unchanged value is stored again
// and gives true.
bool plateSetting::setToppingThickness(float x)
{
    if (slabType == 0)
        return setReal(toppingThickness, groupIndex, x, x > 0.0f && x <= 0.5005f, Same::Half);
    if (slabType == 1) {
        // The topping must be at least one and a half times the panel and not under 75 mm, and
        // both together at most 300 mm. A 0.06 m panel allows 0.09 to 0.24 m; a 0.04 m panel
        // allows 0.075 to 0.26 m. Half a millimetre is added at each end.
        const float low = std::max(1.5f * panelThickness, 0.075f) - 0.0005f;
        const float high = 0.3f - panelThickness + 0.0005f;
        return setReal(toppingThickness, groupIndex, x, in(x, low, high), Same::Half);
    }
    if (!std::isfinite(x))
        return false;
    // For type 2 the heel takes up the whole change: raising the topping from 0.108 to 0.118
    // raises the heel by 0.01. The old topping is needed, so this stands before the assignment.
    // The field is written directly because setTcHeelHeight would add the change to the topping a
    // second time.
    if (slabType == 2)
        tcHeelHeight += x - toppingThickness;
    toppingThickness = x;
    groupIndex = -1;
    return true;
}

bool plateSetting::setTrussSpecName(const std::string& name)
{
    if (name == trussSpecName)
        return false;
    // The height has to be taken while the old name is still in place.
    const float before = trussHeight();
    trussSpecName = name;
    // For type 2 the topping moves with the truss: going from a height of 0.07 to 0.08 adds 0.01.
    // A name unknown to the library counts as height 0, so it takes the full old height off the
    // topping.
    if (slabType == 2)
        toppingThickness += trussHeight() - before;
    groupIndex = -1;
    return true;
}

// Many bounds in this list lie half a millimetre outside the nominal limit, so that a value meant
// as the limit still passes after float rounding: here 3 to 8 m. False means refused or unchanged,
// and the caller cannot tell which. Some ranges depend on other fields: the bar margins, bar
// spacings and minPanelWidth on slabType, the pipe wall on pipeDiameter. They are tested only when
// their own setter runs, so set the field they depend on first.
KVTA_REAL(setMaxPanelLength, maxPanelLength, x > 2.9995f && x < 8.0005f, Same::Half)
KVTA_REAL(setLaterPourWidthMin, laterPourWidthMin, in(x, 0.1995f, 0.6505f), Same::Half)
KVTA_REAL(setLaterPourWidthMax, laterPourWidthMax, in(x, 0.1995f, 0.6505f), Same::Half)
KVTA_REAL(setMaxPanelWidthLaterPour, maxPanelWidthLaterPour, in(x, 1.4995f, 6.0005f), Same::Half)
KVTA_REAL(setMaxPanelWidthClose, maxPanelWidthClose, in(x, 1.1995f, 3.0005f), Same::Half)
KVTA_REAL(setTrussMarginPos, trussMarginPos, in(x, 0.0045f, 0.1505f), Same::Half)
KVTA_REAL(setTrussMarginNeg, trussMarginNeg, in(x, 0.0045f, 0.1505f), Same::Half)
KVTA_REAL(setBottomBarMarginX, bottomBarMarginX,
          slabType == 0 ? in(x, 0.0145f, 0.0505f) : slabType == 1 ? in(x, -0.0005f, 0.0505f) : true, Same::Never)
KVTA_REAL(setBottomBarMarginZ, bottomBarMarginZ,
          slabType == 0 ? in(x, 0.0145f, 0.0505f) : slabType == 1 ? in(x, -0.0005f, 0.0505f) : true, Same::Never)
KVTA_REAL(setCableBoxBarClearance, cableBoxBarClearance, in(x, -0.0005f, 0.1005f), Same::Half)
KVTA_REAL(setClearanceR, clearanceR, in(x, 4.9995f, 50.0005f), Same::Half)
KVTA_REAL(setClearanceA, clearanceA, in(x, 0.0995f, 2.0005f), Same::Half)
KVTA_REAL(setBottomBarDiameterX, bottomBarDiameterX, in(x, 0.0005f, 0.0325f), Same::Never)
KVTA_REAL(setBottomBarDiameterZ, bottomBarDiameterZ, in(x, 0.0005f, 0.0325f), Same::Never)
KVTA_REAL(setBottomBarDiameterX2, bottomBarDiameterX2, in(x, -0.0005f, 0.0325f), Same::Never)
KVTA_REAL(setBottomBarDiameterZ2, bottomBarDiameterZ2, in(x, -0.0005f, 0.0325f), Same::Never)
KVTA_REAL(setEdgeBarDiameter, edgeBarDiameter, in(x, 0.0005f, 0.0325f), Same::Never)
KVTA_REAL(setBendRadiusFactor, bendRadiusFactor, in(x, 1.9995f, 11.0005f), Same::Never)
KVTA_REAL(setBottomBarSpacingX, bottomBarSpacingX,
          slabType == 0                         ? in(x, 0.0495f, 0.2005f)
          : slabType == 1 && !prestressByCount  ? in(x, 0.0195f, 0.2005f)
                                                : true,
          Same::Never)
KVTA_REAL(setBottomBarSpacingZ, bottomBarSpacingZ,
          slabType == 0                         ? in(x, 0.0495f, 0.2005f)
          : slabType == 1 && !prestressByCount  ? in(x, 0.0195f, 0.2005f)
                                                : true,
          Same::Never)
KVTA_REAL(setHalfBeamOffset, halfBeamOffset, in(x, -0.5005f, 0.5005f), Same::Tenth)
KVTA_REAL(setStiffenerDiameter, stiffenerDiameter, in(x, 0.0005f, 0.0325f), Same::Half)
KVTA_REAL(setStiffenerSpacing, stiffenerSpacing, in(x, 0.0295f, 0.1005f), Same::Half)
KVTA_REAL(setMinPanelLength, minPanelLength, in(x, 0.2995f, 3.0005f), Same::Half)
KVTA_REAL(setMinPanelWidth, minPanelWidth, slabType == 2 ? in(x, 0.0095f, 0.0505f) : in(x, 0.2995f, 3.0005f),
          Same::Half)
KVTA_REAL(setPourWidthExtension, pourWidthExtension, in(x, 0.0095f, 0.5005f), Same::Half)
KVTA_REAL(setChamferWidthTop, chamferWidthTop, in(x, 0.0095f, 0.1005f), Same::Half)
KVTA_REAL(setChamferLengthTop, chamferLengthTop, in(x, 0.0095f, 0.1005f), Same::Half)
KVTA_REAL(setCloseGapMin, closeGapMin, in(x, 0.0f, 0.3005f), Same::Half)
KVTA_REAL(setCloseGapMax, closeGapMax, in(x, 0.0f, 0.3005f), Same::Half)
KVTA_REAL(setLiftPointMaxLength, liftPointMaxLength, in(x, 2.9995f, 12.0005f), Same::Half)
KVTA_REAL(setProductionWidthIndent, productionWidthIndent, in(x, 0.0f, 0.0505f), Same::Half)
KVTA_REAL(setCableBoxValidMoveDistance, cableBoxValidMoveDistance, in(x, 0.0f, 0.6005f), Same::Half)
KVTA_REAL(setHandRingTopMargin, handRingTopMargin, in(x, 0.1995f, 0.3005f), Same::Half)
KVTA_REAL(setHandRingBottomMargin, handRingBottomMargin, in(x, 0.1995f, 0.3005f), Same::Half)
KVTA_REAL(setColumnBarExtension, columnBarExtension, in(x, 0.0f, 0.6005f), Same::Half)
KVTA_REAL(setColumnBarSkipDistance, columnBarSkipDistance, in(x, 0.0f, 0.2001f), Same::Tenth)
KVTA_REAL(setFlightBarHeight, flightBarHeight, in(x, 0.0f, 0.2001f), Same::Tenth)
KVTA_REAL(setFlightBarAngle, flightBarAngle, x != 0.0f && in(x, -1.5709f, 1.5709f), Same::Tenth)
KVTA_REAL(setFlightBarAnchorLength, flightBarAnchorLength, in(x, 0.0f, 0.6001f), Same::Tenth)
KVTA_REAL(setFlightBarCloseLength, flightBarCloseLength, in(x, 0.0f, 0.3001f), Same::Tenth)
KVTA_REAL(setHoopBarHeight, hoopBarHeight, in(x, 0.0f, 0.3001f), Same::Tenth)
KVTA_REAL(setHoopBarWidth, hoopBarWidth, in(x, 0.0f, 3.6001f), Same::Tenth)
KVTA_REAL(setClipHoleSizeMin, clipHoleSizeMin, in(x, 0.0795f, 0.9005f), Same::Half)
KVTA_REAL(setCableBoxMoveCustom, cableBoxMoveCustom, in(x, 0.0f, 0.0505f), Same::Half)
KVTA_REAL(setTrussBottomBarRemoveDistance, trussBottomBarRemoveDistance, in(x, 0.0f, 0.3005f), Same::Half)
KVTA_REAL(setPipeTrussWaveLength, pipeTrussWaveLength, in(x, 0.0995f, 0.4005f), Same::Half)
KVTA_REAL(setPipeWallThickness, pipeWallThickness, in(x, 0.0005f, pipeDiameter / 2 + 0.0005f), Same::Half)
KVTA_REAL(setBentBarHeight, bentBarHeight, in(x, 0.0045f, 0.3005f), Same::Half)
KVTA_REAL(setBentBarStraightLength, bentBarStraightLength, in(x, -0.0005f, 1.0005f), Same::Half)
KVTA_REAL(setBentBarRadius, bentBarRadius, in(x, 0.0f, 0.0325f), Same::Half)
KVTA_REAL(setTrussBottomExtensionLength, trussBottomExtensionLength, in(x, -0.0005f, 1.0005f), Same::Half)
KVTA_REAL(setTrussEnhanceLength, trussEnhanceLength, in(x, -0.0005f, 1.0005f), Same::Half)
KVTA_REAL(setPrestressBarDiameter, prestressBarDiameter, in(x, 0.0005f, 0.0325f), Same::Half)
KVTA_REAL(setPrestressBarSpacing, prestressBarSpacing, in(x, 0.0195f, 0.2005f), Same::Half)
KVTA_REAL(setPrestressBarMargin, prestressBarMargin, in(x, -0.0005f, 0.0505f), Same::Half)
KVTA_REAL(setPrestressBarExtension, prestressBarExtension, in(x, -0.0005f, 0.5005f), Same::Half)
KVTA_REAL(setCrossBarDiameter, crossBarDiameter, in(x, 0.0005f, 0.0325f), Same::Half)
KVTA_REAL(setCrossBarExtension, crossBarExtension, in(x, -0.0005f, 0.0505f), Same::Half)
KVTA_REAL(setCrossBarSpacing1, crossBarSpacing1, in(x, 0.0195f, 0.3005f), Same::Half)
KVTA_REAL(setCrossBarSpacing2, crossBarSpacing2, in(x, 0.0195f, 0.3005f), Same::Half)
KVTA_REAL(setCrossBarSpacing3, crossBarSpacing3, in(x, 0.0195f, 0.3005f), Same::Half)
KVTA_REAL(setCrossBarSpacing4, crossBarSpacing4, in(x, 0.0195f, 0.3005f), Same::Half)
KVTA_REAL(setStiffenerLength, stiffenerLength, in(x, 0.0995f, 0.6005f), Same::Never)
KVTA_REAL(setCustomStiffenerRadius, customStiffenerRadius, x > 0.0f && x <= 0.0206f, Same::Never)
KVTA_REAL(setStiffenerRadius, stiffenerRadius, x > 0.0f && x <= 0.0206f, Same::Never)
KVTA_REAL(setTrussBottomReduceThreshold, trussBottomReduceThreshold, in(x, 0.1f, 1.0f), Same::Epsilon)
KVTA_REAL(setTrussBottomReduceScaleThreshold, trussBottomReduceScaleThreshold, in(x, 0.199999f, 2.0f), Same::Epsilon)
KVTA_REAL(setForceRectIgnoreEdgeLength, forceRectIgnoreEdgeLength, in(x, 0.009999f, 0.500001f), Same::Epsilon)
KVTA_REAL(setMinValidBarDistance, minValidBarDistance, x > 0.0095f && x <= 0.051f, Same::Never)
KVTA_REAL(setTcMinPanelLength, tcMinPanelLength, in(x, 0.0995f, 1.0005f), Same::Half)
KVTA_REAL(setTcOddWidthMax, tcOddWidthMax, in(x, 0.2995f, 0.6005f), Same::Half)
KVTA_REAL(setTcBarDiameterX, tcBarDiameterX, in(x, 0.0005f, 0.0325f), Same::Never)
KVTA_REAL(setTcBarSpacingX, tcBarSpacingX, in(x, 0.0995f, 0.8005f), Same::Tenth)
KVTA_REAL(setTcBarSpacingZ, tcBarSpacingZ, in(x, 0.0995f, 0.8005f), Same::Tenth)
KVTA_REAL(setTcBarMarginX, tcBarMarginX, in(x, 0.0495f, 0.2005f), Same::Tenth)
KVTA_REAL(setTcBarMarginZ, tcBarMarginZ, in(x, 0.0495f, 0.2005f), Same::Tenth)
KVTA_REAL(setTcBarExtensionZ, tcBarExtensionZ, in(x, -0.0505f, 0.0005f), Same::Tenth)
KVTA_REAL(setTcTrussLeftSpan, tcTrussLeftSpan, in(x, -0.0005f, 0.0505f), Same::Tenth)
KVTA_REAL(setTcHeelOffset, tcHeelOffset, in(x, 0.0995f, 0.2005f), Same::Tenth)
#undef KVTA_REAL

bool plateSetting::setCoverThickness(float x)
{
    // Type 0 allows 10 to 50 mm and type 1 allows 15 to 35 mm; other types take any finite value,
    // even an unchanged one.
    if (slabType == 0)
        return setReal(coverThickness, groupIndex, x, in(x, 0.0095f, 0.0505f), Same::Half);
    if (slabType == 1)
        return setReal(coverThickness, groupIndex, x, in(x, 0.0145f, 0.0355f), Same::Half);
    return setReal(coverThickness, groupIndex, x, true, Same::Never);
}

// The smallest width is 10 mm for type 0 and 4 mm for type 1, the largest 100 mm for both. Other
// types take any finite value.
bool plateSetting::setChamferWidthBottom(float x)
{
    if (slabType == 0 || slabType == 1)
        return setReal(chamferWidthBottom, groupIndex, x, in(x, slabType == 0 ? 0.0095f : 0.0035f, 0.1005f), Same::Half);
    return setReal(chamferWidthBottom, groupIndex, x, true, Same::Never);
}

// The limits are the same as for the bottom chamfer's width; change them in both places.
bool plateSetting::setChamferLengthBottom(float x)
{
    if (slabType == 0 || slabType == 1)
        return setReal(chamferLengthBottom, groupIndex, x, in(x, slabType == 0 ? 0.0095f : 0.0035f, 0.1005f), Same::Half);
    return setReal(chamferLengthBottom, groupIndex, x, true, Same::Never);
}

// Keeps an ordered pair ordered. A minimum above the current maximum is not refused: the two
// change roles, so with 0.1 and 0.2 a new minimum of 0.3 gives 0.2 and 0.3. The stored minimum may
// thus differ from x after a true result.
bool plateSetting::setTrussMarginMin(float x)
{
    if (!std::isfinite(x) || !in(x, 0.0995f, 0.4005f) || near(x, trussMarginMin, 0.0005f))
        return false;
    if (x > trussMarginMax) {
        // The old maximum must move down before it is overwritten by the next line.
        trussMarginMin = trussMarginMax;
        trussMarginMax = x;
    } else {
        trussMarginMin = x;
    }
    groupIndex = -1;
    return true;
}

// The mirror of the minimum's setter: with 0.2 and 0.3 a new maximum of 0.15 gives 0.15 and 0.2.
bool plateSetting::setTrussMarginMax(float x)
{
    if (!std::isfinite(x) || !in(x, 0.0995f, 0.4005f) || near(x, trussMarginMax, 0.0005f))
        return false;
    if (x < trussMarginMin) {
        // The old minimum must move up before it is overwritten by the next line.
        trussMarginMax = trussMarginMin;
        trussMarginMin = x;
    } else {
        trussMarginMax = x;
    }
    groupIndex = -1;
    return true;
}

// When asked to rescale, and while columnBarExtendType is false, the extension keeps its whole
// multiple of the diameter: 0.4 m at 10 mm is 40 diameters and becomes 0.48 m at 12 mm. Otherwise
// only the diameter changes.
bool plateSetting::setColumnBarDiameter(float x, bool rescale)
{
    if (!std::isfinite(x) || !in(x, -0.0005f, 0.0325f))
        return false;
    // The multiple is taken from the old diameter, so it must be computed before anything is
    // written. An old diameter of 0 gives a multiple of 0, and rescaling then sets the extension
    // to 0.
    const float n = columnBarDiameter != 0.0f ? std::round(columnBarExtension / columnBarDiameter) : 0.0f;
    const bool multiple = rescale && columnBarExtendType == false;
    // An unchanged diameter is still accepted when rescaling would move the extension: at 10 mm an
    // extension of 0.403 gives the multiple 40 and is pulled to 0.400.
    if (near(x, columnBarDiameter, 0.0005f) && !(multiple && !near(columnBarExtension, n * x, 0.0005f)))
        return false;
    if (multiple && std::isfinite(n))
        columnBarExtension = n * x;
    columnBarDiameter = x;
    groupIndex = -1;
    return true;
}

// The product passes through the extension's own setter, so its limit of 0.6 m holds: at 10 mm a
// multiple of 40 is stored and 70 is refused.
bool plateSetting::setColumnBarExtensionMultiple(int32_t n)
{
    return setColumnBarExtension(float(n) * columnBarDiameter);
}

// Any finite length is taken, and the final false leaves groupIndex as it is, so this value can
// change without the record leaving its group.
bool plateSetting::setSubPanelLength(float x)
{
    return setReal(subPanelLength, groupIndex, x, true, Same::Never, false);
}

bool plateSetting::setExtraTrussBorderDistance(float x)
{
    return setReal(extraTrussBorderDistance, groupIndex, x, in(x, 0.0005f, 0.5005f), Same::Half, false);
}

bool plateSetting::setDefaultEndLength(float x)
{
    return setReal(defaultEndLength, groupIndex, x, in(x, -0.0005f, 0.5005f), Same::Half, false);
}

bool plateSetting::setDefaultEndLengthBeam(float x)
{
    return setReal(defaultEndLengthBeam, groupIndex, x, in(x, -0.0005f, 0.5005f), Same::Half, false);
}

// The margin runs from 50 mm to 200 mm; with integralTrussLength on, it may also reach half the
// wave length where that is larger. So the flag and the wave length have to be set before a margin
// that relies on them.
bool plateSetting::setPipeTrussMarginPos(float x)
{
    const bool ok = x >= 0.0495f && (x <= 0.2005f || (integralTrussLength && x <= pipeTrussWaveLength / 2 + 0.0005f));
    return setReal(pipeTrussMarginPos, groupIndex, x, ok, Same::Half);
}

// The rule is the same as for the margin at the positive end; keep the two conditions alike.
bool plateSetting::setPipeTrussMarginNeg(float x)
{
    const bool ok = x >= 0.0495f && (x <= 0.2005f || (integralTrussLength && x <= pipeTrussWaveLength / 2 + 0.0005f));
    return setReal(pipeTrussMarginNeg, groupIndex, x, ok, Same::Half);
}

bool plateSetting::setPipeTrussEmbedDepth(float x)
{
    // Only the explicit name is looked up, not the type index; a name without a library record
    // adds nothing to the sum below.
    const float web = trussWebDiameter(trussSpecName);
    // The depth must lie in 25 to 50 mm, not exceed the panel and leave room for cross bar,
    // prestressed bar and web bar on top of each other. With diameters of 10, 10 and 8 mm the sum
    // is 28 mm, so 0.026 is refused although it is within the fixed range.
    const bool ok = in(x, 0.0245f, 0.0505f) && x <= panelThickness + 0.0005f &&
                    x >= crossBarDiameter + prestressBarDiameter + web - 0.0005f;
    return setReal(pipeTrussEmbedDepth, groupIndex, x, ok, Same::Half);
}

// The topping grows or shrinks by the change of the diameter, whatever the slab type: from 8 to 10
// mm adds 2 mm.
bool plateSetting::setTcBarDiameterZ(float x)
{
    const float old = tcBarDiameterZ;
    // A refused value must return here, before the topping is touched.
    if (!setReal(tcBarDiameterZ, groupIndex, x, in(x, 0.0005f, 0.0325f), Same::Tenth))
        return false;
    // The field is written directly, since setToppingThickness would for type 2 pass the same
    // change on to the heel height.
    toppingThickness += x - old;
    return true;
}

// The counterpart of the type 2 branch in setToppingThickness: there the heel follows the topping,
// here the topping follows the heel. Each writes the other field directly, so the change is
// applied once and the two setters do not call each other in turn.
bool plateSetting::setTcHeelHeight(float x)
{
    const float old = tcHeelHeight;
    if (!setReal(tcHeelHeight, groupIndex, x, in(x, 0.0095f, 0.1005f), Same::Tenth))
        return false;
    toppingThickness += x - old;
    return true;
}

// A new type overwrites a set of dependent fields with its starting values, so call this before
// the setters of those fields. Naming the current type again returns false and keeps earlier
// edits. A type other than 0, 1 and 2 changes only slabType and groupIndex.
bool plateSetting::setSlabType(int32_t t)
{
    if (t == slabType)
        return false;
    slabType = t;
    // Types 0 and 1 share their starting values, so switching between them also discards edits of
    // the fields below.
    if (t == 0 || t == 1) {
        closeGapMin = 0.02f;
        closeGapMax = 0.05f;
        panelThickness = 0.06f;
        toppingThickness = 0.07f;
        trussTypeIndex = 9;
        maxPanelLength = 6.0f;
        minPanelWidth = 0.3f;
        bottomBarExtendType = 0;
    } else if (t == 2) {
        // The fields are assigned directly: with the type already 2, setToppingThickness would
        // shift the heel height and setTrussTypeIndex the topping, and the fixed values here would
        // not come out as written.
        closeGapMin = 0.02f;
        // Both gap limits are 20 mm, which leaves no range between them.
        closeGapMax = 0.02f;
        panelThickness = 0.012f;
        toppingThickness = 0.108f;
        // With mode 0, splitKey works with the close joint's widths and gaps.
        jointMode = 0;
        trussTypeIndex = 0;
        maxPanelLength = 6.6f;
        minPanelWidth = 0.03f;
        bottomBarExtendType = 1;
        chamferTop = chamferBottom = false;
        trussAlongShortEdge = false;
        trussAutoLength = true;
        autoLengthMultiple = 0;
        trussBottomExtension = false;
    }
    groupIndex = -1;
    return true;
}

bool plateSetting::setTrussTypeIndex(int32_t index)
{
    // With an explicit name in force the same index is still a change, because the name is dropped
    // and the index takes effect.
    if (index == trussTypeIndex && trussSpecName.empty())
        return false;
    const float before = trussHeight();
    trussTypeIndex = index;
    // The name must go before the height is taken again; while it stands it overrides the index,
    // and the difference would come out as 0.
    trussSpecName.clear();
    if (slabType == 2)
        toppingThickness += trussHeight() - before;
    groupIndex = -1;
    return true;
}

// The value 4 is refused and every other integer accepted. An unchanged value is stored again and
// also resets groupIndex.
bool plateSetting::setStiffenerDirection(int32_t value)
{
    if (value == 4)
        return false;
    stiffenerDirection = value;
    groupIndex = -1;
    return true;
}

bool plateSetting::setCreateHandRings(bool value)
{
    if (value == createHandRings)
        return false;
    createHandRings = value;
    // Switching the rings on needs a type, so an empty name is filled from the "BDT_1" record. A
    // name chosen earlier is kept, and switching off leaves it in place for the next time.
    if (value && handRingTypeName.empty())
        if (const auto ring = getOrCreateRingRebarProperty("BDT_1"))
            handRingTypeName = ring->name;
    groupIndex = -1;
    return true;
}

namespace {

bool setCount(int32_t& field, int32_t& group, int32_t x, int32_t low, int32_t high, bool refuseSame, bool resetGroup)
{
    // Both limits are allowed values. Without refuseSame an unchanged number is stored again and
    // the result is true.
    if (x < low || x > high || (refuseSame && x == field))
        return false;
    field = x;
    if (resetGroup)
        group = -1;
    return true;
}

// One bit of a module set; the last bit left can be neither cleared nor set again.
bool setModuleBit(int32_t& bits, int32_t& group, int bit, bool on)
{
    const int32_t mask = 1 << bit;
    // With bits 0 and 1 set (3), clearing bit 0 leaves 2; clearing bit 1 after that is refused
    // because it is the only one left. A non-empty set can thus never become empty through this
    // function.
    if (bool(bits & mask) == on || bits == mask)
        return false;
    bits = on ? bits | mask : bits & ~mask;
    group = -1;
    return true;
}

}  // namespace

bool plateSetting::setHandRingLineCount(int32_t v) { return setCount(handRingLineCount, groupIndex, v, 2, 5, true, true); }
bool plateSetting::setHandRingRowCount(int32_t v) { return setCount(handRingRowCount, groupIndex, v, 2, 5, true, true); }
bool plateSetting::setTrussBottomExtensionType(int32_t v) { return setCount(trussBottomExtensionType, groupIndex, v, 0, 1, true, true); }
bool plateSetting::setTrussEnhanceType(int32_t v) { return setCount(trussEnhanceType, groupIndex, v, 0, 1, true, true); }
bool plateSetting::setHandRingLeftMarginPercent(int32_t v) { return setCount(handRingLeftMarginPercent, groupIndex, v, 10, 30, true, true); }
bool plateSetting::setHandRingRightMarginPercent(int32_t v) { return setCount(handRingRightMarginPercent, groupIndex, v, 10, 30, true, true); }
bool plateSetting::setPrestressBarCount(int32_t v) { return setCount(prestressBarCount, groupIndex, v, 2, 100, true, true); }
// This setter and the next differ from their neighbours: they accept an unchanged value and leave
// groupIndex alone.
bool plateSetting::setTrussOption(int32_t v) { return setCount(trussOption, groupIndex, v, 0, 1, false, false); }
bool plateSetting::setTrussPlacementMode(int32_t v) { return setCount(trussPlacementMode, groupIndex, v, 0, 3, false, false); }
bool plateSetting::setMidTrussLift(int32_t v) { return setCount(midTrussLift, groupIndex, v, 0, 3, true, true); }
bool plateSetting::setTcSplitDirection(int32_t v) { return setCount(tcSplitDirection, groupIndex, v, 0, 2, true, true); }
// The bit numbers 0 to 2 here and in the next two setters are the table indices in
// tcModuleWidthList.
bool plateSetting::setTcWidth600(bool on) { return setModuleBit(tcModuleWidths, groupIndex, 0, on); }
bool plateSetting::setTcWidth900(bool on) { return setModuleBit(tcModuleWidths, groupIndex, 1, on); }
bool plateSetting::setTcWidth1200(bool on) { return setModuleBit(tcModuleWidths, groupIndex, 2, on); }
// Bits 0 and 1 match the table in tcModuleLengthList.
bool plateSetting::setTcLength2400(bool on) { return setModuleBit(tcModuleLengths, groupIndex, 0, on); }
bool plateSetting::setTcLength3000(bool on) { return setModuleBit(tcModuleLengths, groupIndex, 1, on); }

// The name is stored without asking the library; normaliseHandRingTypeName is the step that
// replaces one without a record.
bool plateSetting::setHandRingTypeName(const std::string& name)
{
    if (name == handRingTypeName)
        return false;
    handRingTypeName = name;
    groupIndex = -1;
    return true;
}

// The macro is defined three times below, once for each list of setters. The first form refuses an
// unchanged flag and resets groupIndex; the second stores without a test, gives true each time and
// leaves groupIndex alone; the third treats integers like the first and checks no range. The list
// a field stands in therefore decides whether changing it clears the group.
#define KVTA_DEFINE_SETTER(setter, field)      \
    bool plateSetting::setter(bool value)      \
    {                                          \
        if (value == field)                    \
            return false;                      \
        field = value;                         \
        groupIndex = -1;                       \
        return true;                           \
    }
// The list macro applies the current definition to each of its setter and field pairs, which is
// why the definition has to be removed and written anew before the next list.
KVTA_PLATE_FLAG_SETTERS(KVTA_DEFINE_SETTER)
#undef KVTA_DEFINE_SETTER
#define KVTA_DEFINE_SETTER(setter, field) \
    bool plateSetting::setter(bool value) \
    {                                     \
        field = value;                    \
        return true;                      \
    }
KVTA_PLATE_FREE_FLAG_SETTERS(KVTA_DEFINE_SETTER)
#undef KVTA_DEFINE_SETTER
#define KVTA_DEFINE_SETTER(setter, field)    \
    bool plateSetting::setter(int32_t value) \
    {                                        \
        if (value == field)                  \
            return false;                    \
        field = value;                       \
        groupIndex = -1;                     \
        return true;                         \
    }
KVTA_PLATE_INT_SETTERS(KVTA_DEFINE_SETTER)
#undef KVTA_DEFINE_SETTER

namespace {
// Guards the pointer to the default record, not the fields of the record behind it.
std::mutex defaultLock;
std::shared_ptr<plateSetting>& defaultSlot()
{
    // The record is built on first use, so it does not depend on the initialisation order of other
    // translation units. Both users below take the lock before they call this.
    static std::shared_ptr<plateSetting> setting = std::make_shared<plateSetting>();
    return setting;
}
}  // namespace

// Hands out the shared record itself, not a copy, so a change made through the pointer is seen by
// every holder. The result is never null. After the default is replaced, earlier holders still
// have the old record.
std::shared_ptr<plateSetting> projectDefaultPlateSetting()
{
    std::lock_guard<std::mutex> guard(defaultLock);
    return defaultSlot();
}

void setProjectDefaultPlateSetting(std::shared_ptr<plateSetting> setting)
{
    // Null stands for a fresh record with default values; this keeps the slot filled, so readers
    // need no null test.
    if (!setting)
        setting = std::make_shared<plateSetting>();
    std::lock_guard<std::mutex> guard(defaultLock);
    // Only the slot changes; the previous record lives on for as long as someone still holds it.
    defaultSlot() = std::move(setting);
}

}  // namespace zel
