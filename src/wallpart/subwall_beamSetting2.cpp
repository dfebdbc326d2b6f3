/*
 * Stores, loads, compares and presets the settings of the coupling beam that the bar stages read.
 * save writes every block in one fixed order and load reads the same order, skipping blocks that
 * the given version lacks. The pointer lists tie the methods together: extraFloats and extraInts
 * set the archive order of the extra band's values, and the three all... lists feed equals. A new
 * field therefore has to be added to load, save and the matching list together. No version is
 * written here, so the caller has to supply it when reading.
 */
#include "wallpart/subwall_beamSetting2.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"

namespace zel {

using namespace wallrec;

// Reads the fields in archive order; the order is the format, and one misplaced read shifts
// everything after it. Fields of a block that the version lacks keep the values they had before
// the call, apart from the switches reset explicitly below.
void subwall_beamSetting2::load(Loader& l, int32_t version)
{
    for (float* f : {&bottomRebar_Radius, &bottomRebar_VerticalSpacing, &bottomRebar_HorizonSpacing_min,
                     &twistRebar_Radius, &twistRebar_TopSpacing, &twistRebar_Spacing, &extendLength_left,
                     &extendLength_right, &hoopingRebar_Radius, &hoopingRebar_Spacing, &hoopingRebar_Height,
                     &shroudingRebar_Radius})
        *f = readF(l);
    autoHoopingRebarHeight = readSw(l);
    for (int32_t* i : {&bottomRebar_Count, &twistRebar_Count, &bottomRebar_ExtendType_left,
                       &bottomRebar_ExtendType_right, &hoopingRebar_Type})
        *i = readI(l);
    if (version >= 306)
        createShroudingRebar = readSw(l);
    if (version >= 317) {
        bottomRebar_EndPointLength_left = readF(l);
        bottomRebar_EndPointLength_right = readF(l);
        increaseDensityAtEndPoint = readSw(l);
        densityIncreasedArea_Length = readF(l);
        hoopingRebar_DensityIncreasedArea_Spacing = readF(l);
    }
    // Data this old used fixed extension lengths, so the automatic switch is forced to 0 instead
    // of keeping a preset of 1. Returning here is enough, because the later blocks need higher
    // versions still.
    if (version < 364) {
        hoopingExtendOutConcrect = 0;
        autoBottomRebarExtendLength = 0;
        return;
    }
    hoopingExtendOutConcrect = readSw(l);
    // Versions 364 to 378 hold the one switch just read and end there.
    if (version < 379) {
        autoBottomRebarExtendLength = 0;
        return;
    }
    autoExtend_Ratio = readF(l);
    autoBottomRebarExtendLength = readSw(l);
    minExtendLength_WhenAuto = readF(l);
    topRebar_ExtendType_left = readI(l);
    topRebar_ExtendType_right = readI(l);
    topRebar_EndPointLength_left = readF(l);
    topRebar_EndPointLength_right = readF(l);
    extraBottomRebar_Areaheight = readF(l);
    // Fourteen floats in the order of extraFloats, the same list that save walks.
    for (float* f : extraFloats())
        *f = readF(l);
    createExtraBottomRebar = readSw(l);
    extra_autoBottomRebarExtendLength = readSw(l);
    for (int32_t* i : extraInts())
        *i = readI(l);
    // From here on each block only appends to the one before, so a file of version 400 stops after
    // customWindowHeight and keeps the current additional stirrup and tie settings.
    if (version >= 381) {
        basePointAtHoleForBottomRebarExtendLength = readSw(l);
        extra_basePointAtHoleForBottomRebarExtendLength = readSw(l);
        useCustomWindowHeight = readSw(l);
        customWindowHeight = readF(l);
    }
    if (version >= 452) {
        additionalHoop_count = readI(l);
        additionalHoop_space = readF(l);
    }
    if (version >= 484) {
        shroudingPullType = readI(l);
        shroudingPullArrangeType = readI(l);
    }
}

// The order is part of the archive format: inserting or swapping an entry changes how existing
// data is read. The pointers lead into this object, so they must not outlive it.
std::vector<float*> subwall_beamSetting2::extraFloats()
{
    return {&extra_bottomRebar_Radius, &extra_bottomRebar_VerticalSpacing, &extra_bottomRebar_HorizonSpacing_min,
            &extra_twistRebar_Radius, &extra_twistRebar_TopSpacing, &extra_twistRebar_Spacing,
            &extra_extendLength_left, &extra_extendLength_right, &extra_topRebar_EndPointLength_left,
            &extra_topRebar_EndPointLength_right, &extra_bottomRebar_EndPointLength_left,
            &extra_bottomRebar_EndPointLength_right, &extra_autoExtend_Ratio, &extra_minExtendLength_WhenAuto};
}

// Also archive order, and here the top end types come before the bottom ones.
std::vector<int32_t*> subwall_beamSetting2::extraInts()
{
    return {&extra_bottomRebar_Count, &extra_twistRebar_Count, &extra_topRebar_ExtendType_left,
            &extra_topRebar_ExtendType_right, &extra_bottomRebar_ExtendType_left, &extra_bottomRebar_ExtendType_right};
}

// Writes all blocks unconditionally, so the result can be read back in full only with a version of
// at least 484.
void subwall_beamSetting2::save(ArchiveWriter& w) const
{
    // The lists hand out non-const pointers; the cast only makes them callable from here, and the
    // values are just read.
    auto& self = const_cast<subwall_beamSetting2&>(*this);
    for (float f : {bottomRebar_Radius, bottomRebar_VerticalSpacing, bottomRebar_HorizonSpacing_min, twistRebar_Radius,
                    twistRebar_TopSpacing, twistRebar_Spacing, extendLength_left, extendLength_right,
                    hoopingRebar_Radius, hoopingRebar_Spacing, hoopingRebar_Height, shroudingRebar_Radius})
        w.writeFloat(f);
    w.writeBool(autoHoopingRebarHeight);
    for (int32_t i : {bottomRebar_Count, twistRebar_Count, bottomRebar_ExtendType_left, bottomRebar_ExtendType_right,
                      hoopingRebar_Type})
        w.writeInt(i);
    w.writeBool(createShroudingRebar);
    w.writeFloat(bottomRebar_EndPointLength_left);
    w.writeFloat(bottomRebar_EndPointLength_right);
    w.writeBool(increaseDensityAtEndPoint);
    w.writeFloat(densityIncreasedArea_Length);
    w.writeFloat(hoopingRebar_DensityIncreasedArea_Spacing);
    w.writeBool(hoopingExtendOutConcrect);
    w.writeFloat(autoExtend_Ratio);
    w.writeBool(autoBottomRebarExtendLength);
    w.writeFloat(minExtendLength_WhenAuto);
    w.writeInt(topRebar_ExtendType_left);
    w.writeInt(topRebar_ExtendType_right);
    w.writeFloat(topRebar_EndPointLength_left);
    w.writeFloat(topRebar_EndPointLength_right);
    w.writeFloat(extraBottomRebar_Areaheight);
    for (float* f : self.extraFloats())
        w.writeFloat(*f);
    w.writeBool(createExtraBottomRebar);
    w.writeBool(extra_autoBottomRebarExtendLength);
    for (int32_t* i : self.extraInts())
        w.writeInt(*i);
    w.writeBool(basePointAtHoleForBottomRebarExtendLength);
    w.writeBool(extra_basePointAtHoleForBottomRebarExtendLength);
    w.writeBool(useCustomWindowHeight);
    w.writeFloat(customWindowHeight);
    w.writeInt(additionalHoop_count);
    w.writeFloat(additionalHoop_space);
    w.writeInt(shroudingPullType);
    w.writeInt(shroudingPullArrangeType);
}

// Floats are compared with a tolerance, counts, types and switches exactly. Both objects build
// their lists in the same order and length, so an index names the same field on both sides. A
// field absent from the lists would not count as a difference.
bool subwall_beamSetting2::equals(const subwall_beamSetting2& o) const
{
    auto& a = const_cast<subwall_beamSetting2&>(*this);
    auto& b = const_cast<subwall_beamSetting2&>(o);
    const std::vector<float*> fa = a.allFloats(), fb = b.allFloats();
    for (size_t i = 0; i < fa.size(); ++i)
        if (!near(*fa[i], *fb[i]))
            return false;
    const std::vector<int32_t*> ia = a.allInts(), ib = b.allInts();
    for (size_t i = 0; i < ia.size(); ++i)
        if (*ia[i] != *ib[i])
            return false;
    const std::vector<uint8_t*> sa = a.allSwitches(), sb = b.allSwitches();
    for (size_t i = 0; i < sa.size(); ++i)
        if (*sa[i] != *sb[i])
            return false;
    return true;
}

// Unlike extraFloats, this order is free: it differs from the archive, and equals only needs it to
// match between two objects.
std::vector<float*> subwall_beamSetting2::allFloats()
{
    std::vector<float*> v{&bottomRebar_Radius, &bottomRebar_VerticalSpacing, &bottomRebar_HorizonSpacing_min,
                          &twistRebar_Radius, &twistRebar_TopSpacing, &twistRebar_Spacing, &extendLength_left,
                          &extendLength_right, &autoExtend_Ratio, &minExtendLength_WhenAuto, &hoopingRebar_Radius,
                          &hoopingRebar_Spacing, &hoopingRebar_Height, &shroudingRebar_Radius,
                          &topRebar_EndPointLength_left, &topRebar_EndPointLength_right,
                          &bottomRebar_EndPointLength_left, &bottomRebar_EndPointLength_right, &customWindowHeight,
                          &extraBottomRebar_Areaheight, &densityIncreasedArea_Length, &additionalHoop_space,
                          &hoopingRebar_DensityIncreasedArea_Spacing};
    for (float* f : extraFloats())
        v.push_back(f);
    return v;
}

std::vector<int32_t*> subwall_beamSetting2::allInts()
{
    std::vector<int32_t*> v{&bottomRebar_Count, &twistRebar_Count, &topRebar_ExtendType_left,
                            &topRebar_ExtendType_right, &additionalHoop_count, &bottomRebar_ExtendType_left,
                            &bottomRebar_ExtendType_right, &hoopingRebar_Type, &shroudingPullType,
                            &shroudingPullArrangeType};
    for (int32_t* i : extraInts())
        v.push_back(i);
    return v;
}

// Switches are bytes and are compared by value, so 1 and 2 would count as different although both
// mean on.
std::vector<uint8_t*> subwall_beamSetting2::allSwitches()
{
    return {&autoHoopingRebarHeight, &autoBottomRebarExtendLength, &basePointAtHoleForBottomRebarExtendLength,
            &createShroudingRebar, &createExtraBottomRebar, &extra_autoBottomRebarExtendLength,
            &extra_basePointAtHoleForBottomRebarExtendLength, &useCustomWindowHeight, &increaseDensityAtEndPoint,
            &hoopingExtendOutConcrect};
}

// Presets what depends on the wall type; any type outside 0 to 2 leaves the settings untouched.
// Type 2 gets wide spacing with dense ends, while type 1 gets fixed extensions measured from the
// openings.
void subwall_beamSetting2::applyWallTypeDefaults(int32_t t)
{
    if (t < 0 || t > 2)
        return;
    hoopingRebar_Spacing = t == 2 ? 0.2f : 0.1f;
    increaseDensityAtEndPoint = t == 2 ? 1 : 0;
    // For types 0 and 2 the 0.2 takes effect only once the automatic length, switched on below, is
    // turned off.
    extendLength_left = extendLength_right = t == 1 ? 0.4f : 0.2f;
    hoopingExtendOutConcrect = t == 1 ? 0 : 1;
    autoBottomRebarExtendLength = t == 1 ? 0 : 1;
    basePointAtHoleForBottomRebarExtendLength = extra_basePointAtHoleForBottomRebarExtendLength = t == 1 ? 1 : 0;
    // Type 1 at both ends makes layLongitudinalBars skip the end treatments. The other wall types
    // keep the end types they had.
    if (t == 1)
        for (int32_t* i : {&topRebar_ExtendType_left, &topRebar_ExtendType_right, &bottomRebar_ExtendType_left,
                           &bottomRebar_ExtendType_right, &extra_topRebar_ExtendType_left,
                           &extra_topRebar_ExtendType_right, &extra_bottomRebar_ExtendType_left,
                           &extra_bottomRebar_ExtendType_right})
            *i = 1;
}

bool subwall_beamSetting2::setHoopingRebarHeight(float height)
{
    // Accepts 0.2 to 1.5 with a little slack for rounding. Because the range test is negated, NaN
    // fails it and is refused as well. A height within 1e-4 of the current one also returns false,
    // so true means that the value changed.
    if (!(height >= 0.1999f && height <= 1.5001f) || near(height, hoopingRebar_Height, 1e-4f))
        return false;
    hoopingRebar_Height = height;
    return true;
}

bool subwall_beamSetting2::setBarRadius(float v) { return setBounded(bottomRebar_Radius, v, 0.0f, kMaxRadius); }
bool subwall_beamSetting2::setBarMargin(float v)
{
    return setBounded(bottomRebar_HorizonSpacing_min, v, kMinMargin - 1e-9f, kMaxMargin);
}
// No range is given for the counts here; the bar stages clamp them to 0 to kMaxBarsPerRow when
// they use them.
bool subwall_beamSetting2::setCountA(int32_t v) { return setExact(bottomRebar_Count, v); }
bool subwall_beamSetting2::setCountB(int32_t v) { return setExact(twistRebar_Count, v); }
bool subwall_beamSetting2::setCountC(int32_t v) { return setExact(additionalHoop_count, v); }

}  // namespace zel
