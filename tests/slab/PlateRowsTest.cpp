// Support widths found around a slab region, the alternating bar shift sides of its panel rows
// and the panel positions its layout dimensions measure.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

void setCornerRectangle(SearchResult& r, float x0, float z0, float x1, float z1)
{
    r.recognisedOutline.clear();
    for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        r.recognisedOutline.push_back(p);
}

// A region with its own panels, each a plan rectangle (x0, z0, x1, z1) placed by its position.
struct RowsRegion {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    RowsRegion() { floor->addChild(plate); }
    subPlate& addPanel(float x0, float z0, float x1, float z1)
    {
        auto p = makeObject<subPlate>();
        plate->addChild(p);
        SingleLine loop;
        loop.closed = true;
        for (const Vector3& v : {Vector3(0, 0, 0), Vector3(x1 - x0, 0, 0), Vector3(x1 - x0, 0, z1 - z0),
                                 Vector3(0, 0, z1 - z0)}) {
            SingleLine::Vertex w;
            w.x = v.x, w.y = v.y, w.z = v.z;
            loop.vertices.push_back(w);
        }
        p->baseOutline.lines.push_back(loop);
        p->setPosition(Vector3(x0, 0, z0), false, false);
        return *p;
    }
};

}  // namespace

TEST(PlateRows, ShiftSidesAlternateAlongRowsAndBetweenThem)
{
    RowsRegion r;
    // Added out of order: the rows are found by the rectangles, not by the child order.
    subPlate& b2 = r.addPanel(2.5f, 3.1f, 4.9f, 6.0f);
    subPlate& a1 = r.addPanel(0, 0, 2.4f, 3.0f);
    subPlate& a3 = r.addPanel(5.0f, 0, 7.4f, 3.0f);
    subPlate& b1 = r.addPanel(0, 3.1f, 2.4f, 6.0f);
    subPlate& a2 = r.addPanel(2.5f, 0, 4.9f, 3.0f);
    for (subPlate* p : {&a1, &a2, &a3, &b1, &b2})
        p->barShiftSide = false;
    r.plate->assignBarShiftSides();
    EXPECT_TRUE(a1.barShiftSide);
    EXPECT_FALSE(a2.barShiftSide);
    EXPECT_TRUE(a3.barShiftSide);
    EXPECT_FALSE(b1.barShiftSide);
    EXPECT_TRUE(b2.barShiftSide);

    // Deleting a panel alternates the rest again.
    a2.setRemoved(true, true, false);
    EXPECT_TRUE(r.plate->onControlPointDeleted(r.plate.get(), &a2, false));
    EXPECT_TRUE(a1.barShiftSide);
    EXPECT_FALSE(a3.barShiftSide);
    EXPECT_FALSE(b1.barShiftSide);
}

TEST(PlateRows, SupportWidthsFromTheMembersAlongTheSides)
{
    RowsRegion r;
    r.plate->supportHalfWidths = {1, 1, 1, 1};
    r.plate->findSupportWidths();  // no reference
    EXPECT_EQ(r.plate->supportHalfWidths, (std::array<float, 4>{-1, -1, -1, -1}));

    r.floor->search = std::make_shared<BPCSearch>();
    auto record = r.floor->search->createResult(5);
    setCornerRectangle(*record, 0, 0, 6, 3);
    r.plate->linkReference(record);
    auto beam = r.floor->search->createResult(3);  // a 0.3 beam just beyond -X (rays along the sides graze no member)
    setCornerRectangle(*beam, -0.35f, -0.5f, -0.05f, 3.5f);
    auto wall = r.floor->search->createResult(2);  // a 0.2 wall beyond -Z
    setCornerRectangle(*wall, -0.5f, -0.25f, 6.5f, -0.05f);
    auto column = r.floor->search->createResult(1);  // a 0.5 column beyond +X, clear of the region
    setCornerRectangle(*column, 6.5f, -1, 7.0f, 4);
    for (const auto& member : {beam, wall, column})
        record->addLink(member);
    r.plate->findSupportWidths();
    EXPECT_NEAR(r.plate->supportHalfWidths[0], 0.15f, 1e-4f);
    EXPECT_NEAR(r.plate->supportHalfWidths[1], 0.25f, 1e-4f);
    EXPECT_NEAR(r.plate->supportHalfWidths[2], 0.10f, 1e-4f);
    EXPECT_EQ(r.plate->supportHalfWidths[3], 0.0f);  // nothing beyond +Z
}

TEST(PlateRows, SplitPositionsAndLayoutDimensions)
{
    RowsRegion r;
    plateSetting s;
    r.plate->setOwnSetting(s);
    r.addPanel(0, 0, 2.4f, 3.0f);
    r.addPanel(2.5f, 0.2f, 4.9f, 2.8f);
    std::vector<Vector3> along, across;
    EXPECT_TRUE(r.plate->splitPositions(along, across, false));
    ASSERT_EQ(along.size(), 4u);
    const float xs[] = {0, 2.4f, 2.5f, 4.9f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(along[k].x, xs[k], 1e-5f);
        EXPECT_NEAR(along[k].z, 0.2f, 1e-5f);  // the largest panel bottom
    }
    ASSERT_EQ(across.size(), 4u);
    EXPECT_NEAR(across[1].z - across[0].z, 3.0f, 1e-5f);
    EXPECT_NEAR(across[2].x, 4.9f, 1e-5f);
    along.clear(), across.clear();
    r.plate->splitPositions(along, across, true);
    EXPECT_NEAR(along[0].z, 2.8f, 1e-5f);  // the smallest panel top

    r.plate->splitDisplayDirty = 1;
    r.plate->updatePanelDimensions();
    EXPECT_EQ(r.plate->splitDisplayDirty, 0);
    ASSERT_NE(r.plate->panelDimensions, nullptr);
    const auto items = r.plate->panelDimensions->items();
    ASSERT_EQ(items.size(), 5u);  // panel, joint, panel along; one across each panel
    const float lengths[] = {2.4f, 0.1f, 2.4f, 3.0f, 2.6f};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(items[k]->length(), lengths[k], 1e-4f);
        EXPECT_NEAR(items[k]->start.y, s.panelThickness + s.toppingThickness, 1e-5f);
    }
    // Clean: nothing rebuilt.
    r.plate->updatePanelDimensions();
    EXPECT_EQ(r.plate->panelDimensions->items().size(), 5u);
}
