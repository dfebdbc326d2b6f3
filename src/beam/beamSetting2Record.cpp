// The settings record on disk: one table of the 190 stored values in file order, run by both the
// writer and the reader, plus record equality and the lifting-ring lookup.
#include "beam/beamSetting2.h"

#include <cmath>
#include <limits>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"

namespace zel {

namespace {

// Each kind stands for one field type: Flag a uint8_t, Real a float, Int an int32_t, Text a
// std::string. The switches in save and in both readers cast the field pointer by this tag alone,
// so a tag that does not match its field would read or overwrite the wrong bytes.
enum class Kind : uint8_t { Flag, Real, Int, Text };

// One row serves both directions, which keeps writer and readers in the same order. A reader
// passes over a row whose from is above the file's version without consuming input, and the field
// then keeps what it held before.
struct Item {
    Kind kind;
    int16_t from;                    // first file version holding the value
    void* (*at)(beamSetting2&);      // the field
    float lo = -std::numeric_limits<float>::infinity();  // accepted range of a real on reading
    float hi = std::numeric_limits<float>::infinity();
    bool autoAllowed = false;        // the automatic mark is accepted besides the range
};

#define B(name, v) Item{Kind::Flag, v, [](beamSetting2& s) -> void* { return &s.name; }}
#define R(name, v) Item{Kind::Real, v, [](beamSetting2& s) -> void* { return &s.name; }}
// The limits given to RB repeat the ranges of the bounded setters, so a height of 3.0 in a file is
// refused just as setHeight refuses it. The last argument decides whether -666666 passes: yes for
// mHeight and mOffset_y, which default to it, no for the two lengths at the break.
#define RB(name, v, lo, hi, a) Item{Kind::Real, v, [](beamSetting2& s) -> void* { return &s.name; }, lo, hi, a}
#define I(name, v) Item{Kind::Int, v, [](beamSetting2& s) -> void* { return &s.name; }}
#define S(name, v) Item{Kind::Text, v, [](beamSetting2& s) -> void* { return &s.name; }}
// Expands to three neighbouring rows, so H(0) to H(5) fill entries 82 to 99. The other nine fields
// of a haunch have no row; unstoredValuesChanged reports them once they leave their defaults.
#define H(k)                                                                                     \
    Item{Kind::Flag, 388, [](beamSetting2& s) -> void* { return &s.haunches[k].AxillData_Create; }},   \
        Item{Kind::Real, 388, [](beamSetting2& s) -> void* { return &s.haunches[k].mAxillData_length; }}, \
        Item{Kind::Real, 388, [](beamSetting2& s) -> void* { return &s.haunches[k].mAxillData_width; }}

// Every stored value in file order (190 of them).
const Item kItems[] = {
    B(mAutoOnsiteHeight_Edge, 332),  // 1
    B(mCreateChamfering_Left, 332),  // 2
    B(mCreateChamfering_Right, 332),  // 3
    B(mCreateAngleEdgeAtBreak, 332),  // 4
    B(mAutoRebarMarg_left, 332),  // 5
    B(mAutoRebarMarg_bottom, 332),  // 6
    B(mBootomRebar_stagger, 332),  // 7
    B(mAutoAdditionalErectionAngle, 332),  // 8
    B(mAutoAdditionalErectionHorLength, 332),  // 9
    B(mMakeErecTangent, 332),  // 10
    B(mAutoRebarRadius_shroud, 332),  // 11
    B(mAutoRebarArea_DensityHoop, 332),  // 12
    R(mProtection_Layer_Thickness, 332),  // 13
    RB(mExpandDistanceAtBrakePoint, 332, -0.0001f, 0.2001f, false),  // 14
    R(mExpandDistanceAtBrakePoint_bottom, 332),  // 15
    R(mOnsite_Height_Edge, 332),  // 16
    R(mOnsite_Height_Middle, 332),  // 17
    R(mKeyHole_Depth, 332),  // 18
    R(mKeyHole_EdgeAngle, 332),  // 19
    R(mBreak_EdgeAngle, 332),  // 20
    R(mKeyHole_Margin_Left, 332),  // 21
    R(mKeyHole_Margin_Top, 332),  // 22
    R(mKeyHole_Margin_Bottom, 332),  // 23
    R(mKeyHole_Space, 332),  // 24
    R(mReservedFactor, 332),  // 25
    R(mExtension_Into_Support_Length, 332),  // 26
    R(mExtension_Into_Support_Length_right, 509),  // 27
    R(mRebarVSpace_Bottom, 332),  // 28
    R(mRebarExtend_Bottom_left, 332),  // 29
    R(mRebarExtend_Bottom_right, 332),  // 30
    R(mRebarEndPointLen_Bottom_left, 332),  // 31
    R(mRebarEndPointLen_Bottom_right, 332),  // 32
    R(mRebarMargin_left, 332),  // 33
    R(mRebarMargin_bottom, 332),  // 34
    R(mRebarVMargin_Twist_top, 332),  // 35
    R(mRebarVMargin_Twist_bottom, 332),  // 36
    R(mRebarExtend_Twist_left, 332),  // 37
    R(mRebarExtend_Twist_right, 332),  // 38
    R(mRebarEndPointLen_Twist_left, 332),  // 39
    R(mRebarEndPointLen_Twist_right, 332),  // 40
    R(mRebarMagr_Hoop, 332),  // 41
    R(mRebarArea_DensityHoop, 332),  // 42
    R(mAdditionalHoop_space, 332),  // 43
    R(mRebarRaduis_Erection, 332),  // 44
    R(mErection_DuplicateLen, 332),  // 45
    R(mRebarRaduis_AdditionalErection, 332),  // 46
    R(mShroudRadius, 332),  // 47
    R(mBootomRebar_stagger_distance, 332),  // 48
    R(mRebarHoriLen_AdditionalErection, 332),  // 49
    R(mRebarHoriLen_AdditionalErection_bottom, 332),  // 50
    R(mRebarAngle_AdditionalErection, 332),  // 51
    R(mRebarMagr_AdditionalErection_left, 332),  // 52
    R(mRebarMagr_AdditionalErection_top, 332),  // 53
    R(mRebarMagr_AdditionalErection_bottom1, 332),  // 54
    R(mRebarMagr_AdditionalErection_bottom2, 332),  // 55
    R(mRingMagrPecent_min, 332),  // 56
    R(mRingMagrPecent_max, 332),  // 57
    R(mRingMagr_brake_min, 332),  // 58
    I(mAdditionalHoop_count, 332),  // 59
    I(mAdditionalErection_count, 332),  // 60
    I(mRingsCount, 332),  // 61
    I(mAnti_Earthquake_Level, 332),  // 62
    I(mKeyType, 332),  // 63
    I(mRebarExtendType_Bottom_left, 332),  // 64
    I(mRebarExtendType_Bottom_right, 332),  // 65
    I(mRebarExtendType_Twist_left, 332),  // 66
    I(mRebarExtendType_Twist_right, 332),  // 67
    I(mRebar_Type_Hooping, 332),  // 68
    I(mShroudLayout, 332),  // 69
    I(mConsolidatePlateType, 332),  // 70
    S(mRingTypeName, 332),  // 71
    R(mMinCreateErection_Distance, 339),  // 72
    B(mUseRingMagrPecent, 341),  // 73
    R(mRingMagr_min, 341),  // 74
    R(mRingMagr_max, 341),  // 75
    B(mTwistIngoreBreak, 358),  // 76
    B(mAutoExtendLength_bottom, 361),  // 77
    B(mAutoExtendLength_twist, 361),  // 78
    R(mRebarExtend_Bottom_Ratio, 361),  // 79
    R(mRebarExtend_Twist_Ratio, 361),  // 80
    I(mConcrete_Intensity, 361),  // 81
    H(0),
    H(1),
    H(2),
    H(3),
    H(4),
    H(5),
    B(mAutoTwistExtLength_AtBrake, 391),  // 100
    RB(mRebarTwistExtLength_AtBrake, 391, -0.0501f, 0.3001f, false),  // 101
    B(NotThrough, 413),  // 102
    R(EditBoxLapLength, 413),  // 103
    R(EditBoxLapHeight, 413),  // 104
    B(UseSpecialEnd, 414),  // 105
    R(EditBoxEndLength, 414),  // 106
    R(EditBoxEndHeight, 414),  // 107
    R(EditBoxEndHoopRadius, 414),  // 108
    R(EditBoxEndHoopOffset, 414),  // 109
    R(EditBoxEndHoopSpan, 414),  // 110
    R(EditBoxEndBottomHoopRadius, 414),  // 111
    R(EditBoxEndBottomHoopOffset, 414),  // 112
    R(EditBoxEndBottomHoopSpan, 414),  // 113
    R(EditBoxEndURebarRadius, 414),  // 114
    R(EditBoxEndURebarSpan, 414),  // 115
    R(EditBoxEndBottomURebarRadius, 414),  // 116
    R(EditBoxEndBottomURebarSpan, 414),  // 117
    R(EditBoxEndUHangHangRadius, 414),  // 118
    R(EditBoxEndUHangRebarLength, 414),  // 119
    R(EditBoxEndUHangRebarWidth, 414),  // 120
    R(EditBoxEndUHangRebarDistance, 414),  // 121
    R(EditBoxEndUHangCenterRebarLength, 414),  // 122
    R(EditBoxEndUHangCenterRebarRadius, 414),  // 123
    R(EditBoxEndUHangCenterRebarDistance, 414),  // 124
    R(EditBoxEndSteelRebar1length, 414),  // 125
    R(EditBoxEndSteelRebar1Width, 414),  // 126
    R(EditBoxEndSteelRebar1Thick, 414),  // 127
    R(EditBoxEndSteelRebar2length, 414),  // 128
    R(EditBoxEndSteelRebar2Width, 414),  // 129
    R(EditBoxEndSteelRebar2Thick, 414),  // 130
    R(EditBoxEndSteelRebar3length, 414),  // 131
    R(EditBoxEndSteelRebar3Width, 414),  // 132
    R(EditBoxEndSteelRebar3Thick, 414),  // 133
    R(EditBoxEndSteelRebar3Distance, 414),  // 134
    R(EditBoxEndMeshRadius, 414),  // 135
    R(EditBoxEndMeshHeight, 414),  // 136
    R(EditBoxEndMeshSpan, 414),  // 137
    R(EditBoxEndMeshDistance, 414),  // 138
    B(mSpaceEndPointLenghtWhenNotExtend_01, 415),  // 139
    B(mGapEndPointExtendOut, 415),  // 140
    B(mErectionOnEachBreak, 417),  // 141
    B(mReservedFlag, 425),  // 142
    B(mOnlyExtendBottomMainRebar, 439),  // 143
    B(mThrough, 439),  // 144
    B(mIsKL, 440),  // 145
    B(mAutoCalIsKL, 440),  // 146
    B(mUseHwThreshold, 440),  // 147
    R(mHwThresholdValue, 440),  // 148
    R(mHwRebarRadius, 512),  // 149
    R(mWidth, 441),  // 150
    RB(mHeight, 441, 0.0999f, 2.5001f, true),  // 151
    RB(mOffset_y, 441, -0.8001f, 0.8001f, true),  // 152
    R(mHeightOnsite_0, 441),  // 153
    R(mHeightOnsite_1, 441),  // 154
    R(mRebarRadius_Top, 441),  // 155
    R(mRebarRadius_Bottom, 441),  // 156
    R(mRebarRadius_Twist, 441),  // 157
    R(mRebarRadius_Hoop, 441),  // 158
    R(mRebarSpace_Hoop, 441),  // 159
    R(mRebarSpaceDensty_Hoop, 441),  // 160
    I(mRebarCount_Top, 441),  // 161
    I(mRebarCount_Top_UnExtended, 441),  // 162
    I(mRebarIntensity_Top, 441),  // 163
    I(mRebarIntensity_Bottom, 441),  // 164
    I(mRebarIntensity_Twist, 441),  // 165
    I(mRebarIntensity_Hoop, 441),  // 166
    I(mRebarCount_Bottom, 441),  // 167
    I(mRebarCount_Bottom_UnExtended, 441),  // 168
    I(mRebarCount_Twist, 441),  // 169
    I(mRebarCount_HoopLimb, 441),  // 170
    I(mIsTwistMatchTwist, 441),  // 171
    B(mIsSetConsolidatePlate, 462),  // 172
    R(mRebarRadius2_Bottom, 487),  // 173
    R(mTopKeyHole_Margin_Left, 490),  // 174
    R(mTopKeyHole_EdgeAngle, 490),  // 175
    I(mRebarCount_Bottom2, 495),  // 176
    I(mRebarCount2_Bottom, 495),  // 177
    I(mRebarCount2_Bottom2, 495),  // 178
    I(mRebarCount2_Bottom_UnExtended, 495),  // 179
    R(mRebarRadius_Bottom2, 495),  // 180
    R(mRebarRadius2_Bottom2, 495),  // 181
    I(mRebarCount_Top2, 496),  // 182
    I(mRebarCount2_Top, 496),  // 183
    I(mRebarCount2_Top2, 496),  // 184
    I(mRebarCount2_Top_UnExtended, 496),  // 185
    R(mRebarRadius2_Top, 496),  // 186
    R(mRebarRadius_Top2, 496),  // 187
    R(mRebarRadius2_Top2, 496),  // 188
    R(mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab, 501),  // 189
    B(mForceAnchorToColumn, 508),  // 190
};

#undef B
#undef R
#undef RB
#undef I
#undef S
#undef H

// Indexes count from 0 while the numbers beside the rows count from 1: row 161 is index 160.
// Nothing ties these constants to their rows, so a row inserted ahead of them means shifting them
// by hand; otherwise loadEachValue would drop an int after the wrong value and misread the rest of
// an old body.
constexpr size_t kTopCountIndex = 160;     // mRebarCount_Top: one dropped int follows up to 495
constexpr size_t kBottomCountIndex = 166;  // mRebarCount_Bottom: likewise
// Row 62, mAnti_Earthquake_Level.
constexpr size_t kSeismicIndex = 61;
// Rows 64 to 67, the anchor codes of the bottom and twist bars, left and right. loadEachValue
// takes four rows from here, so they have to stay adjacent.
constexpr size_t kFirstEndCodeIndex = 63;

// Catches a lost or doubled row at build time, but not two rows swapped or a wrong version. A new
// stored value needs its row, this count and an entry in sameValues, which does not use the table.
static_assert(sizeof(kItems) / sizeof(kItems[0]) == 190);

constexpr float kLargestReal = 1.0e5f;

// Around 666666 neighbouring floats are 0.0625 apart, so a tolerance of 1 still recognises a
// slightly rounded mark.
bool isAuto(float x) { return std::fabs(x - beamSetting2::kAutomatic) <= 1.0f; }

constexpr size_t storedCount() { return sizeof(kItems) / sizeof(kItems[0]); }

// Goes through a bool because the field is a uint8_t; the record receives exactly 0 or 1. The
// field is set last, so a failed read leaves it as it was.
void readFlag(Loader& l, uint8_t& out)
{
    bool b = false;
    l.readBoolOrThrow(b);
    out = b ? 1 : 0;
}

// Lengths, angles and counts beyond kLargestReal are damage (they would overflow the integer
// conversions of the bar steps); the automatic mark is the one large value, where allowed.
bool realAccepted(float x, float lo, float hi, bool autoOk)
{
    // The magnitude test matters for rows without limits, whose infinite bounds let every finite
    // value through. The mark -666666 fails it and can pass only by the second half of the return.
    // For mHeight, 0.3 is in range, -666666 passes as the mark and 3.0 is refused; 250000 is
    // refused for any real.
    const bool inRange = x >= lo && x <= hi && std::fabs(x) < kLargestReal;
    return std::isfinite(x) && (inRange || (isAuto(x) && autoOk));
}

}  // namespace

size_t beamSetting2::storedValueCount() { return sizeof(kItems) / sizeof(kItems[0]); }

void beamSetting2::save(ArchiveWriter& w) const
{
    // The accessors take a non-const record because the readers write through them. Here the
    // pointers are only read, so the cast changes nothing in the record.
    auto& self = const_cast<beamSetting2&>(*this);
    // There is no version test: all rows go out, and the version number is not part of the body. A
    // reader has to be given 512 or more, the highest from in the table, to take every value back.
    // Given 510 it would pass over mHwRebarRadius and read each later value from the wrong place.
    for (const Item& item : kItems) {
        void* p = item.at(self);
        switch (item.kind) {
        case Kind::Flag: w.writeBool(*static_cast<uint8_t*>(p) != 0); break;
        case Kind::Real: w.writeFloat(*static_cast<float*>(p)); break;
        case Kind::Int: w.writeInt(*static_cast<int32_t*>(p)); break;
        case Kind::Text: w.writeString(*static_cast<std::string*>(p)); break;
        }
    }
    // Prints only; the stream receives nothing about the values left out.
    warnUnstoredValues();
}

namespace {

// The table above as offsets into the record, with each real's default and whether the automatic
// mark passes its check: the reader of recent bodies walks it without a call per value.
struct Slot {
    // Distance in bytes from the start of a beamSetting2. It holds for every record, since all
    // objects of the class share one layout.
    uint32_t offset;
    Kind kind;
    bool autoOk;
    int16_t from;
    float lo, hi;
    // Meaningful for reals alone; the other kinds are taken as read and leave it at 0.
    float fallback;
};

// Wraps the array so that the lambda in slots can return the whole table by value.
struct Slots {
    Slot items[sizeof(kItems) / sizeof(kItems[0])];
};

const Slots& slots(const beamSetting2& defaults)
{
    // Built once, on the first call, under the thread-safe initialisation of a local static. Later
    // calls do not look at their argument, so the first one has to pass a default record: the
    // fallbacks are copied from it.
    static const Slots table = [&] {
        Slots t{};
        auto& def = const_cast<beamSetting2&>(defaults);
        const auto* base = reinterpret_cast<const char*>(&def);
        for (size_t i = 0; i < storedCount(); ++i) {
            const Item& item = kItems[i];
            Slot& s = t.items[i];
            // The accessor gives an address inside the default record. Subtracting the record's
            // start gives the offset, and for a real the float found there is the fallback, for
            // example 0.05 for mExpandDistanceAtBrakePoint.
            const auto* at = static_cast<const char*>(item.at(def));
            s.offset = uint32_t(at - base);
            s.kind = item.kind;
            s.from = item.from;
            s.lo = item.lo;
            s.hi = item.hi;
            // A row without limits has lo at minus infinity, which is below -1e5, and so admits
            // the automatic mark. A row with limits needs autoAllowed: mHeight has it,
            // mExpandDistanceAtBrakePoint does not. loadEachValue applies the same test, and the
            // two have to stay alike for both readers to give equal records.
            s.autoOk = item.autoAllowed || item.lo < -kLargestReal;
            s.fallback = item.kind == Kind::Real ? *reinterpret_cast<const float*>(at) : 0.0f;
        }
        return t;
    }();
    return table;
}

}  // namespace

void beamSetting2::load(Loader& l, int32_t version)
{
    static const beamSetting2 defaults;
    // Bodies up to 495 carry dropped counts and older encodings, and a stream of the other
    // format marker fails at its first real: both go value by value.
    if (version <= 495 || l.streamFormatFlag()) {
        loadEachValue(l, version);
        return;
    }
    // From here the version is at least 496, so the repairs loadEachValue makes for older bodies
    // (dropped ints, grade shift, anchor bit, cleared auto-extend switches) have no case to
    // handle.
    const Slots& table = slots(defaults);
    auto* base = reinterpret_cast<char*>(this);
    bool replaced = false;
    for (const Slot& item : table.items) {
        // Rows stand in file order, not in version order: mExtension_Into_Support_Length_right
        // came with 509 but stands 27th. A body of version 505 therefore goes from row 26 straight
        // to row 28.
        if (version < item.from)
            continue;
        char* p = base + item.offset;
        switch (item.kind) {
        case Kind::Flag: readFlag(l, *reinterpret_cast<uint8_t*>(p)); break;
        case Kind::Real: {
            float x = 0;
            // A failed read ends the load by exception; the rows before it have already been
            // stored in the record.
            if (!l.readFloat(x))
                throw LoaderError();
            // A refused real does not stop the load. The stream has already moved past it, so the
            // default takes its place and the next row still lines up: an mOffset_y of 5.0 becomes
            // kAutomatic.
            if (!realAccepted(x, item.lo, item.hi, item.autoOk)) {
                x = item.fallback;
                replaced = true;
            }
            *reinterpret_cast<float*>(p) = x;
            break;
        }
        case Kind::Int: l.readIntOrThrow(*reinterpret_cast<int32_t*>(p)); break;
        case Kind::Text: l.readStringOrThrow(*reinterpret_cast<std::string*>(p)); break;
        }
    }
    // Bodies below 509 hold a single support extension. It is copied after the loop, once it has
    // been read: a stored 0.02 gives 0.02 for both fields, where passing over row 27 alone would
    // leave the right one at its earlier value.
    if (version < 509)
        mExtension_Into_Support_Length_right = mExtension_Into_Support_Length;
    if (replaced)
        consolePrint("梁设置中有无效的数值，已改为默认值", kConsoleHint, kConsoleBlack);
}

// Walks the table by index, which lets it repair an old value right after reading it, while the
// stream stands just behind that value. Above version 495 none of the repairs inside the loop
// apply, and the result is that of the offset walk in load.
void beamSetting2::loadEachValue(Loader& l, int32_t version)
{
    static const beamSetting2 defaults;
    auto& def = const_cast<beamSetting2&>(defaults);
    bool replaced = false;
    for (size_t i = 0; i < storedValueCount(); ++i) {
        const Item& item = kItems[i];
        if (version < item.from)
            continue;
        void* p = item.at(*this);
        switch (item.kind) {
        case Kind::Flag: readFlag(l, *static_cast<uint8_t*>(p)); break;
        case Kind::Real: {
            float x = 0;
            l.readFloatOrThrow(x);
            if (!realAccepted(x, item.lo, item.hi, item.autoAllowed || item.lo < -kLargestReal)) {
                x = *static_cast<float*>(item.at(def));
                replaced = true;
            }
            *static_cast<float*>(p) = x;
            break;
        }
        case Kind::Int: {
            int32_t n = 0;
            l.readIntOrThrow(n);
            *static_cast<int32_t*>(p) = n;
            // Versions 441 to 495 hold one more int right after each of these two counts. It has
            // to be consumed although its value is not used, or every later value would be read
            // one int too early. Below 441 neither count is in the body, and the version test at
            // the top of the loop has already moved on.
            if ((i == kTopCountIndex || i == kBottomCountIndex) && version <= 495) {
                int32_t dropped = 0;
                l.readIntOrThrow(dropped);
            }
            break;
        }
        case Kind::Text: l.readStringOrThrow(*static_cast<std::string*>(p)); break;
        }
        // Older files count the grades from one lower; a damaged grade at the int limit stays.
        if (i == kSeismicIndex && version < 359 && mAnti_Earthquake_Level > 0 &&
            mAnti_Earthquake_Level < std::numeric_limits<int32_t>::max())
            ++mAnti_Earthquake_Level;
        // Anchor codes with 0x800 set also get the lowest bit: 2048 becomes 2049, today's default
        // for the bottom bars, and 2304 (0x900) becomes 2305. A code of 256 (0x100) has no 0x800
        // and stays. All four rows are of kind Int, which makes the cast valid.
        if (i >= kFirstEndCodeIndex && i < kFirstEndCodeIndex + 4 && version < 342) {
            int32_t& word = *static_cast<int32_t*>(p);
            if (word & 0x800)
                word |= 0x1;
        }
    }
    if (version < 509)
        mExtension_Into_Support_Length_right = mExtension_Into_Support_Length;
    // Both switches entered the body at 361. Passing over their rows would leave them at their
    // earlier value, 1 in a fresh record, so older bodies get an explicit 0.
    if (version < 361) {
        mAutoExtendLength_bottom = 0;
        mAutoExtendLength_twist = 0;
    }
    if (replaced)
        consolePrint("梁设置中有无效的数值，已改为默认值", kConsoleHint, kConsoleBlack);
}

// Compares through its own lists of member pointers instead of the table, so values that save
// leaves out, such as mLineWidth or EditBoxEndHoopNum, count as well. A record with such a value
// changed is therefore unequal to its saved and reloaded copy. A new field takes part only once it
// is added here. The first difference found ends the comparison.
bool beamSetting2::sameValues(const beamSetting2& a, const beamSetting2& b)
{
    const uint8_t beamSetting2::* const flags[] = {
        &beamSetting2::mAutoOnsiteHeight_Edge, &beamSetting2::mCreateChamfering_Left, &beamSetting2::mCreateChamfering_Right,
        &beamSetting2::mCreateAngleEdgeAtBreak, &beamSetting2::mIsSetConsolidatePlate, &beamSetting2::mThrough,
        &beamSetting2::mAutoCalIsKL, &beamSetting2::mIsKL, &beamSetting2::mAutoRebarMarg_left,
        &beamSetting2::mAutoRebarMarg_bottom, &beamSetting2::mOnlyExtendBottomMainRebar, &beamSetting2::mSpaceEndPointLenghtWhenNotExtend_01,
        &beamSetting2::mGapEndPointExtendOut, &beamSetting2::mBootomRebar_stagger, &beamSetting2::mUseRingMagrPecent,
        &beamSetting2::mAutoAdditionalErectionAngle, &beamSetting2::mAutoAdditionalErectionHorLength, &beamSetting2::mMakeErecTangent,
        &beamSetting2::mAutoRebarRadius_shroud, &beamSetting2::mAutoTwistExtLength_AtBrake, &beamSetting2::mTwistIngoreBreak,
        &beamSetting2::mReservedFlag, &beamSetting2::mAutoExtendLength_bottom, &beamSetting2::mForceAnchorToColumn,
        &beamSetting2::mAutoExtendLength_twist, &beamSetting2::UseSpecialEnd, &beamSetting2::NotThrough,
        &beamSetting2::mErectionOnEachBreak, &beamSetting2::mLineSet, &beamSetting2::mLineLeft,
        &beamSetting2::mLineRight, &beamSetting2::mUseHwThreshold, &beamSetting2::mAutoRebarArea_DensityHoop,
    };
    // Compares the raw bytes: a switch of 2 differs from one of 1, although save writes both as
    // true.
    for (auto f : flags)
        if (a.*f != b.*f)
            return false;
    for (size_t k = 0; k < a.haunches.size(); ++k)
        if (haunchBlocksDiffer(a.haunches[k], b.haunches[k]))
            return false;
    const float beamSetting2::* const reals[] = {
        &beamSetting2::mProtection_Layer_Thickness, &beamSetting2::mExpandDistanceAtBrakePoint, &beamSetting2::mExpandDistanceAtBrakePoint_bottom,
        &beamSetting2::mOnsite_Height_Edge, &beamSetting2::mOnsite_Height_Middle, &beamSetting2::mKeyHole_Depth,
        &beamSetting2::mKeyHole_EdgeAngle, &beamSetting2::mBreak_EdgeAngle, &beamSetting2::mKeyHole_Margin_Left,
        &beamSetting2::mKeyHole_Margin_Top, &beamSetting2::mKeyHole_Margin_Bottom, &beamSetting2::mKeyHole_Space,
        &beamSetting2::mTopKeyHole_Margin_Left, &beamSetting2::mTopKeyHole_EdgeAngle, &beamSetting2::mReservedFactor,
        &beamSetting2::mExtension_Into_Support_Length, &beamSetting2::mExtension_Into_Support_Length_right, &beamSetting2::mRebarVSpace_Bottom,
        &beamSetting2::mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab, &beamSetting2::mRebarExtend_Bottom_Ratio, &beamSetting2::mRebarExtend_Bottom_left,
        &beamSetting2::mRebarExtend_Bottom_right, &beamSetting2::mRebarEndPointLen_Bottom_left, &beamSetting2::mRebarEndPointLen_Bottom_right,
        &beamSetting2::mRebarMargin_left, &beamSetting2::mRebarMargin_bottom, &beamSetting2::mRebarVMargin_Twist_top,
        &beamSetting2::mRebarVMargin_Twist_bottom, &beamSetting2::mRebarExtend_Twist_Ratio, &beamSetting2::mRebarExtend_Twist_left,
        &beamSetting2::mRebarExtend_Twist_right, &beamSetting2::mRebarEndPointLen_Twist_left, &beamSetting2::mRebarEndPointLen_Twist_right,
        &beamSetting2::mHwThresholdValue, &beamSetting2::mHwRebarRadius, &beamSetting2::mRebarMagr_Hoop,
        &beamSetting2::mRebarArea_DensityHoop, &beamSetting2::mAdditionalHoop_space, &beamSetting2::mRebarRaduis_Erection,
        &beamSetting2::mErection_DuplicateLen, &beamSetting2::mMinCreateErection_Distance, &beamSetting2::mRebarRaduis_AdditionalErection,
        &beamSetting2::mShroudRadius, &beamSetting2::mBootomRebar_stagger_distance, &beamSetting2::mRebarTwistExtLength_AtBrake,
        &beamSetting2::mRebarHoriLen_AdditionalErection, &beamSetting2::mRebarHoriLen_AdditionalErection_bottom, &beamSetting2::mRebarAngle_AdditionalErection,
        &beamSetting2::mRebarMagr_AdditionalErection_left, &beamSetting2::mRebarMagr_AdditionalErection_top, &beamSetting2::mRebarMagr_AdditionalErection_bottom1,
        &beamSetting2::mRebarMagr_AdditionalErection_bottom2, &beamSetting2::mRingMagrPecent_min, &beamSetting2::mRingMagrPecent_max,
        &beamSetting2::mRingMagr_min, &beamSetting2::mRingMagr_max, &beamSetting2::EditBoxEndLength,
        &beamSetting2::EditBoxEndHeight, &beamSetting2::EditBoxEndHoopRadius, &beamSetting2::EditBoxEndHoopOffset,
        &beamSetting2::EditBoxEndHoopSpan, &beamSetting2::EditBoxEndBottomHoopRadius, &beamSetting2::EditBoxEndBottomHoopOffset,
        &beamSetting2::EditBoxEndBottomHoopSpan, &beamSetting2::EditBoxEndURebarRadius, &beamSetting2::EditBoxEndURebarSpan,
        &beamSetting2::EditBoxEndBottomURebarRadius, &beamSetting2::EditBoxEndBottomURebarSpan, &beamSetting2::EditBoxEndUHangHangRadius,
        &beamSetting2::EditBoxEndUHangRebarLength, &beamSetting2::EditBoxEndUHangRebarWidth, &beamSetting2::EditBoxEndUHangRebarDistance,
        &beamSetting2::EditBoxEndUHangCenterRebarLength, &beamSetting2::EditBoxEndUHangCenterRebarRadius, &beamSetting2::EditBoxEndUHangCenterRebarDistance,
        &beamSetting2::EditBoxEndSteelRebar1length, &beamSetting2::EditBoxEndSteelRebar1Width, &beamSetting2::EditBoxEndSteelRebar1Thick,
        &beamSetting2::EditBoxEndSteelRebar2length, &beamSetting2::EditBoxEndSteelRebar2Width, &beamSetting2::EditBoxEndSteelRebar2Thick,
        &beamSetting2::EditBoxEndSteelRebar3length, &beamSetting2::EditBoxEndSteelRebar3Width, &beamSetting2::EditBoxEndSteelRebar3Thick,
        &beamSetting2::EditBoxEndSteelRebar3Distance, &beamSetting2::EditBoxEndMeshRadius, &beamSetting2::EditBoxEndMeshHeight,
        &beamSetting2::EditBoxEndMeshSpan, &beamSetting2::EditBoxEndMeshDistance, &beamSetting2::EditBoxLapLength,
        &beamSetting2::EditBoxLapHeight, &beamSetting2::mLineWidth, &beamSetting2::mLineHeight,
        &beamSetting2::mLineDistributeDiameter, &beamSetting2::mLineDistributeSpan, &beamSetting2::mLineDistributeOffset,
        &beamSetting2::mLineMainRebarDiameter, &beamSetting2::mWidth, &beamSetting2::mHeight,
        &beamSetting2::mOffset_y, &beamSetting2::mHeightOnsite_0, &beamSetting2::mHeightOnsite_1,
        &beamSetting2::mRebarRadius_Top, &beamSetting2::mRebarRadius_Top2, &beamSetting2::mRebarRadius2_Top,
        &beamSetting2::mRebarRadius2_Top2, &beamSetting2::mRebarRadius_Bottom, &beamSetting2::mRebarRadius_Bottom2,
        &beamSetting2::mRebarRadius2_Bottom, &beamSetting2::mRebarRadius2_Bottom2, &beamSetting2::mRebarRadius_Twist,
        &beamSetting2::mRebarRadius_Hoop, &beamSetting2::mRebarSpace_Hoop, &beamSetting2::mRebarSpaceDensty_Hoop,
        &beamSetting2::mRingMagr_brake_min,
    };
    // For a length the tolerance is half a millimetre: 0.1 and 0.1004 are equal, 0.1 and 0.101 are
    // not. Such equality does not carry over a chain: 0.1 matches 0.1004 and 0.1004 matches
    // 0.1008, yet the outer two differ. Two automatic marks differ by 0 and are equal.
    for (auto f : reals)
        if (std::fabs(a.*f - b.*f) > 0.0005f)
            return false;
    const int32_t beamSetting2::* const ints[] = {
        &beamSetting2::mAdditionalHoop_count, &beamSetting2::mAdditionalErection_count, &beamSetting2::mRebarExtendType_Bottom_left,
        &beamSetting2::mRebarExtendType_Bottom_right, &beamSetting2::mRebarExtendType_Twist_left, &beamSetting2::mRebarExtendType_Twist_right,
        &beamSetting2::EditBoxEndHoopNum, &beamSetting2::EditBoxEndURebarNum, &beamSetting2::EditBoxEndBottomURebarNum,
        &beamSetting2::EditBoxEndMeshNum, &beamSetting2::mLineMainRebarNum, &beamSetting2::mRebarCount_Top,
        &beamSetting2::mRebarCount_Top2, &beamSetting2::mRebarCount2_Top, &beamSetting2::mRebarCount2_Top2,
        &beamSetting2::mRebarCount_Top_UnExtended, &beamSetting2::mRebarCount2_Top_UnExtended, &beamSetting2::mRebarIntensity_Top,
        &beamSetting2::mRebarIntensity_Bottom, &beamSetting2::mRebarIntensity_Twist, &beamSetting2::mRebarIntensity_Hoop,
        &beamSetting2::mRebarCount_Bottom, &beamSetting2::mRebarCount_Bottom2, &beamSetting2::mRebarCount2_Bottom,
        &beamSetting2::mRebarCount2_Bottom2, &beamSetting2::mRebarCount_Bottom_UnExtended, &beamSetting2::mRebarCount2_Bottom_UnExtended,
        &beamSetting2::mRebarCount_Twist, &beamSetting2::mRebarCount_HoopLimb, &beamSetting2::mIsTwistMatchTwist,
        &beamSetting2::mRingsCount,
    };
    for (auto f : ints)
        if (a.*f != b.*f)
            return false;
    return a.mRingTypeName == b.mRingTypeName && a.mAnti_Earthquake_Level == b.mAnti_Earthquake_Level &&
           a.mConcrete_Intensity == b.mConcrete_Intensity && a.mKeyType == b.mKeyType &&
           a.mRebar_Type_Hooping == b.mRebar_Type_Hooping && a.mShroudLayout == b.mShroudLayout &&
           a.mConsolidatePlateType == b.mConsolidatePlateType &&
           a.mIsSetConsolidatePlate == b.mIsSetConsolidatePlate;
}

// Each step runs only when the one before found nothing. The last one can add a record to the
// library, so a call that leaves the setting alone may still change shared data.
std::shared_ptr<RingRebarProperty> beamSetting2::resolveRingProperty(const beamSetting2& setting)
{
    if (auto named = getRingRebarProperty(setting.mRingTypeName))
        return named;
    // The first match wins, so the result depends on the order of the library's records. The cast
    // gives null for a record of another class, and testing ring first keeps its type from being
    // read.
    for (const auto& record : getPropertyLibrary(kPropertyRingRebar).records())
        if (auto ring = std::dynamic_pointer_cast<RingRebarProperty>(record); ring && (ring->type == 2 || ring->type == 3))
            return ring;
    // The type is not checked here: a record of this name is taken even if the loop above passed
    // it by for its type.
    if (auto fallback = getRingRebarProperty("LDT_1"))
        return fallback;
    return getOrCreateRingRebarProperty("LDT_1", 3);
}

void beamSetting2::storeRingTypeName()
{
    // A name that leads to its own record is left alone. A name without a record is replaced by
    // that of the substitute, so the next lookup by name finds it directly.
    if (const auto ring = resolveRingProperty(*this); ring && ring->name != mRingTypeName)
        mRingTypeName = ring->name;
}

std::vector<std::string> beamSetting2::unstoredValuesChanged() const
{
    static const beamSetting2 d;
    std::vector<std::string> out;
    auto check = [&](bool differs, const char* name) {
        if (differs)
            out.emplace_back(name);
    };
    // These four counts have no row in the table, so a load never touches them; in a fresh record
    // they stand at 4, 2, 2 and 3.
    check(EditBoxEndHoopNum != d.EditBoxEndHoopNum, "EditBoxEndHoopNum");
    check(EditBoxEndURebarNum != d.EditBoxEndURebarNum, "EditBoxEndURebarNum");
    check(EditBoxEndBottomURebarNum != d.EditBoxEndBottomURebarNum, "EditBoxEndBottomURebarNum");
    check(EditBoxEndMeshNum != d.EditBoxEndMeshNum, "EditBoxEndMeshNum");
    // The ten mLine fields are reported under one shared name, however many of them changed.
    check(mLineSet != d.mLineSet || mLineLeft != d.mLineLeft || mLineRight != d.mLineRight ||
              mLineMainRebarNum != d.mLineMainRebarNum || std::fabs(mLineWidth - d.mLineWidth) > 1e-4f ||
              std::fabs(mLineHeight - d.mLineHeight) > 1e-4f ||
              std::fabs(mLineDistributeDiameter - d.mLineDistributeDiameter) > 1e-4f ||
              std::fabs(mLineDistributeSpan - d.mLineDistributeSpan) > 1e-4f ||
              std::fabs(mLineDistributeOffset - d.mLineDistributeOffset) > 1e-4f ||
              std::fabs(mLineMainRebarDiameter - d.mLineMainRebarDiameter) > 1e-4f,
          "mLine");
    for (const auto& h : haunches) {
        // plain is a default block given the three stored values of h, so a difference can only
        // come from the nine that are not saved. A haunch with length 0.8 and defaults otherwise
        // raises nothing; one with mAxillData_rbcount 2 instead of 0 does. Block 0 can stand for
        // all six because they start with the same defaults.
        BeamHaunchBlock plain = d.haunches[0];
        plain.AxillData_Create = h.AxillData_Create;
        plain.mAxillData_length = h.mAxillData_length;
        plain.mAxillData_width = h.mAxillData_width;
        if (haunchBlocksDiffer(h, plain)) {
            out.emplace_back("mAxillData");
            // The name carries no haunch index, so a second entry would only repeat it.
            break;
        }
    }
    return out;
}

void beamSetting2::warnUnstoredValues() const
{
    const auto changed = unstoredValuesChanged();
    if (changed.empty())
        return;
    std::string names;
    // The separator goes in front of each name but the first: a changed mesh count and line width
    // give "EditBoxEndMeshNum, mLine".
    for (const auto& n : changed)
        names += (names.empty() ? "" : ", ") + n;
    consolePrint("梁设置中以下数值不随项目保存，重新打开后恢复默认值: " + names, kConsoleHint, kConsoleBlack);
}

}  // namespace zel
