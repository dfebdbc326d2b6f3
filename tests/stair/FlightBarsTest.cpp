// The flight's end-block bars and the shared rules of its bar steps: reuse, mirroring, key-hole
// avoidance and cutting at openings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<Stair> flightBarsStair(bool flip = false)
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    s.flipStartFlight = flip;
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    stair->applySetting(s);
    return stair;
}

std::vector<std::shared_ptr<RebarData>> live(const RebarBatch* g)
{
    std::vector<std::shared_ptr<RebarData>> out;
    if (g)
        for (const auto& b : g->copyRebarList(true))
            if (!b->removed)
                out.push_back(b);
    return out;
}

// Everything a step writes into a bar, for comparing runs.
std::vector<float> snapshot(const RebarBatch* g)
{
    std::vector<float> out;
    for (const auto& b : live(g)) {
        out.insert(out.end(), {b->offset.x, b->offset.y, b->offset.z, b->radius});
        if (auto* h = dynamic_cast<RebarData_Hooping*>(b.get()))
            out.insert(out.end(), {h->hoopWidth, h->hoopHeight, h->hoopNormal.z, float(h->hoopType)});
        for (const SingleLine& l : b->shape.lines)
            for (const SingleLine::Vertex& v : l.vertices)
                out.insert(out.end(), {v.x, v.y, v.z});
    }
    return out;
}

}  // namespace

TEST(FlightBars, EndBlockHoopsAndTransverseBars)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    EXPECT_EQ(f->endBlockBarsDirty, 0);
    const auto hoops = live(f->group(subStairStair::TPH));
    const auto bars = live(f->group(subStairStair::TPL));
    // Bottom: 0.06 to 1.43 - 0.06 at 0.15 (10 hoops); top: the same widened by the top block's
    // reach of 0.085 over the stairwell gap (11 hoops).
    ASSERT_EQ(hoops.size(), 21u);
    EXPECT_NEAR(hoops[0]->offset.z, 0.06f, 1e-5f);
    EXPECT_NEAR(hoops[9]->offset.z, 1.37f, 1e-5f);
    EXPECT_NEAR(hoops[10]->offset.z, 0.06f, 1e-5f);
    EXPECT_NEAR(hoops[20]->offset.z, 1.37f + 0.085f, 1e-5f);
    auto* first = dynamic_cast<RebarData_Hooping*>(hoops[0].get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->hoopType, 6);
    EXPECT_EQ(first->hoopNormal, Vector3::NEGATIVE_UNIT_Z);
    // Bottom hoops: x from cover + radius to where the block meets the flight; y from the
    // underside (cover + twice the flight bar radius - hoop radius) to the top less cover + radius.
    EXPECT_NEAR(first->hoopHeight, 0.18f - (0.02f + 0.01f - 0.004f) - 0.024f, 1e-5f);
    ASSERT_FALSE(bars.empty());
    for (const auto& b : bars) {
        ASSERT_EQ(b->shape.lines.size(), 2u);
        for (const SingleLine& l : b->shape.lines) {
            ASSERT_EQ(l.vertices.size(), 2u);
            EXPECT_EQ(l.vertices[0].x, l.vertices[1].x);  // square ends: parallel to z
            EXPECT_NEAR(l.vertices[0].z, 0.02f, 1e-6f);
        }
    }
    // The first transverse bar belongs to the bottom block, the last to the top block.
    EXPECT_LT(bars.front()->offset.x, 0.4f);
    EXPECT_GT(bars.back()->offset.x, 2.9f);
}

TEST(FlightBars, AProfileTooShortForTheTopBlockLeavesTheEndBlocksAlone)
{
    // A damaged file's profile of six corners ends before the top block's back.
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const std::vector<float> hoops = snapshot(f->group(subStairStair::TPH));
    const std::vector<float> bars = snapshot(f->group(subStairStair::TPL));
    ASSERT_FALSE(hoops.empty());
    f->profile->lines[0].vertices.resize(6);
    f->profile->lines[0].vertices.shrink_to_fit();
    f->endBlockBarsDirty = 1;
    f->buildEndBlockBars();
    EXPECT_EQ(snapshot(f->group(subStairStair::TPH)), hoops);
    EXPECT_EQ(snapshot(f->group(subStairStair::TPL)), bars);
}

TEST(FlightBars, RunningTwiceChangesNothing)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    // The flight step moves end-block bars aside, which the end-block step undoes: both run again.
    const int slots[] = {subStairStair::TPL, subStairStair::TPH, subStairStair::FTL, subStairStair::FTLT,
                         subStairStair::FTH};
    std::vector<std::vector<std::shared_ptr<RebarData>>> objects;
    std::vector<std::vector<float>> values;
    for (int slot : slots) {
        objects.push_back(f->group(slot)->copyRebarList(true));
        values.push_back(snapshot(f->group(slot)));
    }
    f->endBlockBarsDirty = f->flightBarsDirty = 1;
    f->regenerate();
    for (size_t k = 0; k < std::size(slots); ++k) {
        EXPECT_EQ(f->group(slots[k])->copyRebarList(true), objects[k]) << slots[k];
        EXPECT_EQ(snapshot(f->group(slots[k])), values[k]) << slots[k];
    }
}

TEST(FlightBars, FlightBottomAndTopBarsAndHoops)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    EXPECT_EQ(f->flightBarsDirty, 0);
    const auto bottom = live(f->group(subStairStair::FTL));
    const auto top = live(f->group(subStairStair::FTLT));
    const auto hoops = live(f->group(subStairStair::FTH));
    // Rows from 0.035 to 1.43 - 0.035 at 0.15, and from 0.05 to 1.38 at 0.2.
    ASSERT_EQ(bottom.size(), 11u);
    EXPECT_NEAR(bottom.front()->offset.z, 0.035f, 1e-6f);
    EXPECT_NEAR(bottom.back()->offset.z, 1.395f, 1e-5f);
    ASSERT_EQ(top.size(), 8u);
    EXPECT_NEAR(top.front()->offset.z, 0.05f, 1e-6f);
    // The bottom bar: a leg one cover from the bottom end, rb + c above the seat's underside.
    const SingleLine& line = bottom.front()->shape.lines.at(0);
    EXPECT_NEAR(line.vertices.front().x, 0.02f, 1e-6f);
    EXPECT_NEAR(line.vertices.front().y, -0.18f + 0.02f + 0.005f, 1e-6f);
    EXPECT_EQ(bottom.front()->radius, 0.005f);
    // The top bar runs parallel to the soffit.
    const auto& tv = top.front()->shape.lines.at(0).vertices;
    ASSERT_EQ(tv.size(), 2u);
    const float slope = (tv[1].y - tv[0].y) / (tv[1].x - tv[0].x);
    EXPECT_NEAR(slope, 1.35f / 2.34f, 1e-4f);
    ASSERT_FALSE(hoops.empty());
    auto* h = dynamic_cast<RebarData_Hooping*>(hoops.front().get());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->hoopType, 7);
    EXPECT_EQ(h->hoopUp, Vector3::UNIT_Z);
    EXPECT_NEAR(h->hoopHeight, 1.43f - 2 * (0.004f + 0.02f), 1e-5f);
    EXPECT_NEAR(h->hoopWidth, (0.12f - 0.02f - 2 * 0.004f - 0.004f) - (2 * 0.005f + 0.02f + 0.004f), 1e-5f);
    EXPECT_NEAR(h->offset.z, 1.43f / 2, 1e-5f);
}

TEST(FlightBars, FewerBarsAreKeptRemoved)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const size_t all = f->group(subStairStair::TPH)->rebars.size();
    f->ownSetting->mBottomHooping_Space = 0.3f;
    f->endBlockBarsDirty = 1;
    f->regenerate();
    EXPECT_EQ(f->group(subStairStair::TPH)->rebars.size(), all);
    EXPECT_LT(live(f->group(subStairStair::TPH)).size(), all);
}

TEST(FlightBars, FlippedStairsMirrorTheGroupsAndTwiceRestores)
{
    auto flipped = flightBarsStair(true);
    subStairStair* f = flipped->collectFlights(true)[0];
    f->regenerate();
    for (const auto& b : live(f->group(subStairStair::TPH)))
        EXPECT_LT(b->offset.z, 0);
    auto stair = flightBarsStair();
    subStairStair* g = stair->collectFlights(true)[0];
    g->regenerate();
    const auto before = snapshot(g->group(subStairStair::TPL));
    g->mirrorAcrossWidth();
    EXPECT_NE(snapshot(g->group(subStairStair::TPL)), before);
    g->mirrorAcrossWidth();
    EXPECT_EQ(snapshot(g->group(subStairStair::TPL)), before);
}

TEST(FlightBars, HoopsKeepClearOfKeyHolesWhenAsked)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->ownSetting->mSetRebarAvoidKeyHole = true;
    f->regenerate();
    const auto holes = f->getKeyHolePositions(true);
    const float clear = 0.02f + 0.03f + 0.004f;
    const auto hoops = live(f->group(subStairStair::TPH));
    ASSERT_FALSE(hoops.empty());
    for (size_t k = 1; k + 1 < 10; ++k)  // interior bottom hoops
        for (int h : {0, 1})
            EXPECT_GE(std::abs(hoops[k]->offset.z - holes[size_t(h)].z), clear - 1e-4f) << k;
    // Without key holes in a row's range nothing moves.
    const auto plain = f->avoidKeyHolePositions(1.0f, 2.0f, 0.06f, 1.37f, 0.15f, 0.004f);
    EXPECT_EQ(plain.size(), 10u);
    EXPECT_NEAR(plain[1] - plain[0], (1.31f - 7 * 0.15f) / 2, 1e-5f);
}

TEST(FlightBars, BarsAreCutAtOpenings)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    // In the flight's frame (it stands at x 1.13, z 0.02): x -0.13 ... 0.17, z 0.48 ... 0.78.
    EdgeHole hole{1.0f, 0.8f, 1.3f, 0.5f};
    ASSERT_TRUE(stair->addEdgeHole(hole));
    f->regenerate();
    ASSERT_EQ(f->cutOuts.size(), 1u);
    const float c = 0.02f;
    const EdgeHole grown{-0.13f - c, 0.78f + c, 0.17f + c, 0.48f - c};
    size_t cut = 0;
    for (const auto& b : live(f->group(subStairStair::TPL))) {
        if (b->shape.lines.size() > 2)
            ++cut;
        for (const SingleLine& l : b->shape.lines)
            for (size_t i = 1; i < l.vertices.size(); ++i) {
                const Vector3 mid = (l.vertices[i - 1].position() + l.vertices[i].position()) * 0.5f + b->offset;
                EXPECT_FALSE(mid.x > grown.minX && mid.x < grown.maxX && mid.z > grown.minZ && mid.z < grown.maxZ);
            }
    }
    EXPECT_GT(cut, 0u);
    // Hoops across the opening are shortened along x, or dropped when too little is left.
    for (const auto& b : live(f->group(subStairStair::TPH))) {
        auto* h = dynamic_cast<RebarData_Hooping*>(b.get());
        if (h->offset.z > grown.minZ && h->offset.z < grown.maxZ) {
            EXPECT_GE(h->offset.x - h->hoopWidth / 2, grown.maxX - 1e-5f);
        }
    }
}

TEST(FlightBars, KeyHoleHairpins)
{
    struct Case {
        const char* what;
        std::function<void(subStairSetting&)> change;
        size_t bars, lines, vertices;
    };
    const Case cases[] = {
        {"defaults", [](subStairSetting&) {}, 4, 2, 4},
        {"one hairpin each", [](subStairSetting& s) { s.mKeyHoleRebar_Count = 1; }, 4, 1, 4},
        {"bent legs", [](subStairSetting& s) { s.mKeyHoleRebar_LenghtZ = 0.1f; }, 4, 2, 8},
        {"short bent legs", [](subStairSetting& s) { s.mKeyHoleRebar_LenghtZ = 0.019f; }, 4, 2, 4},
        {"no top holes", [](subStairSetting& s) { s.mSetTopKeyHole = false; }, 2, 2, 4},
        {"no key holes",
         [](subStairSetting& s) {
             s.mSetTopKeyHole = false;
             s.mSetBottomKeyHole = false;
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        auto stair = flightBarsStair();
        subStairStair* f = stair->collectFlights(true)[0];
        c.change(*f->ownSetting);
        f->regenerate();
        const auto bars = live(f->group(subStairStair::KH));
        ASSERT_EQ(bars.size(), c.bars) << c.what;
        for (const auto& b : bars) {
            ASSERT_EQ(b->shape.lines.size(), c.lines) << c.what;
            EXPECT_EQ(b->shape.lines[0].vertices.size(), c.vertices) << c.what;
        }
    }
    // A single hairpin lies midway between the layers of the block's transverse bars; the
    // bottom hairpins open up the flight.
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->ownSetting->mKeyHoleRebar_Count = 1;
    f->regenerate();
    const auto ends = live(f->group(subStairStair::TPL));
    const float middle = (ends.front()->shape.lines[0].vertices[0].y + ends.front()->shape.lines[1].vertices[0].y) / 2;
    const auto hairpins = live(f->group(subStairStair::KH));
    const auto& bottomHairpin = hairpins.back()->shape.lines[0].vertices;
    EXPECT_NEAR(bottomHairpin[0].y, middle, 1e-5f);
    EXPECT_GT(bottomHairpin[0].x, 0);
    EXPECT_LT(hairpins.front()->shape.lines[0].vertices[0].x, 0);
}

TEST(FlightBars, EdgeBarsAndTheirSwitch)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    auto bars = live(f->group(subStairStair::ER));
    ASSERT_EQ(bars.size(), 2u);
    for (const auto& b : bars) {
        ASSERT_EQ(b->shape.lines.size(), 2u);
        EXPECT_NEAR(b->shape.lines[0].vertices[0].z, 6 * 0.004f + 0.02f, 1e-6f);
        EXPECT_NEAR(b->shape.lines[1].vertices[0].z, 1.43f - (6 * 0.004f + 0.02f), 1e-5f);
    }
    EXPECT_FLOAT_EQ(bars[0]->radius, 0.007f);
    const auto objects = bars;
    // Off: the group keeps its bars only for undo, and a reload keeps the switch off.
    f->ownSetting->mCreateEdgeRebar = false;
    f->edgeBarsDirty = 1;
    f->regenerate();
    EXPECT_TRUE(live(f->group(subStairStair::ER)).empty());
    {
        ArchiveWriter w;
        f->save(w);
        auto back = makeObject<subStairStair>();
        Loader l(w.bytes());
        ASSERT_TRUE(back->load(l, kArchiveVersion));
        EXPECT_TRUE(l.atEnd());
        EXPECT_FALSE(back->ownSetting->mCreateEdgeRebar);
    }
    // On again: the same bar objects come back.
    f->ownSetting->mCreateEdgeRebar = true;
    f->edgeBarsDirty = 1;
    f->regenerate();
    EXPECT_EQ(live(f->group(subStairStair::ER)), objects);
}

TEST(FlightBars, LiftingPointBarsRingsAndSideParts)
{
    struct Case {
        const char* what;
        std::function<void(subStairSetting&)> change;
        size_t lines, rings, sideParts;
        int32_t sideKind;
    };
    const Case cases[] = {
        {"defaults", [](subStairSetting&) {}, 2, 4, 2, RebarKind::Plain},
        {"two rings a point", [](subStairSetting& s) { s.mLiftPoint_EachCount = 2; }, 3, 8, 2, RebarKind::Plain},
        {"side rings", [](subStairSetting& s) { s.mSideLiftPointType = 1; }, 2, 4, 2, RebarKind::Ring},
        {"no side parts", [](subStairSetting& s) { s.mCreateLiftPoint_Side = false; }, 2, 4, 0, 0},
    };
    for (const Case& c : cases) {
        auto stair = flightBarsStair();
        subStairStair* f = stair->collectFlights(true)[0];
        c.change(*f->ownSetting);
        f->regenerate();
        EXPECT_EQ(f->liftPointBarsDirty, 0) << c.what;
        const auto points = live(f->group(subStairStair::LP));
        ASSERT_EQ(points.size(), 5u) << c.what;  // four points and the tie bar
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(points[k]->shape.lines.size(), c.lines) << c.what;
        EXPECT_EQ(points[4]->shape.lines.size(), 2u) << c.what;
        const auto rings = live(f->group(subStairStair::LS));
        ASSERT_EQ(rings.size(), c.rings) << c.what;
        for (const auto& r : rings)
            EXPECT_EQ(r->kindFlag, RebarKind::Ring);
        const auto sides = live(f->group(subStairStair::LSS));
        ASSERT_EQ(sides.size(), c.sideParts) << c.what;
        for (const auto& p : sides)
            EXPECT_EQ(p->kindFlag, c.sideKind) << c.what;
        if (c.rings == 8) {
            // The second ring of a point steps towards the flight's middle.
            EXPECT_NEAR(rings[1]->offset.z - rings[0]->offset.z, 0.15f, 1e-6f);
            EXPECT_NEAR(rings[3]->offset.z - rings[2]->offset.z, -0.15f, 1e-6f);
        }
    }
}

TEST(FlightBars, LiftingStepRunTwiceKeepsItsBars)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const auto points = f->group(subStairStair::LP)->copyRebarList(true);
    const auto values = snapshot(f->group(subStairStair::LP));
    const auto rings = snapshot(f->group(subStairStair::LS));
    f->liftPointBarsDirty = 1;
    f->regenerate();
    EXPECT_EQ(f->group(subStairStair::LP)->copyRebarList(true), points);
    EXPECT_EQ(snapshot(f->group(subStairStair::LP)), values);
    EXPECT_EQ(snapshot(f->group(subStairStair::LS)), rings);
}

TEST(FlightLabel, DescriptionLines)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->regenerate();
    const std::string g = "\xEE\x94\xB2";  // U+E532, grade 2 in the scene font
    const std::string text = f->labelDescription();
    char weight[32];
    std::snprintf(weight, sizeof weight, "W=%.3ft\n", double(f->getWeight()) * 0.001);
    EXPECT_EQ(text, "h=120\n" + std::string(weight) + g + "8@200;" + g + "10@150\nF" + g + "8@200\n");
    // Always three decimals of tonnes.
    f->concreteVolume = 0.6f;
    EXPECT_NE(f->labelDescription().find("W=1.500t\n"), std::string::npos);
}

TEST(FlightLabel, NoSceneNoLabelYet)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->number = 3;
    f->regenerate();
    // Without a scene node (and a floor above the stair) the flag waits for the next pass.
    EXPECT_EQ(f->labelDirty, 1);
}

TEST(FlightSteelVolume, EveryBarPieceAddsItsVolume)
{
    auto stair = flightBarsStair();
    subStairStair* f = stair->collectFlights(true)[0];
    // No solid yet: nothing to measure against.
    EXPECT_EQ(f->getSteelVolume(), 0.0f);
    f->regenerate();
    double bars = 0;
    for (int slot = 0; slot < subStairStair::kGroupCount; ++slot)
        for (const auto& bar : live(f->group(slot)))
            for (SingleLine& line : bar->editShape().lines) {
                const double r = line.sweepRadius < 1e-4f ? bar->radius : line.sweepRadius;
                bars += double(line.getLength()) * M_PI * r * r;
            }
    const float before = f->getSteelVolume();
    ASSERT_GT(bars, 0.0);
    // Arcs are measured along their coarse points once split, a little short of their length.
    EXPECT_LE(before, bars * 1.0001);
    EXPECT_GE(before, bars * 0.98);

    // A straight bar of 2 m right through the flight adds 2 π r², split or not.
    RebarData& extra = *f->ensureGroup(subStairStair::ER)->addRebar(RebarKind::Plain);
    extra.assignRadius(0.01f);
    SingleLine line;
    line.addPoint(Vector3(-0.5f, 0.05f, 0.7f));
    line.addPoint(Vector3(1.5f, 0.05f, 0.7f));
    extra.editShape().lines.push_back(line);
    EXPECT_NEAR(f->getSteelVolume() - before, 2 * M_PI * 1e-4, 1e-7);
    // A removed bar counts no more.
    extra.assignRemoved(true);
    EXPECT_NEAR(f->getSteelVolume(), before, 1e-7);
}

TEST(FlightBars, EndBarsStepAsideFromTheFlightBarsWhenAsked)
{
    // The same flight with and without the switch: end-block bars only move along x, by whole
    // steps of 5 mm, and a second run moves nothing further.
    auto offsets = [](bool avoid) {
        auto stair = flightBarsStair();
        subStairStair* f = stair->collectFlights(true)[0];
        f->getActiveSetting()->topavoidlongi = avoid;
        f->regenerate();
        std::vector<Vector3> out;
        for (const auto& bar : live(f->group(subStairStair::TPL)))
            out.push_back(bar->offset);
        f->endBlockBarsDirty = f->flightBarsDirty = 1;
        f->regenerate();
        std::vector<Vector3> again;
        for (const auto& bar : live(f->group(subStairStair::TPL)))
            again.push_back(bar->offset);
        EXPECT_EQ(again, out) << avoid;
        return out;
    };
    const std::vector<Vector3> plain = offsets(false), aside = offsets(true);
    ASSERT_EQ(plain.size(), aside.size());
    ASSERT_FALSE(plain.empty());
    int moved = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(aside[i].y, plain[i].y) << i;
        EXPECT_EQ(aside[i].z, plain[i].z) << i;
        const float steps = (aside[i].x - plain[i].x) / 0.005f;
        EXPECT_NEAR(steps, std::round(steps), 1e-3f) << i;
        moved += steps != 0;
    }
    EXPECT_GT(moved, 0);
}
