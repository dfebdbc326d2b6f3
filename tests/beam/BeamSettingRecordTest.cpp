// The beam settings body on disk: bodies written by hand for the file versions where the layout
// changes, read back field by field; save -> load -> save; damaged and cut-off bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "beam/beamSetting2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/LogBase.h"

namespace zel {
namespace {

// Collects the note texts and drops level and colour. The tests do not hand it to a record:
// constructing it is what connects it, so it has to be declared before the save or load whose
// notes are checked.
class ConsoleLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string& text, int, const std::string&) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Flag written at a position: the overrides are values away from the field's default.
int flagAt(int p)
{
    // Without an override, even positions hold 1 and odd ones 0. Position 100 would be 1, the same
    // as the default of mAutoTwistExtLength_AtBrake, so a reader that skipped it would go
    // unnoticed; the override makes it 0.
    static const std::map<int, int> overrides{{73, 0},  {76, 1},  {78, 1},  {100, 0}, {102, 1}, {105, 1},
                                              {140, 1}, {141, 1}, {142, 0}, {144, 1}, {145, 0}, {172, 0},
                                              {190, 1}};
    const auto it = overrides.find(p);
    return it != overrides.end() ? it->second : (p % 2 == 0);
}

// The body a file of version v holds, written value by value: a flag at position p is flagAt(p),
// a real 0.001 x p, an int p, except the seismic grade (2 unless given) and the four end words.
std::string handBody(int v, int32_t seismic = 2)
{
    // Positions run in file order and keep their number in every version; a version condition
    // leaves out the ones its files lack. A newer value can sit among old ones: 27 came with 509
    // but stands between 26 and 28.
    ArchiveWriter w;
    auto flags = [&](int a, int b) {
        for (int p = a; p <= b; ++p)
            w.writeBool(flagAt(p) != 0);
    };
    auto reals = [&](int a, int b) {
        for (int p = a; p <= b; ++p)
            w.writeFloat(0.001f * float(p));
    };
    auto ints = [&](int a, int b) {
        for (int p = a; p <= b; ++p)
            w.writeInt(int32_t(p));
    };
    flags(1, 12);
    reals(13, 26);
    if (v >= 509)
        reals(27, 27);
    reals(28, 58);
    ints(59, 61);
    w.writeInt(seismic);  // 62 seismic grade
    ints(63, 63);
    // In order: bottom left, bottom right, twist left and twist right end. They mix words with and
    // without the lowest bit, which loading adds to some of them before version 342.
    for (int32_t word : {0x900, 0x100, 0x801, 0x800})  // 64-67
        w.writeInt(word);
    ints(68, 70);
    w.writeString("R71");
    if (v >= 339)
        reals(72, 72);
    if (v >= 341) {
        flags(73, 73);
        reals(74, 75);
    }
    if (v >= 358)
        flags(76, 76);
    // A body older than 361 ends here, so positions 77 to 81 below need no condition of their own.
    if (v < 361)
        return w.bytes();
    flags(77, 78);
    reals(79, 80);
    ints(81, 81);
    if (v >= 388)
        for (int p = 82; p <= 99; p += 3) {
            // Six haunch blocks of three values, a flag and two reals: p is 82, 85, 88, 91, 94 and
            // 97.
            flags(p, p);
            reals(p + 1, p + 2);
        }
    if (v >= 391) {
        flags(100, 100);
        reals(101, 101);
    }
    if (v >= 413) {
        flags(102, 102);
        reals(103, 104);
    }
    if (v >= 414) {
        flags(105, 105);
        reals(106, 138);
    }
    if (v >= 415)
        flags(139, 140);
    if (v >= 417)
        flags(141, 141);
    if (v >= 425)
        flags(142, 142);
    if (v >= 439)
        flags(143, 144);
    if (v >= 440) {
        flags(145, 147);
        reals(148, 148);
    }
    if (v >= 512)
        reals(149, 149);
    if (v >= 441) {
        reals(150, 160);
        ints(161, 161);
        // Up to version 495 an integer with no field of its own follows position 161, and another
        // follows 167. 999 is no position number, so a reader that failed to step over it would
        // put a telltale value into the next field.
        if (v <= 495)
            w.writeInt(int32_t(999));
        ints(162, 167);
        if (v <= 495)
            w.writeInt(int32_t(999));
        ints(168, 171);
    }
    if (v >= 462)
        flags(172, 172);
    if (v >= 487)
        reals(173, 173);
    if (v >= 490)
        reals(174, 175);
    if (v >= 495) {
        ints(176, 179);
        reals(180, 181);
    }
    if (v >= 496) {
        ints(182, 185);
        reals(186, 188);
    }
    if (v >= 501)
        reals(189, 189);
    if (v >= 508)
        flags(190, 190);
    return w.bytes();
}

// The same expression handBody writes with, so the tests can compare reals exactly.
float realAt(int p) { return 0.001f * float(p); }

// Loads over a new record, so fields the version lacks show their defaults. atEnd may be null;
// when given, it tells whether the reading used up the body. A LoaderError passes through to the
// caller.
beamSetting2 loadedBeamSetting(const std::string& bytes, int v, bool* atEnd = nullptr)
{
    Loader l(bytes);
    beamSetting2 s;
    s.load(l, v);
    if (atEnd)
        *atEnd = l.atEnd();
    return s;
}

TEST(BeamSettingRecord, HandWrittenBodiesOfEveryLayout)
{
    const beamSetting2 d;
    // The first version of a layout and, at several steps, the one just before it, so that a
    // condition off by one version is caught.
    for (int v : {332, 339, 341, 342, 357, 358, 359, 360, 361, 388, 391, 413, 414, 415, 417, 425, 439, 440, 441,
                  462, 487, 490, 495, 496, 501, 508, 509, 512, 516}) {
        SCOPED_TRACE(v);
        bool atEnd = false;
        const beamSetting2 s = loadedBeamSetting(handBody(v), v, &atEnd);
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(s.mCreateChamfering_Left, flagAt(2));
        EXPECT_EQ(s.mProtection_Layer_Thickness, realAt(13));
        EXPECT_EQ(s.mExtension_Into_Support_Length, realAt(26));
        // A body before 509 holds no right length, so the right end takes the value at position
        // 26, 0.026.
        EXPECT_EQ(s.mExtension_Into_Support_Length_right, v >= 509 ? realAt(27) : realAt(26));
        EXPECT_EQ(s.mRingMagr_brake_min, realAt(58));
        EXPECT_EQ(s.mConsolidatePlateType, 70);
        EXPECT_EQ(s.mRingTypeName, "R71");
        EXPECT_EQ(s.mAnti_Earthquake_Level, v < 359 ? 3 : 2);
        // Before 342 loading sets the lowest bit of 0x900 and 0x800, giving 0x901 and 0x801. 0x100
        // stays as it is, and 0x801 already has the bit.
        EXPECT_EQ(s.mRebarExtendType_Bottom_left, v < 342 ? 0x901 : 0x900);
        EXPECT_EQ(s.mRebarExtendType_Bottom_right, 0x100);
        EXPECT_EQ(s.mRebarExtendType_Twist_left, 0x801);
        EXPECT_EQ(s.mRebarExtendType_Twist_right, v < 342 ? 0x801 : 0x800);
        EXPECT_EQ(s.mMinCreateErection_Distance, v >= 339 ? realAt(72) : d.mMinCreateErection_Distance);
        EXPECT_EQ(s.mUseRingMagrPecent, v >= 341 ? 0 : 1);
        EXPECT_EQ(s.mRingMagr_max, v >= 341 ? realAt(75) : d.mRingMagr_max);
        EXPECT_EQ(s.mTwistIngoreBreak, v >= 358 ? 1 : 0);
        EXPECT_EQ(s.mAutoExtendLength_twist, v >= 361 ? 1 : 0);
        EXPECT_EQ(s.mAutoExtendLength_bottom, v >= 361 ? flagAt(77) : 0);
        EXPECT_EQ(s.mRebarExtend_Twist_Ratio, v >= 361 ? realAt(80) : 1.0f);
        EXPECT_EQ(s.mConcrete_Intensity, v >= 361 ? 81 : 2);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(s.haunches[size_t(k)].AxillData_Create, v >= 388 ? flagAt(82 + 3 * k) : 0);
            EXPECT_EQ(s.haunches[size_t(k)].mAxillData_width, v >= 388 ? realAt(84 + 3 * k) : 0.1f);
        }
        EXPECT_EQ(s.mAutoTwistExtLength_AtBrake, v >= 391 ? 0 : 1);
        EXPECT_EQ(s.mRebarTwistExtLength_AtBrake, v >= 391 ? realAt(101) : 0.15f);
        EXPECT_EQ(s.NotThrough, v >= 413 ? 1 : 0);
        EXPECT_EQ(s.EditBoxLapHeight, v >= 413 ? realAt(104) : 0.2f);
        EXPECT_EQ(s.UseSpecialEnd, v >= 414 ? 1 : 0);  // special ends
        EXPECT_EQ(s.EditBoxEndLength, v >= 414 ? realAt(106) : 0.2f);
        EXPECT_EQ(s.EditBoxEndMeshDistance, v >= 414 ? realAt(138) : 0.1f);
        EXPECT_EQ(s.mGapEndPointExtendOut, v >= 415 ? 1 : 0);
        EXPECT_EQ(s.mErectionOnEachBreak, v >= 417 ? 1 : 0);
        EXPECT_EQ(s.mReservedFlag, v >= 425 ? 0 : 1);  // kept-only flag
        EXPECT_EQ(s.mThrough, v >= 439 ? 1 : 0);
        EXPECT_EQ(s.mIsKL, v >= 440 ? 0 : 1);
        EXPECT_EQ(s.mHwThresholdValue, v >= 440 ? realAt(148) : 0.45f);
        EXPECT_EQ(s.mHwRebarRadius, v >= 512 ? realAt(149) : 0.006f);
        EXPECT_EQ(s.mWidth, v >= 441 ? realAt(150) : beamSetting2::kAutomatic);
        EXPECT_EQ(s.mRebarSpaceDensty_Hoop, v >= 441 ? realAt(160) : beamSetting2::kAutomatic);
        EXPECT_EQ(s.mRebarCount_Top, v >= 441 ? 161 : beamSetting2::kAutomaticInt);
        // Position 162 comes right after the first 999 and 168, below, right after the second, so
        // these two fields show whether the extra integers were stepped over.
        EXPECT_EQ(s.mRebarCount_Top_UnExtended, v >= 441 ? 162 : beamSetting2::kAutomaticInt);
        EXPECT_EQ(s.mRebarCount_Bottom_UnExtended, v >= 441 ? 168 : beamSetting2::kAutomaticInt);
        EXPECT_EQ(s.mIsTwistMatchTwist, v >= 441 ? 171 : beamSetting2::kAutomaticInt);
        EXPECT_EQ(s.mIsSetConsolidatePlate, v >= 462 ? 0 : 1);
        EXPECT_EQ(s.mRebarRadius2_Bottom, v >= 487 ? realAt(173) : beamSetting2::kAutomatic);
        EXPECT_EQ(s.mTopKeyHole_EdgeAngle, v >= 490 ? realAt(175) : d.mTopKeyHole_EdgeAngle);
        EXPECT_EQ(s.mRebarCount2_Bottom_UnExtended, v >= 495 ? 179 : beamSetting2::kAutomaticInt);
        EXPECT_EQ(s.mRebarRadius2_Bottom2, v >= 495 ? realAt(181) : beamSetting2::kAutomatic);
        EXPECT_EQ(s.mRebarCount2_Top_UnExtended, v >= 496 ? 185 : beamSetting2::kAutomaticInt);
        EXPECT_EQ(s.mRebarRadius2_Top2, v >= 496 ? realAt(188) : beamSetting2::kAutomatic);
        EXPECT_EQ(s.mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab, v >= 501 ? realAt(189) : 0.055f);
        EXPECT_EQ(s.mForceAnchorToColumn, v >= 508 ? 1 : 0);
    }
}

// Bodies before 359 count the seismic grades from one lower; the shift must not run a damaged
// grade past the largest int.
TEST(BeamSettingRecord, OldSeismicGradeShiftStopsAtTheLargestInt)
{
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    struct Case {
        int version;
        int32_t stored, expected;
    };
    // 0 stays 0 instead of moving up, 2 becomes 3, and the largest int stays put, where adding 1
    // would overflow. From 359 on the grade is taken as stored.
    for (const Case& c : {Case{358, 0, 0}, Case{358, 2, 3}, Case{358, largest - 1, largest}, Case{358, largest, largest},
                          Case{359, largest, largest}}) {
        SCOPED_TRACE(c.stored);
        bool atEnd = false;
        EXPECT_EQ(loadedBeamSetting(handBody(c.version, c.stored), c.version, &atEnd).mAnti_Earthquake_Level,
                  c.expected);
        EXPECT_TRUE(atEnd);
    }
}

TEST(BeamSettingRecord, SavedBodyIsTheHandWrittenOne)
{
    // Loaded at the current version and saved again, the hand-written body comes back byte for
    // byte, and a second round trip changes nothing.
    const std::string body = handBody(516);
    const beamSetting2 s = loadedBeamSetting(body, 516);
    ArchiveWriter w;
    s.save(w);
    EXPECT_EQ(w.bytes(), body);
    ArchiveWriter again;
    loadedBeamSetting(w.bytes(), 516).save(again);
    EXPECT_EQ(again.bytes(), w.bytes());
    // 190 is also the last position handBody writes; a value added to the stored record changes
    // both.
    EXPECT_EQ(beamSetting2::storedValueCount(), 190u);
}

TEST(BeamSettingRecord, EveryCutOffPrefixIsALoaderError)
{
    for (int v : {332, 360, 441, 495, 516}) {
        const std::string body = handBody(v);
        // From the empty string to one byte short. The last value of a layout is as necessary as
        // the first: cutting into it is an error, not a reason to use its default.
        for (size_t n = 0; n < body.size(); ++n) {
            // Built outside EXPECT_THROW, so even for an empty string the error has to come from
            // load.
            Loader l(body.substr(0, n));
            beamSetting2 s;
            EXPECT_THROW(s.load(l, v), LoaderError) << v << " " << n;
        }
    }
}

TEST(BeamSettingRecord, DamagedRealsTakeTheirDefaultWithANote)
{
    ConsoleLog log;
    struct Case {
        int position;
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // position 13 cover, 14 notch clearance (0..0.2), 151 height (0.1..2.5 or automatic), 152
    // elevation offset, 159 hoop spacing.
    for (const Case& c : {Case{13, nan}, Case{13, inf}, Case{13, 3.0e9f}, Case{14, 0.5f}, Case{151, 7.0f},
                          Case{152, -2.0f}, Case{159, nan}}) {
        SCOPED_TRACE(c.position);
        // Cleared before the hand-written body is loaded, so the count of one note below also
        // shows that this body gives none itself.
        log.lines.clear();
        // Rewrite the body with the damaged value at its position.
        beamSetting2 src = loadedBeamSetting(handBody(516), 516);
        // Writing through the pointer goes past the setters; setHeight, for one, would refuse 7. A
        // position not named here ends up at hoop spacing, and the three chains must list the same
        // pairs.
        float* field = c.position == 13    ? &src.mProtection_Layer_Thickness
                       : c.position == 14  ? &src.mExpandDistanceAtBrakePoint
                       : c.position == 151 ? &src.mHeight
                       : c.position == 152 ? &src.mOffset_y
                                           : &src.mRebarSpace_Hoop;
        *field = c.stored;
        ArchiveWriter w;
        src.save(w);
        beamSetting2 s = loadedBeamSetting(w.bytes(), 516);
        const beamSetting2 d;
        const float* got = c.position == 13    ? &s.mProtection_Layer_Thickness
                           : c.position == 14  ? &s.mExpandDistanceAtBrakePoint
                           : c.position == 151 ? &s.mHeight
                           : c.position == 152 ? &s.mOffset_y
                                               : &s.mRebarSpace_Hoop;
        const float* want = c.position == 13    ? &d.mProtection_Layer_Thickness
                            : c.position == 14  ? &d.mExpandDistanceAtBrakePoint
                            : c.position == 151 ? &d.mHeight
                            : c.position == 152 ? &d.mOffset_y
                                                : &d.mRebarSpace_Hoop;
        // The default comes back, not the nearest limit: a height of 7 becomes the automatic mark
        // rather than 2.5, and the cover returns to 0.02.
        EXPECT_EQ(*got, *want);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "梁设置中有无效的数值，已改为默认值");
    }
    // The automatic mark is a valid height and offset; a clean body gives no note.
    log.lines.clear();
    // A new record holds the mark in mHeight. -666666 is far outside 0.1 to 2.5, so the range
    // check has to let it through as a case of its own.
    beamSetting2 automatic;
    ArchiveWriter w;
    automatic.save(w);
    EXPECT_EQ(loadedBeamSetting(w.bytes(), 516).mHeight, beamSetting2::kAutomatic);
    EXPECT_TRUE(log.lines.empty());
}

TEST(BeamSettingRecord, UnstoredValuesAreNamedAtSave)
{
    ConsoleLog log;
    beamSetting2 s;
    // The bytes of an untouched record, kept for comparison with those saved after fields that are
    // not stored have changed.
    ArchiveWriter quiet;
    s.save(quiet);
    EXPECT_TRUE(log.lines.empty());
    s.EditBoxEndHoopNum = 6;
    s.mLineSet = 1;
    s.haunches[2].mAxillData_rbcount = 4;
    ArchiveWriter w;
    s.save(w);
    EXPECT_EQ(w.bytes(), quiet.bytes());  // the bytes stay those of the record
    ASSERT_EQ(log.lines.size(), 1u);
    // One note has to cover the three changes. The names are searched as parts of the text, so
    // mLine also matches a longer name such as mLineSet.
    for (const char* name : {"EditBoxEndHoopNum", "mLine", "mAxillData"})
        EXPECT_NE(log.lines[0].find(name), std::string::npos) << name;
    // Reloaded, they are back at their defaults.
    const beamSetting2 back = loadedBeamSetting(w.bytes(), 516);
    EXPECT_EQ(back.EditBoxEndHoopNum, 4);
    EXPECT_EQ(back.mLineSet, 0);
    EXPECT_EQ(back.haunches[2].mAxillData_rbcount, 0);
}

TEST(BeamSettingRecord, SameValues)
{
    beamSetting2 a, b;
    EXPECT_TRUE(beamSetting2::sameValues(a, b));
    // Reals are compared with a tolerance that lies between 0.0004 and 0.0006.
    b.mKeyHole_Depth = a.mKeyHole_Depth + 0.0004f;
    EXPECT_TRUE(beamSetting2::sameValues(a, b));
    b.mKeyHole_Depth = a.mKeyHole_Depth + 0.0006f;
    EXPECT_FALSE(beamSetting2::sameValues(a, b));
    b = a;
    b.mLineRight = 1;  // not stored, still compared
    EXPECT_FALSE(beamSetting2::sameValues(a, b));
    b = a;
    // The last of the six blocks, so a comparison that stopped early would miss it.
    b.haunches[5].mAxillData_rbspace = 0.25f;
    EXPECT_FALSE(beamSetting2::sameValues(a, b));
    b = a;
    b.mRingTypeName = "x";
    EXPECT_FALSE(beamSetting2::sameValues(a, b));
    b = a;
    b.mConsolidatePlateType = 1;
    EXPECT_FALSE(beamSetting2::sameValues(a, b));
    b = a;
    b.mRebarCount2_Top = 3;
    EXPECT_FALSE(beamSetting2::sameValues(a, b));
}

TEST(BeamSettingRecord, RingPropertyLookupWritesNothing)
{
    PropertyLibrary& rings = getPropertyLibrary(kPropertyRingRebar);
    rings.clear();
    auto plain = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("R0"));
    plain->type = 1;
    auto anchor = std::dynamic_pointer_cast<RingRebarProperty>(rings.getOrCreate("A2"));
    anchor->type = 2;
    beamSetting2 s;
    // With no name set the lookup goes by type: it picks A2 of type 2 although R0 of type 1 was
    // created first.
    EXPECT_EQ(beamSetting2::resolveRingProperty(s), anchor);
    EXPECT_EQ(s.mRingTypeName, "");
    // The lookup leaves the record alone; writing the found name into it is this separate call.
    s.storeRingTypeName();
    EXPECT_EQ(s.mRingTypeName, "A2");
    s.mRingTypeName = "R0";
    EXPECT_EQ(beamSetting2::resolveRingProperty(s), plain);

    rings.clear();
    s.mRingTypeName = "gone";
    const auto created = beamSetting2::resolveRingProperty(s);
    // With nothing to find, the lookup makes a ring itself, LDT_1 of type 3. The pointer is
    // asserted first because the checks below go through it.
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, "LDT_1");
    EXPECT_EQ(created->type, 3);
    EXPECT_EQ(s.mRingTypeName, "gone");
    rings.clear();
}

}  // namespace
}  // namespace zel
