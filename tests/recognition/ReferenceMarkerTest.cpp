/*
 * Exercises the two markers a Reference makes, the area marker kept by setRange and the base point
 * cross, together with the conditions under which its range counts as usable.
 */
#include "recognition/Reference.h"

#include <gtest/gtest.h>

#include "geometry/MultiLine.h"
#include "model/Mark_Area.h"
#include "model/Shape3D.h"

namespace zel {
namespace {

TEST(ReferenceMarker, RangeCornersAndOneMarker)
{
    auto reference = makeObject<Reference>();
    EXPECT_EQ(reference->getTypeFlag(), 0u);
    // The corners are mixed, so minimum and maximum must be taken per axis: x 3 and 1 become 1 to
    // 3, while z 5 and 9 stay as given.
    reference->setRange(VORN::Vector3(3, 0, 5), VORN::Vector3(1, 0, 9));
    EXPECT_EQ(reference->rangeMin, VORN::Vector3(1, 0, 5));
    EXPECT_EQ(reference->rangeMax, VORN::Vector3(3, 0, 9));
    Mark_Area* first = reference->rangeMarker;
    ASSERT_TRUE(first);
    reference->setRange(VORN::Vector3(0, 0, 0), VORN::Vector3(2, 0, 2));
    // A further setRange reuses the marker; one made per call would pile up as children.
    EXPECT_EQ(reference->rangeMarker, first);
    EXPECT_EQ(reference->getChildren().size(), 1u);
    EXPECT_FALSE(reference->rangeUsable());  // not applied yet
    reference->rangeSet = true;
    EXPECT_TRUE(reference->rangeUsable());
    reference->setRange(VORN::Vector3(0, 0, 0), VORN::Vector3(2, 0, 0));
    EXPECT_FALSE(reference->rangeUsable());  // no extent in z
}

TEST(ReferenceMarker, BasePointMarkerIsARedHiddenCross)
{
    auto reference = makeObject<Reference>();
    reference->createBasePointMarker();
    Shape3D* marker = reference->basePointMarker;
    ASSERT_TRUE(marker && marker->outline);
    ASSERT_EQ(marker->outline->lines.size(), 3u);
    EXPECT_TRUE(marker->outline->lines[0].closed);
    EXPECT_EQ(marker->outline->lines[0].vertices.size(), 4u);
    EXPECT_EQ(marker->outline->lines[1].vertices.size(), 2u);
    EXPECT_EQ(marker->customColour, (Colour3{1, 0, 0}));
    EXPECT_EQ(marker->displayFlags & BaseObject::kVisible, 0u);
}

}  // namespace
}  // namespace zel
