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
    // 377 becomes 5; files before 392 have no link to the column above (link type 0). A float
    // that is not finite keeps its default, with a console note. Raises LoaderError.
    void load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    // Floats within 0.0005, everything else exactly (the sleeve name only for anchorage 5).
    bool equals(const ColumnSetting2& other) const;

    bool operator==(const ColumnSetting2& other) const { return equals(other); }

    bool setConnectionType(int32_t type);
    bool setCustomSleeveName(const std::string& name);
    // The grout sleeve for a bar of radius r: empty unless anchored by sleeves; the stored name
    // unless chosen automatically; else the smallest library sleeve that takes the bar.
    std::string sleeveNameFor(float barRadius) const;
    // The lifting-ring record in force: the named one, else the first ring of type 1, else
    // "CDT_1" when the library holds it. A pure lookup that creates and writes nothing, safe
    // on worker threads; empty when none of these exists.
    std::shared_ptr<RingRebarProperty> ringProperty() const;
    // On the application thread: makes the ring name name a record (creating "CDT_1" of type 3
    // when nothing else serves) and returns that record.
    std::shared_ptr<RingRebarProperty> normaliseRingType();

    // ---- Panel accessors -----------------------------------------------------------------------
    float onsiteHeightTop() const { return mOnsiteHeight_Top; }
    float onsiteHeightBottom() const { return mOnsiteHeight_Bottom; }
    float keyHoleEdgeDistanceTop() const { return mKeyHole_EdgeDistance_Top; }
    float keyHoleDepthTop() const { return mKeyHole_Depth_Top; }
    float keyHoleEdgeAngleTop() const { return mKeyHole_EdgeAngle_Top; }
    float keyHoleEdgeDistanceBottom() const { return mKeyHole_EdgeDistance_Bottom; }
    float keyHoleDepthBottom() const { return mKeyHole_Depth_Bottom; }
    float keyHoleEdgeAngleBottom() const { return mKeyHole_EdgeAngle_Bottom; }
    float protectionLayerThickness() const { return mProtection_layer_thickness; }
    float verticalBarExtendLength() const { return mVerticalRbExtendLen; }
    float verticalBarHorizontalLength() const { return mVerticalRbHorizonLen; }
    float hoopMarginTop() const { return mHoopMargn_Top; }
    float hoopMarginBottom() const { return mHoopMargn_Bottom; }
    float hoopDenseLengthTop() const { return mHoopDensityLen_Top; }
    float hoopDenseLengthBottom() const { return mHoopDensityLen_Bottom; }
    float spareValue1() const { return value1; }
    float ringsMargin() const { return mRingsMargen; }
    float spareValue2() const { return value2; }
    float spareValue3() const { return value3; }
    float spareValue4() const { return value4; }
    float erectionBarRadius() const { return mErecWhenBendTopRadius; }
    float erectionBarDistance() const { return mErecWhenBend_distance; }
    float holdingMarginTop() const { return mMJ_Holding_MargnTop; }
    float mj2MarginTop() const { return mMJ_MJ2_MargnTop; }
    float mj2MarginBottom() const { return mMJ_MJ2_MargnBottom; }
    float mj2MarginLeft() const { return mMJ_MJ2_MargnLeft; }
    float mj3MarginTop() const { return mMJ_MJ3_MargnTop; }
    float mj3MarginLeft() const { return mMJ_MJ3_MargnLeft; }
    float holdingRadius() const { return mMJ_Holding_Radius; }
    float mj2Radius() const { return mMJ_MJ2_Radius; }
    float mj3Radius() const { return mMJ_MJ3_Radius; }
    float holdingDepth() const { return mMJ_Holding_deepth; }
    float mj2Depth() const { return mMJ_MJ2_deepth; }
    float mj3Depth() const { return mMJ_MJ3_deepth; }
    float maxBendDistanceLinkType2() const { return mMaxBendDistanceWhenLinkTopAndBottomTp2; }
    float outsideThickness() const { return mOutSideThickness; }
    float newLinkDistance() const { return mNewLinkDis; }
    float airOutletRadius() const { return mAirOutletRadius; }
    float airOutletHeight() const { return mAirOutletHeight; }

    int32_t seismicGrade() const { return mAnti_Earthquake_Level_main; }
    int32_t verticalBarAnchorType() const { return bottomAnchorageType; }
    int32_t topBarAnchorType() const { return topAnchorageType; }
    int32_t extraBarGrade() const { return intValue1; }
    int32_t concreteGrade() const { return ComboboxConcreteIntensity; }
    int32_t columnType() const { return mColumnType; }
    int32_t ringCount() const { return mRingsCount; }
    int32_t airOutletDirection() const { return mAirOutletDir; }
    int32_t groutHoleFaceMask() const { return mGrountHoleDirMsk; }
    int32_t topBarExtendDirectionMask() const { return mTopRbExtendDirMsk; }
    int32_t linkTopAndBottomType() const { return mLinkTopAndBottomType; }
    int32_t holdingFaceMask() const { return mMJ_HoldingMsk; }
    int32_t mj2FaceMask() const { return mMJ_MJ2Msk; }
    int32_t mj3FaceMask() const { return mMJ_MJ3Msk; }
    int32_t cavityHoleType() const { return mCavityHoleType; }
    int32_t maxGroutHoleSideCount() const { return mMaxGroutHoleSideCount; }

    bool isTopColumn() const { return mIsTopColumn; }
    bool createKeyHoleTop() const { return mCreateKeyHole_Top; }
    bool createKeyHoleBottom() const { return mCreateKeyHole_Bottom; }
    bool createErectionBarsWhenBendTop() const { return mCreateErecWhenBendTop; }
    bool useNewLink() const { return mUseNewLink; }
    bool autoOnsiteHeightTop() const { return mAutoOnsiteHeight_Top; }
    bool autoVerticalExtendLength() const { return mAutoVerticalExtendLen; }
    bool autoCheckGroutOutlet() const { return mAutoCheckGrountOut; }
    bool verticalRebarExtend() const { return mVerticalRebarExtend; }
    bool createRings() const { return mCreate_Ring; }
    bool createHolding() const { return mCreate_MJ_Holding; }
    bool createMj2() const { return mCreate_MJ_MJ2; }
    bool createMj3() const { return mCreate_MJ_MJ3; }
    bool anchorEndPointVertical() const { return mAnchorEndPoint_Vertical; }
    bool autoSelectGroutSleeve() const { return mAutoSelCustomATType; }
    bool autoCheckTopBarExtendDirection() const { return mAutoCheckTopRbExtendDir; }

    // The text fields by address (the grout sleeve name is the field `groutSleeveName` itself).
    std::string* ringTypeName() { return &mRingTypeName; }
    std::string* holdingName() { return &holdingPartName; }
    std::string* mj2Name() { return &secondPartName; }
    std::string* mj3Name() { return &thirdPartName; }

    // Int setters: true when the value changed.
    bool setAirOutletDirection(int32_t v) { return setInt(mAirOutletDir, v); }
    bool setTopBarExtendDirectionMask(int32_t v) { return setInt(mTopRbExtendDirMsk, v); }
    bool setHoldingFaceMask(int32_t v) { return setInt(mMJ_HoldingMsk, v); }
    bool setMj2FaceMask(int32_t v) { return setInt(mMJ_MJ2Msk, v); }
    bool setMj3FaceMask(int32_t v) { return setInt(mMJ_MJ3Msk, v); }
    bool setGroutHoleFaceMask(int32_t v) { return setInt(mGrountHoleDirMsk, v); }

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

    // Copied and compared; stored only in the column record's trailing block.
    float mAirOutletRadius = 0.01f;
    float mAirOutletHeight = 0.55f;

private:
    static bool setInt(int32_t& field, int32_t value)
    {
        if (field == value) return false;
        field = value;
        return true;
    }
};

// A copy of the library's list of shared records.
RecordList snapshotLibrary(const PropertyLibrary& library);

}  // namespace zel
