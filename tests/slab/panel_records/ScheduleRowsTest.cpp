// Bar-schedule rows of a panel: names and counts per group and slab type, truss rows, the
// lifting reinforcement row and its weight, rows that outlive a rebuild of the groups; the
// drawing angle, the half-turn test and the label line.
#include <gtest/gtest.h>

#include <cmath>

#include "PanelFixture.h"

using namespace paneltest;

namespace {

// Fills a panel's bar groups with bars of chosen lengths and compares the schedule rows worked out
// from them. Groups have to exist before they are filled, so tests on a panel without groups call
// ensureBarGroup first. rebarStatistics hands the rows back to the caller, while
// collectRebarStatistics leaves its results on the panel: the rows, the drawing angle, the flip
// and the label offset. The last test needs no bars and works on the outline alone.
void bars(RebarBatch& group, std::initializer_list<std::pair<float, int>> lengthsAndCounts, bool alongZ = false)
{
    // The position runs on across the pairs, so no two bars of a call coincide: {2.9, 2}, {2.5, 1}
    // gives bars at 0.1, 0.15 and 0.2.
    float at = 0.1f;
    for (const auto& [length, count] : lengthsAndCounts)
        for (int i = 0; i < count; ++i, at += 0.05f)
            addBar(group, alongZ ? Vector3(at, 0, 0) : Vector3(0, 0, at),
                   alongZ ? Vector3(at, 0, length) : Vector3(length, 0, at));
}

// Keeps the row order, so comparing with an expected list checks the sequence as well as the names
// and counts.
std::vector<std::pair<std::string, int>> namesAndCounts(const PanelRebarStatistics& s)
{
    std::vector<std::pair<std::string, int>> out;
    for (const auto& row : s.rows)
        out.emplace_back(row.name, row.count);
    return out;
}

using Rows = std::vector<std::pair<std::string, int>>;

}  // namespace

TEST(ScheduleRows, NamesOfTrussSlabRows)
{
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    // Loops over the addresses of the pointer fields, because ensureBarGroup has to write the new
    // group into the panel's own field.
    for (RebarBatch** field : {&p.rxBars, &p.rzBars, &p.rzcBars, &p.cxBars, &p.trusses, &p.czBars})
        p.ensureBarGroup(*field);
    // Each length becomes a row of its own: 2.9 gives "2#" with 2 bars, 2.5 gives "2a#" with 1 and
    // 2.0 gives "2b#" with 3.
    bars(*p.rxBars, {{2.9f, 2}, {2.5f, 1}, {2.0f, 3}});
    bars(*p.rzBars, {{1.1f, 4}, {0.9f, 1}}, true);
    bars(*p.rzcBars, {{1.0f, 2}}, true);
    bars(*p.cxBars, {{0.8f, 2}, {0.6f, 2}});
    bars(*p.trusses, {{0.5f, 1}});
    bars(*p.czBars, {{0.7f, 2}}, true);
    // The lifting row closes the list even with a count of 0, as this panel has no lift points.
    const Rows expected = {
        {"2#钢筋", 2},   {"2a#钢筋", 1},  {"2b#钢筋", 3},   {"1#钢筋", 4},   {"1a#钢筋", 1},
        {"b", 2},        {"4#加强筋", 2}, {"4a#加强筋", 2}, {"b桁架加强筋", 1}, {"4c#加强筋", 2},
        {"吊点加强筋", 0},
    };
    const auto stats = p.rebarStatistics(false, nullptr, false);
    EXPECT_EQ(namesAndCounts(stats), expected);
    const std::vector<int32_t> kinds = {0, 0, 0, 1, 1, 2, 3, 3, 4, 5, 9};
    // Bounded by both sizes, so a wrong number of rows fails in the comparison above without an
    // access past the end here.
    for (size_t i = 0; i < stats.rows.size() && i < kinds.size(); ++i) {
        EXPECT_EQ(stats.rows[i].kind, kinds[i]) << i;
        // All rows but the last, the lifting row, carry a position text.
        EXPECT_EQ(stats.rows[i].position, i + 1 < kinds.size() ? "底筋" : "") << i;
    }
    // An empty or absent group adds no row.
    p.rxcBars = nullptr;
    p.ensureBarGroup(p.rxcBars);
    EXPECT_EQ(namesAndCounts(p.rebarStatistics(false, nullptr, false)), expected);
}

TEST(ScheduleRows, NamesOfPrestressedSlabRowsAndTrussRows)
{
    PanelOnRegion f(1, false);
    subPlate& p = *f.panel;
    p.ensureBarGroup(p.rxBars);
    p.ensureBarGroup(p.rzBars);
    p.ensureBarGroup(p.trusses);
    bars(*p.rxBars, {{2.9f, 3}, {2.0f, 1}});
    bars(*p.rzBars, {{1.1f, 5}}, true);
    // Three trusses of two lengths make two rows: the pair of 2.4 is counted as 2 under the plain
    // name, and the 1.8 follows with the suffix "-1".
    for (float length : {2.4f, 2.4f, 1.8f}) {
        auto truss = p.trusses->addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0.2f, 0.02f, 0.3f), length}});
        truss->updateGeometry();
    }
    const auto stats = p.rebarStatistics(false, nullptr, false);
    // Rows 0 to 4 are indexed below, so the test must stop here if there are fewer.
    ASSERT_GE(stats.rows.size(), 5u);
    EXPECT_EQ(stats.rows[0].name, "a#预应力筋");
    EXPECT_EQ(stats.rows[1].name, "b#预应力筋");
    EXPECT_EQ(stats.rows[2].name, "a#横向分布筋");
    EXPECT_EQ(stats.rows[3].name, "钢管桁架");
    EXPECT_EQ(stats.rows[3].position, "钢管桁架");
    EXPECT_EQ(stats.rows[3].kind, 8);
    EXPECT_EQ(stats.rows[3].count, 2);
    EXPECT_NE(stats.rows[3].trussBar, nullptr);
    EXPECT_EQ(stats.rows[4].name, "钢管桁架-1");

    // Slab type 0: the truss type name, else the type name.
    p.ownSetting->slabType = 0;
    p.ownSetting->trussSpecName = "";
    const auto typeName = p.ownSetting->trussName();
    const auto plain = p.rebarStatistics(false, nullptr, false);
    EXPECT_EQ(plain.rows[3].name, typeName);
    EXPECT_EQ(plain.rows[4].name, typeName + "-1");
}

TEST(ScheduleRows, LiftingReinforcementRow)
{
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    p.ensureBarGroup(p.trusses);
    for (float z : {0.3f, 0.9f}) {
        auto truss = p.trusses->addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0.1f, 0.02f, z), 2.8f}});
        addLiftPoint(p, *truss, Vector3(0.7f, 0.08f, z));
        addLiftPoint(p, *truss, Vector3(2.3f, 0.08f, z));
    }
    auto rows = p.rebarStatistics(false, nullptr, false).rows;
    ASSERT_FALSE(rows.empty());
    // A reference into rows: it must not be read once rows is assigned again further down.
    const PanelRebarRow& lift = rows.back();
    EXPECT_EQ(lift.name, "吊点加强筋");
    EXPECT_EQ(lift.kind, 9);
    // Two trusses with two lift points each make four points, and two bars per point give 8.
    EXPECT_EQ(lift.count, 8);
    EXPECT_FLOAT_EQ(lift.length, 0.28f);
    EXPECT_FLOAT_EQ(lift.diameter, 0.008f);
    EXPECT_EQ(lift.position, "");
    // The row is computed from the lift points and has no laid bar behind it, so a reader of rows
    // must expect a null bar.
    EXPECT_EQ(lift.bar, nullptr);
    // Weight per bar: π(d/2)²·L·7850; Φ8 weighs 0.395 kg per metre.
    EXPECT_NEAR(lift.unitWeight / lift.length, 0.395f, 0.001f);

    // Hand rings with a lifting-bar group: the ring row, left out when the layout hides it.
    p.ownSetting->createHandRings = true;
    p.ensureBarGroup(p.liftingBars);
    rows = p.rebarStatistics(false, nullptr, false).rows;
    EXPECT_TRUE(rows.empty() || rows.back().kind != 9) << "no ring bars laid yet: no row";
    // Overrides the summary to report four bars of diameter 0.01, so the ring row can be checked
    // without laying any rings.
    struct Rings : subPlate {
        HandRingBarSummary handRingBarSummary() const override { return {4, 0.01f, 0.6f}; }
    };
    auto ringed = makeObject<Rings>();
    f.region->addChild(ringed);
    // Brings createHandRings, switched on above, to the second panel; the ring row depends on it.
    ringed->ownSetting = p.ownSetting;
    setRectangle(*ringed, 3, 1.2f);
    ringed->ensureBarGroup(ringed->liftingBars);
    rows = ringed->rebarStatistics(false, nullptr, false).rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().name, "吊环加强筋");
    EXPECT_EQ(rows.back().count, 4);
    EXPECT_FLOAT_EQ(rows.back().diameter, 0.01f);
    // The second field hides the ring row. This panel has no other bars, so the whole list ends up
    // empty.
    const PanelDrawingChoice hide{0, true};
    rows = ringed->rebarStatistics(false, &hide, false).rows;
    EXPECT_TRUE(rows.empty());
}

TEST(ScheduleRows, RowsOutliveARebuildOfTheGroups)
{
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    p.ensureBarGroup(p.rxBars);
    bars(*p.rxBars, {{2.9f, 2}});
    p.collectRebarStatistics(false, nullptr, false);
    ASSERT_FALSE(p.statisticsRows.empty());
    const PanelRebarStatistics copy = p.rebarStatistics(false, nullptr, false);
    for (const auto& bar : p.rxBars->copyRebarList(true))
        p.rxBars->removeRebar(bar.get());
    p.rxBars->clear();
    // Checked before the next line dereferences it.
    ASSERT_NE(copy.rows[0].bar, nullptr);
    EXPECT_EQ(copy.rows[0].bar->shape.lines.size(), 1u) << "the row still holds its bar";
    // The stored rows and the returned copy point to the same bar, and both keep it after the
    // group is emptied.
    EXPECT_EQ(p.statisticsRows[0].bar, copy.rows[0].bar);
}

TEST(ScheduleRows, DrawingAngleAndHalfTurn)
{
    struct Case {
        int32_t angle;
        int32_t code;  // -1: no layout
        bool quarter;
        bool flipped;
        float drawingAngle;
    };
    const float pi = 3.14159265f;
    // The expected angles follow one sum: mark angle minus 90°, plus 90° for a quarter turn, plus
    // 180° when flipped. Mark 0 gives -90°, written as 1.5π; mark 270 is flipped, so 180° + 180°
    // gives 2π. Codes 1 and 4 flip as well.
    const Case cases[] = {
        {90, -1, false, false, 0.0f},  {90, 0, false, false, 0.0f},     {90, 1, false, true, pi},
        {90, 2, false, false, 0.0f},   {90, 4, false, true, pi},        {0, 0, false, false, 1.5f * pi},
        {90, 0, true, false, pi / 2},  {180, 0, false, false, pi / 2},   {270, 0, false, true, 2 * pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.code << " " << c.quarter);
        PanelOnRegion f(0, false);
        f.panel->orientationMarkAngle = c.angle;
        const PanelDrawingChoice layout{c.code, false};
        f.panel->collectRebarStatistics(c.quarter, c.code < 0 ? nullptr : &layout, false);
        EXPECT_EQ(f.panel->drawingFlipped, c.flipped);
        // Compares modulo a full turn, so 0 and 2π count as the same angle. fmod keeps the sign of
        // its first argument, so 2π is added first: -π/2 becomes 1.5π.
        EXPECT_NEAR(std::fmod(f.panel->drawingAngle + 2 * pi, 2 * pi), std::fmod(c.drawingAngle + 2 * pi, 2 * pi),
                    1e-4f);
        if (c.flipped) {
            // The half-turn about the middle of the outline extent (3 × 1.2).
            const Vector3 q = f.panel->drawingFlipTransform * Vector3(0, 0, 0);
            EXPECT_NEAR(q.x, 3.0f, 1e-4f);
            EXPECT_NEAR(q.z, 1.2f, 1e-4f);
        }
        EXPECT_NEAR(f.panel->barLabelOffset.y, -0.5f, 1e-5f);
    }
}

TEST(ScheduleRows, LabelLineKeepsClearOfHoles)
{
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    // Without holes the line lies on an edge middle moved by 0.1 (the edges are long).
    const float free = p.findLabelLine(false);
    // The edge of length 3 has its middle at 1.5, and the shift of 0.1 gives 1.6.
    EXPECT_NEAR(free, 1.6f, 1e-4f);
    // A hole around that x moves it to the nearer widened hole edge.
    for (const Vector3& v : {Vector3(1.5f, 0, 0.4f), Vector3(1.8f, 0, 0.4f), Vector3(1.8f, 0, 0.8f),
                             Vector3(1.5f, 0, 0.8f)})
        p.baseOutline.addPoint(v);
    // Closing the line turns the four points into a second closed line of the outline, which
    // serves as the hole.
    p.baseOutline.closeCurrentLine(true);
    // The hole covers x from 1.5 to 1.8, and 1.6 falls inside. Widened by 0.01 its edges are 1.49
    // and 1.81; 1.49 is 0.11 away and 1.81 is 0.21, so the line goes to 1.49.
    EXPECT_NEAR(p.findLabelLine(false), 1.49f, 1e-4f);
}
