// Records of the versions on both sides of every field cut-off, as hand-written bytes: a format
// flag 0, the name "R" (01 52), the comment (00, except column sections) and the fields.
#include <bit>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/Loader.h"

using namespace zel;
using testsupport::hexBytes;

namespace {

#define Q "80 80 80 E8 07"  // 0.25f
#define H "80 80 80 F0 07"  // 0.5f

std::string times(int n, const std::string& hex)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " " + hex;
    return out;
}

struct VersionCase {
    const char* label;
    int kind;
    int32_t version;
    std::string hex;
    std::function<void(const propertyBase&)> check;
};

template <class T>
const T& as(const propertyBase& record)
{
    return dynamic_cast<const T&>(record);
}

std::vector<VersionCase> versionCases()
{
    return {
        {"wall 294 type 0 takes the fixed sizes", kPropertyWallBuildIn, 294, "00 01 52 00 00 " Q " " H,
         [](const propertyBase& r) {
             const auto& w = as<WallBuildInProperty>(r);
             EXPECT_EQ(w.halfSize_x, 0.075f);
             EXPECT_EQ(w.halfSize_y, 0.09f);
             EXPECT_EQ(w.halfSize_x_top, 0.07f);
             EXPECT_EQ(w.size_z_cablebox, 0.09f);
         }},
        {"wall 294 type 1 keeps its sizes", kPropertyWallBuildIn, 294, "00 01 52 00 01 " Q " " H,
         [](const propertyBase& r) {
             const auto& w = as<WallBuildInProperty>(r);
             EXPECT_EQ(w.halfSize_x, 0.25f);
             EXPECT_EQ(w.halfSize_y, 0.5f);
             EXPECT_EQ(w.halfSize_x_top, 0.0008f);
         }},
        {"wall 295 reads the cable-box sizes", kPropertyWallBuildIn, 295, "00 01 52 00 00 " Q " " H " " Q " " H,
         [](const propertyBase& r) {
             const auto& w = as<WallBuildInProperty>(r);
             EXPECT_EQ(w.halfSize_x, 0.25f);
             EXPECT_EQ(w.halfSize_x_top, 0.25f);
             EXPECT_EQ(w.size_z_cablebox, 0.5f);
             EXPECT_EQ(w.lineFlags, 8);
         }},
        {"wall 296 has no line flags", kPropertyWallBuildIn, 296, "00 01 52 00 01 " Q " " H " " Q " " H,
         [](const propertyBase& r) { EXPECT_EQ(as<WallBuildInProperty>(r).lineFlags, 8); }},
        {"wall 297 reads the line flags", kPropertyWallBuildIn, 297, "00 01 52 00 01 " Q " " H " " Q " " H " 02",
         [](const propertyBase& r) {
             EXPECT_EQ(as<WallBuildInProperty>(r).lineFlags, 2);
             EXPECT_EQ(as<WallBuildInProperty>(r).size_z, 0.0f);
         }},
        {"ring 354 has no anchor size", kPropertyRingRebar, 354, "00 01 52 00 03" + times(10, Q),
         [](const propertyBase& r) {
             EXPECT_EQ(as<RingRebarProperty>(r).type, 3);
             EXPECT_EQ(as<RingRebarProperty>(r).anchorSize, 0);
             EXPECT_EQ(as<RingRebarProperty>(r).lengthL4, 0.25f);
         }},
        {"ring 355 reads the anchor size", kPropertyRingRebar, 355, "00 01 52 00 03 08" + times(10, Q),
         [](const propertyBase& r) {
             EXPECT_EQ(as<RingRebarProperty>(r).anchorSize, 8);
             EXPECT_EQ(as<RingRebarProperty>(r).heightTotal, 0.25f);
         }},
        {"truss 367 fixes the grades", kPropertyWalkingRebar, 367, "00 01 52 00 04 " Q " 04 " Q " 04 " Q " " Q " " Q,
         [](const propertyBase& r) {
             const auto& t = as<WalkingRebarProperty>(r);
             EXPECT_EQ(t.grade_top, 2);
             EXPECT_EQ(t.grade_bottom, 2);
             EXPECT_EQ(t.grade_side, 0);
             EXPECT_EQ(t.height, 0.25f);
         }},
        {"truss 368 keeps the grades", kPropertyWalkingRebar, 368, "00 01 52 00 04 " Q " 03 " Q " 01 " Q " " Q " " Q,
         [](const propertyBase& r) {
             const auto& t = as<WalkingRebarProperty>(r);
             EXPECT_EQ(t.grade_top, 4);
             EXPECT_EQ(t.grade_bottom, 3);
             EXPECT_EQ(t.grade_side, 1);
         }},
        {"cable box 416 has one lock-nut size", kPropertyCableBox, 416, "00 01 52 00 03 50 56 43 96 01 96 01 A4 01 04 14",
         [](const propertyBase& r) {
             const auto& c = as<CableBoxProperty2>(r);
             EXPECT_EQ(c.width, 86);
             EXPECT_EQ(c.locknutDiameter, 20);
             EXPECT_EQ(c.locknutCount2, 0);
             EXPECT_EQ(c.locknutDiameter2, 20);
         }},
        {"cable box 417 reads the second size", kPropertyCableBox, 417,
         "00 01 52 00 03 50 56 43 96 01 96 01 A4 01 04 14 02 19",
         [](const propertyBase& r) {
             EXPECT_EQ(as<CableBoxProperty2>(r).locknutCount2, 2);
             EXPECT_EQ(as<CableBoxProperty2>(r).locknutDiameter2, 25);
         }},
        {"grout sleeve 446 has ten values", kPropertyGroutSleeve, 446, "00 01 52 00" + times(10, Q),
         [](const propertyBase& r) {
             EXPECT_EQ(as<GroutSleeveProperty>(r).groutRadius_Bottom, 0.25f);
             EXPECT_EQ(as<GroutSleeveProperty>(r).insideRadius, 0.008f);
         }},
        {"grout sleeve 447 reads the inner radius", kPropertyGroutSleeve, 447, "00 01 52 00" + times(10, Q) + " " H,
         [](const propertyBase& r) { EXPECT_EQ(as<GroutSleeveProperty>(r).insideRadius, 0.5f); }},
        // 9 floats; top count 1, discarded 3F, unextended 2, bottom count 3, discarded 3F; seven
        // ints 4-10; flag; two on-site heights; second bottom radius; four ints 11-14, two floats.
        {"beam section 495 skips two ints and stops after field 29", kPropertyBeamSection, 495,
         "00 01 52 00" + times(9, Q) + " 01 3F 02 03 3F 04 05 06 07 08 09 0A 01 " Q " " Q " " H " 0B 0C 0D 0E " Q " " H,
         [](const propertyBase& r) {
             const auto& b = as<Beam2D_Data>(r);
             EXPECT_EQ(b.rebarCount_Top, 1);
             EXPECT_EQ(b.rebarCount_Top_UnExtended, 2);
             EXPECT_EQ(b.rebarCount_Bottom, 3);
             EXPECT_EQ(b.rebarCount_Bottom_UnExtended, 4);
             EXPECT_EQ(b.rebarIntensity_Hoop, 10);
             EXPECT_TRUE(b.isTwistMatchTwist);
             EXPECT_EQ(b.rebarRadius2_Bottom, 0.5f);
             EXPECT_EQ(b.rebarCount2_Bottom_UnExtended, 14);
             EXPECT_EQ(b.rebarRadius2_Bottom2, 0.5f);
             EXPECT_EQ(b.rebarCount_Top2, 0);
             EXPECT_EQ(b.rebarRadius2_Top2, 0.0f);
         }},
        {"beam section 496 has no discarded int and all 36 fields", kPropertyBeamSection, 496,
         "00 01 52 00" + times(9, Q) + " 01 02 03 04 05 06 07 08 09 0A 01 " Q " " Q " " H " 0B 0C 0D 0E " Q " " H
             + " 0F 10 11 12 " Q " " Q " " H,
         [](const propertyBase& r) {
             const auto& b = as<Beam2D_Data>(r);
             EXPECT_EQ(b.rebarCount_Top, 1);
             EXPECT_EQ(b.rebarCount_Top_UnExtended, 2);
             EXPECT_EQ(b.rebarCount_Bottom, 3);
             EXPECT_EQ(b.rebarIntensity_Hoop, 10);
             EXPECT_EQ(b.rebarCount_Top2, 15);
             EXPECT_EQ(b.rebarCount2_Top_UnExtended, 18);
             EXPECT_EQ(b.rebarRadius2_Top2, 0.5f);
         }},
        // No comment: transform flag, 3 floats, 7 ints, 6 floats, 2 ints, flag, three empty lists.
        {"column section 335 keeps its switches", kPropertyColumnSection, 335, "00 01 52" + times(23, "00"),
         [](const propertyBase& r) {
             const auto& c = as<Column2D_Data>(r);
             EXPECT_EQ(c.size_x, 0.0f);
             EXPECT_TRUE(c.evenBarLayout);
             EXPECT_TRUE(c.autoSizeByPlane);
             EXPECT_FALSE(c.rotateCycleStartRb);
         }},
        {"column section 336 reads the layout switch", kPropertyColumnSection, 336, "00 01 52" + times(24, "00"),
         [](const propertyBase& r) {
             EXPECT_FALSE(as<Column2D_Data>(r).evenBarLayout);
             EXPECT_TRUE(as<Column2D_Data>(r).autoSizeByPlane);
         }},
    };
}

}  // namespace

TEST(RecordVersions, HandWrittenRecordsAtEveryCutOff)
{
    for (const VersionCase& c : versionCases()) {
        SCOPED_TRACE(c.label);
        const std::string bytes = hexBytes(c.hex);
        Loader loader(bytes);
        std::string name;
        loader.readStringOrThrow(name);
        ASSERT_EQ(name, "R");
        auto record = PropertyLibrary(c.kind).createRecord(name);
        record->load(loader, c.version);
        EXPECT_TRUE(loader.atEnd());
        c.check(*record);

        // The same bytes cut anywhere behind the name are refused, never half read silently.
        for (size_t cut = 3; cut < bytes.size(); ++cut) {
            Loader shortLoader(bytes.substr(0, cut));
            shortLoader.readStringOrThrow(name);
            auto target = PropertyLibrary(c.kind).createRecord(name);
            EXPECT_THROW(target->load(shortLoader, c.version), LoaderError) << "cut at " << cut;
        }
    }
}

TEST(RecordVersions, StreamWithTheOtherFormatFlagIsRefused)
{
    // The same record behind a format flag of 1: its floats would all read as 0.
    std::string bytes = hexBytes("01 01 52 00 01 " Q " " H);
    Loader loader(bytes);
    std::string name;
    loader.readStringOrThrow(name);
    WallBuildInProperty record(name);
    EXPECT_THROW(record.load(loader, 294), LoaderError);

    // The plain read still gives 0, as the format defines.
    Loader plain(bytes);
    plain.readStringOrThrow(name);
    plain.readStringOrThrow(name);
    int32_t type = 0;
    ASSERT_TRUE(plain.readInt(type));
    uint32_t word = 7;
    ASSERT_TRUE(plain.readWord32(word));
    EXPECT_EQ(word, 0u);

    WallBuildInProperty fromBytes;
    EXPECT_THROW(fromBytes.loadFromBytes(bytes), LoaderError);
}

TEST(RecordVersions, AnchorSizeOutsideTheTableIsDamage)
{
    for (const char* size : {"09", "41", "80 10"}) {  // 9, -1, 1024
        const std::string bytes = hexBytes(std::string("00 01 52 00 03 ") + size + times(10, Q));
        Loader loader(bytes);
        std::string name;
        loader.readStringOrThrow(name);
        RingRebarProperty ring(name);
        EXPECT_THROW(ring.load(loader, 516), LoaderError) << size;
    }
    EXPECT_EQ(anchorSizeName(0), "KK1.3*120 (1.3T)");
    EXPECT_EQ(anchorSizeName(8), "KK32*700 (32.0T)");
    EXPECT_EQ(anchorSizeName(9), "");
    EXPECT_EQ(anchorSizeName(-1), "");
}

TEST(RecordVersions, NegativeColumnListCountIsDamage)
{
    // transform flag, 3 floats, 7 ints, 6 floats, 2 ints, flag, then a bar count of -1.
    const std::string bytes = hexBytes("00 01 52" + times(20, "00") + " 41");
    Loader loader(bytes);
    std::string name;
    loader.readStringOrThrow(name);
    Column2D_Data column(name);
    EXPECT_THROW(column.load(loader, 516), LoaderError);
}

#undef Q
#undef H
