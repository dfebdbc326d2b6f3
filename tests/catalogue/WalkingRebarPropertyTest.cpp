/*
 * Checks the defaults and the binary reading of a reinforcement type, and its transfer into a
 * catalogue record. The type consists of eight integers and a name: read fills them from a Loader,
 * and takeOver turns the integers into the grades and lengths of the record.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalogue/WalkingRebarProperty.h"
#include "foundation/Loader.h"

using namespace zel;
using testsupport::hexBytes;

TEST(WalkingReinforceType, DefaultsOfAFreshType)
{
    const WalkingReinforceType type = makeWalkingReinforceType();
    const int32_t expected[8] = {1, 10, 0, 10, 0, 10, 80, 100};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(type.values[i], expected[i]);
    EXPECT_EQ(type.name, "WRT");
}

TEST(WalkingReinforceType, ReadsEightIntegersThenTheName)
{
    // 2, 12, -1, 8, 0, 6, 90, 110, "T1"; 90 and 110 take two bytes each.
    Loader exact(hexBytes("00 02 0C 41 08 00 06 9A 01 AE 01 02 54 31"));
    WalkingReinforceType type = makeWalkingReinforceType();
    type.read(exact);
    const int32_t expected[8] = {2, 12, -1, 8, 0, 6, 90, 110};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(type.values[i], expected[i]) << i;
    EXPECT_EQ(type.name, "T1");
    EXPECT_TRUE(exact.atEnd());
}

TEST(WalkingReinforceType, ShortDataRaises)
{
    const std::string whole = hexBytes("00 02 0C 41 08 00 06 9A 01 AE 01 02 54 31");
    // The data is 14 bytes long, so the cuts run from 1 to 13 and each must throw. Cut 8 falls
    // inside the two-byte 90, and cut 13 takes away the last letter of the name.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        Loader loader(whole.substr(0, cut));
        WalkingReinforceType type;
        EXPECT_THROW(type.read(loader), LoaderError) << "cut at " << cut;
    }
}

// The eight integers are three pairs of grade and diameter, for top, bottom and side, followed by
// width and height. In the second case 12 becomes 0.012 and 110 becomes 0.11. The comparison is
// exact, so the conversion must round to the same float as the literal.
TEST(WalkingRebarProperty, TakeOverConvertsMillimetresToMetres)
{
    struct Case {
        int32_t values[8];
        int32_t grades[3];
        float lengths[5];  // three diameters, width, height
    };
    // In the third case 65536 + 14 keeps 14 and gives 0.014, while -1 keeps 65535 and gives
    // 65.535.
    const Case cases[] = {
        {{1, 10, 0, 10, 0, 10, 80, 100}, {1, 0, 0}, {0.01f, 0.01f, 0.01f, 0.08f, 0.1f}},
        {{2, 12, 3, 8, 1, 6, 90, 110}, {2, 3, 1}, {0.012f, 0.008f, 0.006f, 0.09f, 0.11f}},
        // Only the low 16 bits of a diameter count; width and height keep their sign.
        {{0, 65536 + 14, 0, -1, 0, 0x7FFF0000 + 20, -80, 0}, {0, 0, 0}, {0.014f, 65.535f, 0.02f, -0.08f, 0.0f}},
    };
    for (const Case& c : cases) {
        WalkingReinforceType type;
        std::copy(std::begin(c.values), std::end(c.values), std::begin(type.values));
        WalkingRebarProperty record("T");
        record.takeOver(type);
        EXPECT_EQ(record.grade_top, c.grades[0]);
        EXPECT_EQ(record.grade_bottom, c.grades[1]);
        EXPECT_EQ(record.grade_side, c.grades[2]);
        EXPECT_EQ(record.diameter_top, c.lengths[0]);
        EXPECT_EQ(record.diameter_bottom, c.lengths[1]);
        EXPECT_EQ(record.diameter_side, c.lengths[2]);
        EXPECT_EQ(record.width, c.lengths[3]);
        EXPECT_EQ(record.height, c.lengths[4]);
        EXPECT_EQ(record.name, "T");
    }
}
