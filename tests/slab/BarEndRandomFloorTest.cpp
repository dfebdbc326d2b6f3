// The panels' bar-end query against its plain form over many random floors: regions turned and
// moved, panels pushed together until they touch or overlap, panels squashed to a line or given
// repeated points, and queries on edges, at corners, along edges and in slanted directions. The
// query skips panel loops and columns that lie beside the ray; every answer must still be the
// plain form's, bit for bit. Bars fitted on such floors must end exactly where their end
// queries say, fitted one by one or in the passes of a panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "../../bench/slab/SlabBarEndReference.h"
#include "BarEndCompare.h"
#include "model/ObjectRecordText.h"
#include "recognition/NeighbourSearchForms.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

using namespace zel;
namespace ref = zel::barEndReference;
using VORN::Vector2;
using VORN::Vector3;

namespace {

struct FloorShaker {
    std::mt19937 random;
    explicit FloorShaker(unsigned seed) : random(seed) {}
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Turns some regions, moves panels together or apart and spoils a few outlines.
    void shake(ref::SeededFloor& f)
    {
        for (const auto& region : f.regions) {
            const int turn = below(4);
            if (turn == 1)
                region->setOrientation(VORN::Quaternion(VORN::Radian(1.5707964f), Vector3::UNIT_Y), false);
            else if (turn == 2)
                region->setOrientation(VORN::Quaternion(VORN::Radian(0.3f + unit()), Vector3::UNIT_Y), false);
            const auto panels = region->panels();
            for (size_t k = 0; k < panels.size(); ++k) {
                subPlate* panel = panels[k];
                const int how = below(8);
                if (how == 0 && k > 0) {
                    // Pushed against the panel before it: the joint closes or the two overlap.
                    const float push = below(2) ? 0.3f : 0.3f + 0.05f * unit();
                    panel->setPosition(panel->getPosition() - Vector3(push, 0, 0), false, false);
                } else if (how == 1) {
                    panel->setOrientation(VORN::Quaternion(VORN::Radian(0.02f * (unit() - 0.5f)), Vector3::UNIT_Y),
                                          false);
                } else if (how == 2 || how == 3) {
                    auto& vs = panel->baseOutline.lines.front().vertices;
                    if (how == 2) {
                        // Squashed to a line: every point on the first point's z.
                        for (auto& v : vs)
                            v.z = vs.front().z;
                    } else {
                        vs.insert(vs.begin() + std::ptrdiff_t(below(int(vs.size()))), vs[size_t(below(int(vs.size())))]);
                    }
                    panel->publishOutlineWithoutColumns();
                }
            }
        }
    }

    // Points on the outline's edges, its corners, a little off them and inside, each with an
    // outward, inward, along-the-edge or slanted direction.
    std::vector<ref::BarEndQuery> queries(const ref::SeededFloor& f)
    {
        std::vector<ref::BarEndQuery> out;
        for (subPlate* panel : f.panels()) {
            const auto outline = panel->outlineWithoutColumns();
            if (outline->lines.empty() || outline->lines.front().vertices.empty())
                continue;
            const auto& vs = outline->lines.front().vertices;
            for (int k = 0; k < 12; ++k) {
                const auto& a = vs[size_t(below(int(vs.size())))];
                const auto& b = vs[size_t(below(int(vs.size())))];
                const int where = below(4);
                const float s = where == 0 ? 0.0f : unit();
                Vector3 p(a.x + s * (b.x - a.x), 0, a.z + s * (b.z - a.z));
                if (where == 3)
                    p += Vector3(0.01f * float(below(5) - 2), 0, 0.01f * float(below(5) - 2));
                Vector3 d;
                const int dir = below(6);
                if (dir < 4)
                    d = dir == 0 ? Vector3::UNIT_X : dir == 1 ? Vector3::NEGATIVE_UNIT_X
                                                     : dir == 2 ? Vector3::UNIT_Z
                                                                : Vector3::NEGATIVE_UNIT_Z;
                else if (dir == 4)
                    d = Vector3(b.x - a.x, 0, b.z - a.z);  // along the edge (may be no direction at all)
                else
                    d = Vector3(unit() - 0.5f, 0, unit() - 0.5f);
                out.push_back({panel, p, d});
            }
        }
        return out;
    }
};

}  // namespace

TEST(BarEndRandomFloor, QueriesGiveThePlainAnswers)
{
    size_t asked = 0, neighbours = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        ref::SeededFloor f(seed * 7919u);
        FloorShaker shaker(seed);
        shaker.shake(f);
        for (const auto& q : shaker.queries(f)) {
            SCOPED_TRACE(::testing::Message() << q.point.x << "," << q.point.z << " dir " << q.direction.x << ","
                                              << q.direction.z);
            ref::expectPlainAnswers(q);
            if (q.panel->findNeighbourAcrossEdge(q.point, q.direction).situation == 4)
                ++neighbours;
            ++asked;
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_GT(asked, 4000u);
    EXPECT_GT(neighbours, 200u);  // the floors keep panels side by side
}

// The column search along random rays of the floor, from inside and outside the columns.
TEST(BarEndRandomFloor, ColumnSearchGivesThePlainAnswers)
{
    ref::SeededFloor f(31);
    FloorShaker shaker(31);
    size_t found = 0;
    for (int k = 0; k < 6000; ++k) {
        subPlate* panel = f.panels()[size_t(shaker.below(65))];
        // From near a corner of the panel's region, mostly towards the corner's column.
        const Vector3 at = panel->region()->getPosition();
        const Vector2 corner(at.x + (shaker.below(2) ? 13.2f : 0.0f), at.z + (shaker.below(2) ? 3.0f : 0.0f));
        const Vector2 o = corner + Vector2(3.0f * (shaker.unit() - 0.5f), 3.0f * (shaker.unit() - 0.5f));
        Vector2 w;
        const int dir = shaker.below(4);
        if (dir == 0)
            w = shaker.below(2) ? Vector2(1, 0) : Vector2(0, -1);
        else if (dir == 1)
            w = Vector2(shaker.unit() - 0.5f, shaker.unit() - 0.5f);
        else
            w = corner - o + Vector2(0.1f * (shaker.unit() - 0.5f), 0.1f * (shaker.unit() - 0.5f));
        if (dir != 0 && w.normalise() <= 0)
            continue;
        const float reach = 5.0f * shaker.unit();
        const ColumnHit b = ref::findColumnAhead(*panel, o, w, reach);
        ColumnHit a = panel->findColumnAhead(o, w, reach);
        ASSERT_EQ(a.found, b.found) << k;
        ASSERT_TRUE(ref::sameFloatBits(a.distance, b.distance)) << k << ": " << a.distance << " vs " << b.distance;
        {
            // Inside a scope of the panel the columns are gathered once, with the region's
            // record held: the first ask gathers them, the second reads them.
            const subPlate::EdgeQueryScope scope(*panel);
            for (int ask = 0; ask < 2; ++ask) {
                a = panel->findColumnAhead(o, w, reach);
                ASSERT_EQ(a.found, b.found) << k << " in scope, ask " << ask;
                ASSERT_TRUE(ref::sameFloatBits(a.distance, b.distance)) << k << " in scope, ask " << ask;
            }
        }
        found += a.found ? 1 : 0;
    }
    EXPECT_GT(found, 50u);
}

// The neighbour search along a ray from a region's record, which the edge query asks for the
// support beyond an edge, against its form that casts against every edge of every connection:
// rays from in and around the regions, along the axes and slanted, for the kinds the query asks.
TEST(BarEndRandomFloor, NeighbourSearchAlongARayGivesTheEveryEdgeAnswers)
{
    ref::SeededFloor f(37);
    FloorShaker shaker(37);
    shaker.shake(f);
    const std::vector<std::vector<int32_t>> kindLists = {{3, 2, 8, 1}, {1}, {2, 3}, {8}};
    size_t found = 0;
    for (int k = 0; k < 8000; ++k) {
        const auto& region = f.regions[size_t(shaker.below(int(f.regions.size())))];
        const SearchResult* record = region->getSearchResult();
        ASSERT_NE(record, nullptr);
        const Vector3 at = region->getPosition();
        const Vector2 o(at.x - 1.0f + 15.2f * shaker.unit(), at.z - 1.0f + 5.0f * shaker.unit());
        Vector2 w;
        if (shaker.below(2)) {
            const Vector2 axes[4] = {Vector2(1, 0), Vector2(-1, 0), Vector2(0, 1), Vector2(0, -1)};
            w = axes[shaker.below(4)];
        } else {
            w = Vector2(shaker.unit() - 0.5f, shaker.unit() - 0.5f);
        }
        const auto& kinds = kindLists[size_t(shaker.below(int(kindLists.size())))];
        const bool anyWidth = shaker.below(2) != 0, elongated = shaker.below(2) != 0;
        const NeighbourHit a = findNeighbourResultAlongRay(*record, kinds, o, w, anyWidth, elongated);
        const NeighbourHit b = findNeighbourResultAlongRayEveryEdge(*record, kinds, o, w, anyWidth, elongated);
        ASSERT_EQ(a.result, b.result) << k;
        ASSERT_TRUE(ref::sameFloatBits(a.width, b.width)) << k << ": " << a.width << " vs " << b.width;
        found += a.result ? 1 : 0;
    }
    EXPECT_GT(found, 400u);
}

// Bars fitted on shaken floors one by one and inside one scope per panel end alike, and each end
// was asked of the panel edge with the plain form's answer.
TEST(BarEndRandomFloor, BarsFittedAloneAndInPassesAreTheSame)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        ref::SeededFloor f(seed * 104729u);
        FloorShaker shaker(seed + 100);
        shaker.shake(f);
        for (subPlate* panel : f.panels()) {
            Vector3 hi, lo;
            panel->baseOutline.getBounds(hi, lo);
            if (!(hi.x > lo.x) || !(hi.z > lo.z))
                continue;
            panel->ensureBarGroup(panel->rxBars);
            std::vector<std::pair<std::shared_ptr<RebarData>, std::shared_ptr<RebarData>>> bars;
            std::vector<std::pair<bool, float>> lines;
            for (int k = 0; k < 10; ++k) {
                const bool alongZ = shaker.below(2) != 0;
                // Bars along the outline's edges as well as across it.
                float across = alongZ ? lo.x + (hi.x - lo.x) * shaker.unit() : lo.z + (hi.z - lo.z) * shaker.unit();
                if (k == 0)
                    across = alongZ ? lo.x : lo.z;
                lines.emplace_back(alongZ, across);
                bars.emplace_back(panel->rxBars->addRebar(RebarKind::Plain), panel->rxBars->addRebar(RebarKind::Plain));
            }
            const auto fit = [&](RebarData& bar, bool alongZ, float across) {
                bar.setOffset(alongZ ? Vector3(across, 0, 0) : Vector3(0, 0, across));
                panel->buildBarLine(&bar, alongZ, true, true, nullptr);
            };
            for (size_t k = 0; k < bars.size(); ++k)
                fit(*bars[k].first, lines[k].first, lines[k].second);
            {
                const subPlate::EdgeQueryScope pass(*panel);
                for (size_t k = 0; k < bars.size(); ++k)
                    fit(*bars[k].second, lines[k].first, lines[k].second);
            }
            for (size_t k = 0; k < bars.size(); ++k) {
                const RebarData& a = *bars[k].first;
                const RebarData& b = *bars[k].second;
                ASSERT_EQ(a.shape.lines.size(), b.shape.lines.size());
                for (size_t l = 0; l < a.shape.lines.size(); ++l) {
                    const auto& va = a.shape.lines[l].vertices;
                    const auto& vb = b.shape.lines[l].vertices;
                    ASSERT_EQ(va.size(), vb.size());
                    for (size_t i = 0; i < va.size(); ++i) {
                        EXPECT_TRUE(ref::sameFloatBits(va[i].x, vb[i].x));
                        EXPECT_TRUE(ref::sameFloatBits(va[i].y, vb[i].y));
                        EXPECT_TRUE(ref::sameFloatBits(va[i].z, vb[i].z));
                    }
                }
                for (int e = 0; e < 2; ++e) {
                    EXPECT_EQ(a.endPoints[e].type, b.endPoints[e].type);
                    EXPECT_TRUE(ref::sameFloatBits(a.endPoints[e].extension, b.endPoints[e].extension));
                    EXPECT_TRUE(ref::sameFloatBits(a.endPoints[e].hookLength, b.endPoints[e].hookLength));
                }
            }
        }
    }
}

namespace {

// A hole that cuts bars, a small hole the bars crank around and a cable box, each at a place
// drawn from the shaker inside the panel's bounds (some near its edges).
void addHolesAndCableBox(subPlate& panel, const Vector3& lo, const Vector3& hi, FloorShaker& shaker)
{
    for (int k = 0; k < 3; ++k) {
        const float size = k == 0 ? 0.5f : 0.1f + 0.1f * shaker.unit();
        const float x = lo.x + (hi.x - lo.x - size) * shaker.unit(), z = lo.z + (hi.z - lo.z - size) * shaker.unit();
        SingleLine hole;
        for (const Vector3& p :
             {Vector3(x, 0, z), Vector3(x + size, 0, z), Vector3(x + size, 0, z + size), Vector3(x, 0, z + size)})
            hole.vertices.emplace_back(p);
        hole.closed = true;
        hole.kind = k == 2 ? 3 : 1;
        panel.baseOutline.lines.push_back(hole);
    }
}

}  // namespace

// The fitting tests the points of a bar's base line against a rectangular outer loop by its box
// where they lie deep inside it, and passes over the loop and hole edges that lie beside the
// base line: on shaken floors (panels turned a little, squashed, given
// repeated points, regions turned) every bar, with holes, cable boxes and cranks, must come out
// as the full point test lays it.
TEST(BarEndRandomFloor, BarsFittedWithTheBoxTestAreThoseOfTheFullPointTest)
{
    size_t rectangles = 0, bars = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        ref::SeededFloor f(seed * 7919u);
        FloorShaker shaker(seed + 300);
        shaker.shake(f);
        for (const auto& region : f.regions)
            region->effectivePlateSetting()->cableMoveType = int32_t(shaker.below(3));
        for (subPlate* panel : f.panels()) {
            Vector3 hi, lo;
            panel->baseOutline.getBounds(hi, lo);
            if (!(hi.x > lo.x) || !(hi.z > lo.z))
                continue;
            addHolesAndCableBox(*panel, lo, hi, shaker);
            panel->publishOutlineWithoutColumns();
            rectangles += axisRectangleOf(panel->outlineWithoutColumns()->lines.front()).valid ? 1 : 0;
            panel->ensureBarGroup(panel->rxBars);
            for (int k = 0; k < 16; ++k) {
                const bool alongZ = shaker.below(2) != 0;
                // Across the outline, on its edges and a hair inside them.
                float across = alongZ ? lo.x + (hi.x - lo.x) * shaker.unit() : lo.z + (hi.z - lo.z) * shaker.unit();
                if (k < 4)
                    across = (alongZ ? (k % 2 ? hi.x : lo.x) : (k % 2 ? hi.z : lo.z)) + (k < 2 ? 0.0f : 2e-3f);
                const auto quick = panel->rxBars->addRebar(RebarKind::Plain);
                const auto plain = panel->rxBars->addRebar(RebarKind::Plain);
                const auto fit = [&](RebarData& bar) {
                    bar.setOffset(alongZ ? Vector3(across, 0, 0) : Vector3(0, 0, across));
                    panel->buildBarLine(&bar, alongZ, true, true, nullptr);
                };
                fit(*quick);
                {
                    const subPlate::PlainBarPointTests full;
                    fit(*plain);
                }
                ++bars;
                SCOPED_TRACE(::testing::Message() << "seed " << seed << " across " << across << " along z " << alongZ);
                ASSERT_EQ(quick->shape.lines.size(), plain->shape.lines.size());
                for (size_t l = 0; l < quick->shape.lines.size(); ++l) {
                    const auto& va = quick->shape.lines[l].vertices;
                    const auto& vb = plain->shape.lines[l].vertices;
                    ASSERT_EQ(va.size(), vb.size());
                    for (size_t i = 0; i < va.size(); ++i) {
                        EXPECT_TRUE(ref::sameFloatBits(va[i].x, vb[i].x));
                        EXPECT_TRUE(ref::sameFloatBits(va[i].y, vb[i].y));
                        EXPECT_TRUE(ref::sameFloatBits(va[i].z, vb[i].z));
                    }
                }
                for (int e = 0; e < 2; ++e) {
                    EXPECT_EQ(quick->endPoints[e].type, plain->endPoints[e].type);
                    EXPECT_TRUE(ref::sameFloatBits(quick->endPoints[e].extension, plain->endPoints[e].extension));
                }
            }
        }
    }
    // Most panels keep a rectangle the box test answers for; the shaken ones do not.
    EXPECT_GT(rectangles, 100u);
    EXPECT_GT(bars, 3000u);
}

// Scopes keep the panel's bar outline for every bar they fit. On shaken floors with holes that
// cut bars, holes the bars crank around and cable boxes, every bar fitted in the passes of a
// panel (its X bars, then its Z bars, one scope a pass) and every bar fitted on its own must
// come out as the scopes that read the outline afresh at each ask lay it: lines, base axis,
// end records and the extra end lengths.
TEST(BarEndRandomFloor, BarsFittedWithTheKeptOutlineAreThoseOfTheFreshOne)
{
    struct Fitted {
        std::vector<std::vector<Vector3>> lines;
        Vector3 axisStart, axisEnd;
        int32_t types[2];
        float values[2][4];
        bool operator==(const Fitted& o) const
        {
            if (lines.size() != o.lines.size() || std::memcmp(&axisStart, &o.axisStart, sizeof axisStart) != 0 ||
                std::memcmp(&axisEnd, &o.axisEnd, sizeof axisEnd) != 0 || std::memcmp(types, o.types, sizeof types) != 0 ||
                std::memcmp(values, o.values, sizeof values) != 0)
                return false;
            for (size_t l = 0; l < lines.size(); ++l)
                if (lines[l].size() != o.lines[l].size() ||
                    std::memcmp(lines[l].data(), o.lines[l].data(), lines[l].size() * sizeof(Vector3)) != 0)
                    return false;
            return true;
        }
    };
    const auto take = [](const RebarData& bar) {
        Fitted f;
        for (const auto& line : bar.shape.lines) {
            f.lines.emplace_back();
            for (const auto& v : line.vertices)
                f.lines.back().emplace_back(v.x, v.y, v.z);
        }
        f.axisStart = bar.axisStart, f.axisEnd = bar.axisEnd;
        for (int e = 0; e < 2; ++e) {
            f.types[e] = bar.endPoints[e].type;
            f.values[e][0] = bar.endPoints[e].extension, f.values[e][1] = bar.endPoints[e].hookLength;
            f.values[e][2] = bar.endPoints[e].hookParamA, f.values[e][3] = bar.endPoints[e].hookParamB;
        }
        return f;
    };
    size_t bars = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        ref::SeededFloor f(seed * 6151u);
        FloorShaker shaker(seed + 700);
        shaker.shake(f);
        for (const auto& region : f.regions)
            region->effectivePlateSetting()->cableMoveType = int32_t(shaker.below(3));
        for (subPlate* panel : f.panels()) {
            Vector3 hi, lo;
            panel->baseOutline.getBounds(hi, lo);
            if (!(hi.x > lo.x) || !(hi.z > lo.z))
                continue;
            addHolesAndCableBox(*panel, lo, hi, shaker);
            panel->publishOutlineWithoutColumns();
            panel->ensureBarGroup(panel->rxBars);
            // X bars, then Z bars, as the passes lay them; some on the outline's edges.
            std::vector<std::pair<bool, float>> lines;
            for (int pass = 0; pass < 2; ++pass)
                for (int k = 0; k < 8; ++k) {
                    const bool alongZ = pass == 1;
                    float across = alongZ ? lo.x + (hi.x - lo.x) * shaker.unit() : lo.z + (hi.z - lo.z) * shaker.unit();
                    if (k < 2)
                        across = alongZ ? (k ? hi.x : lo.x) : (k ? hi.z : lo.z);
                    lines.emplace_back(alongZ, across);
                }
            std::vector<std::shared_ptr<RebarData>> fresh, passed, alone;
            for (size_t k = 0; k < lines.size(); ++k) {
                fresh.push_back(panel->rxBars->addRebar(RebarKind::Plain));
                passed.push_back(panel->rxBars->addRebar(RebarKind::Plain));
                alone.push_back(panel->rxBars->addRebar(RebarKind::Plain));
            }
            const auto fit = [&](RebarData& bar, size_t k) {
                bar.setOffset(lines[k].first ? Vector3(lines[k].second, 0, 0) : Vector3(0, 0, lines[k].second));
                panel->buildBarLine(&bar, lines[k].first, true, true, nullptr);
            };
            const auto extras = [&] {
                std::vector<std::vector<float>> e;
                for (const auto& list : panel->endExtraLengths)
                    e.push_back(list);
                for (auto& list : panel->endExtraLengths)
                    list.clear();
                return e;
            };
            extras();
            subPlate::EdgeQueryScope::setOutlineKept(false);
            for (int pass = 0; pass < 2; ++pass) {
                const subPlate::EdgeQueryScope scope(*panel);
                for (size_t k = 0; k < lines.size(); ++k)
                    if (lines[k].first == (pass == 1))
                        fit(*fresh[k], k);
            }
            subPlate::EdgeQueryScope::setOutlineKept(true);
            const auto freshExtras = extras();
            for (int pass = 0; pass < 2; ++pass) {
                const subPlate::EdgeQueryScope scope(*panel);
                for (size_t k = 0; k < lines.size(); ++k)
                    if (lines[k].first == (pass == 1))
                        fit(*passed[k], k);
            }
            const auto passedExtras = extras();
            for (size_t k = 0; k < lines.size(); ++k)
                fit(*alone[k], k);
            const auto aloneExtras = extras();
            SCOPED_TRACE(::testing::Message() << "seed " << seed);
            EXPECT_EQ(freshExtras, passedExtras);
            EXPECT_EQ(freshExtras, aloneExtras);
            for (size_t k = 0; k < lines.size(); ++k) {
                const Fitted expected = take(*fresh[k]);
                EXPECT_TRUE(expected == take(*passed[k])) << k;
                EXPECT_TRUE(expected == take(*alone[k])) << k;
                ++bars;
            }
        }
    }
    EXPECT_GT(bars, 2000u);
}

// Bars fitted and queries asked one at a time between edits of the floor: what a fitting or a
// query keeps of the panels it met (their loops in the region frame, the matrices of the
// placements) must follow every move, turn, new outline and record read back, also an outline
// published again with the same points. A bar fitted again right after the edit must be the one
// that a thread that kept nothing yet fits, and every query must give the plain answer.
TEST(BarEndRandomFloor, FittingsAndQueriesFollowEditsBetweenThem)
{
    ref::SeededFloor f(4099);
    FloorShaker shaker(4099);
    const auto all = shaker.queries(f);
    const auto askOf = [&](const subPlate* panel) {
        for (const auto& q : all)
            if (q.panel == panel)
                ref::expectPlainAnswers(q);
    };
    struct Line {
        bool alongZ;
        float across;
    };
    const auto fitAll = [](subPlate& panel, const std::vector<std::shared_ptr<RebarData>>& bars,
                           const std::vector<Line>& lines) {
        for (size_t k = 0; k < bars.size(); ++k) {
            bars[k]->setOffset(lines[k].alongZ ? Vector3(lines[k].across, 0, 0) : Vector3(0, 0, lines[k].across));
            panel.buildBarLine(bars[k].get(), lines[k].alongZ, true, true, nullptr);
        }
    };
    for (int round = 0; round < 80 && !::testing::Test::HasFailure(); ++round) {
        subPlate* panel = f.panels()[size_t(shaker.below(int(f.panels().size())))];
        const int how = shaker.below(7);
        SCOPED_TRACE(::testing::Message() << "round " << round << " edit " << how);
        Vector3 hi, lo;
        panel->baseOutline.getBounds(hi, lo);
        panel->ensureBarGroup(panel->rxBars);
        std::vector<std::shared_ptr<RebarData>> here, fresh;
        std::vector<Line> lines;
        for (int k = 0; k < 6; ++k) {
            const bool alongZ = shaker.below(2) != 0;
            lines.push_back({alongZ, alongZ ? lo.x + (hi.x - lo.x) * shaker.unit() : lo.z + (hi.z - lo.z) * shaker.unit()});
            here.push_back(panel->rxBars->addRebar(RebarKind::Plain));
            fresh.push_back(panel->rxBars->addRebar(RebarKind::Plain));
        }
        askOf(panel);
        fitAll(*panel, here, lines);
        switch (how) {
        case 0:
            panel->setPosition(panel->getPosition() + Vector3(0.2f * (shaker.unit() - 0.5f), 0, 0), false, false);
            break;
        case 1:
            panel->setOrientation(VORN::Quaternion(VORN::Radian(0.05f * (shaker.unit() - 0.5f)), Vector3::UNIT_Y),
                                  false);
            break;
        case 2: {
            const auto region = panel->region();
            region->setPosition(region->getPosition() + Vector3(0, 0, 0.3f * shaker.unit()), false, false);
            break;
        }
        case 3: {
            // A corner pulled in: the loop changes, its box may not.
            auto& vs = panel->baseOutline.lines.front().vertices;
            vs[size_t(shaker.below(int(vs.size())))].x += 0.1f * (shaker.unit() - 0.5f);
            panel->publishOutlineWithoutColumns();
            break;
        }
        case 4:
            // The same points published again as a new outline.
            panel->publishOutlineWithoutColumns();
            break;
        case 5: {
            const auto region = panel->region();
            region->setOrientation(VORN::Quaternion(VORN::Radian(0.4f * shaker.unit()), Vector3::UNIT_Y), false);
            break;
        }
        default: {
            // A neighbour moved and the bars fitted against it there, then its record of before
            // read back, as an undo of the move does: the placement read back is the one
            // fitted against.
            subPlate* sibling = nullptr;
            for (subPlate* other : panel->region()->panels())
                if (other != panel)
                    sibling = other;
            if (!sibling)
                break;
            const std::string before = saveObjectToString(*sibling);
            sibling->setPosition(sibling->getPosition() + Vector3(0.3f * (shaker.unit() - 0.5f), 0, 0), false, false);
            fitAll(*panel, here, lines);
            loadObjectFromString(*sibling, before);
            break;
        }
        }
        fitAll(*panel, here, lines);
        std::thread([&] { fitAll(*panel, fresh, lines); }).join();
        for (size_t k = 0; k < here.size(); ++k) {
            const RebarData& a = *here[k];
            const RebarData& b = *fresh[k];
            ASSERT_EQ(a.shape.lines.size(), b.shape.lines.size()) << k;
            for (size_t l = 0; l < a.shape.lines.size(); ++l) {
                const auto& va = a.shape.lines[l].vertices;
                const auto& vb = b.shape.lines[l].vertices;
                ASSERT_EQ(va.size(), vb.size());
                for (size_t i = 0; i < va.size(); ++i) {
                    EXPECT_TRUE(ref::sameFloatBits(va[i].x, vb[i].x)) << k << " " << l << " " << i;
                    EXPECT_TRUE(ref::sameFloatBits(va[i].z, vb[i].z)) << k << " " << l << " " << i;
                }
            }
            for (int e = 0; e < 2; ++e) {
                EXPECT_EQ(a.endPoints[e].type, b.endPoints[e].type);
                EXPECT_TRUE(ref::sameFloatBits(a.endPoints[e].extension, b.endPoints[e].extension)) << k << " " << e;
            }
        }
        askOf(panel);
        const auto owner = panel->region();
        for (const auto& q : all)
            if (q.panel != panel && owner && q.panel->region() == owner)
                ref::expectPlainAnswers(q);
    }
}
