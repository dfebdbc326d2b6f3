// Bar ends at panel edges: the anchorage table (against GB 50010's lab = a fy / ft d with the
// seismic factors), joints between panels, supports and the rules of the slab types.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

TEST(BarEndTreatment, AnchorageTableAgainstTheCodeFormula)
{
    // Design strengths: fy of HPB300, HRB335, HRB400, HRB500; ft of C20 .. C60; the shape
    // factor 0.16 for plain bars, 0.14 for ribbed ones.
    const double fy[4] = {270, 300, 360, 435};
    const double ft[9] = {1.10, 1.27, 1.43, 1.57, 1.71, 1.80, 1.89, 1.96, 2.04};
    const double alpha[4] = {0.16, 0.14, 0.14, 0.14};
    const double zeta[3] = {1.15, 1.05, 1.00};
    for (int steel = 0; steel < 4; ++steel)
        for (int concrete = 0; concrete < 9; ++concrete) {
            const double lab = alpha[steel] * fy[steel] / ft[concrete];
            SCOPED_TRACE(std::to_string(steel) + "/" + std::to_string(concrete));
            EXPECT_NEAR(anchorageFactor(steel, concrete, false, 0), lab, 1.0 + 1e-9);
            for (int cls = 0; cls < 3; ++cls)
                EXPECT_NEAR(anchorageFactor(steel, concrete, true, cls), lab * zeta[cls], 1.0 + 1e-9);
        }
    EXPECT_EQ(anchorageFactor(2, 2, false, 0), 35.0f);
    EXPECT_EQ(anchorageFactor(4, 2, false, 0), 0.0f);
}

namespace {

struct TwoPanels {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    explicit TwoPanels(const plateSetting& s, float joint = 0.02f)
    {
        floor->addChild(region);
        region->setOwnSetting(s);
        auto d = std::make_shared<plateSplitData>();
        const float length = 2.4f + joint + 2.4f;
        d->extentX = length;
        d->extentZ = 2.0f;
        d->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, 2), Vector3(0, 0, 2)};
        PanelGroup a;
        a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = joint;
        PanelGroup b = a;
        b.joint = 0;
        d->panelGroups = {a, b};
        EXPECT_TRUE(region->layoutPanels(d, false));
    }
    subPlate& first() { return *region->panels().at(0); }
};

plateSetting laterPour()
{
    plateSetting s;
    s.minPanelWidthLaterPour = 0.3f;
    s.sizeSnapHalf = false;
    return s;
}

}  // namespace

TEST(BarEndTreatment, JointToTheNextPanel)
{
    TwoPanels r(laterPour());
    ASSERT_EQ(r.region->panels().size(), 2u);
    const EdgeNeighbourInfo n = r.first().findNeighbourAcrossEdge(Vector3(2.4f, 0, 1), Vector3::UNIT_X);
    EXPECT_EQ(n.situation, 4);
    EXPECT_NEAR(n.distance, 0.02f, 1e-4f);
    EXPECT_EQ(n.side, 1);
    // HRB400, C30, not seismic, 8 mm bars: 35 x 0.008 = 0.28 > 0.02: the bar reaches across.
    const BarEndTreatment t = r.first().queryEdgeEndTreatment(Vector3(2.4f, 0, 1), Vector3::UNIT_X);
    EXPECT_EQ(t.type, 4);
    EXPECT_NEAR(t.shift, 0.02f, 1e-4f);

    plateSetting pour = laterPour();
    pour.extendLengthByPourWidth = true;
    TwoPanels p(pour);
    EXPECT_NEAR(p.first().queryEdgeEndTreatment(Vector3(2.4f, 0, 1), Vector3::UNIT_X).shift, 0.01f, 1e-4f);

    // A wide joint: the bar ends halfway beyond its anchorage.
    TwoPanels wide(laterPour(), 0.5f);
    const BarEndTreatment w = wide.first().queryEdgeEndTreatment(Vector3(2.4f, 0, 1), Vector3::UNIT_X);
    EXPECT_NEAR(w.shift, std::round(((0.5f - 0.28f) * 0.5f + 0.28f) / 0.005f) * 0.005f, 1e-4f);
}

TEST(BarEndTreatment, SupportsAndSlabTypes)
{
    TwoPanels r(laterPour());
    r.region->supportHalfWidths = {0.1f, 0.1f, 0.15f, -1.0f};
    float extra = 0;
    // The outer -X edge: the region boundary, a support of half width 0.1.
    const BarEndTreatment t = r.first().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X, &extra);
    EXPECT_EQ(t.type, 1);
    EXPECT_FLOAT_EQ(extra, 0.1f);
    EXPECT_NEAR(t.shift, 0.1f - 0.01f, 1e-4f);  // o + distance - g, on the 5 mm grid
    // No support on +Z: o = 0.
    const BarEndTreatment z = r.first().queryEdgeEndTreatment(Vector3(1, 0, 2), Vector3::UNIT_Z);
    EXPECT_EQ(z.type, 1);
    EXPECT_NEAR(z.shift, std::round(-0.01f / 0.005f) * 0.005f, 1e-4f);

    plateSetting pk3 = laterPour();
    pk3.slabType = 1;
    TwoPanels p(pk3);
    const BarEndTreatment cross = p.first().queryEdgeEndTreatment(Vector3(1, 0, 2), Vector3::UNIT_Z);
    EXPECT_EQ(cross.type, 256);
    EXPECT_FLOAT_EQ(cross.shift, -0.005f);

    plateSetting only = laterPour();
    only.extendOnlyToPrestressed = true;
    TwoPanels o(only);
    const BarEndTreatment stop = o.first().queryEdgeEndTreatment(Vector3(0, 0, 1), Vector3::NEGATIVE_UNIT_X);
    EXPECT_EQ(stop.type, 256);
    EXPECT_NEAR(stop.shift, -0.015f, 1e-4f);

    auto loose = makeObject<subPlate>();  // no region: nothing
    EXPECT_EQ(loose->queryEdgeEndTreatment(Vector3(0, 0, 0), Vector3::UNIT_X).type, 0);
}
