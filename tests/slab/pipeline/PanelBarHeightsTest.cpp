// Final bar heights of a slab panel: bottom-bar layers with edge bars and two diameters, rings,
// edge stiffeners, truss bars, opening, column and region bars.
#include <gtest/gtest.h>

#include "PipelineFixtures.h"
#include "rebar/BarCrossesList.h"
#include "rebar/RebarData_Ring.h"

using namespace zel;
using pipeline::Vector3;

namespace {

// Default settings: layer mode 0 (no split record to cross), cover 0.015, 8 mm bars in both
// layers, so B0 = 0.015 + 0.008 = 0.023 and B1 = 0.031; the X layer lies above B0, the Z layer
// below it.
constexpr float kB0 = 0.023f, kB1 = 0.031f;

// Keeps the region plate alive together with its panel. Heights are worked out only for a panel
// that has an owner, so a test that dropped the region would see its bars stay where they were
// laid.
struct Panel {
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<Plate> region;
};

// The panel is made first and then placed in a region. Without an argument it uses the default
// settings, from which kB0 and kB1 are derived.
Panel panelInRegion(const plateSetting& s = {})
{
    Panel p;
    p.panel = pipeline::rectangle(3.0f, 1.2f, s);
    p.region = pipeline::inRegion(p.panel);
    return p;
}

// finishBarLayout leaves the heights alone unless barHeightsDirty is set, so the flag is raised
// first. The pass must also clear it, and does so even for a panel without an owner, where no
// height changes.
void finish(subPlate& panel)
{
    panel.steps.barHeightsDirty = 1;
    panel.finishBarLayout();
    EXPECT_EQ(panel.steps.barHeightsDirty, 0);
}

// Lists the heights in the group's own order, which lets a test write its expected values in the
// order it laid the bars.
std::vector<float> heights(const RebarBatch* g)
{
    std::vector<float> out;
    for (const auto& bar : pipeline::live(g))
        out.push_back(bar->offset.y);
    return out;
}

// The size check guards the indexing below. A failed ASSERT leaves only this helper, so the
// calling test carries on.
void expectHeights(const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << "bar " << i;
}

// A Z bottom bar across the panel at x.
std::shared_ptr<RebarData> zBar(RebarBatch& g, float x, float radius = 0.004f)
{
    return pipeline::bar(g, Vector3(x, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1.2f), radius);
}

}  // namespace

TEST(PanelBarHeights, LayerReferenceOfTheDefaultPanel)
{
    auto p = panelInRegion();
    pipeline::xBar(pipeline::group(*p.panel, p.panel->rxBars), 0.6f, 0.0f, 3.0f);
    zBar(pipeline::group(*p.panel, p.panel->rzBars), 1.5f);
    // The first value is the plane between the two layers. With a radius of 0.004, X bars
    // therefore have their axis at 0.027 and Z bars at 0.019.
    const auto B = p.panel->layerReferenceHeights();
    EXPECT_NEAR(B.first, kB0, 1e-6f);
    EXPECT_NEAR(B.second, kB1, 1e-6f);
}

TEST(PanelBarHeights, EdgeBarsOfTheZLayer)
{
    // Edge bars 12 mm: edge height B0 - 0.006; the others B0 - 0.004.
    const float edge = kB0 - 0.006f, inner = kB0 - 0.004f;
    struct Case {
        const char* name;
        int extendType;
        int bars;
        std::vector<float> expected;
    };
    // The first and last bars count as edge bars, and a single bar is both. Extend types 0 and 1
    // keep the edge bars; type 2 turns them off and every bar gets the inner height.
    const Case cases[] = {
        {"one bar", 0, 1, {edge}},
        {"two bars", 0, 2, {edge, edge}},
        {"three bars", 1, 3, {edge, inner, edge}},
        {"four bars", 0, 4, {edge, inner, inner, edge}},
        {"no edge bars", 2, 3, {inner, inner, inner}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plateSetting s;
        s.edgeBarAsBottomBar = false;
        // Differs from the 8 mm of the other bars on purpose: with equal diameters the edge and
        // inner heights would be the same and the table could not tell them apart.
        s.edgeBarDiameter = 0.012f;
        s.edgeBarExtendType = c.extendType;
        auto p = panelInRegion(s);
        auto& z = pipeline::group(*p.panel, p.panel->rzBars);
        // All bars are laid with the default radius of 0.004, edge bars included, so the lower
        // edge height must come from the setting and not from the bar itself.
        for (int i = 0; i < c.bars; ++i)
            zBar(z, 0.2f + 0.5f * float(i));
        finish(*p.panel);
        expectHeights(heights(p.panel->rzBars), c.expected);
        // The panel's own queries agree.
        const auto HZ = p.panel->barGroupZLayerHeights(p.panel->layerReferenceHeights().first);
        // Entry 0 is the edge height and entry 2 the inner one. Both are reported in every case,
        // even where the extend type leaves no edge bar to use the first.
        EXPECT_NEAR(HZ[0], edge, 1e-6f);
        EXPECT_NEAR(HZ[2], inner, 1e-6f);
    }
}

TEST(PanelBarHeights, TwoDiametersAlternate)
{
    // X pair (0.008, 0.012): 8 mm bars at B0 + 0.004, 12 mm bars at B0 + 0.006; companions alike.
    plateSetting s;
    s.bottomBarDiameterX2 = 0.012f;
    auto p = panelInRegion(s);
    auto& x = pipeline::group(*p.panel, p.panel->rxBars);
    auto& xc = pipeline::group(*p.panel, p.panel->rxcBars);
    for (int i = 0; i < 5; ++i) {
        // Even bars take the first diameter and odd ones the second, the same alternation the
        // height pass is expected to follow.
        const float r = i % 2 ? 0.006f : 0.004f;
        pipeline::xBar(x, 0.1f + 0.2f * float(i), 0.0f, 3.0f, r);
        pipeline::xBar(xc, 0.1f + 0.2f * float(i), 0.0f, 3.0f, r);
    }
    zBar(pipeline::group(*p.panel, p.panel->rzBars), 1.5f);
    finish(*p.panel);
    // 0.027 and 0.029: both sizes rest on B0, so the thicker bar has the higher axis.
    const float small = kB0 + 0.004f, large = kB0 + 0.006f;
    expectHeights(heights(p.panel->rxBars), {small, large, small, large, small});
    expectHeights(heights(p.panel->rxcBars), {small, large, small, large, small});

    // Equal diameters: every bar at the first diameter's height.
    auto q = panelInRegion();
    auto& y = pipeline::group(*q.panel, q.panel->rxBars);
    for (int i = 0; i < 3; ++i)
        pipeline::xBar(y, 0.1f + 0.2f * float(i), 0.0f, 3.0f);
    zBar(pipeline::group(*q.panel, q.panel->rzBars), 1.5f);
    finish(*q.panel);
    expectHeights(heights(q.panel->rxBars), {small, small, small});
}

TEST(PanelBarHeights, RingsStiffenersTrussesAndAdditionalBars)
{
    auto p = panelInRegion();
    subPlate& panel = *p.panel;
    pipeline::xBar(pipeline::group(panel, panel.rxBars), 0.6f, 0.0f, 3.0f);
    auto& z = pipeline::group(panel, panel.rzBars);
    zBar(z, 1.0f);
    // Rings of both groups: the Z layer's f - e/2 - radius = (B0 - 0.004) - 0.004 - 0.005.
    auto& lifting = pipeline::group(panel, panel.liftingBars);
    auto& extra = pipeline::group(panel, panel.liftPointBars);
    // Both groups get the same ring, so one expected height serves for both: 0.023 - 0.004 - 0.004
    // - 0.005 = 0.010. The starting height of 0.5 is far off, which shows that the pass set it.
    for (RebarBatch* g : {&lifting, &extra}) {
        auto ring = g->addRebar(RebarKind::Ring);
        ring->assignRadius(0.005f);
        ring->assignOffset(Vector3(1.0f, 0.5f, 0.3f));
    }
    // Edge stiffeners: one crossing the Z bar, one beside it.
    auto& stiffeners = pipeline::group(panel, panel.edgeStiffenerBars);
    // Spans x from 0.5 to 1.5 and so meets the Z bar at x = 1.0; it has to lie above that layer,
    // at 0.031 + 0.004 = 0.035. The next one starts at 1.5, misses the bar and goes down to 0.019.
    auto crossing = pipeline::xBar(stiffeners, 0.1f, 0.5f, 1.5f);
    auto apart = pipeline::xBar(stiffeners, 0.1f, 1.5f, 2.5f);
    // Opening bars (stiffener diameter 0.012, s = 0.006): Z bars below B0, X bars above.
    auto cz = zBar(pipeline::group(panel, panel.czBars), 0.4f);
    auto cx = pipeline::xBar(pipeline::group(panel, panel.cxBars), 0.4f, 0.2f, 0.8f);
    // Column bars and region bars by direction.
    auto& cc = pipeline::group(panel, panel.ccBars);
    auto ccX = pipeline::xBar(cc, 1.0f, 0.1f, 0.6f);
    auto ccZ = zBar(cc, 2.9f);
    // Like the column group, this one mixes directions, so the height must be chosen bar by bar:
    // 0.027 along X and 0.019 along Z.
    auto& region = pipeline::group(panel, panel.regionBars);
    auto regionX = pipeline::xBar(region, 1.1f, 1.0f, 2.0f);
    auto regionZ = zBar(region, 2.8f);
    // Starts at a height of 0.2, well outside the tolerance within which a truss is left alone.
    auto truss = pipeline::trussX(pipeline::group(panel, panel.trusses), 0.1f, 0.6f, 2.8f, 0.2f);

    finish(panel);
    struct Expect {
        const char* name;
        float got, expected;
    };
    // The heights are copied when the table is built, so it has to come after finish().
    const Expect table[] = {
        {"ring", lifting.rebars[0]->offset.y, kB0 - 0.004f - 0.004f - 0.005f},
        {"extra ring", extra.rebars[0]->offset.y, kB0 - 0.004f - 0.004f - 0.005f},
        {"stiffener crossing the reference layer", crossing->offset.y, kB1 + 0.004f},
        {"stiffener apart", apart->offset.y, kB0 - 0.004f},
        {"truss", truss->getPosition().y, kB0 + 0.004f},
        {"opening bar along Z", cz->offset.y, kB0 - 0.004f},
        {"opening bar along X", cx->offset.y, kB0 + 0.004f},
        {"column bar along X", ccX->offset.y, kB0 + 0.004f},
        {"column bar along Z", ccZ->offset.y, kB0 - 0.004f},
        {"region bar along X", regionX->offset.y, kB0 + 0.004f},
        {"region bar along Z", regionZ->offset.y, kB0 - 0.004f},
    };
    for (const auto& e : table)
        EXPECT_NEAR(e.got, e.expected, 1e-6f) << e.name;
    // X and Z of every offset stay.
    EXPECT_FLOAT_EQ(lifting.rebars[0]->offset.x, 1.0f);
    EXPECT_FLOAT_EQ(lifting.rebars[0]->offset.z, 0.3f);
    EXPECT_FLOAT_EQ(truss->getPosition().x, 0.1f);
    EXPECT_FLOAT_EQ(truss->getPosition().z, 0.6f);
    // The panel's own query must give the height the pass has applied; if the two drifted apart,
    // other users of trussHeight would disagree with the laid truss.
    EXPECT_NEAR(truss->getPosition().y, panel.trussHeight(panel.layerReferenceHeights()), 1e-6f);
}

TEST(PanelBarHeights, TrussWithinTheToleranceStays)
{
    // The limit lies between 0.0004 and 0.001 and works in both directions. A truss at 0.0274
    // stays there, one at 0.028 comes down to 0.027 and one at 0.025 goes up to it.
    for (const auto& [delta, moves] : std::vector<std::pair<float, bool>>{{0.0004f, false}, {-0.0004f, false},
                                                                          {0.001f, true}, {-0.002f, true}}) {
        SCOPED_TRACE(delta);
        auto p = panelInRegion();
        pipeline::xBar(pipeline::group(*p.panel, p.panel->rxBars), 0.3f, 0.0f, 3.0f);
        zBar(pipeline::group(*p.panel, p.panel->rzBars), 1.5f);
        const float target = kB0 + 0.004f;
        auto truss = pipeline::trussX(pipeline::group(*p.panel, p.panel->trusses), 0.1f, 0.6f, 2.8f, target + delta);
        finish(*p.panel);
        // The comparison tolerance of 1e-6 is far below the smallest delta, so a truss that stayed
        // cannot be mistaken for one that moved.
        EXPECT_NEAR(truss->getPosition().y, moves ? target : target + delta, 1e-6f);
    }
}

TEST(PanelBarHeights, PanelWithoutOwnerKeepsItsHeights)
{
    // Not placed in a region, so the panel has no owner.
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto bar = pipeline::xBar(pipeline::group(*panel, panel->rxBars), 0.6f, 0.0f, 3.0f);
    bar->assignOffset(VORN::Vector3(bar->offset.x, 0.5f, bar->offset.z));
    finish(*panel);
    EXPECT_FLOAT_EQ(bar->offset.y, 0.5f);
    // A clear flag does nothing.
    auto p = panelInRegion();
    auto other = pipeline::xBar(pipeline::group(*p.panel, p.panel->rxBars), 0.6f, 0.0f, 3.0f);
    other->assignOffset(VORN::Vector3(other->offset.x, 0.5f, other->offset.z));
    // Called directly, because finish() would raise the flag that has to stay clear here.
    p.panel->finishBarLayout();
    EXPECT_FLOAT_EQ(other->offset.y, 0.5f);
}

TEST(PanelBarHeights, BarCrossesListTouchesAndMisses)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto& g = pipeline::group(*panel, panel->rxBars);
    // Runs along Z at x = 1, from z = 0 to z = 1; the cases below are placed around it.
    auto a = pipeline::bar(g, Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1));
    struct Case {
        const char* name;
        Vector3 offset, start, end;
        bool crosses;
    };
    // Start and end are relative to the offset. The first bar passes through (1, 0.5). The second
    // stops exactly at x = 1, and touching counts as crossing. The third ends 0.1 short, and the
    // last runs at z = 1.5, past the end of the bar.
    const Case cases[] = {
        {"crossing", Vector3(0, 0, 0.5f), Vector3(0, 0, 0), Vector3(2, 0, 0), true},
        {"touching at its end", Vector3(0, 0, 0.5f), Vector3(0, 0, 0), Vector3(1, 0, 0), true},
        {"short of it", Vector3(0, 0, 0.5f), Vector3(0, 0, 0), Vector3(0.9f, 0, 0), false},
        {"beyond its end", Vector3(0, 0, 1.5f), Vector3(0, 0, 0), Vector3(2, 0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar is built on its own and not added to the group, since barCrossesList compares it
        // only with the list it is given.
        auto b = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
        SingleLine line;
        line.vertices.emplace_back(c.start);
        line.vertices.emplace_back(c.end);
        b->editShape().lines = {line};
        b->assignOffset(c.offset);
        EXPECT_EQ(barCrossesList(*b, {a}), c.crosses);
    }
    // With nothing in the list there is nothing to cross, so the answer is false.
    EXPECT_FALSE(barCrossesList(*a, {}));
}
