/*
 * Checks the preview shapes that CommandManager builds in its previewPool, with no command
 * running. Each call fills one pool entry, chosen by an index argument or, for the squares, entry
 * 1, and creates the entries before it when they are missing. Entries are reused between calls, so
 * a call has to replace the old outline and not add to it.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingConsole.h"
#include "command/CommandManager.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"

using namespace zel;

namespace {

using V = VORN::Vector3;

TEST(Preview, SegmentCreatesEveryEntryUpToItsIndex)
{
    CommandManager manager;
    // The last two arguments are the pool index 3 and the line style 2. Entries 0 to 2 are created
    // on the way and keep the default style 6.
    manager.showPreviewSegment(V(0, 0, 0), V(1, 0, 0), 3, 2);
    ASSERT_EQ(manager.previewPool.size(), 4u);
    for (const auto& entry : manager.previewPool) {
        EXPECT_EQ(entry->colourFlags, 1u);
        EXPECT_FLOAT_EQ(entry->customColour[0], 0.5f);
        EXPECT_EQ(entry->collisionEnabled, 0);
    }
    EXPECT_EQ(manager.previewPool[0]->lineStyle & 0xF, 6);
    EXPECT_EQ(manager.previewPool[3]->lineStyle & 0xF, 2);
    const auto& line = manager.previewPool[3]->outline->lines.at(0);
    EXPECT_FALSE(line.closed);
    EXPECT_EQ(line.vertices.size(), 2u);
}

TEST(Preview, EmptyPolylineLeavesOneEmptyLine)
{
    CommandManager manager;
    // With no points the entry is still shown and still holds one line, so code that reads
    // lines[0] finds it even for an empty polyline.
    manager.showPreviewPolyline({}, 2);
    const auto& entry = *manager.previewPool[2];
    EXPECT_TRUE(entry.displayFlags & BaseObject::kVisible);
    ASSERT_EQ(entry.outline->lines.size(), 1u);
    EXPECT_TRUE(entry.outline->lines[0].vertices.empty());
}

TEST(Preview, PointSquaresLeaveNoStaleSquares)
{
    CommandManager manager;
    manager.showPreviewPointSquares({V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)}, V(0, 0, 1));
    EXPECT_EQ(manager.previewPool[1]->outline->lines.size(), 3u);
    // The second call has one point where the first had three; two old squares would remain if the
    // outline were not emptied first.
    manager.showPreviewPointSquares({V(5, 0, 0)}, V(0, 1, 0));
    const auto& lines = manager.previewPool[1]->outline->lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    ASSERT_EQ(lines[0].vertices.size(), 4u);
    // With the normal up the square lies flat in plan around the point.
    for (const auto& v : lines[0].vertices) {
        EXPECT_NEAR(v.y, 0.0f, 1e-6);
        // The half side is 0.015, so the corners lie at x = 4.985 or 5.015 and z = -0.015 or
        // 0.015.
        EXPECT_NEAR(std::fabs(v.x - 5.0f), 0.015f, 1e-6);
        EXPECT_NEAR(std::fabs(v.z), 0.015f, 1e-6);
    }
}

TEST(Preview, SquaresFacingZLieInTheXyPlane)
{
    CommandManager manager;
    manager.showPreviewCrossedSquares({V(1, 1, 1)}, V(0, 0, 1), 0.1f);
    const auto& lines = manager.previewPool[1]->outline->lines;
    // One point gives three lines: the closed square, then two open diagonals.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_FALSE(lines[1].closed);
    EXPECT_FALSE(lines[2].closed);
    for (const auto& v : lines[0].vertices)
        EXPECT_NEAR(v.z, 1.0f, 1e-6);
    // The first diagonal joins corners 0 and 2, and the second starts at corner 1. The comparison
    // is exact, so the diagonals must reuse the corners and not compute them afresh.
    EXPECT_EQ(lines[1].vertices[0].position(), lines[0].vertices[0].position());
    EXPECT_EQ(lines[1].vertices[1].position(), lines[0].vertices[2].position());
    EXPECT_EQ(lines[2].vertices[0].position(), lines[0].vertices[1].position());
}

}  // namespace
