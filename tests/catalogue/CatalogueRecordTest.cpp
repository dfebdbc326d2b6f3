/*
 * Checks that catalogue records keep their values through saving and loading, and that bodies of
 * earlier versions load with the right fields and fixed values. The parameterised tests take each
 * entry of kKinds, let PropertyLibrary make the record, and mostly fill it, save it and read it
 * back. Several version tests instead write the bytes by hand with body and load them through
 * loadBody, so the layout they check does not depend on save. On either path the name is settled
 * before load runs, because load starts behind it.
 */
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "catalogue/WaterStopProperty2.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

std::string saved(const propertyBase& record)
{
    ArchiveWriter writer;
    record.save(writer);
    return writer.bytes();
}

// Reads a record as a library does: the name, then a record of the kind made under that name,
// then its body.
std::shared_ptr<propertyBase> readBack(int kind, const std::string& bytes, int32_t version = 516)
{
    Loader loader(bytes);
    std::string name;
    loader.readStringOrThrow(name);
    // The result is dereferenced without a check, so the kind must be one the library knows; for
    // others createRecord returns an empty pointer.
    auto record = PropertyLibrary(kind).createRecord(name);
    record->load(loader, version);
    // Bytes left over mean that load skipped a field which the given version stores. The check
    // does not stop the test, so the record is still returned.
    EXPECT_TRUE(loader.atEnd());
    return record;
}

// Values unlike every default, including a negative float and a negative zero.
void fill(propertyBase& base)
{
    base.comment = "说明";
    // The chain finds the concrete type at run time. A type without a branch here gets only the
    // comment, and its round trip then covers nothing but defaults.
    if (auto* r = dynamic_cast<WallBuildInProperty*>(&base)) {
        r->type = 3;
        r->halfSize_x = -0.25f;
        r->halfSize_y = 0.5f;
        // Negative zero compares equal to 0.0f, so a lost sign shows only when the saved bytes are
        // compared.
        r->halfSize_x_top = -0.0f;
        r->size_z_cablebox = 0.125f;
        r->lineFlags = 2;
        r->size_z = 0.03f;
        r->size_Edge_x = 0.004f;
        r->type2 = 1;
        r->outPutLineLength_top = 0.07f;
        r->outPutLineInsideCableBoxDistance = 0.02f;
    } else if (auto* g = dynamic_cast<GroutSleeveProperty*>(&base)) {
        g->heightTotal = 0.5f;
        // The smallest positive float is subnormal; any rounding or flushing to zero on the way
        // would lose it.
        g->insideRadius = std::numeric_limits<float>::denorm_min();
        g->groutRadius_Bottom = -0.0f;
    } else if (auto* c = dynamic_cast<CableBoxProperty2*>(&base)) {
        c->materialQuality = "钢";
        c->width = 75;
        c->locknutDiameter = -3;
        c->locknutCount2 = 2;
        c->locknutDiameter2 = 25;
    } else if (auto* w = dynamic_cast<WaterStopProperty2*>(&base)) {
        w->materialQuality = "";
        w->diameter = 110;
        w->height = -1;
    } else if (auto* t = dynamic_cast<WalkingRebarProperty*>(&base)) {
        t->grade_top = 3;
        t->grade_bottom = 1;
        t->grade_side = 4;
        t->diameter_side = 0.012f;
        t->height = 0.09f;
    } else if (auto* ring = dynamic_cast<RingRebarProperty*>(&base)) {
        ring->type = 3;
        ring->anchorSize = 8;
        ring->lengthL4 = -0.5f;
    } else if (auto* col = dynamic_cast<Column2D_Data*>(&base)) {
        // With present set, the transform is written as well; without it a single 0 stands in its
        // place.
        col->transform.present = true;
        col->transform.position[1] = 2.5f;
        col->transform.orientation[3] = -1.0f;
        col->size_x = 0.8f;
        col->rbCount_Cycle = 16;
        col->isCycle = true;
        col->bars = {{0.1f, -0.1f}, {-0.25f, 0.3f}};
        col->innerBars = {{0.0f, 0.05f}};
        // The lists differ in length, one is empty and one names bar 1 twice, so each inner count
        // has to be stored on its own and duplicates have to survive. The indices stay within the
        // two bars set above.
        col->hoops = {{0, 1}, {}, {1, 0, 1}};
        col->evenBarLayout = false;
        col->rotateCycleStartRb = true;
    } else if (auto* beam = dynamic_cast<Beam2D_Data*>(&base)) {
        beam->width = 0.3f;
        beam->offset_y = -0.05f;
        beam->rebarCount_Top_UnExtended = 2;
        beam->isTwistMatchTwist = true;
        beam->rebarCount2_Bottom_UnExtended = 7;
        beam->rebarRadius2_Top2 = 0.014f;
    } else if (auto* b = dynamic_cast<BeamBuildInProperty*>(&base)) {
        b->type = 2;
        b->halfSize_y = 0.02f;
    }
}

// Pairs a library kind with the class its record must have. The name is plain text that hasClass
// compares, so it has to match one of the strings there exactly.
struct KindCase {
    int kind;
    const char* className;
};

// The mapping is not one to one: the walking-rebar kind and the steel-pipe kind both give a
// WalkingRebarProperty. A kind added here runs through all RecordKind tests, and its class also
// needs a branch in hasClass and, for values other than defaults, in fill.
const KindCase kKinds[] = {
    {kPropertyWallBuildIn, "WallBuildInProperty"},   {kPropertyGroutSleeve, "GroutSleeveProperty"},
    {kPropertyCableBox, "CableBoxProperty2"},        {kPropertyWaterStop, "WaterStopProperty2"},
    {kPropertyWalkingRebar, "WalkingRebarProperty"}, {kPropertyRingRebar, "RingRebarProperty"},
    {kPropertyColumnSection, "Column2D_Data"},       {kPropertyBeamSection, "Beam2D_Data"},
    {kPropertyBeamBuildIn, "BeamBuildInProperty"},   {kPropertySteelPipeWalking, "WalkingRebarProperty"},
};

class RecordKind : public ::testing::TestWithParam<KindCase> {};

// Tests the dynamic type through the pointer that dynamic_cast returns, null meaning no match. A
// class derived from the named one would match too.
bool hasClass(const propertyBase& record, const std::string& className)
{
    if (className == "WallBuildInProperty") return dynamic_cast<const WallBuildInProperty*>(&record);
    if (className == "GroutSleeveProperty") return dynamic_cast<const GroutSleeveProperty*>(&record);
    if (className == "CableBoxProperty2") return dynamic_cast<const CableBoxProperty2*>(&record);
    if (className == "WaterStopProperty2") return dynamic_cast<const WaterStopProperty2*>(&record);
    if (className == "WalkingRebarProperty") return dynamic_cast<const WalkingRebarProperty*>(&record);
    if (className == "RingRebarProperty") return dynamic_cast<const RingRebarProperty*>(&record);
    if (className == "Column2D_Data") return dynamic_cast<const Column2D_Data*>(&record);
    if (className == "Beam2D_Data") return dynamic_cast<const Beam2D_Data*>(&record);
    if (className == "BeamBuildInProperty") return dynamic_cast<const BeamBuildInProperty*>(&record);
    // A name not listed above counts as a mismatch, so a misspelt entry in kKinds fails its test
    // instead of passing unnoticed.
    return false;
}

TEST_P(RecordKind, LibraryCreatesTheKindsRecordUnderTheName)
{
    auto record = PropertyLibrary(GetParam().kind).createRecord("N1");
    // Stops the test here on an empty pointer, because the following checks dereference the
    // record.
    ASSERT_TRUE(record);
    EXPECT_TRUE(hasClass(*record, GetParam().className));
    EXPECT_EQ(record->name, "N1");
    EXPECT_EQ(record->comment, "");
}

TEST_P(RecordKind, SaveLoadSaveGivesTheSameBytes)
{
    auto record = PropertyLibrary(GetParam().kind).createRecord("名称-1");
    fill(*record);
    const std::string first = saved(*record);
    auto copy = readBack(GetParam().kind, first);
    EXPECT_EQ(copy->name, "名称-1");
    // Whole records are compared, not single fields: this covers every stored field at once and
    // tells -0.0f from 0.0f. Hex text keeps a failure readable, since the records hold arbitrary
    // bytes.
    EXPECT_EQ(toHex(saved(*copy)), toHex(first));
}

TEST_P(RecordKind, EveryShortenedRecordRaises)
{
    auto record = PropertyLibrary(GetParam().kind).createRecord("N");
    fill(*record);
    const std::string bytes = saved(*record);
    // From just behind the name to one byte short of the whole record.
    for (size_t cut = 3; cut < bytes.size(); ++cut) {
        // The smallest cut keeps 3 bytes: the format flag, the length 1 and the letter N. The name
        // therefore always reads successfully, and the error has to come from load itself, the
        // only call inside EXPECT_THROW.
        Loader loader(bytes.substr(0, cut));
        std::string name;
        loader.readStringOrThrow(name);
        auto target = PropertyLibrary(GetParam().kind).createRecord(name);
        EXPECT_THROW(target->load(loader, 516), LoaderError) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, RecordKind, ::testing::ValuesIn(kKinds));

// A kind just past the last one and a negative one both give an empty pointer, not an exception
// and not a record of some default type.
TEST(CatalogueRecords, UnknownKindHasNoRecord)
{
    EXPECT_FALSE(PropertyLibrary(10).createRecord("x"));
    EXPECT_FALSE(PropertyLibrary(-1).createRecord("x"));
}

TEST(CatalogueRecords, NewRecordDefaults)
{
    const CableBoxProperty2 box("盒A");
    EXPECT_EQ(box.materialQuality, "PVC");
    EXPECT_EQ(box.width, 86);
    EXPECT_EQ(box.length, 86);
    EXPECT_EQ(box.height, 100);
    EXPECT_EQ(box.locknutCount, 4);
    EXPECT_EQ(box.locknutDiameter, 20);
    // The constructor's name argument is also the initial typeName, as the water stop below shows
    // again.
    EXPECT_EQ(box.typeName, "盒A");

    const WaterStopProperty2 stop("S");
    EXPECT_EQ(stop.materialQuality, "PVC");
    EXPECT_EQ(stop.diameter, 50);
    EXPECT_EQ(stop.height, 100);
    EXPECT_EQ(stop.typeName, "S");

    // A new grout sleeve is the standard sleeve GT16.
    const GroutSleeveProperty sleeve("G");
    // The two arrays are paired by index, so both must keep the same field order. Exact comparison
    // works because the defaults are the same float literals, with no arithmetic between.
    const float gt16[11] = {0.174f, 0.025f, 0.017f, 0.019f, 0.022f, 0.128f, 0.04f, 0.03f, 0.009f, 0.009f, 0.008f};
    const float values[11] = {sleeve.heightTotal,       sleeve.heightTop,         sleeve.outSideRadius_top,
                              sleeve.outSideRadius_bottom, sleeve.rebarLengthTop,  sleeve.rebarLengthBottom,
                              sleeve.groutMargin_Top,    sleeve.groutMargin_Bottom, sleeve.groutRadius_Top,
                              sleeve.groutRadius_Bottom, sleeve.insideRadius};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(values[i], gt16[i]) << "field " << i + 1;

    const WalkingRebarProperty truss;
    EXPECT_EQ(truss.grade_top, 2);
    EXPECT_EQ(truss.grade_bottom, 0);
    EXPECT_EQ(truss.grade_side, 2);
    EXPECT_EQ(truss.width, 0.08f);
    EXPECT_EQ(truss.height, 0.1f);
}

// Of the fields checked, assign takes over the comment alone: the target keeps its own name, and
// its material and width stay at the defaults PVC and 86 although the source holds steel and 1.
TEST(CatalogueRecords, AssignCopiesOnlyTheSecondText)
{
    CableBoxProperty2 source("A");
    source.comment = "comment";
    source.materialQuality = "steel";
    source.width = 1;
    CableBoxProperty2 target("B");
    target.assign(source);
    EXPECT_EQ(target.name, "B");
    EXPECT_EQ(target.comment, "comment");
    EXPECT_EQ(target.materialQuality, "PVC");
    EXPECT_EQ(target.width, 86);
}

TEST(CatalogueRecords, NegativeFloatIsANegativeVarintAndReadsBackBitExact)
{
    BeamBuildInProperty record("");
    record.halfSize_x = -0.5f;  // pattern 0xBF000000, as a signed integer -1090519040
    ArchiveWriter writer;
    record.save(writer);
    std::string expected;
    // bit_cast keeps the 32-bit pattern. An ordinary conversion of -0.5f to an integer would give
    // 0 and look for the wrong bytes.
    appendVarint(expected, std::bit_cast<int32_t>(-0.5f));
    // Searching for the sequence instead of comparing at a fixed offset keeps the test independent
    // of the fields around it.
    EXPECT_NE(writer.bytes().find(expected), std::string::npos);
    auto copy = std::dynamic_pointer_cast<BeamBuildInProperty>(readBack(kPropertyBeamBuildIn, writer.bytes()));
    EXPECT_EQ(std::bit_cast<uint32_t>(copy->halfSize_x), 0xBF000000u);
}

// --- version thresholds ------------------------------------------------------------------------

// Body bytes (behind the name) written by hand: second text "", then the given values.
std::string body(std::initializer_list<const char*> fields)
{
    // The name is left out because loadBody gives it to the constructor, but the flag stays, since
    // it opens the byte stream and not the record.
    std::string hex = "00 00";  // format flag, empty second text
    for (const char* f : fields)
        hex += std::string(" ") + f;
    return hexBytes(hex);
}

// Floats are stored as the integer of their bit pattern, low bits first. The first byte carries 6
// value bits and each later one 7, the top bit meaning that more follow. 0.25f is 0x3E800000: the
// low 20 bits are zero, giving 80 80 80, the next 7 bits are 0x68, written E8, and the rest is 07.
constexpr const char* k025 = "80 80 80 E8 07";  // 0.25f
constexpr const char* k05 = "80 80 80 F0 07";   // 0.5f

// Loads a nameless body straight into a T, without the library. The end check makes the version
// count: if load read one field more or fewer than that version holds, it would run out of data or
// leave bytes behind.
template <class T>
std::shared_ptr<T> loadBody(const std::string& bytes, int32_t version)
{
    Loader loader(bytes);
    auto record = std::make_shared<T>("R");
    record->load(loader, version);
    EXPECT_TRUE(loader.atEnd()) << "version " << version;
    return record;
}

TEST(CatalogueRecords, OldWallBuildInCableBoxTakesTheFixedSizes)
{
    // For type 0 at this version the stored 0.25 and 0.5 are read but replaced by the fixed sizes.
    // They still have to be consumed, or the loader would not reach the end.
    auto box = loadBody<WallBuildInProperty>(body({"00", k025, k05}), 294);
    EXPECT_EQ(box->type, 0);
    EXPECT_EQ(box->halfSize_x, 0.075f);
    EXPECT_EQ(box->halfSize_y, 0.09f);
    EXPECT_EQ(box->halfSize_x_top, 0.07f);

    // The same bytes with type 1 keep the stored sizes, so the replacement depends on the type.
    // Fields this version does not store come out with the fixed values checked below.
    auto part = loadBody<WallBuildInProperty>(body({"01", k025, k05}), 294);
    EXPECT_EQ(part->halfSize_x, 0.25f);
    EXPECT_EQ(part->halfSize_y, 0.5f);
    EXPECT_EQ(part->halfSize_x_top, 0.0008f);
    EXPECT_EQ(part->size_z_cablebox, 0.09f);
    EXPECT_EQ(part->lineFlags, 8);
}

TEST(CatalogueRecords, WallBuildInFieldsFollowTheVersion)
{
    // Four floats follow the type here, against two at version 294: the top half size and the
    // cable box height are now stored. lineFlags is not, and stays 8.
    auto v296 = loadBody<WallBuildInProperty>(body({"02", k025, k025, k025, k05}), 296);
    EXPECT_EQ(v296->halfSize_x_top, 0.25f);
    EXPECT_EQ(v296->size_z_cablebox, 0.5f);
    EXPECT_EQ(v296->lineFlags, 8);

    // Adds the line flags and two more floats behind the cable box height. type2 and the output
    // line length are still absent and keep 0 and 0.03f.
    auto v441 = loadBody<WallBuildInProperty>(body({"02", k025, k025, k025, k025, "02", k05, k05}), 441);
    EXPECT_EQ(v441->lineFlags, 2);
    EXPECT_EQ(v441->size_z, 0.5f);
    EXPECT_EQ(v441->type2, 0);
    EXPECT_EQ(v441->outPutLineLength_top, 0.03f);

    // Adds type2 and the two output line distances at the end. The differing values 0.25 and 0.5
    // show that these two are read in this order.
    auto v489 = loadBody<WallBuildInProperty>(
        body({"02", k025, k025, k025, k025, "02", k05, k05, "01", k025, k05}), 489);
    EXPECT_EQ(v489->type2, 1);
    EXPECT_EQ(v489->outPutLineLength_top, 0.25f);
    EXPECT_EQ(v489->outPutLineInsideCableBoxDistance, 0.5f);
}

TEST(CatalogueRecords, GroutSleeveBefore447KeepsItsInnerRadius)
{
    // Ten floats are stored instead of eleven. The missing one is the last, insideRadius, which
    // keeps the 0.008f of a new sleeve.
    auto old = loadBody<GroutSleeveProperty>(body({k025, k025, k025, k025, k025, k025, k025, k025, k025, k025}), 446);
    EXPECT_EQ(old->heightTotal, 0.25f);
    EXPECT_EQ(old->groutRadius_Bottom, 0.25f);
    EXPECT_EQ(old->insideRadius, 0.008f);
}

// The body ends behind the first locknut diameter, so the second count must come out as 0 without
// being read. In the bytes, 96 01 is 86: the low 6 bits of 96 give 22, and 01 adds 64. Likewise A4
// 01 is 36 + 64 = 100.
TEST(CatalogueRecords, CableBoxBefore417HasNoSecondLocknutSize)
{
    // material "PVC", 86, 86, 100, 4, 20
    auto box = loadBody<CableBoxProperty2>(body({"03 50 56 43", "96 01", "96 01", "A4 01", "04", "14"}), 416);
    EXPECT_EQ(box->height, 100);
    EXPECT_EQ(box->locknutCount2, 0);
    EXPECT_EQ(box->locknutDiameter2, 20);
}

TEST(CatalogueRecords, TrussGradesOfOldRecordsAreFixed)
{
    // grades 4, 4, 4 stored
    const std::string bytes = body({"04", k025, "04", k025, "04", k025, k025, k025});
    // The stored grades are read and then overridden with 2, 2, 0. These are not the 2, 0, 2 of a
    // new record, so leaving the defaults in place would be wrong. The diameter of 0.25 shows that
    // the grade before it was consumed.
    auto old = loadBody<WalkingRebarProperty>(bytes, 367);
    EXPECT_EQ(old->grade_top, 2);
    EXPECT_EQ(old->grade_bottom, 2);
    EXPECT_EQ(old->grade_side, 0);
    EXPECT_EQ(old->diameter_top, 0.25f);
    // From the very next version the same bytes count as written, which pins the threshold between
    // 367 and 368.
    auto newer = loadBody<WalkingRebarProperty>(bytes, 368);
    EXPECT_EQ(newer->grade_top, 4);
    EXPECT_EQ(newer->grade_bottom, 4);
    EXPECT_EQ(newer->grade_side, 4);
}

TEST(CatalogueRecords, BeamSectionFieldsFollowTheVersion)
{
    auto full = std::make_shared<Beam2D_Data>("B");
    fill(*full);
    const std::string bytes = saved(*full);
    // Version 496 reads the record exactly as written.
    auto v496 = std::dynamic_pointer_cast<Beam2D_Data>(readBack(kPropertyBeamSection, bytes, 496));
    EXPECT_EQ(v496->rebarRadius2_Top2, 0.014f);

    // A version-495 record: the obsolete count behind each main count, fields 24-29, not 30-36.
    ArchiveWriter w;
    w.writeString("B");
    w.writeString("");
    for (int i = 0; i < 9; ++i)
        w.writeFloat(0.25f);
    // Each 99 is an obsolete count that load must read and drop. Taken for a real field, the first
    // would make rebarCount_Top_UnExtended 99 instead of 1 and shift everything after it. The
    // final 9 is rebarIntensity_Hoop.
    const int32_t counts[] = {4, 99, 1, 4, 99, 2, 3, 5, 6, 7, 8, 9};
    for (int32_t c : counts)
        w.writeInt(c);
    w.writeBool(true);
    w.writeFloat(0.5f);      // heightOnsite_0
    w.writeFloat(0.5f);      // heightOnsite_1
    w.writeFloat(0.5f);      // rebarRadius2_Bottom
    // Fields 24 to 27, after nine floats, ten counts without the obsolete ones, the switch and
    // three floats: 9 + 10 + 1 + 3 = 23.
    for (int32_t c : {11, 12, 13, 14})
        w.writeInt(c);
    w.writeFloat(0.25f);
    w.writeFloat(0.25f);
    auto v495 = std::dynamic_pointer_cast<Beam2D_Data>(readBack(kPropertyBeamSection, w.bytes(), 495));
    EXPECT_EQ(v495->rebarCount_Top, 4);
    EXPECT_EQ(v495->rebarCount_Top_UnExtended, 1);
    EXPECT_EQ(v495->rebarCount_Bottom, 4);
    EXPECT_EQ(v495->rebarCount_Bottom_UnExtended, 2);
    EXPECT_EQ(v495->rebarIntensity_Hoop, 9);
    EXPECT_TRUE(v495->isTwistMatchTwist);
    EXPECT_EQ(v495->rebarCount2_Bottom_UnExtended, 14);
    EXPECT_EQ(v495->rebarRadius2_Bottom2, 0.25f);
    // Fields from 30 on are not in these bytes, so they must stay zero.
    EXPECT_EQ(v495->rebarCount_Top2, 0);
    EXPECT_EQ(v495->rebarRadius2_Top2, 0.0f);
}

TEST(CatalogueRecords, ColumnSectionBefore336KeepsItsSwitches)
{
    Column2D_Data column("C");
    // All three switches are set to the opposite of what the old record must show, so a value
    // taken from the saved bytes would fail the checks.
    column.evenBarLayout = false;
    column.autoSizeByPlane = false;
    column.rotateCycleStartRb = true;
    std::string bytes = saved(column);
    // Each switch takes one byte at the very end of the record, so cutting three bytes gives the
    // layout from before they existed.
    bytes.resize(bytes.size() - 3);  // the three switches
    auto old = std::dynamic_pointer_cast<Column2D_Data>(readBack(kPropertyColumnSection, bytes, 335));
    EXPECT_TRUE(old->evenBarLayout);
    EXPECT_TRUE(old->autoSizeByPlane);
    EXPECT_FALSE(old->rotateCycleStartRb);
}

TEST(CatalogueRecords, ColumnSectionHasNoSecondText)
{
    // The nine bytes are the format flag, the length 1 with the letter C, the transform's 0 and
    // five bytes of float. A saved comment would stand between the name and the transform and move
    // the rest.
    Column2D_Data column("C");
    column.comment = "ignored";
    // name, no transform (0), then the first field 0.6f
    EXPECT_EQ(toHex(saved(column).substr(0, 9)), "00 01 43 00 9A E6 CC F1 07");
}

TEST(CatalogueRecords, ColumnSectionRefusesANegativeListCount)
{
    Column2D_Data column("C");
    ArchiveWriter w;
    // The fields ahead of the lists are written in load's order and kinds, so that the -1 arrives
    // exactly where the bar count is read.
    w.writeString("C");
    w.writeInt(0);
    for (int i = 0; i < 3; ++i)
        w.writeFloat(0.5f);
    for (int i = 0; i < 7; ++i)
        w.writeInt(1);
    for (int i = 0; i < 6; ++i)
        w.writeFloat(0.5f);
    w.writeInt(2);
    w.writeInt(2);
    w.writeBool(false);
    // A count below zero must be refused with a LoaderError, not turned into a huge unsigned size
    // or taken as an empty list.
    w.writeInt(-1);  // bars
    w.writeInt(0);
    w.writeInt(0);
    Loader loader(w.bytes());
    std::string name;
    loader.readStringOrThrow(name);
    EXPECT_THROW(column.load(loader, 516), LoaderError);
}

}  // namespace
