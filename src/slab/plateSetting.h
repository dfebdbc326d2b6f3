// Slab settings record: every design choice that shapes a slab region and its precast panels
// (slab type, thicknesses, how a region is split and how panels meet, bottom, truss, pipe-truss,
// prestressing, column and TC bars, chamfers, hand rings, lifting points). A plain value record,
// shared between the project default, floor layers, slab regions, panels and undo records; an
// edit changes a copy, through the validated setters. Lengths in metres.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class ArchiveWriter;
class Loader;
class RingRebarProperty;

// Flag setters that refuse an unchanged value and reset groupIndex.
#define KVTA_PLATE_FLAG_SETTERS(X) \
    X(setBarsAvoidHoles, barsAvoidHoles) \
    X(setTrussAvoidsHoles, trussAvoidsHoles) \
    X(setBarsAvoidWaterStops, barsAvoidWaterStops) \
    X(setTrussAvoidsWaterStops, trussAvoidsWaterStops) \
    X(setTrussAutoLength, trussAutoLength) \
    X(setRemoveBottomBarsUnderTruss, removeBottomBarsUnderTruss) \
    X(setRemoveDistanceIsHalfSpacing, removeDistanceIsHalfSpacing) \
    X(setKeepBarsWhenTrussBroken, keepBarsWhenTrussBroken) \
    X(setSeismicBars, seismicBars) \
    X(setExtendLengthByPourWidth, extendLengthByPourWidth) \
    X(setCableBoxRoundHalf, cableBoxRoundHalf) \
    X(setChamferTop, chamferTop) \
    X(setChamferBottom, chamferBottom) \
    X(setAutoLiftPoints, autoLiftPoints) \
    X(setAutoHandRings, autoHandRings) \
    X(setHandRingsAlongLength, handRingsAlongLength) \
    X(setChamferOnPiece, chamferOnPiece) \
    X(setExtendOnlyToPrestressed, extendOnlyToPrestressed) \
    X(setColumnBars, columnBars) \
    X(setColumnBarExtendType, columnBarExtendType) \
    X(setKeepBarsAwayFromEdge, keepBarsAwayFromEdge) \
    X(setBottomBarStartType, bottomBarStartType) \
    X(setSkipBarMinDistanceFromEdge, skipBarMinDistanceFromEdge) \
    X(setCableBoxMoveCustomOn, cableBoxMoveCustomOn) \
    X(setStiffenAtUnclippedHoles, stiffenAtUnclippedHoles) \
    X(setTwoWayTruss, twoWayTruss) \
    X(setExtraRing, extraRing) \
    X(setNoLiftPoints, noLiftPoints) \
    X(setCombineOblique, combineOblique) \
    X(setReverseElevation, reverseElevation) \
    X(setTrussAlongShortEdge, trussAlongShortEdge) \
    X(setCloseJointIntoBeam, closeJointIntoBeam) \
    X(setCloseJointIntoColumn, closeJointIntoColumn) \
    X(setPipeTrussAlongShortSide, pipeTrussAlongShortSide) \
    X(setIntegralTrussLength, integralTrussLength) \
    X(setPrestressByCount, prestressByCount) \
    X(setPrestressExtendToBase, prestressExtendToBase) \
    X(setBarInEveryTrough, barInEveryTrough) \
    X(setSizeSnapHalf, sizeSnapHalf) \
    X(setNotIntoColumn, notIntoColumn) \
    X(setForceRectangle, forceRectangle) \
    X(setBarExtendSnapHalf, barExtendSnapHalf) \
    X(setBentBar16, bentBar16) \
    X(setCustomStiffenerAutoExtend, customStiffenerAutoExtend) \
    X(setEdgeBarAsBottomBar, edgeBarAsBottomBar)
// Flag setters that always store, return true and keep groupIndex.
#define KVTA_PLATE_FREE_FLAG_SETTERS(X) \
    X(setTrussBottomExtension, trussBottomExtension) \
    X(setTrussAtCableBoxes, trussAtCableBoxes) \
    X(setTrussAtWaterStops, trussAtWaterStops) \
    X(setTrussAtHoles, trussAtHoles) \
    X(setTrussBottomReduce, trussBottomReduce) \
    X(setTrussBottomReduceScale, trussBottomReduceScale) \
    X(setCableBoxCutsBottomBars, cableBoxCutsBottomBars)
// Integer setters that take any value, refuse an unchanged one and reset groupIndex.
#define KVTA_PLATE_INT_SETTERS(X) \
    X(setJointMode, jointMode) \
    X(setBarLayering, barLayering) \
    X(setSteelGradeIndex, steelGradeIndex) \
    X(setSeismicClassIndex, seismicClassIndex) \
    X(setConcreteGradeIndex, concreteGradeIndex) \
    X(setCableMoveType, cableMoveType) \
    X(setBottomBarExtendType, bottomBarExtendType) \
    X(setEdgeBarExtendType, edgeBarExtendType) \
    X(setAutoLengthMultiple, autoLengthMultiple) \
    X(setCableBoxMoveTrussType, cableBoxMoveTrussType) \
    X(setCableEnhanceBarLengthType, cableEnhanceBarLengthType) \
    X(setLiftOnSecond, liftOnSecond) \
    X(setDefaultEndType, defaultEndType) \
    X(setDefaultEndTypeBeam, defaultEndTypeBeam) \
    X(setObliqueMode, obliqueMode) \
    X(setPipeSteelGradeIndex, pipeSteelGradeIndex) \
    X(setPipeWebBarTypeIndex, pipeWebBarTypeIndex) \
    X(setTooCloseBarAction, tooCloseBarAction)

// The stored values of a slab settings record, in declaration order (see plateSetting).
struct plateSettingValues {
    // ---- Lengths and other reals ----
    float panelThickness = 0.06f;
    float toppingThickness = 0.07f;
    float maxPanelLength = 6.0f;
    float laterPourWidthMin = 0.3f;
    float laterPourWidthMax = 0.5f;
    float maxPanelWidthLaterPour = 2.4f;
    float minPanelWidthLaterPour = 1.2f;
    float maxPanelWidthClose = 3.0f;
    float minPanelWidthClose = 1.2f;
    float auxLengthA = 0.6f;
    float auxLengthB = 0.3f;
    float trussMarginPos = 0.05f;
    float trussMarginNeg = 0.05f;
    float bottomBarMarginX = 0.025f;
    float bottomBarMarginZ = 0.025f;
    float auxLengthC = 0.02f;
    float auxLengthD = 0.1f;
    float auxLengthE = 0.1f;
    float auxLengthF = 0.1f;
    float auxLengthG = 0.1f;
    float cableBoxBarClearance = 0.0f;
    float clearanceR = 28.0f;
    float clearanceA = 0.5f;
    float bottomBarDiameterX = 0.008f;
    float bottomBarDiameterZ = 0.008f;
    float bottomBarDiameterX2 = 0.0f;
    float bottomBarDiameterZ2 = 0.0f;
    float edgeBarDiameter = 0.008f;
    float bendRadiusFactor = 5.0f;
    float bottomBarSpacingX = 0.2f;
    float bottomBarSpacingZ = 0.2f;
    float halfBeamOffset = 0.0f;
    float auxLengthH = 0.25f;
    float stiffenerDiameter = 0.012f;
    float stiffenerSpacing = 0.03f;
    float coverThickness = 0.015f;
    float minPanelLength = 0.3f;
    float minPanelWidth = 0.3f;
    float pourWidthExtension = 0.01f;
    float chamferWidthTop = 0.02f;
    float chamferLengthTop = 0.02f;
    float chamferWidthBottom = 0.02f;
    float chamferLengthBottom = 0.02f;
    float closeGapMin = 0.02f;
    float closeGapMax = 0.05f;
    float liftPointMaxLength = 4.2f;
    float productionWidthIndent = 0.01f;
    // How far the edge holes of a recognised slab region reach past its edge (metres).
    float outlineInset = 0.01f;
    float cableBoxValidMoveDistance = 0.3f;
    float trussMarginMin = 0.15f;
    float trussMarginMax = 0.3f;
    float handRingTopMargin = 0.3f;
    float handRingBottomMargin = 0.3f;
    float columnBarDiameter = 0.008f;
    float columnBarExtension = 0.28f;
    float columnBarSkipDistance = 0.05f;
    float flightBarHeight = 0.0f;
    float flightBarAngle = 0.5235988f;
    float flightBarAnchorLength = 0.0f;
    float flightBarCloseLength = 0.0f;
    float hoopBarHeight = 0.0f;
    float hoopBarWidth = 0.0f;
    float clipHoleSizeMin = 0.3f;
    float cableBoxMoveCustom = 0.01f;
    float trussBottomBarRemoveDistance = 0.04f;
    float subPanelLength = 3.0f;
    float extraTrussBorderDistance = 0.2f;
    float pipeTrussMarginPos = 0.1f;
    float pipeTrussMarginNeg = 0.1f;
    float pipeTrussValueA = 0.07f;
    float pipeTrussValueB = 0.06f;
    float pipeTrussWaveLength = 0.2f;
    float pipeDiameter = 0.028f;
    float pipeWallThickness = 0.001f;
    float pipeTrussValueC = 0.006f;
    float pipeTrussEmbedDepth = 0.025f;
    float bentBarHeight = 0.05f;
    float bentBarStraightLength = 0.4f;
    float bentBarRadius = 0.004f;
    float trussBottomExtensionLength = 0.2f;
    float trussEnhanceLength = 0.48f;
    float auxLengthI = 0.2f;
    float prestressBarDiameter = 0.005f;
    float prestressBarSpacing = 0.1f;
    float prestressBarMargin = 0.03f;
    float prestressBarExtension = 0.15f;
    float crossBarDiameter = 0.005f;
    float crossBarExtension = 0.005f;
    float crossBarSpacing1 = 0.02f;
    float crossBarSpacing2 = 0.03f;
    float crossBarSpacing3 = 0.03f;
    float crossBarSpacing4 = 0.16f;
    float defaultEndLength = 0.0f;
    float defaultEndLengthBeam = 0.0f;
    float stiffenerLength = 0.28f;
    float customStiffenerRadius = 0.008f;
    float stiffenerRadius = 0.004f;
    float trussBottomReduceThreshold = 0.3f;
    float trussBottomReduceScaleThreshold = 1.0f;
    float forceRectIgnoreEdgeLength = 0.2f;
    float minValidBarDistance = 0.02f;
    // ---- Choices and counts ----
    int32_t slabType = 0;
    int32_t jointMode = 1;
    int32_t trussTypeIndex = 9;
    int32_t barLayering = 1;
    int32_t steelGradeIndex = 2;
    int32_t seismicClassIndex = 2;
    int32_t concreteGradeIndex = 2;
    int32_t cableMoveType = 0;
    int32_t bottomBarExtendType = 0;
    int32_t edgeBarExtendType = 0;
    int32_t autoLengthMultiple = 1;
    int32_t cableBoxMoveTrussType = 0;
    int32_t cableEnhanceBarLengthType = 0;
    int32_t liftOnSecond = 0;
    int32_t stiffenerDirection = 0;
    int32_t defaultEndType = 4;
    int32_t defaultEndTypeBeam = 1;
    int32_t obliqueMode = 0;
    int32_t pipeSteelGradeIndex = 1;
    int32_t pipeWebBarTypeIndex = 0;
    // ---- Flags ----
    bool createHandRings = false;
    bool barsAvoidHoles = true;
    bool trussAvoidsHoles = true;
    bool barsAvoidWaterStops = true;
    bool trussAvoidsWaterStops = true;
    bool auxFlagA = false;
    bool trussAutoLength = true;
    bool removeBottomBarsUnderTruss = true;
    bool removeDistanceIsHalfSpacing = false;
    bool keepBarsWhenTrussBroken = false;
    bool seismicBars = false;
    bool auxFlagB = false;
    bool extendLengthByPourWidth = false;
    bool cableBoxRoundHalf = true;
    bool chamferTop = false;
    bool chamferBottom = false;
    bool autoLiftPoints = true;
    bool autoHandRings = true;
    bool handRingsAlongLength = true;
    bool chamferOnPiece = false;
    bool extendOnlyToPrestressed = false;
    bool columnBars = false;
    bool columnBarExtendType = false;
    bool keepBarsAwayFromEdge = true;
    bool bottomBarStartType = true;
    bool skipBarMinDistanceFromEdge = false;
    bool cableBoxMoveCustomOn = false;
    bool stiffenAtUnclippedHoles = false;
    bool twoWayTruss = false;
    bool extraRing = false;
    bool noLiftPoints = false;
    bool combineOblique = false;
    bool reverseElevation = false;
    bool trussAlongShortEdge = false;
    bool closeJointIntoBeam = true;
    bool closeJointIntoColumn = true;
    bool pipeTrussAlongShortSide = false;
    bool integralTrussLength = true;
    bool prestressByCount = false;
    bool prestressExtendToBase = false;
    bool barInEveryTrough = false;
    bool sizeSnapHalf = true;
    bool notIntoColumn = false;
    bool forceRectangle = false;
    bool barExtendSnapHalf = true;
    bool bentBar16 = false;
    bool customStiffenerAutoExtend = true;
    bool trussBottomExtension = false;
    bool trussAtCableBoxes = true;
    bool trussAtWaterStops = true;
    bool trussAtHoles = true;
    bool trussBottomReduce = false;
    bool trussBottomReduceScale = false;
    bool cableBoxCutsBottomBars = false;
    bool edgeBarAsBottomBar = true;
    // ---- Counts and choices ----
    int32_t handRingLineCount = 2;
    int32_t handRingRowCount = 2;
    int32_t trussBottomExtensionType = 0;
    int32_t trussEnhanceType = 0;
    int32_t handRingLeftMarginPercent = 20;
    int32_t handRingRightMarginPercent = 20;
    int32_t prestressBarCount = 12;
    int32_t auxCount = 5;
    int32_t trussOption = 0;
    int32_t trussPlacementMode = 0;
    int32_t midTrussLift = 2;
    int32_t tooCloseBarAction = 1;
    // ---- TC slab reals ----
    float tcMinPanelLength = 0.6f;
    float tcOddWidthMax = 0.3f;
    float tcBarDiameterX = 0.008f;
    float tcBarDiameterZ = 0.008f;
    float tcBarSpacingX = 0.2f;
    float tcBarSpacingZ = 0.6f;
    float tcBarMarginX = 0.1f;
    float tcBarMarginZ = 0.1f;
    float tcBarExtensionZ = -0.01f;
    float tcTrussLeftSpan = 0.0f;
    float tcHeelOffset = 0.15f;
    float tcHeelHeight = 0.015f;
    // ---- TC slab choices ----
    int32_t tcModuleWidths = 7;
    int32_t tcSplitDirection = 0;
    int32_t tcModuleLengths = 3;
    // ---- Texts ----
    std::string handRingTypeName;
    std::string trussSpecName;

    // Every value equal (reals by ==, so 0 and -0 compare equal; texts exactly).
    bool operator==(const plateSettingValues& other) const = default;
};

class plateSetting : public plateSettingValues {
public:
    // Every default, both texts empty, groupIndex -1.
    plateSetting() = default;
    // Copies every value and both texts; the copy is not grouped (groupIndex -1).
    plateSetting(const plateSetting& other);
    plateSetting& operator=(const plateSetting& other);

    // Reals of the length groups within 0.0005, integers, flags and texts exactly; groupIndex is
    // not compared.
    bool operator==(const plateSetting& other) const;
    bool operator!=(const plateSetting& other) const { return !(*this == other); }

    // The record in file order; always complete, no version of its own.
    void save(ArchiveWriter& writer) const;
    // Reads a record written at that project format version. False when one of the leading
    // fields cannot be read (the values read so far stay); raises LoaderError ("Loader error")
    // on a short or malformed later field or a non-finite real. Out-of-range counts are clamped
    // and non-positive spacings and diameters take their defaults, with one console note.
    bool load(Loader& loader, int32_t version);

    // trussSpecName when set, else the standard type name of trussTypeIndex.
    std::string trussName() const;
    // Height of the truss the record names (settings library record, else the standard type).
    float trussHeight() const;
    // The ring-bar property used for hand rings: the one named handRingTypeName, else the first
    // one without type flag, else "BDT_1" (created when missing). Writes nothing: callers on the
    // application thread store the name with normaliseHandRingTypeName.
    std::shared_ptr<RingRebarProperty> findHandRingProperty() const;
    // Application thread: handRingTypeName takes the name of findHandRingProperty's result.
    void normaliseHandRingTypeName();
    std::vector<float> tcModuleWidthList() const;
    std::vector<float> tcModuleLengthList() const;
    uint32_t columnBarExtensionMultiple() const;
    // Three keys that identify how a region is split (millimetre pairs a x 65536 + b).
    std::array<int32_t, 3> splitKey() const;

    // ---- setters: true when the value was taken; a refused value leaves the record as it was.
    bool setPanelThickness(float x);
    bool setToppingThickness(float x);
    bool setTrussSpecName(const std::string& name);
    bool setMaxPanelLength(float x);
    bool setLaterPourWidthMin(float x);
    bool setLaterPourWidthMax(float x);
    bool setMaxPanelWidthLaterPour(float x);
    bool setMaxPanelWidthClose(float x);
    bool setTrussMarginPos(float x);
    bool setTrussMarginNeg(float x);
    bool setBottomBarMarginX(float x);
    bool setBottomBarMarginZ(float x);
    bool setCableBoxBarClearance(float x);
    bool setClearanceR(float x);
    bool setClearanceA(float x);
    bool setBottomBarDiameterX(float x);
    bool setBottomBarDiameterZ(float x);
    bool setBottomBarDiameterX2(float x);
    bool setBottomBarDiameterZ2(float x);
    bool setEdgeBarDiameter(float x);
    bool setBendRadiusFactor(float x);
    bool setBottomBarSpacingX(float x);
    bool setBottomBarSpacingZ(float x);
    bool setHalfBeamOffset(float x);
    bool setStiffenerDiameter(float x);
    bool setStiffenerSpacing(float x);
    bool setCoverThickness(float x);
    bool setMinPanelLength(float x);
    bool setMinPanelWidth(float x);
    bool setPourWidthExtension(float x);
    bool setChamferWidthTop(float x);
    bool setChamferLengthTop(float x);
    bool setChamferWidthBottom(float x);
    bool setChamferLengthBottom(float x);
    bool setCloseGapMin(float x);
    bool setCloseGapMax(float x);
    bool setLiftPointMaxLength(float x);
    bool setProductionWidthIndent(float x);
    bool setCableBoxValidMoveDistance(float x);
    bool setTrussMarginMin(float x);
    bool setTrussMarginMax(float x);
    bool setHandRingTopMargin(float x);
    bool setHandRingBottomMargin(float x);
    bool setColumnBarDiameter(float x, bool rescale);
    bool setColumnBarExtension(float x);
    bool setColumnBarExtensionMultiple(int32_t n);
    bool setColumnBarSkipDistance(float x);
    bool setFlightBarHeight(float x);
    bool setFlightBarAngle(float x);
    bool setFlightBarAnchorLength(float x);
    bool setFlightBarCloseLength(float x);
    bool setHoopBarHeight(float x);
    bool setHoopBarWidth(float x);
    bool setClipHoleSizeMin(float x);
    bool setCableBoxMoveCustom(float x);
    bool setTrussBottomBarRemoveDistance(float x);
    bool setSubPanelLength(float x);
    bool setExtraTrussBorderDistance(float x);
    bool setPipeTrussMarginPos(float x);
    bool setPipeTrussMarginNeg(float x);
    bool setPipeTrussWaveLength(float x);
    bool setPipeWallThickness(float x);
    bool setPipeTrussEmbedDepth(float x);
    bool setBentBarHeight(float x);
    bool setBentBarStraightLength(float x);
    bool setBentBarRadius(float x);
    bool setTrussBottomExtensionLength(float x);
    bool setTrussEnhanceLength(float x);
    bool setPrestressBarDiameter(float x);
    bool setPrestressBarSpacing(float x);
    bool setPrestressBarMargin(float x);
    bool setPrestressBarExtension(float x);
    bool setCrossBarDiameter(float x);
    bool setCrossBarExtension(float x);
    bool setCrossBarSpacing1(float x);
    bool setCrossBarSpacing2(float x);
    bool setCrossBarSpacing3(float x);
    bool setCrossBarSpacing4(float x);
    bool setDefaultEndLength(float x);
    bool setDefaultEndLengthBeam(float x);
    bool setStiffenerLength(float x);
    bool setCustomStiffenerRadius(float x);
    bool setStiffenerRadius(float x);
    bool setTrussBottomReduceThreshold(float x);
    bool setTrussBottomReduceScaleThreshold(float x);
    bool setForceRectIgnoreEdgeLength(float x);
    bool setMinValidBarDistance(float x);
    bool setSlabType(int32_t t);
    bool setTrussTypeIndex(int32_t index);
    bool setStiffenerDirection(int32_t value);
    bool setCreateHandRings(bool value);
    bool setHandRingLineCount(int32_t value);
    bool setHandRingRowCount(int32_t value);
    bool setTrussBottomExtensionType(int32_t value);
    bool setTrussEnhanceType(int32_t value);
    bool setHandRingLeftMarginPercent(int32_t value);
    bool setHandRingRightMarginPercent(int32_t value);
    bool setPrestressBarCount(int32_t value);
    bool setTrussOption(int32_t value);
    bool setTrussPlacementMode(int32_t value);
    bool setMidTrussLift(int32_t value);
    bool setTcMinPanelLength(float x);
    bool setTcOddWidthMax(float x);
    bool setTcBarDiameterX(float x);
    bool setTcBarDiameterZ(float x);
    bool setTcBarSpacingX(float x);
    bool setTcBarSpacingZ(float x);
    bool setTcBarMarginX(float x);
    bool setTcBarMarginZ(float x);
    bool setTcBarExtensionZ(float x);
    bool setTcTrussLeftSpan(float x);
    bool setTcHeelOffset(float x);
    bool setTcHeelHeight(float x);
    bool setTcWidth600(bool on);
    bool setTcWidth900(bool on);
    bool setTcWidth1200(bool on);
    bool setTcSplitDirection(int32_t value);
    bool setTcLength2400(bool on);
    bool setTcLength3000(bool on);
    bool setHandRingTypeName(const std::string& name);
#define KVTA_DECLARE_SETTER(setter, field) bool setter(bool value);
    KVTA_PLATE_FLAG_SETTERS(KVTA_DECLARE_SETTER)
    KVTA_PLATE_FREE_FLAG_SETTERS(KVTA_DECLARE_SETTER)
#undef KVTA_DECLARE_SETTER
#define KVTA_DECLARE_SETTER(setter, field) bool setter(int32_t value);
    KVTA_PLATE_INT_SETTERS(KVTA_DECLARE_SETTER)
#undef KVTA_DECLARE_SETTER


    // Number of the floor's group of equal settings; -1 not grouped. Not stored, not compared.
    int32_t groupIndex = -1;
};

// The project's default slab settings (never empty): the object manager's record; the last
// resort of a region without settings of its own.
std::shared_ptr<plateSetting> projectDefaultPlateSetting();
// Replaces the project default (a new project, a loaded project section); an empty pointer
// restores a record with the defaults.
void setProjectDefaultPlateSetting(std::shared_ptr<plateSetting> setting);

}  // namespace zel
