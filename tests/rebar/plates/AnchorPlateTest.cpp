// Anchor plates in a program of their own: the plate profiles are built once per process, and
// the store's own test fills it with a probe instead.
#include "rebar/AnchorPlate.h"

#include <gtest/gtest.h>

#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarData.h"

using namespace zel;
using VORN::Vector3;

TEST(AnchorPlateTest, DimensionsAndRows)
{
    // The second argument is the plate type, and each type has its own rows. A radius as small as
    // 0.001 still gets row 0, while type 0 has no rows and gives -1.
    EXPECT_EQ(AnchorPlate::catalogueIndexFor(0.00905f, 3), 1);
    EXPECT_EQ(AnchorPlate::catalogueIndexFor(0.0085f, 3), 1);
    EXPECT_EQ(AnchorPlate::catalogueIndexFor(0.03f, 3), 8);
    EXPECT_EQ(AnchorPlate::catalogueIndexFor(0.001f, 2), 0);
    EXPECT_EQ(AnchorPlate::catalogueIndexFor(0.05f, 1), 10);
    EXPECT_EQ(AnchorPlate::catalogueIndexFor(0.01f, 0), -1);
    EXPECT_FLOAT_EQ(AnchorPlate::sizeFor(0.008f, 3, ""), 0.045f);
    EXPECT_FLOAT_EQ(AnchorPlate::dimension12For(0.008f, 3, ""), 0.012f);
    EXPECT_FLOAT_EQ(AnchorPlate::dimension16For(0.008f, 3, ""), 0.0125f);
    AnchorPlate coupler;
    coupler.type = 3;
    coupler.barRadius = 0.008f;
    // For a type 3 plate this dimension is the plate size, 0.045, and not the 0.0125 that the
    // table lookup above gives for the same radius and type.
    EXPECT_FLOAT_EQ(coupler.getDimension16(), 0.045f);
    AnchorPlate plate;
    plate.barRadius = 0.01f;
    EXPECT_FLOAT_EQ(plate.getOuterRadius(), 0.016f);
}

TEST(AnchorPlateTest, Profiles)
{
    AnchorPlate plate;
    plate.barRadius = 0.01f;
    const MultiLine* twenty = plate.getShapeRecord();
    ASSERT_TRUE(twenty);
    // The profile radius is the bar radius plus 0.003, with the bar radius held between 0.004 and
    // 0.020. So 0.01 gives 0.013, 0.003 counts as 0.004 and gives 0.007, and 0.025 counts as 0.020
    // and gives 0.023. The same plate is asked again each time, so the record must follow the
    // current radius.
    EXPECT_FLOAT_EQ(twenty->lines[0].vertices[0].arcValue, 0.013f);
    plate.barRadius = 0.003f;
    EXPECT_FLOAT_EQ(plate.getShapeRecord()->lines[0].vertices[0].arcValue, 0.007f);
    plate.barRadius = 0.025f;
    EXPECT_FLOAT_EQ(plate.getShapeRecord()->lines[0].vertices[0].arcValue, 0.023f);

    AnchorPlate sleeve;
    sleeve.type = 1;
    sleeve.catalogueIndex = 0;
    const MultiLine* full = sleeve.getShapeRecord();
    ASSERT_EQ(full->lines.size(), 1u);
    // The full sleeve is one line running 0.21 along x, from -0.092 to 0.118.
    EXPECT_FLOAT_EQ(full->lines[0].vertices.front().x, -0.092f);
    EXPECT_FLOAT_EQ(full->lines[0].vertices.back().x, 0.118f);
    EXPECT_FLOAT_EQ(full->lines[0].vertices.back().arcValue, 0.016f);
    sleeve.type = 2;
    const MultiLine* half = sleeve.getShapeRecord();
    // The half sleeve has two lines instead of one. Some ends are compared with a tolerance, since
    // float rounding may shift them slightly.
    ASSERT_EQ(half->lines.size(), 2u);
    EXPECT_FLOAT_EQ(half->lines[0].vertices.front().x, -0.019f);
    EXPECT_NEAR(half->lines[0].vertices.back().x, 0.002f, 1e-7f);
    EXPECT_FLOAT_EQ(half->lines[0].vertices.back().arcValue, 0.014f);
    EXPECT_NEAR(half->lines[1].vertices.back().x, 0.121f, 1e-7f);

    AnchorPlate screw;
    screw.type = 4;
    const MultiLine* thread = screw.getShapeRecord();
    // The thread profile is a single line of 72 points over a length of 0.15.
    ASSERT_EQ(thread->lines[0].vertices.size(), 72u);
    EXPECT_NEAR(thread->lines[0].vertices.front().x, -0.14f, 1e-6f);
    EXPECT_NEAR(thread->lines[0].vertices.back().x, 0.01f, 1e-6f);

    AnchorPlate library;
    library.type = 5;
    // A name that the library does not hold must still give a usable profile of two lines, and the
    // plate then has a bar radius of 0.006.
    library.name = "不在库中";
    const MultiLine* fallback = library.getShapeRecord();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->lines.size(), 2u);
    EXPECT_FLOAT_EQ(library.barRadius, 0.006f);
}

TEST(AnchorPlateTest, SmallMoveChangesNothing)
{
    AnchorPlate plate;
    // A move of 0.00005 is too small to count and leaves the position exactly at zero, which is
    // why the comparison is exact.
    plate.setPosition(Vector3(0.00005f, 0, 0));
    EXPECT_EQ(plate.position, Vector3::ZERO);
    plate.setPosition(Vector3(1, 0, 0));
    EXPECT_EQ(plate.position, Vector3(1, 0, 0));
}

// A port path of one point is the straight run from the device to that point on the wall face:
// the pipes hold a line of two points, and the same line after the plate is read back (a line
// of one point would be dropped by the reader).
TEST(AnchorPlateTest, PortPathOfOnePointRunsFromTheDeviceAndIsReadBack)
{
    AnchorPlate screw;
    screw.type = 4;
    screw.barRadius = 0.008f;
    screw.setPosition(Vector3(1, 0.5f, 0.03f));
    // The point differs from the device only in z, by 0.1001 - 0.03 = 0.0701, which is the length
    // expected of both pipes below.
    screw.setPortPath({Vector3(1, 0.5f, 0.1001f)});
    for (const auto* pipe : {&screw.nearPipe, &screw.farPipe}) {
        ASSERT_TRUE(*pipe);
        ASSERT_EQ((*pipe)->shape.lines.size(), 1u);
        const auto& vertices = (*pipe)->shape.lines[0].vertices;
        ASSERT_EQ(vertices.size(), 2u);
        EXPECT_NEAR((vertices[1].position() - vertices[0].position()).length(), 0.0701f, 1e-5f);
    }

    ArchiveWriter writer;
    screw.save(writer);
    Loader loader(writer.bytes());
    ASSERT_FALSE(loader.streamFormatFlag());
    AnchorPlate read;
    ASSERT_TRUE(read.load(loader, kArchiveVersion));
    // Points read back must equal the saved ones exactly, with no tolerance, for the near and the
    // far pipe alike.
    for (const auto& [before, after] : {std::pair{screw.nearPipe, read.nearPipe}, std::pair{screw.farPipe, read.farPipe}}) {
        ASSERT_TRUE(after);
        ASSERT_EQ(after->shape.lines.size(), 1u);
        ASSERT_EQ(after->shape.lines[0].vertices.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(after->shape.lines[0].vertices[i].position(), before->shape.lines[0].vertices[i].position()) << i;
    }
}
