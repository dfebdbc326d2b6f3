// Bar labels of the slab reinforcement view: texts by label kind, counter and slab kind; groups
// of identical bars, one line label per bar in its band; truss names and their numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../slab/pipeline/PipelineFixtures.h"
#include "drawing/slab/SlabBarLabels.h"
#include "dxf/ExportDxfParm.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"

namespace zel {
namespace {

using VORN::Matrix4;
using VORN::Vector3;

TEST(SlabBarLabels, TextsByKindCounterAndSlabKind)
{
    struct Case {
        int kind, counter, slabKind;
        const char* text;
    };
    const Case cases[] = {
        {0, -1, 0, "2#钢筋"},     {0, 0, 0, "2a#钢筋"},       {0, 0, 1, "a#预应力筋"},
        {1, 1, 1, "b#横向分布筋"}, {1, -1, 2, "1#钢筋"},      {3, -1, 0, "4#加强筋"},
        {5, 1, 0, "4b#加强筋"},   {7, 24, 0, "4ab#加强筋"},   {4, -1, 0, "桁架加强筋"},
        {2, 0, 0, "a"},           {6, 10, 0, "4k#加强筋"}, {6, 11, 0, "4m#加强筋"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barLabelText(c.kind, c.counter, c.slabKind), c.text) << c.kind << " " << c.counter;
}

std::vector<std::string> textsOf(const std::vector<BarLabelRecord>& records, int kind)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.kind == kind)
            out.push_back(r.text);
    return out;
}

DimProcessor& framed(DimProcessor& p)
{
    p.frameExtent = {0, 1.2f, 3.0f, 0};
    p.textHeight = 0.05f;
    p.rowSpacing = {2, 2, 2, 3, 2};  // the first rows 2 text heights left, 3 above
    return p;
}

TEST(SlabBarLabels, GroupsBandsAndTrusses)
{
    plateSetting s;
    s.slabType = 0;
    s.trussSpecName = "A80";
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z : {0.1f, 0.3f, 0.5f})
        pipeline::xBar(rx, z, 0.02f, 2.98f);
    pipeline::xBar(rx, 0.7f, 0.02f, 1.5f);  // a second kind of X bar
    auto& trusses = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(trusses, 0.1f, 0.4f, 2.8f);
    pipeline::trussX(trusses, 0.1f, 0.9f, 2.8f);
    pipeline::trussX(trusses, 0.1f, 0.2f, 1.4f);  // another length: a second truss group

    const Matrix4 plan = makeViewMatrix(viewRotationForKind(1), Vector3::ZERO, {0, 0}, 0, true);
    DimProcessor p;
    std::vector<BarLabelRecord> records;
    panel->drawBarLabels(records, plan, framed(p), false, nullptr);

    EXPECT_EQ(textsOf(records, 0), (std::vector<std::string>{"2#钢筋", "2a#钢筋"}));
    EXPECT_EQ(textsOf(records, 8), (std::vector<std::string>{"A80", "A80-1"}));
    // One line label per bar and per truss bar.
    EXPECT_EQ(p.lineLabels.size(), 4u + 3u);
    // The bands: above the view at (3 + 2) text heights, left of it at (2 + 2).
    EXPECT_NEAR(p.labelLimits[0], -0.2f, 1e-6);
    EXPECT_NEAR(p.labelLimits[1], 1.2f + 0.25f, 1e-6);
    // X bars on a sheet that is not rotated go to the top band (its centre as the text point).
    for (const auto& label : p.lineLabels)
        if (label->style == 3)
            EXPECT_NEAR(label->textPosition.y, 1.45f + 0.04f, 1e-5);

    // Slab kind 1 without trusses asked for: no truss labels; the counters start at "a".
    panel->ownSetting->slabType = 1;
    DimProcessor q;
    panel->drawBarLabels(records, plan, framed(q), false, nullptr);
    EXPECT_TRUE(textsOf(records, 8).empty());
    EXPECT_EQ(textsOf(records, 0), (std::vector<std::string>{"a#预应力筋", "b#预应力筋"}));
    ExportDxfParm options;
    options.drawWalkingRebar = true;
    DimProcessor r;
    panel->drawBarLabels(records, plan, framed(r), false, &options);
    EXPECT_EQ(textsOf(records, 8), (std::vector<std::string>{"钢管桁架", "钢管桁架-1"}));
}

TEST(SlabBarLabels, SecondGroupWithoutTheFirst)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto& rz = pipeline::group(*panel, panel->rzBars);
    pipeline::bar(rz, Vector3(1, 0, 0), Vector3(0, 0, 0.02f), Vector3(0, 0, 1.18f));
    DimProcessor p;
    std::vector<BarLabelRecord> records;
    panel->drawBarLabels(records, Matrix4::IDENTITY, framed(p), false, nullptr);
    EXPECT_EQ(textsOf(records, 1), (std::vector<std::string>{"1#钢筋"}));
    EXPECT_EQ(p.lineLabels.size(), 1u);
}

}  // namespace
}  // namespace zel
