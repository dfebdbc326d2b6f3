// The region bars: point pairs of the region's recognition record laid as bars in the panels they
// cross, in the panel frame, with the custom stiffener radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace {

using VORN::Vector3;
using namespace zel;

// A 3 x 1.2 panel from the origin of its frame, its own settings, in a region with a record.
struct RegionPanel {
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<Plate> plate;
    std::shared_ptr<SearchResult> record;

    explicit RegionPanel(bool autoExtend = false, Vector3 panelPosition = Vector3(0, 0, 0))
    {
        panel = makeObject<subPlate>();
        plateSetting s;
        s.customStiffenerAutoExtend = autoExtend;
        s.customStiffenerRadius = 0.006f;
        panel->ownSetting = std::make_shared<plateSetting>(s);
        panel->baseOutline.clear();
        SingleLine boundary;
        for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 1.2f), Vector3(0, 0, 1.2f)}) {
            SingleLine::Vertex v(p, 0);
            v.edgeFlags = 1;
            boundary.vertices.push_back(v);
        }
        boundary.closed = true;
        panel->baseOutline.lines.push_back(boundary);
        std::fill(panel->steps.bytes(), panel->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
        plate = makeObject<Plate>();
        plate->addChild(panel);
        panel->setPositionPlain(panelPosition);
        record = std::make_shared<SearchResult>(4);
        plate->searchResult = record;
    }

    std::vector<std::shared_ptr<RebarData>> run(const std::vector<Vector3>& points)
    {
        record->regionBarPoints.clear();
        for (const Vector3& p : points)
            record->regionBarPoints.push_back(p);
        panel->steps.regionBarsDirty = 1;
        panel->layoutRegionBars();
        return panel->regionBars ? panel->regionBars->copyRebarList(true)
                                 : std::vector<std::shared_ptr<RebarData>>{};
    }
};

void expectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct LineCase {
    const char* name;
    std::vector<Vector3> points;  // region frame
    Vector3 panelPosition;
    size_t bars;
    Vector3 offset, first, last;  // of the first bar
    bool alongZ;
};

TEST(PanelRegionBars, LaysEachCrossingPairInThePanelFrame)
{
    const std::vector<LineCase> cases = {
        {"along X inside", {Vector3(0.5f, 0.3f, 0.4f), Vector3(2.5f, 0.3f, 0.4f)}, Vector3(0, 0, 0), 1,
         Vector3(0, 0, 0.4f), Vector3(0.5f, 0, 0), Vector3(2.5f, 0, 0), false},
        {"along Z reversed", {Vector3(1, 0, 1.1f), Vector3(1, 0, 0.1f)}, Vector3(0, 0, 0), 1, Vector3(1, 0, 0),
         Vector3(0, 0, 1.1f), Vector3(0, 0, 0.1f), true},
        // Equal extents in X and Z count as along X.
        {"diagonal", {Vector3(0.5f, 0, 0.25f), Vector3(1.25f, 0, 1)}, Vector3(0, 0, 0), 1, Vector3(0, 0, 0.25f),
         Vector3(0.5f, 0, 0), Vector3(1.25f, 0, 0.75f), false},
        // The region frame is moved into the panel frame.
        {"panel moved in its region", {Vector3(2, 0, 0.5f), Vector3(4, 0, 0.5f)}, Vector3(1, 0, 0), 1,
         Vector3(0, 0, 0.5f), Vector3(1, 0, 0), Vector3(3, 0, 0), false},
        {"wholly outside", {Vector3(4, 0, 0.5f), Vector3(6, 0, 0.5f)}, Vector3(0, 0, 0), 0, {}, {}, {}, false},
        // A point left without partner is ignored.
        {"odd count", {Vector3(0.5f, 0, 0.4f), Vector3(2.5f, 0, 0.4f), Vector3(1, 0, 0.1f), Vector3(1, 0, 1.1f),
                       Vector3(2, 0, 0.5f)},
         Vector3(0, 0, 0), 2, Vector3(0, 0, 0.4f), Vector3(0.5f, 0, 0), Vector3(2.5f, 0, 0), false},
        {"single point", {Vector3(1, 0, 1)}, Vector3(0, 0, 0), 0, {}, {}, {}, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPanel r(false, c.panelPosition);
        const auto bars = r.run(c.points);
        EXPECT_EQ(r.panel->steps.regionBarsDirty, 0);
        ASSERT_NE(r.panel->regionBars, nullptr);
        ASSERT_EQ(bars.size(), c.bars);
        if (bars.empty())
            continue;
        const RebarData& bar = *bars.front();
        EXPECT_FLOAT_EQ(bar.radius, 0.006f);
        expectNear(bar.offset, c.offset);
        ASSERT_EQ(bar.shape.lines.size(), 1u);
        ASSERT_EQ(bar.shape.lines[0].vertices.size(), 2u);
        expectNear(bar.shape.lines[0].vertices.front().position(), c.first);
        expectNear(bar.shape.lines[0].vertices.back().position(), c.last);
        // The axis runs across the whole panel along the bar's direction.
        ASSERT_TRUE(bar.axisSet);
        const float axisLength = c.alongZ ? std::fabs(bar.axisEnd.z - bar.axisStart.z)
                                          : std::fabs(bar.axisEnd.x - bar.axisStart.x);
        EXPECT_NEAR(axisLength, c.alongZ ? 1.2f : 3.0f, 1e-4f);
    }
}

TEST(PanelRegionBars, TurnedPanelTakesTheLinesIntoItsFrame)
{
    // The panel turned a quarter turn about the vertical: region (X, Z) is panel (-Z, X).
    RegionPanel r;
    r.panel->setOrientation(VORN::Quaternion(VORN::Radian(float(M_PI / 2)), Vector3::UNIT_Y), false);
    const auto bars = r.run({Vector3(0.4f, 0, -0.5f), Vector3(0.4f, 0, -2.5f)});
    ASSERT_EQ(bars.size(), 1u);
    const RebarData& bar = *bars.front();
    expectNear(bar.offset, Vector3(0, 0, 0.4f));
    ASSERT_EQ(bar.shape.lines.size(), 1u);
    expectNear(bar.shape.lines[0].vertices.front().position(), Vector3(0.5f, 0, 0));
    expectNear(bar.shape.lines[0].vertices.back().position(), Vector3(2.5f, 0, 0));
}

TEST(PanelRegionBars, AutoExtendFitsTheBarToTheOutline)
{
    RegionPanel r(true);
    const auto bars = r.run({Vector3(0.5f, 0, 0.4f), Vector3(2.5f, 0, 0.4f)});
    ASSERT_EQ(bars.size(), 1u);
    const RebarData& bar = *bars.front();
    ASSERT_FALSE(bar.shape.lines.empty());
    // Fitted from edge to edge rather than kept at the drawn ends.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& line : bar.shape.lines)
        for (const auto& v : line.vertices)
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    EXPECT_LT(minX, 0.5f);
    EXPECT_GT(maxX, 2.5f);
    EXPECT_NEAR(bar.offset.z, 0.4f, 1e-4f);
}

TEST(PanelRegionBars, RerunReplacesTheBarsAndCleanFlagLeavesThem)
{
    RegionPanel r;
    ASSERT_EQ(r.run({Vector3(0.5f, 0, 0.4f), Vector3(2.5f, 0, 0.4f), Vector3(1, 0, 0.1f), Vector3(1, 0, 1.1f)}).size(),
              2u);
    // Without the flag nothing changes.
    r.record->regionBarPoints.clear();
    r.panel->layoutRegionBars();
    EXPECT_EQ(r.panel->regionBars->copyRebarList(true).size(), 2u);
    // With the flag the group is rebuilt from the record.
    EXPECT_EQ(r.run({Vector3(0.5f, 0, 0.4f), Vector3(2.5f, 0, 0.4f)}).size(), 1u);
    // An emptied record leaves an empty group.
    EXPECT_TRUE(r.run({}).empty());
    EXPECT_EQ(r.panel->steps.regionBarsDirty, 0);
}

TEST(PanelRegionBars, NoRegionOrNoRecordLaysNothing)
{
    // No owner.
    auto lone = makeObject<subPlate>();
    std::fill(lone->steps.bytes(), lone->steps.bytes() + RegenerationFlags::kCount, uint8_t(0));
    lone->steps.regionBarsDirty = 1;
    lone->layoutRegionBars();
    EXPECT_EQ(lone->steps.regionBarsDirty, 0);
    EXPECT_EQ(lone->regionBars, nullptr);

    // A region without a record: an earlier group is emptied.
    RegionPanel r;
    ASSERT_EQ(r.run({Vector3(0.5f, 0, 0.4f), Vector3(2.5f, 0, 0.4f)}).size(), 1u);
    r.plate->searchResult.reset();
    r.panel->steps.regionBarsDirty = 1;
    r.panel->layoutRegionBars();
    ASSERT_NE(r.panel->regionBars, nullptr);
    EXPECT_TRUE(r.panel->regionBars->copyRebarList(true).empty());
}

}  // namespace
