/*
 * Checks the ring rebar record from its presets through editing, copying and archiving to lookup
 * in its library. The setters are tested from a table: each row gives a setter, the position of
 * its parameter, a value and whether it is to be accepted, and one parameterised test runs on
 * every row. That position indexes kRingRebarLengths, a list of member pointers that lets loops
 * reach the ten parameters without naming them. The records are local to their tests except in the
 * last one, which empties the shared library before and after use.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

using Setter = bool (RingRebarProperty::*)(float);

struct SetterCase {
    const char* label;
    Setter setter;
    int index;  // 0-based position of the parameter
    float value;
    bool accepted;
};

// Gives the next float above v, so that a row can sit one step past a bound. The step goes towards
// 10, so v must be below 10; the step down from a negative bound calls nextafter with -10 instead.
float above(float v)
{
    return std::nextafter(v, 10.0f);
}

// Where a bound is a double, the float written with the same digits may fall on either side of it,
// so such a row tests the type of the bound as well as its size. Parameter 9 refuses 0.9001f,
// which equals its float bound, while parameter 10 takes it.
const SetterCase kSetterCases[] = {
    // Bar radius: exclusive zero, upper bound the double 0.0202, which the float 0.0202f lies below.
    {"p4 0.015", &RingRebarProperty::setParam4, 3, 0.015f, true},
    {"p4 0.025", &RingRebarProperty::setParam4, 3, 0.025f, false},
    {"p4 zero", &RingRebarProperty::setParam4, 3, 0.0f, false},
    {"p4 0.0202f", &RingRebarProperty::setParam4, 3, 0.0202f, true},
    {"p5 negative", &RingRebarProperty::setParam5, 4, -0.001f, false},
    {"p5 0.01", &RingRebarProperty::setParam5, 4, 0.01f, true},
    // Total height: exclusive float 0.0799, exclusive double 1.5001 (1.5001f lies above it).
    {"p1 preset", &RingRebarProperty::setParam1, 0, 0.11f, false},
    {"p1 within tolerance", &RingRebarProperty::setParam1, 0, 0.11005f, false},
    {"p1 just beyond tolerance", &RingRebarProperty::setParam1, 0, 0.1102f, true},
    {"p1 0.2", &RingRebarProperty::setParam1, 0, 0.2f, true},
    {"p1 low bound", &RingRebarProperty::setParam1, 0, 0.0799f, false},
    {"p1 above low bound", &RingRebarProperty::setParam1, 0, above(0.0799f), true},
    {"p1 1.5", &RingRebarProperty::setParam1, 0, 1.5f, true},
    {"p1 1.5001f", &RingRebarProperty::setParam1, 0, 1.5001f, false},
    // Ring diameter: both bounds floats and exclusive.
    {"p6 0.0299f", &RingRebarProperty::setParam6, 5, 0.0299f, false},
    {"p6 above 0.0299f", &RingRebarProperty::setParam6, 5, above(0.0299f), true},
    {"p6 0.2001f", &RingRebarProperty::setParam6, 5, 0.2001f, false},
    {"p6 0.2", &RingRebarProperty::setParam6, 5, 0.2f, true},
    // Lengths: inclusive zero; the double bounds 2.0001 and 1.5001.
    {"p7 zero", &RingRebarProperty::setParam7, 6, 0.0f, true},
    {"p7 2.0001f", &RingRebarProperty::setParam7, 6, 2.0001f, true},
    {"p7 2.0002", &RingRebarProperty::setParam7, 6, 2.0002f, false},
    {"p7 negative", &RingRebarProperty::setParam7, 6, -0.01f, false},
    {"p8 zero", &RingRebarProperty::setParam8, 7, 0.0f, true},
    {"p8 1.5001f", &RingRebarProperty::setParam8, 7, 1.5001f, false},
    // Offsets: inclusive float -0.9001; upper bound the float 0.9001f for 9, the double for 10.
    {"p9 low bound", &RingRebarProperty::setParam9, 8, -0.9001f, true},
    {"p9 below low bound", &RingRebarProperty::setParam9, 8, std::nextafter(-0.9001f, -10.0f), false},
    {"p9 0.9001f", &RingRebarProperty::setParam9, 8, 0.9001f, false},
    {"p9 0.9", &RingRebarProperty::setParam9, 8, 0.9f, true},
    {"p10 low bound", &RingRebarProperty::setParam10, 9, -0.9001f, true},
    {"p10 0.9001f", &RingRebarProperty::setParam10, 9, 0.9001f, true},
    {"p10 above 0.9001f", &RingRebarProperty::setParam10, 9, above(0.9001f), false},
};

class RingSetter : public ::testing::TestWithParam<SetterCase> {};

TEST(RingRebarProperty, FreshRecordHoldsThePresets)
{
    const RingRebarProperty ring("R");
    EXPECT_EQ(ring.name, "R");
    EXPECT_EQ(ring.comment, "");
    EXPECT_EQ(ring.type, 0);
    EXPECT_EQ(ring.anchorSize, 0);
    const float presets[10] = {0.11f, 0.075f, 0.075f, 0.007f, 0.005f, 0.08f, 0.25f, 0.6f, 0.05f, 0.05f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ring.*kRingRebarLengths[i], presets[i]) << "parameter " << i + 1;
}

// A refused value must leave all ten parameters at their presets, and an accepted one may change
// its own alone. With "p4 0.015" position 3 must read 0.015 and the other nine their presets; with
// "p4 0.025" all ten stay.
TEST_P(RingSetter, AcceptsOnlyInRangeValuesThatDiffer)
{
    const SetterCase& c = GetParam();
    RingRebarProperty ring;
    const RingRebarProperty fresh;
    EXPECT_EQ((ring.*c.setter)(c.value), c.accepted) << c.label;
    for (int i = 0; i < 10; ++i) {
        const float expected = (i == c.index && c.accepted) ? c.value : fresh.*kRingRebarLengths[i];
        EXPECT_EQ(ring.*kRingRebarLengths[i], expected) << c.label << ", parameter " << i + 1;
    }
}

// gtest numbers the instances from 0 in table order, so the label in the messages is what
// identifies a failing row.
INSTANTIATE_TEST_SUITE_P(Table, RingSetter, ::testing::ValuesIn(kSetterCases));

// The tolerance moves with the stored value. Once 0.015 is stored, 0.01505 differs by 0.00005 and
// is refused, while 0.007, the preset, differs by 0.008 and is accepted.
TEST(RingRebarProperty, SetterComparesWithThePresentValueNotThePreset)
{
    RingRebarProperty ring;
    ASSERT_TRUE(ring.setParam4(0.015f));
    EXPECT_FALSE(ring.setParam4(0.01505f));
    EXPECT_TRUE(ring.setParam4(0.007f));
    EXPECT_EQ(ring.rebarRadius, 0.007f);
}

TEST(RingRebarProperty, CopyValuesFromTakesEverythingButTheName)
{
    RingRebarProperty source("S");
    source.comment = "note";
    source.type = 2;
    source.anchorSize = 5;
    // Ten distinct values, 0.5 to 9.5, so that a parameter left out or copied to the wrong place
    // shows. They go straight into the fields because the setters check ranges: parameter 4 would
    // refuse 3.5.
    for (int i = 0; i < 10; ++i)
        source.*kRingRebarLengths[i] = 0.5f + static_cast<float>(i);

    RingRebarProperty target("T");
    target.copyValuesFrom(source);
    EXPECT_EQ(target.name, "T");
    EXPECT_EQ(target.comment, "note");
    EXPECT_EQ(target.type, 2);
    EXPECT_EQ(target.anchorSize, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(target.*kRingRebarLengths[i], source.*kRingRebarLengths[i]);
}

TEST(RingRebarProperty, SavesNameTextWordsAndParameters)
{
    RingRebarProperty ring("R");
    ArchiveWriter writer;
    ring.save(writer);
    EXPECT_EQ(toHex(writer.bytes()),
              "00 01 52 00 00 00 "
              "AE 9E 8A DE 07 9A E6 CC D9 07 9A E6 CC D9 07 82 81 AB BE 07 8A DC 9E BA 07 "
              "8A DC 9E DA 07 80 80 80 E8 07 9A E6 CC F1 07 8D B3 E6 D4 07 8D B3 E6 D4 07");
}

TEST(RingRebarProperty, RecordsBefore355HaveNoAnchorSize)
{
    // format flag, empty second text, type 3, then the ten parameters all 0.25
    std::string body = "00 00 03";
    for (int i = 0; i < 10; ++i)
        body += " 80 80 80 E8 07";
    Loader loader(hexBytes(body));
    RingRebarProperty ring("R");
    // Differs from the preset 0, so that it shows whether load leaves the field alone when the
    // data brings no anchor size.
    ring.anchorSize = 7;
    ring.load(loader, 354);
    EXPECT_EQ(ring.type, 3);
    EXPECT_EQ(ring.anchorSize, 7);
    for (auto field : kRingRebarLengths)
        EXPECT_EQ(ring.*field, 0.25f);
    // Being at the end shows that load took the ten parameters and nothing was left over.
    EXPECT_TRUE(loader.atEnd());
}

TEST(RingRebarProperty, GetOrCreateUsesTheRingLibrary)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    // The library is shared, so it is emptied first to make the count below exact, and again at
    // the end to leave no records for other tests.
    library.clear();
    auto first = getOrCreateRingRebarProperty("DH");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, getOrCreateRingRebarProperty("DH"));
    EXPECT_EQ(first, getRingRebarProperty("DH"));
    EXPECT_FALSE(getRingRebarProperty("other"));
    // Asking for "DH" twice must have made one record, and the failed lookup of "other" none.
    EXPECT_EQ(library.size(), 1u);
    library.clear();
}

}  // namespace
