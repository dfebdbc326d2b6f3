// Settings record of one precast stair flight: concrete details, landing and flight bars,
// lifting points and the names of the lifting items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector2.h"

namespace zel {

class ArchiveWriter;
class Loader;
class RingRebarProperty;
class subStairStair;
class stairSetting;

class subStairSetting {
public:
    subStairSetting() = default;
    subStairSetting(const subStairSetting&) = default;
    subStairSetting& operator=(const subStairSetting&) = default;

    // Entries newer than the file version keep their current values; raises LoaderError.
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    // Comparison groups: floats within 0.0001, the rest exactly.
    bool sameGeometry(const subStairSetting& o) const;
    bool sameLandingBars(const subStairSetting& o) const;
    bool sameFlightBars(const subStairSetting& o) const;
    bool sameKeyHoleBars(const subStairSetting& o) const;
    bool sameEdgeBars(const subStairSetting& o) const;
    bool sameLifting(const subStairSetting& o) const;

    // Setters that check ranges (and the flight's geometry where it depends on them); false and
    // no change when refused or equal within 0.0001.
    bool setThickness(float x);
    bool setKeyHoleDepthFirst(float x);
    bool setKeyHoleDepthSecond(float x);
    bool setKeyHoleSpaceEdge(float x);
    bool setKeyHoleSpaceShaft(float x);
    bool setKeyHoleSpaceEnd(float x);
    bool setLowerLandingThickness(float x);
    bool setUpperLandingThickness(float x);

    // The owning stair's settings; null without an owner.
    const zel::stairSetting* stairSetting() const;
    // Side section of flight i: six points, empty when the flight cannot be outlined.
    std::vector<VORN::Vector2> flightSectionOutline(int flightIndex) const;
    // The lifting item records named by the two name fields, chosen and created when needed;
    // the chosen name is stored.
    std::shared_ptr<RingRebarProperty> liftingItemProperty();
    std::shared_ptr<RingRebarProperty> sideLiftingItemProperty();

    int32_t secondKeyHoleType() const { return mKeyHoleType_2; }
    float keyHoleSpaceShaft() const { return mEditBoxKeyHoleSpace_shaft; }

    // ---- Accessors bound by the stair settings panel and the stair commands -----------------
    // Key holes: the second set's values only while the sets are separate, else the first's.
    int32_t getKeyHoleType() const { return mKeyHoleType; }
    int32_t getKeyHoleType2() const { return mSeperateKeyHoleSetting ? mKeyHoleType_2 : mKeyHoleType; }
    float getKeyHoleRadiusB() const { return mSeperateKeyHoleSetting ? mEditBoxKeyHoleRadius_2 : mEditBoxKeyHoleRadius; }
    float getKeyHoleRadius2B() const
    {
        return mSeperateKeyHoleSetting ? mEditBoxKeyHoleRadius2_2 : mEditBoxKeyHoleRadius2;
    }
    float getKeyHoleDepth1B() const { return mSeperateKeyHoleSetting ? mEditBoxKeyHoleDepth1_2 : mEditBoxKeyHoleDepth1; }
    uint8_t getSeparateKeyHoleSetting() const { return mSeperateKeyHoleSetting; }
    uint8_t getSetRebarAvoidKeyHole() const { return mSetRebarAvoidKeyHole; }
    uint8_t getStairRebarAvoidKeyHole() const { return mStairRebarAvoidKeyHole; }
    uint8_t getSetTopKeyHole() const { return mSetTopKeyHole; }
    uint8_t getSetBottomKeyHole() const { return mSetBottomKeyHole; }
    // Steps: chamfers and fillet 0 while they are off, grooves 0 while non-slip is off.
    float getStepChamferUpperW() const { return mSetChamfer ? mEditBoxStepChamferUpper_W : 0.0f; }
    float getStepChamferUpperH() const { return mSetChamfer ? mEditBoxStepChamferUpper_H : 0.0f; }
    float getStepChamferDownR() const { return mSetChamfer ? mEditBoxStepChamferDown_R : 0.0f; }
    int32_t getNonSlipCount() const { return mSetSlip ? mEditBoxNonSlipCount : 0; }
    uint8_t getIsCreateStepHole() const { return mIsCreateStepHole; }
    uint8_t getIsCreateStepHoleM3() const { return mIsCreateStepHole_M3; }
    int32_t getStepHoleSpan() const { return mStepHoleSpan; }
    int32_t getStepHoleArrangeType() const { return mStepHoleArrangeType; }
    int32_t getStepHoleM3Type() const { return mStepHole_M3Type; }
    // Bars.
    uint8_t getTopAvoidLongitudinal() const { return topavoidlongi; }
    float getFlightLongitudinalTopShaftSpace() const { return mFlightLongitudinal_TopShaftSpace; }
    int32_t getKeyHoleRebarCount() const { return mKeyHoleRebar_Count; }
    uint8_t getCreateEdgeRebar() const { return mCreateEdgeRebar; }
    float getEdgeRebarTopRadius() const { return mEdgeRebar_TopRadius; }
    int32_t getLiftPointEachCount() const { return mLiftPoint_EachCount; }
    float getLiftPointRebarEdgeSpace() const { return mLiftPointRebar_EdgeSpace; }
    uint8_t getCreateLiftPointSide() const { return mCreateLiftPoint_Side; }
    int32_t getSideLiftPointType() const { return mSideLiftPointType; }

    // Plan length of the flight as the landing checks measure it.
    float flightPlanLength(int flightIndex) const;

    float mEditBoxStairThickness = 0.12f;
    float mEditBoxStepChamferUpper_W = 0.01f;
    float mEditBoxStepChamferUpper_H = 0.01f;
    float mEditBoxStepChamferDown_R = 0.01f;
    int32_t mKeyHoleType = 0;
    float mEditBoxKeyHoleSpace_edge = 0.28f;
    float mEditBoxKeyHoleSpace_shaft = 0.225f;
    float mEditBoxKeyHoleSpace_endpoint = 0.1f;
    float mEditBoxKeyHoleRadius = 0.025f;
    float mEditBoxKeyHoleRadius2 = 0.03f;
    float mEditBoxKeyHoleDepth1 = 0.05f;
    bool mIsCreateStepHole = true;
    float mEditBoxStepHoleEdgeSpace = 0.07f;
    float mEditBoxStepHoleRadius = 0.03f;
    float mEditBoxStepHoleRadius2 = 0.035f;
    float mEditBoxStepHoleDepth1 = 0.12f;
    int32_t mEditBoxNonSlipCount = 2;
    float mEditBoxNonSlipSpace_endpoint = 0.03f;
    float mEditBoxNonSlipSpace_each = 0.03f;
    float mEditBoxNonSlipWidth1 = 0.009f;
    float mEditBoxNonSlipWidth2 = 0.006f;
    float mEditBoxNonSlipdepth = 0.006f;
    float mNonSlipEdgeSpace = 0.05f;
    float mNonSlipShaftSpace = 0.05f;
    bool mIsCreateStepHole_M3 = false;
    float mTopHooping_Space = 0.15f;
    float mTopHooping_EdgeSpace = 0.06f;
    float mTopHooping_ShaftSpace = 0.06f;
    float mTopHooping_Radius = 0.004f;
    bool topavoidlongi = true;
    float mTopLongitudinal_Radius = 0.006f;
    float mBottomHooping_Space = 0.15f;
    float mBottomHooping_EdgeSpace = 0.06f;
    float mBottomHooping_ShaftSpace = 0.06f;
    float mBottomHooping_Radius = 0.004f;
    float mBottomLongitudinal_Radius = 0.006f;
    float mTopLongitudinal_SpaceMax = 0.2f;
    float mBottomLongitudinal_SpaceMax = 0.2f;
    float mFlightLongitudinal_TopSpace = 0.2f;
    float mFlightLongitudinal_TopEdgeSpace = 0.05f;
    float mFlightLongitudinal_TopShaftSpace = 0.05f;
    float mFlightLongitudinal_TopRadius = 0.004f;
    float mFlightLongitudinal_BottomSpace = 0.15f;
    float mFlightLongitudinal_BottomEdgeSpace = 0.035f;
    float mFlightLongitudinal_BottomShaftSpace = 0.035f;
    float mFlightLongitudinal_BottomRadius = 0.005f;
    float mFlightHooping_Space = 0.2f;
    float mFlightHooping_Radius = 0.004f;
    int32_t mKeyHoleRebar_Count = 2;
    float mKeyHoleRebar_Radius = 0.005f;
    float mKeyHoleRebar_LenghtX = 0.28f;
    float mKeyHoleRebar_LenghtZ = 0;
    float mEdgeRebar_TopRadius = 0.007f;
    float mEdgeRebar_BottomRadius = 0.007f;
    int32_t mLiftPoint_EachCount = 1;
    float mLiftPoint_EdgeSpace = 0.2f;
    float mLiftPoint_EachSpace = 0.15f;
    float mLiftPointRebar_Radius = 0.004f;
    float mLiftPointRebar_EdgeSpace = 0.05f;
    bool mCreateLiftPoint_Side = true;
    int32_t mSideLiftPointType = 0;
    std::string mRingTypeName;
    std::string mSideRingTypeName;
    bool mSetTopKeyHole = true;                       // from 446
    bool mSetBottomKeyHole = true;                    // from 446
    float mEditBoxPlatformDownThickness = 0.18f;      // from 464
    float mEditBoxPlatformUperThickness = 0.18f;      // from 464
    int32_t mStepHoleArrangeType = 0;                 // from 465
    int32_t mStepHoleSpan = 0;                        // from 465, 0 to 3
    int32_t mStepHole_M3Type = 0;                     // from 465: 0 "竖向", 1 "横向"
    bool mSetRebarAvoidKeyHole = false;               // from 482
    bool mStairRebarAvoidKeyHole = false;             // from 482
    bool mSetSlip = true;                             // from 500
    bool mSetChamfer = true;                          // from 500
    bool mSeperateKeyHoleSetting = false;             // from 503
    float mEditBoxKeyHoleRadius_2 = 0.025f;           // from 504: second key hole set
    float mEditBoxKeyHoleRadius2_2 = 0.03f;           // from 504
    float mEditBoxKeyHoleDepth1_2 = 0.05f;            // from 504
    int32_t mKeyHoleType_2 = 0;                       // from 504

    // Not stored.
    bool mCreateEdgeRebar = true;
    subStairStair* owner = nullptr;  // the flight the record was made for

private:
    template <class Io>
    void visit(Io& io);
    template <class Io>
    void visit(Io& io) const;
    bool landingOutlineHolds(bool lower) const;
};

}  // namespace zel
