// Where an item on a column face sits in the column's frame.
#include <gtest/gtest.h>

#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "column/ColumnFacePoint.h"
#include "recognition/SearchResult.h"

using namespace zel;
using VORN::Vector3;

// Checks that a position on a column face, given as an offset along the face and a height, lands
// at the right point in the column's frame. Each case links a new column to a named section, sets
// its sizes and compares the result with a worked point.
TEST(ColumnFacePointTest, PointsOnTheFourFaces)
{
    struct Case {
        const char* name;
        const char* section;  // empty: no drawing setting
        bool round;
        int32_t face;
        Vector3 want;
    };
    // Section 0.6 (X) by 0.4 (Z); the round one 0.5 across; the item at (0.1, 1.2).
    const Case cases[] = {
        {"-x face", "face point test 600x400", false, 1, {-0.3f, 1.2f, 0.1f}},
        {"+x face", "face point test 600x400", false, 4, {0.3f, 1.2f, 0.1f}},
        {"-z face", "face point test 600x400", false, 8, {0.1f, 1.2f, -0.2f}},
        {"+z face", "face point test 600x400", false, 2, {0.1f, 1.2f, 0.2f}},
        {"+z face of a round column", "face point test d500", true, 2, {0.1f, 1.2f, 0.25f}},
        {"no drawing setting", "", false, 1, {0.0f, 1.2f, 0.1f}},
        {"no face", "face point test 600x400", false, 3, {0.1f, 1.2f, 0.0f}},
    };
    PropertyLibrary& library = getPropertyLibrary(kPropertyColumnSection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto column = makeObject<Column2>();
        auto result = std::make_shared<SearchResult>(1);
        column->searchResult = result;
        if (*c.section) {
            auto section = std::dynamic_pointer_cast<Column2D_Data>(library.getOrCreate(c.section));
            ASSERT_TRUE(section);
            // The round section has no second size, so its +z face must take half of the first:
            // 0.5 / 2 = 0.25.
            section->size_x = c.round ? 0.5f : 0.6f;
            section->size_y = c.round ? 0.0f : 0.4f;
            section->isCycle = c.round;
            result->columnSettingName = c.section;
        }
        // The offset 0.1 becomes z on the x faces and x on the z faces, while 1.2 stays the
        // height. Face 3 matches no single face, so nothing is pushed outwards.
        const Vector3 got = columnFacePoint(*column, {0.1f, 1.2f}, c.face);
        EXPECT_NEAR(got.x, c.want.x, 1e-6f);
        EXPECT_NEAR(got.y, c.want.y, 1e-6f);
        EXPECT_NEAR(got.z, c.want.z, 1e-6f);
    }
    library.clear();
}
