// Reinforcing bars at the ends of truss bars: plain bars of the truss group that continue the two
// bottom chords into supported edges.
#include <gtest/gtest.h>

#include "PipelineFixtures.h"

using namespace zel;
using pipeline::Vector3;

namespace {

plateSetting enhanced()
{
    plateSetting s;
    s.trussEnhanceType = 1;
    s.trussBottomExtension = true;
    return s;
}

std::vector<std::shared_ptr<RebarData>> endBars(const subPlate& panel)
{
    std::vector<std::shared_ptr<RebarData>> out;
    for (const auto& bar : panel.trusses->rebars)
        if (bar->kindFlag == RebarKind::Plain)
            out.push_back(bar);
    return out;
}

// A 3.0 x 1.2 panel (edge type words per side: -Z, +X, +Z, -X edges end at vertices 1, 2, 3, 0)
// with a truss along X from 0.2 to 2.8 at z 0.6.
struct Fixture {
    std::shared_ptr<subPlate> panel;
    std::shared_ptr<Plate> region;
    std::shared_ptr<walkingReinforcement> truss;
};

Fixture make(const plateSetting& s, int32_t endEdge = 1, int32_t startEdge = 1)
{
    Fixture f;
    f.panel = pipeline::rectangle(3.0f, 1.2f, s);
    f.region = pipeline::inRegion(f.panel);
    auto& v = f.panel->baseOutline.lines[0].vertices;
    v[2].edgeFlags = endEdge;    // the +X edge (vertex 1 to 2)
    v[0].edgeFlags = startEdge;  // the -X edge (vertex 3 to 0, closing)
    f.truss = pipeline::trussX(pipeline::group(*f.panel, f.panel->trusses), 0.2f, 0.6f, 2.6f);
    return f;
}

}  // namespace

TEST(PanelTrussEndBars, DefaultSettingsOnlyClearThePlainBars)
{
    auto f = make(plateSetting{});
    pipeline::xBar(*f.panel->trusses, 0.3f, 0.0f, 1.0f);
    f.panel->layoutTrussEndBars();
    EXPECT_TRUE(endBars(*f.panel).empty());
    EXPECT_EQ(f.panel->trusses->copyWalkingList().size(), 1u);
}

TEST(PanelTrussEndBars, BothEndsOnSupportsGetFourLines)
{
    auto f = make(enhanced());
    // A bar put into the group by other means does not survive.
    pipeline::xBar(*f.panel->trusses, 0.3f, 0.0f, 1.0f);
    f.panel->layoutTrussEndBars();
    const auto bars = endBars(*f.panel);
    ASSERT_EQ(bars.size(), 1u);
    const RebarData& bar = *bars[0];
    const float r = lookupWalkingChordDiameterB(9, nullptr, false) / 2;
    EXPECT_FLOAT_EQ(bar.radius, r);
    ASSERT_EQ(bar.shape.lines.size(), 4u);
    const auto& chords = f.truss->getChordShape();
    const float zA = chords[2]->shape.lines[0].vertices[0].z, zB = chords[4]->shape.lines[0].vertices[0].z;
    ASSERT_LT(zA, zB);
    struct Line {
        const char* name;
        float x1, x2, z;
    };
    // The chord ends lie 0.2 inside the -X and +X edges, whose shift is 0: each line starts at
    // the edge and runs L = 0.48 beyond it, 2r beside its chord.
    const Line expected[] = {
        {"start, chord A", 0.0f, -0.48f, zA - 2 * r},
        {"start, chord B", 0.0f, -0.48f, zB + 2 * r},
        {"end, chord A", 3.0f, 3.48f, zA - 2 * r},
        {"end, chord B", 3.0f, 3.48f, zB + 2 * r},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& v = bar.shape.lines[i].vertices;
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0].x, expected[i].x1, 1e-5f);
        EXPECT_NEAR(v[1].x, expected[i].x2, 1e-5f);
        EXPECT_NEAR(v[0].z, expected[i].z, 1e-6f);
        EXPECT_NEAR(v[1].z, expected[i].z, 1e-6f);
        EXPECT_FLOAT_EQ(v[0].y, chords[2]->shape.lines[0].vertices[0].y);
        EXPECT_FLOAT_EQ(v[0].arcValue, 0.0f);
    }
    EXPECT_EQ(bar.shape.currentLine, -1);
    // The chords are not extended while the end bars take their place.
    EXPECT_NEAR(chords[2]->shape.lines[0].vertices[0].x, 0.2f, 1e-5f);
}

TEST(PanelTrussEndBars, EndsAtOtherEdgesGetNoLines)
{
    struct Case {
        const char* name;
        int32_t endEdge, startEdge;
        size_t lines;
    };
    const Case cases[] = {
        {"free edge at the end", 4, 1, 2},
        {"edge word with further bits at the start", 1, 1 | 0x100, 2},
        {"neither end supported", 4, 256, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = make(enhanced(), c.endEdge, c.startEdge);
        f.panel->layoutTrussEndBars();
        const auto bars = endBars(*f.panel);
        ASSERT_EQ(bars.size(), 1u);  // the bar object stays, even without lines
        EXPECT_EQ(bars[0]->shape.lines.size(), c.lines);
    }
}

TEST(PanelTrussEndBars, SettingsAndTrussesAlongZ)
{
    struct Case {
        const char* name;
        int enhanceType;
        bool extension;
        size_t bars;
    };
    for (const Case c : {Case{"enhance type 0", 0, true, 0}, Case{"no bottom extension", 1, false, 0},
                         Case{"both", 1, true, 1}}) {
        SCOPED_TRACE(c.name);
        plateSetting s;
        s.trussEnhanceType = c.enhanceType;
        s.trussBottomExtension = c.extension;
        auto f = make(s);
        f.panel->layoutTrussEndBars();
        EXPECT_EQ(endBars(*f.panel).size(), c.bars);
    }
    // A truss along Z gets no end bars.
    auto panel = pipeline::rectangle(3.0f, 1.2f, enhanced());
    auto region = pipeline::inRegion(panel);
    pipeline::trussZ(pipeline::group(*panel, panel->trusses), 1.5f, 0.1f, 1.0f);
    panel->layoutTrussEndBars();
    EXPECT_TRUE(endBars(*panel).empty());
    // No truss group: nothing happens.
    auto bare = pipeline::rectangle(3.0f, 1.2f, enhanced());
    bare->layoutTrussEndBars();
    EXPECT_EQ(bare->trusses, nullptr);
}

TEST(PanelTrussEndBars, FirstOutlineHitInEdgeOrder)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    struct Case {
        Vector3 point, direction;
        float expected;
    };
    for (const Case c : {Case{Vector3(0.2f, 0, 0.6f), Vector3(-1, 0, 0), 0.2f},
                         Case{Vector3(2.5f, 0, 0.6f), Vector3(1, 0, 0), 0.5f},
                         Case{Vector3(1.0f, 0, 0.2f), Vector3(0, 0, 1), 1.0f},
                         Case{Vector3(4.0f, 0, 0.6f), Vector3(1, 0, 0), 0.0f}}) {
        EXPECT_NEAR(panel->firstOutlineHit(c.point, c.direction), c.expected, 1e-5f);
    }
    EXPECT_FLOAT_EQ(makeObject<subPlate>()->firstOutlineHit(Vector3::ZERO, Vector3::UNIT_X), 0.0f);
}
