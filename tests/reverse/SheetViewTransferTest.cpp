// The formwork plan's embedded-part marks and lifting points moved into the reinforcement plan,
// the outline copied back, and marks bound to the nearest free opening.
#include <gtest/gtest.h>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {
namespace {

SingleLine squareAt(float x, float z, float half)
{
    SingleLine l;
    for (const auto& p : {std::array<float, 2>{x - half, z - half}, {x + half, z - half}, {x + half, z + half}, {x - half, z + half}})
        l.addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
    l.closed = true;
    return l;
}

std::shared_ptr<textItem> partText(const std::string& s, float x, float z)
{
    auto t = std::make_shared<textItem>();
    t->text = s, t->x = x, t->z = z, t->width = 0.1f, t->height = 0.07f;
    return t;
}

TEST(SheetViewTransfer, MarksLiftingPointsAndOpenings)
{
    DwgDraw_SingleSubPlate sheet;
    sheet.views.resize(2);
    SheetView& F = sheet.views[0];
    SheetView& R = sheet.views[1];
    F.kind = 0, R.kind = 1;
    // The reinforcement plan lies 5 m right of the formwork plan; boxes listed out of order.
    F.trussBoxes = {{0.1f, 1.44f, 3.5f, 1.36f}, {0.1f, 0.64f, 3.5f, 0.56f}};
    R.trussBoxes = {{5.1f, 0.64f, 8.5f, 0.56f}, {5.1f, 1.44f, 8.5f, 1.36f}};
    R.outline = std::make_shared<MultiLine>();
    R.outline->addLine(squareAt(6.8f, 1.0f, 1.0f));
    R.outline->addLine(squareAt(6.0f, 1.0f, 0.1f));  // opening 1
    R.outline->addLine(squareAt(6.3f, 1.0f, 0.1f));  // opening 2
    const auto a = partText("XH", 1.0f, 1.0f);        // no leader: binds by its box
    const auto b = partText("XH", 1.1f, 1.0f);        // same opening region, takes the next one
    const auto far = partText("XH", 3.0f, 0.2f);      // too far from any opening
    F.embedMarks = {SheetMark{a.get(), {}, {}, 0}, SheetMark{b.get(), {}, {}, 0}, SheetMark{far.get(), {}, {}, 0}};
    F.liftingPoints = {{1.0f, 0.6f, 0}};
    R.liftingPoints = {{7.0f, 1.4f, 1}};
    sheet.transferFormworkView();

    EXPECT_FLOAT_EQ(F.trussBoxes[0][3], 0.56f);  // sorted by centre z within equal x
    ASSERT_TRUE(F.outline);
    EXPECT_NEAR(F.outline->lines[1].vertices[0].x, 0.9f, 1e-5);
    ASSERT_EQ(R.embedMarks.size(), 3u);
    EXPECT_NEAR(a->x, 6.0f, 1e-5);  // the shared text item moved with its copy
    EXPECT_EQ(R.embedMarks[0].openingIndex, 1);
    EXPECT_EQ(R.embedMarks[1].openingIndex, 2);
    EXPECT_EQ(R.embedMarks[2].openingIndex, 0);
    ASSERT_EQ(R.liftingPoints.size(), 2u);
    EXPECT_NEAR(R.liftingPoints[0].x, 12.0f, 1e-5);  // the plan's own points move as well
    EXPECT_NEAR(R.liftingPoints[1].x, 6.0f, 1e-5);
    EXPECT_NEAR(R.liftingPoints[1].z, 0.6f, 1e-5);
}

TEST(SheetViewTransfer, NothingWithoutMatchingBoxesOrForMarksShownTwice)
{
    DwgDraw_SingleSubPlate sheet;
    sheet.views.resize(2);
    SheetView& F = sheet.views[0];
    SheetView& R = sheet.views[1];
    F.kind = 0, R.kind = 1;
    F.trussBoxes = {{0, 1, 1, 0}, {0, 2, 1, 1.5f}, {0, 3, 1, 2.5f}};
    R.trussBoxes = {{5, 1, 6, 0}, {5, 2, 6, 1.5f}};
    const auto t = partText("M1", 0.5f, 0.5f);
    F.embedMarks = {SheetMark{t.get(), {}, {}, 0}};
    sheet.transferFormworkView();
    EXPECT_TRUE(R.embedMarks.empty());
    EXPECT_FLOAT_EQ(t->x, 0.5f);
    // Equal boxes; the reinforcement plan already shows the mark at the same place.
    R.trussBoxes.push_back({5, 3, 6, 2.5f});
    const auto shown = partText("M1", 5.5f, 0.5f);
    R.embedMarks = {SheetMark{shown.get(), {}, {}, 0}};
    F.embedMarks[0].leaders = {{{0.4f, 0.5f}, {0.2f, 0.3f}}};
    R.embedMarks[0].leaders = {{{5.4f, 0.5f}, {5.21f, 0.3f}}};
    sheet.transferFormworkView();
    EXPECT_EQ(R.embedMarks.size(), 1u);
}

}  // namespace
}  // namespace zel
