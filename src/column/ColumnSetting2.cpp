/*
 * Loads, saves and compares a column's settings record, and finds the library records for grout
 * sleeves and lifting rings that it refers to by name. One list of fields, storedFields, serves
 * both directions: load runs it with a Reader that skips entries newer than the file, save with a
 * Writer that puts out the whole list. After the read, load adjusts values that older files stored
 * differently. The record keeps names instead of pointers, so sleeves and rings are looked up
 * again on request; setConnectionType and normaliseRingType may also add a record to a library.
 */
#include "column/ColumnSetting2.h"

#include <algorithm>
#include <cmath>

#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"

namespace zel {

namespace {

// Reading side of storedFields. Each method takes the file version in which its field first
// appeared; for an older file it consumes nothing and the field keeps what it held. badFloat
// gathers over the whole run, so load prints one note however many floats were bad.
struct Reader {
    Loader& loader;
    int32_t version;
    ColumnSetting2& record;
    bool badFloat = false;
    bool present(int32_t since) const { return version >= since; }
    // A float that is not finite takes the field's default.
    void f(float& v, int32_t since = 0)
    {
        // Returns before touching the loader: an older file holds nothing for this entry, and a
        // read here would shift all that follow.
        if (!present(since)) return;
        float read = 0;
        loader.readFloatOrThrow(read);
        if (std::isfinite(read)) {
            v = read;
            return;
        }
        static const ColumnSetting2 defaults;
        // The field's distance from the start of the record finds the same member in the default
        // object, so no default has to be passed in. This works only while v is a member of
        // `record`; a local variable handed to f would give a meaningless offset.
        const auto offset = reinterpret_cast<const char*>(&v) - reinterpret_cast<const char*>(&record);
        v = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(&defaults) + offset);
        badFloat = true;
    }
    void i(int32_t& v, int32_t since = 0) { if (present(since)) loader.readIntOrThrow(v); }
    void u(int32_t& v, int32_t since = 0) { i(v, since); }
    void b(bool& v, int32_t since = 0) { if (present(since)) loader.readBoolOrThrow(v); }
    void s(std::string& v, int32_t since = 0) { if (present(since)) loader.readStringOrThrow(v); }
};

// Writing side, with the same method names as Reader so that one list compiles for both. The
// version argument is ignored: save emits every entry, so what it writes must be loaded as version
// 506 or later to be read back in full.
struct Writer {
    ArchiveWriter& writer;
    void f(float v, int32_t = 0) { writer.writeFloat(v); }
    void i(int32_t v, int32_t = 0) { writer.writeInt(v); }
    // Masks and counts go out as unsigned 32-bit words: -1 is stored as 4294967295.
    void u(int32_t v, int32_t = 0) { writer.writeWord32(static_cast<uint32_t>(v)); }
    void b(bool v, int32_t = 0) { writer.writeBool(v); }
    void s(const std::string& v, int32_t = 0) { writer.writeString(v); }
};

// The order of these calls is the file layout, for reading and writing alike. Swapping two lines,
// or moving a field to another method, makes existing files read wrongly. A new field belongs at
// the end, with a version above the last one. S is const when saving and mutable when loading.
template <class S, class Io>
void storedFields(S& s, Io& io)
{
    io.f(s.mOnsiteHeight_Top);
    io.f(s.mOnsiteHeight_Bottom);
    io.f(s.mKeyHole_EdgeDistance_Top);
    io.f(s.mKeyHole_EdgeDistance_Bottom);
    io.f(s.mKeyHole_Depth_Top);
    io.f(s.mKeyHole_Depth_Bottom);
    io.f(s.mKeyHole_EdgeAngle_Top);
    io.f(s.mKeyHole_EdgeAngle_Bottom);
    io.f(s.mProtection_layer_thickness);
    io.f(s.mVerticalRbExtendLen);
    io.f(s.mVerticalRbHorizonLen);
    io.f(s.mHoopMargn_Top);
    io.f(s.mHoopMargn_Bottom);
    io.f(s.mHoopDensityLen_Top);
    io.f(s.mHoopDensityLen_Bottom);
    io.f(s.value1);
    io.f(s.mRingsMargen);
    io.f(s.value2);
    io.f(s.value3);
    io.f(s.value4);
    io.i(s.mAnti_Earthquake_Level_main);
    io.i(s.bottomAnchorageType);
    io.i(s.topAnchorageType);
    io.s(s.groutSleeveName);
    io.u(s.mRingsCount);
    io.u(s.mAirOutletDir);
    io.u(s.mGrountHoleDirMsk);
    io.u(s.mTopRbExtendDirMsk);
    io.u(s.mMaxGroutHoleSideCount);
    io.b(s.mIsTopColumn);
    io.b(s.mCreateKeyHole_Top);
    io.b(s.mCreateKeyHole_Bottom);
    io.b(s.mAutoOnsiteHeight_Top);
    io.b(s.mAutoVerticalExtendLen);
    io.b(s.mAutoCheckGrountOut);
    io.b(s.mAutoCheckTopRbExtendDir);
    // From here the version numbers never fall, so an older file simply ends early. Version 330,
    // for example, is read up to mVerticalRebarExtend (326), and intValue1 (331) and the rest are
    // passed over.
    io.f(s.mMJ_Holding_MargnTop, 325);
    io.f(s.mMJ_MJ2_MargnTop, 325);
    io.f(s.mMJ_MJ2_MargnBottom, 325);
    io.f(s.mMJ_MJ2_MargnLeft, 325);
    io.f(s.mMJ_MJ3_MargnTop, 325);
    io.f(s.mMJ_MJ3_MargnLeft, 325);
    io.f(s.mMJ_Holding_Radius, 325);
    io.f(s.mMJ_MJ2_Radius, 325);
    io.f(s.mMJ_MJ3_Radius, 325);
    io.f(s.mMJ_Holding_deepth, 325);
    io.f(s.mMJ_MJ2_deepth, 325);
    io.f(s.mMJ_MJ3_deepth, 325);
    io.u(s.mMJ_HoldingMsk, 325);
    io.u(s.mMJ_MJ2Msk, 325);
    io.u(s.mMJ_MJ3Msk, 325);
    io.b(s.mCreate_MJ_Holding, 325);
    io.b(s.mCreate_MJ_MJ2, 325);
    io.b(s.mCreate_MJ_MJ3, 325);
    io.s(s.holdingPartName, 325);
    io.s(s.secondPartName, 325);
    io.s(s.thirdPartName, 325);
    io.f(s.mOutSideThickness, 326);
    io.i(s.mColumnType, 326);
    io.u(s.mCavityHoleType, 326);
    io.b(s.mVerticalRebarExtend, 326);
    io.i(s.intValue1, 331);
    io.b(s.mCreate_Ring, 331);
    io.b(s.mAnchorEndPoint_Vertical, 353);
    io.s(s.mRingTypeName, 355);
    io.i(s.ComboboxConcreteIntensity, 386);
    io.f(s.mErecWhenBendTopRadius, 392);
    io.u(s.mLinkTopAndBottomType, 392);
    io.b(s.mCreateErecWhenBendTop, 392);
    io.b(s.mUseNewLink, 421);
    io.f(s.mNewLinkDis, 421);
    io.f(s.mMaxBendDistanceWhenLinkTopAndBottomTp2, 434);
    io.f(s.mErecWhenBend_distance, 472);
    io.b(s.mAutoSelCustomATType, 506);
}

}  // namespace

// Fields are written straight into this object, so if the loader throws, the entries read up to
// then stay changed.
void ColumnSetting2::load(Loader& loader, int32_t version)
{
    Reader r{loader, version, *this};
    storedFields(*this, r);
    // The member starts at 1 and the Reader passes it over for these files, so without this step a
    // fresh record would come in as linked.
    if (version < 392)
        mLinkTopAndBottomType = 0;
    if (r.badFloat)
        consolePrint("柱设置中有无效的数值，已保留默认值", kConsoleHint);
    // Runs after the read because both types come from the file; a 4 stored by version 377 or
    // later is left alone. The fields are set directly, not through setConnectionType, so loading
    // never picks or creates a sleeve.
    if (version < 377) {
        if (bottomAnchorageType == 4) bottomAnchorageType = 5;
        if (topAnchorageType == 4) topAnchorageType = 5;
    }
}

void ColumnSetting2::save(ArchiveWriter& writer) const
{
    Writer w{writer};
    storedFields(*this, w);
}

namespace {

// The tolerance is absolute, whatever the size of the field: radii 0.0060 and 0.0064 count as
// equal, 0.0060 and 0.0066 do not. A NaN on either side gives false, so a setting holding one does
// not even equal itself.
bool near(float a, float b) { return std::fabs(a - b) <= 0.0005f; }

}  // namespace

bool ColumnSetting2::equals(const ColumnSetting2& o) const
{
    // The two arrays are compared position by position, so a new float goes at the same place in
    // both, with the count raised in the assertion and the loop. The two air outlet values at the
    // end take part although storedFields does not write them.
    const float a[] = {mOnsiteHeight_Top, mOnsiteHeight_Bottom, mKeyHole_EdgeDistance_Top, mKeyHole_EdgeDistance_Bottom,
                       mKeyHole_Depth_Top, mKeyHole_Depth_Bottom, mKeyHole_EdgeAngle_Top, mKeyHole_EdgeAngle_Bottom,
                       mProtection_layer_thickness, mVerticalRbExtendLen, mVerticalRbHorizonLen, mHoopMargn_Top,
                       mHoopMargn_Bottom, mHoopDensityLen_Top, mHoopDensityLen_Bottom, value1, mRingsMargen, value2,
                       value3, value4, mMJ_Holding_MargnTop, mMJ_MJ2_MargnTop, mMJ_MJ2_MargnBottom, mMJ_MJ2_MargnLeft,
                       mMJ_MJ3_MargnTop, mMJ_MJ3_MargnLeft, mMJ_Holding_Radius, mMJ_MJ2_Radius, mMJ_MJ3_Radius,
                       mMJ_Holding_deepth, mMJ_MJ2_deepth, mMJ_MJ3_deepth, mOutSideThickness, mErecWhenBendTopRadius,
                       mNewLinkDis, mMaxBendDistanceWhenLinkTopAndBottomTp2, mErecWhenBend_distance, mAirOutletRadius,
                       mAirOutletHeight};
    const float b[] = {o.mOnsiteHeight_Top, o.mOnsiteHeight_Bottom, o.mKeyHole_EdgeDistance_Top,
                       o.mKeyHole_EdgeDistance_Bottom, o.mKeyHole_Depth_Top, o.mKeyHole_Depth_Bottom,
                       o.mKeyHole_EdgeAngle_Top, o.mKeyHole_EdgeAngle_Bottom, o.mProtection_layer_thickness,
                       o.mVerticalRbExtendLen, o.mVerticalRbHorizonLen, o.mHoopMargn_Top, o.mHoopMargn_Bottom,
                       o.mHoopDensityLen_Top, o.mHoopDensityLen_Bottom, o.value1, o.mRingsMargen, o.value2, o.value3,
                       o.value4, o.mMJ_Holding_MargnTop, o.mMJ_MJ2_MargnTop, o.mMJ_MJ2_MargnBottom,
                       o.mMJ_MJ2_MargnLeft, o.mMJ_MJ3_MargnTop, o.mMJ_MJ3_MargnLeft, o.mMJ_Holding_Radius,
                       o.mMJ_MJ2_Radius, o.mMJ_MJ3_Radius, o.mMJ_Holding_deepth, o.mMJ_MJ2_deepth, o.mMJ_MJ3_deepth,
                       o.mOutSideThickness, o.mErecWhenBendTopRadius, o.mNewLinkDis,
                       o.mMaxBendDistanceWhenLinkTopAndBottomTp2, o.mErecWhenBend_distance, o.mAirOutletRadius,
                       o.mAirOutletHeight};
    static_assert(sizeof a / sizeof a[0] == 39);
    for (size_t k = 0; k < 39; ++k)
        if (!near(a[k], b[k])) return false;
    if (mAnti_Earthquake_Level_main != o.mAnti_Earthquake_Level_main || bottomAnchorageType != o.bottomAnchorageType ||
        topAnchorageType != o.topAnchorageType || mColumnType != o.mColumnType || intValue1 != o.intValue1 ||
        ComboboxConcreteIntensity != o.ComboboxConcreteIntensity)
        return false;
    // The anchorage types are already known to match, so testing this side is enough. With type 2
    // on both sides, a name left from an earlier sleeve choice does not make the settings differ.
    if (bottomAnchorageType == 5 && groutSleeveName != o.groutSleeveName) return false;
    if (holdingPartName != o.holdingPartName || secondPartName != o.secondPartName || thirdPartName != o.thirdPartName ||
        mRingTypeName != o.mRingTypeName)
        return false;
    if (mRingsCount != o.mRingsCount || mAirOutletDir != o.mAirOutletDir || mGrountHoleDirMsk != o.mGrountHoleDirMsk ||
        mTopRbExtendDirMsk != o.mTopRbExtendDirMsk || mMaxGroutHoleSideCount != o.mMaxGroutHoleSideCount ||
        mMJ_HoldingMsk != o.mMJ_HoldingMsk || mMJ_MJ2Msk != o.mMJ_MJ2Msk || mMJ_MJ3Msk != o.mMJ_MJ3Msk ||
        mCavityHoleType != o.mCavityHoleType || mLinkTopAndBottomType != o.mLinkTopAndBottomType)
        return false;
    // Same scheme as the floats: each flag needs the same position in fa and fb, and both sixteens
    // change with the list.
    const bool fa[] = {mIsTopColumn, mCreateKeyHole_Top, mCreateKeyHole_Bottom, mAutoOnsiteHeight_Top,
                       mAutoVerticalExtendLen, mAutoCheckGrountOut, mAutoCheckTopRbExtendDir, mCreate_MJ_Holding,
                       mCreate_MJ_MJ2, mCreate_MJ_MJ3, mVerticalRebarExtend, mCreate_Ring, mAnchorEndPoint_Vertical,
                       mCreateErecWhenBendTop, mUseNewLink, mAutoSelCustomATType};
    const bool fb[] = {o.mIsTopColumn, o.mCreateKeyHole_Top, o.mCreateKeyHole_Bottom, o.mAutoOnsiteHeight_Top,
                       o.mAutoVerticalExtendLen, o.mAutoCheckGrountOut, o.mAutoCheckTopRbExtendDir, o.mCreate_MJ_Holding,
                       o.mCreate_MJ_MJ2, o.mCreate_MJ_MJ3, o.mVerticalRebarExtend, o.mCreate_Ring,
                       o.mAnchorEndPoint_Vertical, o.mCreateErecWhenBendTop, o.mUseNewLink, o.mAutoSelCustomATType};
    static_assert(sizeof fa / sizeof fa[0] == 16);
    return std::equal(fa, fa + 16, fb);
}

// True when the type changed. Leaving type 5 keeps groutSleeveName, so going 5, 2, 5 comes back to
// the same sleeve.
bool ColumnSetting2::setConnectionType(int32_t type)
{
    if (type == bottomAnchorageType) return false;
    bottomAnchorageType = type;
    // Sleeve anchorage needs a name. Without one, the first library record is taken, or a new one
    // is created when the library is empty. A name already held is kept without looking it up.
    if (type == 5 && groutSleeveName.empty()) {
        PropertyLibrary& sleeves = getPropertyLibrary(kPropertyGroutSleeve);
        const RecordList records = snapshotLibrary(sleeves);
        std::shared_ptr<propertyBase> record =
            records.empty() ? sleeves.getOrCreate(sleeves.makeUniqueName("GT")) : records.front();
        if (record) groutSleeveName = record->name;
    }
    return true;
}

// Choosing a sleeve also switches the anchorage to type 5, so giving the stored name again while
// the type is 2 still counts as a change. A name the library lacks is refused before anything is
// written.
bool ColumnSetting2::setCustomSleeveName(const std::string& name)
{
    if (bottomAnchorageType == 5 && groutSleeveName == name) return false;
    if (getPropertyLibrary(kPropertyGroutSleeve).indexOf(name) < 0) return false;
    groutSleeveName = name;
    bottomAnchorageType = 5;
    return true;
}

std::string ColumnSetting2::sleeveNameFor(float barRadius) const
{
    if (bottomAnchorageType != 5) return {};
    if (!mAutoSelCustomATType) return groutSleeveName;
    std::vector<std::shared_ptr<GroutSleeveProperty>> sleeves;
    // The cast drops records of other classes. The sort below then works on this local list and
    // leaves the library's order alone.
    for (const auto& record : snapshotLibrary(getPropertyLibrary(kPropertyGroutSleeve)))
        if (auto sleeve = std::dynamic_pointer_cast<GroutSleeveProperty>(record)) sleeves.push_back(sleeve);
    // Sleeves are ordered by the bar radius they take.
    std::stable_sort(sleeves.begin(), sleeves.end(),
                     [](const auto& a, const auto& b) { return a->insideRadius < b->insideRadius; });
    // The first hit is the smallest fit, and among equal radii the stable sort lets the earlier
    // library record win. The small allowance absorbs rounding: a bar of 0.010005 still takes a
    // 0.010 sleeve, as 0.009995 is the value compared.
    for (const auto& sleeve : sleeves)
        if (sleeve->insideRadius >= barRadius - 0.00001f) return sleeve->name;
    return groutSleeveName;
}

std::shared_ptr<RingRebarProperty> ColumnSetting2::ringProperty() const
{
    if (auto found = getRingRebarProperty(mRingTypeName)) return found;
    for (const auto& record : snapshotLibrary(getPropertyLibrary(kPropertyRingRebar))) {
        auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record);
        // The cast yields null for a record of another class, so the pointer is tested before its
        // type is read.
        if (ring && ring->type == 1) return ring;
    }
    return getRingRebarProperty("CDT_1");
}

std::shared_ptr<RingRebarProperty> ColumnSetting2::normaliseRingType()
{
    std::shared_ptr<RingRebarProperty> chosen = ringProperty();
    // Reached only when ringProperty, whose last try is "CDT_1", found nothing. The new record has
    // type 3, which the type 1 scan would not match; storing its name below lets the next lookup
    // find it at the first step.
    if (!chosen) chosen = getOrCreateRingRebarProperty("CDT_1", 3);
    if (chosen && chosen->name != mRingTypeName) mRingTypeName = chosen->name;
    return chosen;
}

// Returns the list by value, so a caller's loop runs over its own copy and is not disturbed if the
// library gains or loses records meanwhile.
RecordList snapshotLibrary(const PropertyLibrary& library) { return library.snapshot(); }

}  // namespace zel
