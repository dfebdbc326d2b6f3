// Settings record of a precast column: site-cast heights, key holes, cover, bar extensions and
// bends, hoops, lifting rings, bar anchorage with grout sleeves, air outlets and embedded parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/PropertyLibrary.h"

namespace zel {

class ArchiveWriter;
class Loader;
class RingRebarProperty;

class ColumnSetting2 {
public:
    ColumnSetting2() = default;
    ColumnSetting2(const ColumnSetting2&) = default;
    // Copies every member; a self-assignment leaves the texts as they are.
    ColumnSetting2& operator=(const ColumnSetting2&) = default;

    // Entries newer than the file version keep their values; anchorage type 4 of files before
    // 377 becomes 5. Raises LoaderError.
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    // Floats within 0.0005, everything else exactly (the sleeve name only for anchorage 5).
    bool equals(const ColumnSetting2& other) const;

    bool setBottomAnchorageType(int32_t type);
    bool setGroutSleeveName(const std::string& name);
    std::string groutSleeveNameFor(float barSize) const;
    std::shared_ptr<RingRebarProperty> liftingRingProperty();

    float mOnsiteHeight_Top = 0.55f;
    float mOnsiteHeight_Bottom = 0.02f;
    float mKeyHole_EdgeDistance_Top = 0.1f;
    float mKeyHole_EdgeDistance_Bottom = 0.1f;
    float mKeyHole_Depth_Top = 0.05f;
    float mKeyHole_Depth_Bottom = 0.05f;
    float mKeyHole_EdgeAngle_Top = 0.3926991f;
    float mKeyHole_EdgeAngle_Bottom = 0.3926991f;
    float mProtection_layer_thickness = 0.02f;
    float mVerticalRbExtendLen = 0.295f;
    float mVerticalRbHorizonLen = 0.24f;
    float mHoopMargn_Top = 0.05f;
    float mHoopMargn_Bottom = 0.08f;
    float mHoopDensityLen_Top = 0.4f;
    float mHoopDensityLen_Bottom = 0.6f;
    float value1 = 0.06f;
    float mRingsMargen = 0.1f;
    float value2 = 0.1f;
    float value3 = 0.62f;
    float value4 = 0.008f;
    int32_t mAnti_Earthquake_Level_main = 0;
    int32_t bottomAnchorageType = 2;  // 1, 2 or 5 (grout sleeve)
    int32_t topAnchorageType = 6;     // 0, 3 or 6
    std::string groutSleeveName;
    int32_t mRingsCount = 2;
    int32_t mAirOutletDir = 1;
    int32_t mGrountHoleDirMsk = -1;
    int32_t mTopRbExtendDirMsk = 15;
    int32_t mMaxGroutHoleSideCount = 2;
    bool mIsTopColumn = false;
    bool mCreateKeyHole_Top = true;
    bool mCreateKeyHole_Bottom = true;
    bool mAutoOnsiteHeight_Top = true;
    bool mAutoVerticalExtendLen = true;
    bool mAutoCheckGrountOut = true;
    bool mAutoCheckTopRbExtendDir = true;
    float mMJ_Holding_MargnTop = 0.63f;  // from 325
    float mMJ_MJ2_MargnTop = 0.63f;
    float mMJ_MJ2_MargnBottom = 0.63f;
    float mMJ_MJ2_MargnLeft = 0.15f;
    float mMJ_MJ3_MargnTop = 0.12f;
    float mMJ_MJ3_MargnLeft = 0.1f;
    float mMJ_Holding_Radius = 0.01f;
    float mMJ_MJ2_Radius = 0.01f;
    float mMJ_MJ3_Radius = 0.006f;
    float mMJ_Holding_deepth = 0.12f;
    float mMJ_MJ2_deepth = 0.2f;
    float mMJ_MJ3_deepth = 0.055f;
    int32_t mMJ_HoldingMsk = -1;
    int32_t mMJ_MJ2Msk = -1;
    int32_t mMJ_MJ3Msk = 15;
    bool mCreate_MJ_Holding = true;
    bool mCreate_MJ_MJ2 = true;
    bool mCreate_MJ_MJ3 = true;
    std::string holdingPartName = "MJ1";
    std::string secondPartName = "MJ2";
    std::string thirdPartName = "MJ3";
    float mOutSideThickness = 0.06f;  // from 326
    int32_t mColumnType = 0;
    int32_t mCavityHoleType = 1;
    bool mVerticalRebarExtend = false;
    int32_t intValue1 = 6;  // from 331
    bool mCreate_Ring = true;
    bool mAnchorEndPoint_Vertical = false;  // from 353
    std::string mRingTypeName;              // from 355
    int32_t ComboboxConcreteIntensity = 2;  // from 386
    float mErecWhenBendTopRadius = 0.005f;  // from 392
    int32_t mLinkTopAndBottomType = 1;
    bool mCreateErecWhenBendTop = true;
    bool mUseNewLink = false;  // from 421
    float mNewLinkDis = 1.0f;
    float mMaxBendDistanceWhenLinkTopAndBottomTp2 = 0.1f;  // from 434
    float mErecWhenBend_distance = 0.06f;                // from 472
    bool mAutoSelCustomATType = false;                   // from 506

    // Copied and compared, not stored.
    float mAirOutletRadius = 0.01f;
    float mAirOutletHeight = 0.55f;
};

// A copy of the library's list of shared records.
RecordList snapshotLibrary(const PropertyLibrary& library);

}  // namespace zel
