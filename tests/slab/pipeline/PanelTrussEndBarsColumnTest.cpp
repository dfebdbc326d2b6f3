// A column recognised ahead of a truss end suppresses the end bars of that end.
#include <gtest/gtest.h>

#include "PipelineFixtures.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/plateSplitData.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// A region on a floor with one 2.4 x 2 panel, its recognition record covering it, a beam beside
// it and (optionally) a square column linked to that beam at `column` (region frame).
struct Floor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::shared_ptr<SearchResult> record;
    Floor(const plateSetting& s, const Vector2* column)
    {
        floor->search = std::make_shared<BPCSearch>();
        floor->addChild(region);
        region->setOwnSetting(s);
        auto d = std::make_shared<plateSplitData>();
        d->extentX = 2.4f;
        d->extentZ = 2.0f;
        d->localOutline = {Vector3(0, 0, 0), Vector3(2.4f, 0, 0), Vector3(2.4f, 0, 2), Vector3(0, 0, 2)};
        PanelGroup a;
        a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = 0;
        d->panelGroups = {a};
        EXPECT_TRUE(region->layoutPanels(d, false));
        record = floor->search->createResult(5);
        for (const Vector3& p : d->localOutline)
            record->recognisedOutline.push_back(p);
        region->linkReference(record);
        if (!column)
            return;
        auto beam = floor->search->createResult(3);
        for (const Vector3& p : {Vector3(-2.7f, 0, -2.15f), Vector3(0.3f, 0, -2.15f), Vector3(0.3f, 0, -1.85f),
                                 Vector3(-2.7f, 0, -1.85f)})
            beam->recognisedOutline.push_back(p);
        record->addLink(beam);
        auto c = floor->search->createResult(1);
        for (auto [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            c->recognisedOutline.push_back(Vector3(column->x + 0.2f * float(u), 0, column->y + 0.2f * float(v)));
        beam->addLink(c);
    }
    subPlate& panel() { return *region->panels().at(0); }
};

}  // namespace

TEST(PanelTrussEndBars, ColumnAheadSuppressesThatEnd)
{
    plateSetting s;
    s.trussEnhanceType = 1;
    s.trussBottomExtension = true;
    s.minPanelWidthLaterPour = 0.3f;
    s.sizeSnapHalf = false;
    // Lines per end without a column, then with one ahead of the panel's start end.
    size_t free = 0;
    for (const bool withColumn : {false, true}) {
        SCOPED_TRACE(withColumn ? "column" : "no column");
        Floor probe(s, nullptr);
        subPlate& p = probe.panel();
        // Where the start end of a truss along the panel's X axis points in the region frame.
        const VORN::Matrix4 M = probe.region->getLocalMatrix() * p.getLocalMatrix();
        Vector3 mid(0, 0, 0), extent;
        {
            Vector3 max, min;
            p.activeOutline().getBounds(max, min);
            mid = (max + min) * 0.5f;
            extent = max - min;
        }
        Vector3 start = M.transformAffine(Vector3(mid.x - extent.x / 2 - 1.0f, 0, mid.z));
        const Vector2 column(start.x, start.z);
        Floor f(s, withColumn ? &column : nullptr);
        subPlate& panel = f.panel();
        pipeline::trussX(pipeline::group(panel, panel.trusses), mid.x - extent.x / 2 + 0.2f, mid.z,
                         extent.x - 0.4f);
        panel.layoutTrussEndBars();
        std::vector<std::shared_ptr<RebarData>> bars;
        for (const auto& bar : panel.trusses->rebars)
            if (bar->kindFlag == RebarKind::Plain)
                bars.push_back(bar);
        ASSERT_EQ(bars.size(), 1u);
        if (!withColumn) {
            free = bars[0]->shape.lines.size();
            continue;
        }
        // The start end lost its two lines; what the end end had stays.
        EXPECT_EQ(bars[0]->shape.lines.size() + 2, free);
        for (const auto& line : bars[0]->shape.lines)
            EXPECT_GT(line.vertices[0].x, mid.x);
    }
    EXPECT_EQ(free, 4u);  // a lone panel rests on supports at both ends
}
