/*
 * Holds the behaviour of one record of wall hoop settings: reading it from an archive, writing it
 * back, comparing two records, filling in defaults per wall type and applying single edits.
 * Loading walks a versioned layout in which later fields are read only from a given version on,
 * while saving writes the full newest layout with no version tests, so the two must keep the same
 * field order. The edit methods change fields directly and return a bool, and a separate function
 * maps the stored hoop type code to a radio button index.
 */
#include "wallpart/subwall_flatHoopSetting.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "wallpart/WallPartRecordIO.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"

namespace zel {

using namespace wallrec;

namespace {
// Passed by both load and save, so the block is written and looked up under the same tag.
constexpr std::string_view kHoopExtensionTag = "[hoopx]";
}

// Reads fields strictly in stream order. A field whose version test fails is not touched, so it
// keeps the value the object had before the call. A new field needs its own version test here and
// a write at the matching place in save.
void subwall_flatHoopSetting::load(Loader& l, int32_t version)
{
    // The list order is the archive order, so sorting or regrouping these names would put values
    // in the wrong fields.
    for (float* f : {&hoopBottomMargin, &hoopSecondSpace, &hoopTopMargin, &hoopSpace, &hoopRadius,
                     &hoopOutExtend_left, &rbBandRadius, &rbBandMargin, &shroudingWireRadius,
                     &shroudingWireRadius_edge})
        *f = readF(l);
    hoopOutType = readI(l);
    // Code 4 in archives before 377 is turned into 5. A version 376 record holding 4 therefore
    // shows radio index 2, while a version 377 record holding 4 keeps it and shows index 0.
    if (version < 377 && hoopOutType == 4)
        hoopOutType = 5;
    aPType = readI(l);
    wallShroudLayout = readI(l);
    autoVerticalExtendLen = readSw(l);
    if (version >= 296)
        customApPropertyName = readText(l);
    if (version >= 304) {
        wallShroud_forceSameHitchRadius = readSw(l);
        wallShroud_SideAtGroutSleeve = readSw(l);
    }
    if (version >= 308) {
        rbSpace_edge_y = readF(l);
        increaseDensityAtEdge_left = readSw(l);
        increaseDensityAtEdge_right = readSw(l);
        increaseDensityRbCount_left = readI(l);
        increaseDensityRbCount_right = readI(l);
    }
    if (version >= 317)
        for (float* f : {&extraAPMargin, &extraAPSpace, &extraAPBottomLen, &extraAPTopLen, &extraAPRadius})
            *f = readF(l);
    // The left extension belongs to the unversioned start of the layout, but the right one is read
    // separately from 318 on.
    if (version >= 318)
        hoopOutExtend_right = readF(l);
    if (version >= 419)
        densityAround = readSw(l);
    if (version >= 445) {
        wKPullType = readI(l);
        wKPullArrangeType = readI(l);
    }
    if (version >= 449)
        hoopRadiusExtra = readF(l);
    if (version >= 456) {
        sleeveTopEnhanceRange = readF(l);
        sleeveTopOffset = readF(l);
    }
    if (version >= 486) {
        flatRadiusType = readI(l);
        flatRadiusValueR = readF(l);
        flatRadiusValueA = readF(l);
    }
    if (version >= 490) {
        shroudingWireHSpan = readI(l);
        shroudingWireVSpan = readI(l);
    }
    if (version >= 491)
        unSkipAtVerticalBand = readSw(l);
    if (version >= 494) {
        createBrandRebar = readSw(l);
        notEnhacnceInBeam = readSw(l);
        hoopOutInBeam = readSw(l);
        setSleeveTopOffset = readSw(l);
        // Fields the dialog edits that the layout above never held.
        readExtension(l, kHoopExtensionTag, [this](Loader& x) {
            // These reads go through x, the loader handed to the callback, and must follow the
            // order of the three writes in save.
            hoopSpaceBottom12 = readF(x);
            hoopSpaceTop12 = readF(x);
            autoSelCustomATType = readSw(x);
        });
    }
}

// Writes every field unconditionally, so the output matches what load expects at version 494 or
// above.
void subwall_flatHoopSetting::save(ArchiveWriter& w) const
{
    for (float f : {hoopBottomMargin, hoopSecondSpace, hoopTopMargin, hoopSpace, hoopRadius, hoopOutExtend_left,
                    rbBandRadius, rbBandMargin, shroudingWireRadius, shroudingWireRadius_edge})
        w.writeFloat(f);
    w.writeInt(hoopOutType);
    w.writeInt(aPType);
    w.writeInt(wallShroudLayout);
    w.writeBool(autoVerticalExtendLen);
    // Written whatever aPType is, so a name chosen earlier survives a save made while another type
    // is selected.
    w.writeString(customApPropertyName);
    w.writeBool(wallShroud_forceSameHitchRadius);
    w.writeBool(wallShroud_SideAtGroutSleeve);
    w.writeFloat(rbSpace_edge_y);
    w.writeBool(increaseDensityAtEdge_left);
    w.writeBool(increaseDensityAtEdge_right);
    w.writeInt(increaseDensityRbCount_left);
    w.writeInt(increaseDensityRbCount_right);
    for (float f : {extraAPMargin, extraAPSpace, extraAPBottomLen, extraAPTopLen, extraAPRadius})
        w.writeFloat(f);
    w.writeFloat(hoopOutExtend_right);
    w.writeBool(densityAround);
    w.writeInt(wKPullType);
    w.writeInt(wKPullArrangeType);
    w.writeFloat(hoopRadiusExtra);
    w.writeFloat(sleeveTopEnhanceRange);
    w.writeFloat(sleeveTopOffset);
    w.writeInt(flatRadiusType);
    w.writeFloat(flatRadiusValueR);
    w.writeFloat(flatRadiusValueA);
    w.writeInt(shroudingWireHSpan);
    w.writeInt(shroudingWireVSpan);
    w.writeBool(unSkipAtVerticalBand);
    w.writeBool(createBrandRebar);
    w.writeBool(notEnhacnceInBeam);
    w.writeBool(hoopOutInBeam);
    w.writeBool(setSleeveTopOffset);
    writeExtension(w, kHoopExtensionTag, [this](ArchiveWriter& x) {
        x.writeFloat(hoopSpaceBottom12);
        x.writeFloat(hoopSpaceTop12);
        x.writeBool(autoSelCustomATType);
    });
}

// Compares floats through near() and switches and integer codes exactly. Fields from the extension
// block count as well.
bool subwall_flatHoopSetting::equals(const subwall_flatHoopSetting& o) const
{
    // Arrays a and b are parallel: a new float must be added at the same position in both, or
    // unrelated fields would be compared.
    const float a[] = {hoopBottomMargin, hoopSecondSpace, hoopTopMargin, sleeveTopOffset, sleeveTopEnhanceRange,
                       hoopSpace, hoopSpaceBottom12, flatRadiusValueR, flatRadiusValueA, hoopSpaceTop12, hoopRadius,
                       hoopRadiusExtra, hoopOutExtend_left, hoopOutExtend_right, rbBandRadius, rbBandMargin,
                       shroudingWireRadius, shroudingWireRadius_edge, rbSpace_edge_y, extraAPMargin, extraAPSpace,
                       extraAPBottomLen, extraAPTopLen, extraAPRadius};
    const float b[] = {o.hoopBottomMargin, o.hoopSecondSpace, o.hoopTopMargin, o.sleeveTopOffset,
                       o.sleeveTopEnhanceRange, o.hoopSpace, o.hoopSpaceBottom12, o.flatRadiusValueR,
                       o.flatRadiusValueA, o.hoopSpaceTop12, o.hoopRadius, o.hoopRadiusExtra, o.hoopOutExtend_left,
                       o.hoopOutExtend_right, o.rbBandRadius, o.rbBandMargin, o.shroudingWireRadius,
                       o.shroudingWireRadius_edge, o.rbSpace_edge_y, o.extraAPMargin, o.extraAPSpace,
                       o.extraAPBottomLen, o.extraAPTopLen, o.extraAPRadius};
    for (size_t i = 0; i < std::size(a); ++i)
        if (!near(a[i], b[i]))
            return false;
    const uint8_t s[] = {autoVerticalExtendLen, autoSelCustomATType, wallShroud_forceSameHitchRadius,
                         unSkipAtVerticalBand, createBrandRebar, notEnhacnceInBeam, hoopOutInBeam, setSleeveTopOffset,
                         densityAround, wallShroud_SideAtGroutSleeve, increaseDensityAtEdge_left,
                         increaseDensityAtEdge_right};
    const uint8_t t[] = {o.autoVerticalExtendLen, o.autoSelCustomATType, o.wallShroud_forceSameHitchRadius,
                         o.unSkipAtVerticalBand, o.createBrandRebar, o.notEnhacnceInBeam, o.hoopOutInBeam,
                         o.setSleeveTopOffset, o.densityAround, o.wallShroud_SideAtGroutSleeve,
                         o.increaseDensityAtEdge_left, o.increaseDensityAtEdge_right};
    for (size_t i = 0; i < std::size(s); ++i)
        if (s[i] != t[i])
            return false;
    // The custom name matters only when both records use type 5. Two records of type 2 with
    // different names can still be equal, and if just one is type 5 the aPType test below rejects
    // them.
    if (aPType == 5 && o.aPType == 5 && customApPropertyName != o.customApPropertyName)
        return false;
    return flatRadiusType == o.flatRadiusType && shroudingWireHSpan == o.shroudingWireHSpan &&
           shroudingWireVSpan == o.shroudingWireVSpan && wKPullType == o.wKPullType &&
           wKPullArrangeType == o.wKPullArrangeType && hoopOutType == o.hoopOutType && aPType == o.aPType &&
           wallShroudLayout == o.wallShroudLayout && increaseDensityRbCount_left == o.increaseDensityRbCount_left &&
           increaseDensityRbCount_right == o.increaseDensityRbCount_right;
}

// Overwrites a set of fields for wall type t from 0 to 3. Any other value leaves the record
// unchanged.
void subwall_flatHoopSetting::applyWallTypeDefaults(int32_t t)
{
    if (t < 0 || t > 3)
        return;
    // Types 1 and 3 share most values but not the bottom margin: type 1 gets 0.02 and type 3 gets
    // 0.05, both with a top margin of 0.05.
    const bool light = t == 1 || t == 3;
    hoopOutType = light ? 9 : 4;
    wallShroudLayout = 0;
    static constexpr float bottom[4] = {0.08f, 0.02f, 0.08f, 0.05f};
    hoopBottomMargin = bottom[t];
    hoopTopMargin = light ? 0.05f : 0.04f;
    hoopSpace = 0.2f;
    hoopRadius = 0.004f;
    rbBandRadius = 0.006f;
    rbBandMargin = light ? 0.03f : 0.05f;
    shroudingWireRadius = light ? 0.004f : 0.003f;
    // Types 1 and 3 match neither branch, so they keep their current out extensions, second
    // spacing and aPType.
    if (t == 0) {
        hoopOutExtend_left = hoopOutExtend_right = 0.2f;
        hoopSecondSpace = 0.12f;
        // Type 4 is what wall type 2 sets below, so going from wall type 2 to 0 moves it to 2.
        // Other choices, including a custom 5, are kept.
        if (aPType == 4)
            aPType = 2;
    } else if (t == 2) {
        hoopOutExtend_left = hoopOutExtend_right = 0.0f;
        hoopSecondSpace = 0.05f;
        aPType = 4;
    }
    // Wall type 0 does not clear this flag, so it stays set after switching back from another
    // type.
    if (t != 0)
        createBrandRebar = 1;
    if (t == 1) {
        wKPullType = 1;
        wKPullArrangeType = 0;
    } else if (t == 3) {
        wKPullType = 1;
        wKPullArrangeType = 2;
    }
}

// Returns true when the type changed, false when it was already selected.
bool subwall_flatHoopSetting::setAPType(int32_t type)
{
    if (type == aPType)
        return false;
    aPType = type;
    // An existing name is kept when returning to type 5. Otherwise the first library record
    // supplies it, and a new record is created if the list is empty or its first entry is null.
    if (type == 5 && customApPropertyName.empty()) {
        PropertyLibrary& library = getPropertyLibrary(1);
        const RecordList records = library.snapshot();
        std::shared_ptr<propertyBase> record = records.empty() ? nullptr : records.front();
        if (!record)
            record = library.getOrCreate(library.makeUniqueName("GT"));
        if (record)
            customApPropertyName = record->name;
    }
    return true;
}

// Choosing a name also selects type 5. The type is set directly rather than through setAPType, so
// no library lookup replaces the given name. Returns false only if both type and name already
// match.
bool subwall_flatHoopSetting::setSleeveName(const std::string& name)
{
    if (aPType == 5 && customApPropertyName == name)
        return false;
    customApPropertyName = name;
    aPType = 5;
    return true;
}

bool subwall_flatHoopSetting::setBarRadius(float v) { return setBounded(hoopRadius, v, 0.0f, kMaxRadius); }
bool subwall_flatHoopSetting::setBandBarRadius(float v) { return setBounded(rbBandRadius, v, 0.0f, kMaxRadius); }
// Edits the top margin; hoopBottomMargin is not affected.
bool subwall_flatHoopSetting::setBarMargin(float v) { return setBounded(hoopTopMargin, v, kMinMargin - 1e-9f, kMaxMargin); }
bool subwall_flatHoopSetting::setBarMargin2(float v) { return setBounded(rbBandMargin, v, kMinMargin - 1e-9f, kMaxMargin); }
bool subwall_flatHoopSetting::setCountA(int32_t v) { return setExact(shroudingWireHSpan, v); }
bool subwall_flatHoopSetting::setCountB(int32_t v) { return setExact(shroudingWireVSpan, v); }
// Writes the layout code that applyWallTypeDefaults resets to 0, so a value set here is lost when
// defaults are applied afterwards.
bool subwall_flatHoopSetting::setCountC(int32_t v) { return setExact(wallShroudLayout, v); }

// Several codes share a button, so the index cannot be turned back into a unique code: 1 and 5
// both give 2. Codes not listed, such as the default 4, give 0.
int hoopTypeRadioIndex(int32_t code)
{
    switch (code) {
    case 1:
    case 5:
        return 2;
    case 2:
    case 6:
        return 1;
    case 9:
        return 3;
    default:
        return 0;
    }
}

}  // namespace zel
