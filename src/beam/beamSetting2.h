// Settings record of a beam: switches, six haunch blocks, lengths, bar sizes and counts, each
// named after the window of the beam settings panel that edits it. Lengths in metres, angles in
// radians; kAutomatic (-666666) marks a value taken from the drawing settings or computed.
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

// One haunch (beam end widening) with its bars.
struct BeamHaunchBlock {
    uint8_t AxillData_Create = 0;  // check boxes "AxillData_Create_" 0-5
    float mAxillData_length = 0.6f;
    float mAxillData_width = 0.1f;
    uint8_t mAxillData_rbRadiusFromBottomRb = 1;
    uint8_t mAxillData_rbAtuoExtendLength = 1;
    int32_t mAxillData_rbcount = 0;
    int32_t mAxillData_rbExtendType = 3;  // radio buttons "mAxillData_rbExtendType_" 0-4
    float mAxillData_rbradius = 0.006f;
    float mAxillData_rbspace = 0.2f;
    float mAxillData_rbAutoExtend_Ratio = 1.0f;
    float mAxillData_rbExtendlenth = 0.25f;
    float mAxillData_rbEndPointLen = 0.2f;
};

// True when two blocks differ: switches and integers exactly, lengths by more than 1e-4.
bool haunchBlocksDiffer(const BeamHaunchBlock& a, const BeamHaunchBlock& b);

class beamSetting2 {
public:
    static constexpr float kAutomatic = -666666.0f;
    static constexpr int32_t kAutomaticInt = -666666;
    static constexpr double kPi = 3.14159265358979323846;

    beamSetting2() = default;

    // Copies every field of the other record (the name and the final integer too).
    beamSetting2& assign(const beamSetting2& other);

    // ---- Record body (beamSetting2Record.cpp) ----
    // The 190 values of the record body, always at the current version; warns in the console
    // when values that the body cannot hold differ from their defaults.
    void save(ArchiveWriter& writer) const;
    // The body as a file of that version wrote it (versions from 332); raises LoaderError on a
    // short or malformed read. Non-finite or out-of-range reals take their default with one
    // console note.
    void load(Loader& loader, int32_t version);
    // The same reading, one table entry at a time through its field accessor, for every version.
    void loadEachValue(Loader& loader, int32_t version);
    static size_t storedValueCount();
    // Equal records: switches and integers exactly, reals within 0.0005, haunches by
    // haunchBlocksDiffer, the name exactly.
    static bool sameValues(const beamSetting2& a, const beamSetting2& b);
    // The lifting-ring record named by mRingTypeName, else the first of type 2 or 3, else "LDT_1"
    // (created with type 3 when missing). Never empty; writes nothing into the setting.
    static std::shared_ptr<RingRebarProperty> resolveRingProperty(const beamSetting2& setting);
    // Stores the name of the resolved ring record; application thread only (creation, load,
    // settings application).
    void storeRingTypeName();
    // Names of the values the body does not store that differ from their defaults.
    std::vector<std::string> unstoredValuesChanged() const;
    void warnUnstoredValues() const;

    // Bounded setters: false (and no change) when the value is outside the range or within 1e-4
    // of the current one.
    bool setExpandDistanceAtBrakePoint(float value);   // -0.0001 <= value <= 0.2001
    bool setRebarTwistExtLength_AtBrake(float value);  // -0.0501 <= value <= 0.3001
    bool setHeight(float value);                        // 0.0999 < value < 2.5001
    bool setOffset_y(float value);                      // -0.8001 <= value <= 0.8001

    // On: twist anchors 2304, twist extension and expand distance 0.15; off: 256 and 0.05. The
    // setters run in that order; returns what the last one returned.
    bool applyTwoStatePreset(bool on);

    // --- switches ---
    uint8_t mAutoOnsiteHeight_Edge = 1;
    uint8_t mCreateChamfering_Left = 1;
    uint8_t mCreateChamfering_Right = 1;
    uint8_t mCreateAngleEdgeAtBreak = 0;
    uint8_t mIsSetConsolidatePlate = 1;
    uint8_t mThrough = 0;
    uint8_t mAutoCalIsKL = 1;
    uint8_t mIsKL = 1;
    uint8_t mAutoRebarMarg_left = 1;
    uint8_t mAutoRebarMarg_bottom = 1;
    uint8_t mOnlyExtendBottomMainRebar = 0;
    uint8_t mSpaceEndPointLenghtWhenNotExtend_01 = 0;
    uint8_t mGapEndPointExtendOut = 0;
    uint8_t mBootomRebar_stagger = 0;
    uint8_t mUseRingMagrPecent = 1;
    uint8_t mAutoAdditionalErectionAngle = 1;
    uint8_t mAutoAdditionalErectionHorLength = 1;
    uint8_t mMakeErecTangent = 0;
    uint8_t mAutoRebarRadius_shroud = 1;
    uint8_t mAutoTwistExtLength_AtBrake = 1;
    uint8_t mTwistIngoreBreak = 0;
    uint8_t mReservedFlag = 1;
    uint8_t mAutoExtendLength_bottom = 1;
    uint8_t mForceAnchorToColumn = 0;
    uint8_t mAutoExtendLength_twist = 1;
    uint8_t UseSpecialEnd = 0;
    uint8_t NotThrough = 0;
    uint8_t mErectionOnEachBreak = 0;
    uint8_t mLineSet = 0;
    uint8_t mLineLeft = 0;
    uint8_t mLineRight = 0;
    uint8_t mUseHwThreshold = 1;
    uint8_t mAutoRebarArea_DensityHoop = 1;

    // --- haunches: upper-left, lower-left, left vertical, upper-right, lower-right, right vertical ---
    std::array<BeamHaunchBlock, 6> haunches{};

    // --- lengths (metres), ratios and angles (radians) ---
    float mProtection_Layer_Thickness = 0.02f;
    float mExpandDistanceAtBrakePoint = 0.05f;
    float mExpandDistanceAtBrakePoint_bottom = 0.01f;
    float mOnsite_Height_Edge = 0.13f;
    float mOnsite_Height_Middle = 0.2f;
    float mKeyHole_Depth = 0.05f;
    float mKeyHole_EdgeAngle = float(kPi / 8);
    float mBreak_EdgeAngle = float(kPi / 24);
    float mKeyHole_Margin_Left = 0.05f;
    float mKeyHole_Margin_Top = 0.06f;
    float mKeyHole_Margin_Bottom = 0.06f;
    float mKeyHole_Space = 0.06f;
    float mTopKeyHole_Margin_Left = 0.05f;
    float mTopKeyHole_EdgeAngle = float(kPi / 8);
    float mReservedFactor = 0.5f;
    float mExtension_Into_Support_Length = 0.01f;
    float mExtension_Into_Support_Length_right = 0.01f;
    float mRebarVSpace_Bottom = 0.1f;
    float mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab = 0.055f;
    float mRebarExtend_Bottom_Ratio = 1.0f;
    float mRebarExtend_Bottom_left = 0.25f;
    float mRebarExtend_Bottom_right = 0.25f;
    float mRebarEndPointLen_Bottom_left = 0.2f;
    float mRebarEndPointLen_Bottom_right = 0.2f;
    float mRebarMargin_left = 0.028f;
    float mRebarMargin_bottom = 0.028f;
    float mRebarVMargin_Twist_top = 0.05f;
    float mRebarVMargin_Twist_bottom = 0.1f;
    float mRebarExtend_Twist_Ratio = 1.0f;
    float mRebarExtend_Twist_left = 0.15f;
    float mRebarExtend_Twist_right = 0.15f;
    float mRebarEndPointLen_Twist_left = 0.2f;
    float mRebarEndPointLen_Twist_right = 0.2f;
    float mHwThresholdValue = 0.45f;
    float mHwRebarRadius = 0.006f;
    float mRebarMagr_Hoop = 0.05f;
    float mRebarArea_DensityHoop = 1.5f;
    float mAdditionalHoop_space = 0.05f;
    float mRebarRaduis_Erection = 0.006f;
    float mErection_DuplicateLen = 0.2f;
    float mMinCreateErection_Distance = 0.03f;
    float mRebarRaduis_AdditionalErection = 0.006f;
    float mShroudRadius = 0.004f;
    float mBootomRebar_stagger_distance = 0.05f;
    float mRebarTwistExtLength_AtBrake = 0.15f;
    float mRebarHoriLen_AdditionalErection = 0.2f;
    float mRebarHoriLen_AdditionalErection_bottom = 0.05f;
    float mRebarAngle_AdditionalErection = float(kPi / 6);
    float mRebarMagr_AdditionalErection_left = 0.1f;
    float mRebarMagr_AdditionalErection_top = 0.1f;
    float mRebarMagr_AdditionalErection_bottom1 = 0.05f;
    float mRebarMagr_AdditionalErection_bottom2 = 0.05f;
    float mRingMagrPecent_min = 0.15f;
    float mRingMagrPecent_max = 0.2f;
    float mRingMagr_min = 0.9f;
    float mRingMagr_max = 1.5f;
    float EditBoxEndLength = 0.2f;
    float EditBoxEndHeight = 0.2f;
    float EditBoxEndHoopRadius = 0.004f;
    float EditBoxEndHoopOffset = 0.04f;
    float EditBoxEndHoopSpan = 0.08f;
    float EditBoxEndBottomHoopRadius = 0.004f;
    float EditBoxEndBottomHoopOffset = 0.04f;
    float EditBoxEndBottomHoopSpan = 0.08f;
    float EditBoxEndURebarRadius = 0.01f;
    float EditBoxEndURebarSpan = 0.1f;
    float EditBoxEndBottomURebarRadius = 0.01f;
    float EditBoxEndBottomURebarSpan = 0.1f;
    float EditBoxEndUHangHangRadius = 0.01f;
    float EditBoxEndUHangRebarLength = 1.3f;
    float EditBoxEndUHangRebarWidth = 0.1f;
    float EditBoxEndUHangRebarDistance = 0.2f;
    float EditBoxEndUHangCenterRebarLength = 0.2f;
    float EditBoxEndUHangCenterRebarRadius = 0.01f;
    float EditBoxEndUHangCenterRebarDistance = 0.2f;
    float EditBoxEndSteelRebar1length = 0.1f;
    float EditBoxEndSteelRebar1Width = 0.18f;
    float EditBoxEndSteelRebar1Thick = 0.01f;
    float EditBoxEndSteelRebar2length = 0.1f;
    float EditBoxEndSteelRebar2Width = 0.06f;
    float EditBoxEndSteelRebar2Thick = 0.01f;
    float EditBoxEndSteelRebar3length = 0.8f;
    float EditBoxEndSteelRebar3Width = 0.12f;
    float EditBoxEndSteelRebar3Thick = 0.01f;
    float EditBoxEndSteelRebar3Distance = 0.05f;
    float EditBoxEndMeshRadius = 0.006f;
    float EditBoxEndMeshHeight = 0.4f;
    float EditBoxEndMeshSpan = 0.1f;
    float EditBoxEndMeshDistance = 0.1f;
    float EditBoxLapLength = 0.06f;
    float EditBoxLapHeight = 0.2f;
    float mLineWidth = 0.1f;
    float mLineHeight = 0.1f;
    float mLineDistributeDiameter = 0.003f;
    float mLineDistributeSpan = 0.2f;
    float mLineDistributeOffset = 0.2f;
    float mLineMainRebarDiameter = 0.003f;

    // --- taken automatically while kAutomatic ---
    float mWidth = kAutomatic;
    float mHeight = kAutomatic;
    float mOffset_y = kAutomatic;
    float mHeightOnsite_0 = kAutomatic;
    float mHeightOnsite_1 = kAutomatic;
    float mRebarRadius_Top = kAutomatic;
    float mRebarRadius_Top2 = kAutomatic;
    float mRebarRadius2_Top = kAutomatic;
    float mRebarRadius2_Top2 = kAutomatic;
    float mRebarRadius_Bottom = kAutomatic;
    float mRebarRadius_Bottom2 = kAutomatic;
    float mRebarRadius2_Bottom = kAutomatic;
    float mRebarRadius2_Bottom2 = kAutomatic;
    float mRebarRadius_Twist = kAutomatic;
    float mRebarRadius_Hoop = kAutomatic;
    float mRebarSpace_Hoop = kAutomatic;
    float mRebarSpaceDensty_Hoop = kAutomatic;
    float mRingMagr_brake_min = 0.1f;

    // --- counts and anchor codes ---
    int32_t mAdditionalHoop_count = 3;
    int32_t mAdditionalErection_count = 2;
    int32_t mRebarExtendType_Bottom_left = 2049;
    int32_t mRebarExtendType_Bottom_right = 2049;
    int32_t mRebarExtendType_Twist_left = 2304;
    int32_t mRebarExtendType_Twist_right = 2304;
    int32_t EditBoxEndHoopNum = 4;
    int32_t EditBoxEndURebarNum = 2;
    int32_t EditBoxEndBottomURebarNum = 2;
    int32_t EditBoxEndMeshNum = 3;
    int32_t mLineMainRebarNum = 1;

    // --- counts, grades and matching taken automatically while kAutomaticInt ---
    int32_t mRebarCount_Top = kAutomaticInt;
    int32_t mRebarCount_Top2 = kAutomaticInt;
    int32_t mRebarCount2_Top = kAutomaticInt;
    int32_t mRebarCount2_Top2 = kAutomaticInt;
    int32_t mRebarCount_Top_UnExtended = kAutomaticInt;
    int32_t mRebarCount2_Top_UnExtended = kAutomaticInt;
    int32_t mRebarIntensity_Top = kAutomaticInt;
    int32_t mRebarIntensity_Bottom = kAutomaticInt;
    int32_t mRebarIntensity_Twist = kAutomaticInt;
    int32_t mRebarIntensity_Hoop = kAutomaticInt;
    int32_t mRebarCount_Bottom = kAutomaticInt;
    int32_t mRebarCount_Bottom2 = kAutomaticInt;
    int32_t mRebarCount2_Bottom = kAutomaticInt;
    int32_t mRebarCount2_Bottom2 = kAutomaticInt;
    int32_t mRebarCount_Bottom_UnExtended = kAutomaticInt;
    int32_t mRebarCount2_Bottom_UnExtended = kAutomaticInt;
    int32_t mRebarCount_Twist = kAutomaticInt;
    int32_t mRebarCount_HoopLimb = kAutomaticInt;
    int32_t mIsTwistMatchTwist = kAutomaticInt;

    // --- choices ---
    int32_t mRingsCount = 3;
    int32_t mAnti_Earthquake_Level = 0;
    int32_t mConcrete_Intensity = 2;
    int32_t mKeyType = 0;  // radio buttons "mKeyType_0" to "mKeyType_2"
    int32_t mRebar_Type_Hooping = 6;  // radio buttons "mRebar_Type_Hooping_" 0-3
    int32_t mShroudLayout = 1;  // radio buttons "mShroudLayout_" 0-1
    int32_t mConsolidatePlateType = 2;

    std::string mRingTypeName;
    int32_t unnamedInt1 = -1;
};

}  // namespace zel
