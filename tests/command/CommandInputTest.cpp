/*
 * Table-driven checks of how typed command text becomes whole numbers, lengths, points and
 * lower-case keywords. Each row pairs a text with the expected validity and values, and the loops
 * stream the text into failure messages so that a broken row names itself. Lengths and points are
 * typed in millimetres and compared in metres.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/CommandInput.h"
#include "foundation/TextMarkup.h"

using namespace zel;

namespace {

struct IntegerCase {
    const char* text;
    bool valid;
    // Compared for refused texts too, so a list that is not valid must also come back empty.
    std::vector<int32_t> values;
};

TEST(CommandInput, IntegerLists)
{
    // The first character decides: a leading space or letter refuses the text, while letters
    // further on are passed over, so "12 abc 7" gives 12 and 7. A minus sign without digits counts
    // as the number 0.
    const IntegerCase cases[] = {
        {"12,-3", true, {12, -3}},
        {"12 abc 7", true, {12, 7}},
        {" 12", false, {}},
        {"", false, {}},
        {"1-2", true, {1}},
        {"-", true, {0}},
        {"--5", true, {0}},
        {"2147483647", true, {2147483647}},
        {"-2147483648", true, {-2147483647 - 1}},
        // A number outside the 32-bit range makes the whole list unusable.
        {"2147483648", false, {}},
        {"5,99999999999999999999999", false, {}},
        {"a1", false, {}},
    };
    for (const auto& c : cases) {
        const IntegerList list = parseIntegerList(c.text);
        EXPECT_EQ(list.valid, c.valid) << c.text;
        EXPECT_EQ(list.values, c.values) << c.text;
    }
}

struct CoordinateCase {
    const char* text;
    // Handed to the parser as its second argument; true in the rows whose text begins with '@'.
    bool at;
    bool valid;
    std::vector<float> values;
};

TEST(CommandInput, CoordinateLists)
{
    // Static storage keeps the characters alive behind the raw pointer that the table stores. 400
    // nines stay beyond the float range even after the division by 1000.
    static const std::string huge(400, '9');
    // A second point ends the number: "1.2.3" is read as 1.2 mm, which is 0.0012 m. Doubled commas
    // add no empty value.
    const CoordinateCase cases[] = {
        {"1500", false, true, {1.5f}},
        {"1500,,2500", false, true, {1.5f, 2.5f}},
        {".5", false, true, {0.0005f}},
        {"-.5", false, true, {-0.0005f}},
        {"1.2.3", false, true, {0.0012f}},
        {"@1000,2000", true, true, {1.0f, 2.0f}},
        {"@", true, false, {}},
        {"a1000", false, false, {}},
        {"", false, false, {}},
        {"-", false, true, {0.0f}},
        // Beyond the float range once in metres: the list is unusable.
        {huge.c_str(), false, false, {}},
    };
    for (const auto& c : cases) {
        const CoordinateList list = parseCoordinateList(c.text, c.at);
        EXPECT_EQ(list.valid, c.valid) << c.text;
        // A wrong size must stop the test here, because the loop below indexes both lists.
        ASSERT_EQ(list.values.size(), c.values.size()) << c.text;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(list.values[i], c.values[i]) << c.text;
    }
}

struct PointCase {
    const char* text;
    bool valid;
    VORN::Vector3 point;
};

TEST(CommandInput, PointInput)
{
    // With the cursor 2 m along x from the base, a single number is a distance in that direction:
    // "500" gives (0.5, 0, 0). Two numbers are plan X and Y, and Y runs against z, so "1000,2000"
    // gives (1, 0, -2). A third number is the height, stored in y.
    const VORN::Vector3 base(0, 0, 0), cursor(2, 0, 0);
    const PointCase cases[] = {
        {"500", true, {0.5f, 0, 0}},
        {"1000,2000", true, {1.0f, 0, -2.0f}},
        {"1000 2000 300", true, {1.0f, 0.3f, -2.0f}},
        {"@500", true, {0.5f, 0, 0}},
        {"@1000,2000", true, {1.0f, 0, -2.0f}},
        {"@1000 2000 300", true, {1.0f, 0.3f, -2.0f}},
        {"a1000", false, {0, 0, 0}},
        {"1,2,3,4", false, {0, 0, 0}},
        {"", false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PointInput p = parsePointInput(c.text, base, cursor);
        EXPECT_EQ(p.valid, c.valid) << c.text;
        EXPECT_TRUE(p.point.positionEquals(c.point, 1e-6f)) << c.text;
    }
    // Two numbers keep the base point's height.
    const PointInput raised = parsePointInput("1000,2000", VORN::Vector3(0, 3, 0), cursor);
    EXPECT_TRUE(raised.point.positionEquals(VORN::Vector3(1, 3, -2), 1e-6f));
    // One number with the cursor on the base: no direction, the base itself.
    const PointInput still = parsePointInput("500", base, base);
    EXPECT_TRUE(still.valid);
    EXPECT_TRUE(still.point.positionEquals(base, 1e-6f));
}

TEST(CommandInput, LowerCaseTouchesAsciiLettersOnly)
{
    // UTF-8 and GBK bytes pass unchanged (C tolower on them is undefined).
    const std::string utf8 = "MOVE画线\xC4\xE3";
    EXPECT_EQ(toLowerAscii(utf8), "move画线\xC4\xE3");
    EXPECT_EQ(toLowerAscii("ExtendWall2d"), "extendwall2d");
}

}  // namespace
