// Link runs as one table (a window, a door, two adjacent windows, a wall that fills its openings,
// a non-load-bearing wall with its auxiliary switch, a full-height opening that is not last):
// who leads, which groups are laid, and that no bar passes through an opening. Then the line
// split as a table, the object rules of runs (marking, meshes, settings edits, records) and the
// run meshes written as STL and read back by admesh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "AdmeshFigures.h"
#include "LinkWalls.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "model/UndoBase.h"
#include "rebar/RebarKinds.h"
#include "vorn/core/Aabb.h"
#include "wallpart/subwall_linkSetting2.h"

using namespace zel;
using namespace linkfixture;

namespace {

// Three segments by hand: an edge member, a full-height door holding a lintel piece at the top,
// a window with its sill and lintel pieces, an edge member. The wall has no coupling beam.
std::shared_ptr<Wall_prefab3D> fullHeightDoorFirst()
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3.0f, 2.9f, 0.2f};
    const float C = 2.9f - wall->mainSetting->onsiteHeight_upper_main;
    auto add = [&](float x, float length, std::vector<std::pair<std::shared_ptr<subwall_base>, std::array<float, 2>>> parts,
                   const SegmentOpening* opening) {
        wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), length));
        WallSegment& s = *wall->segments.back();
        for (auto& [part, ys] : parts) {
            wall->addChild(part);
            part->setPositionPlain({x, ys[0], 0});
            part->setSize({length, ys[1] - ys[0], 0.2f});
            s.parts.push_back(part.get());
        }
        if (opening)
            s.setSingleOpening(*opening);
    };
    const float B = wall->mainSetting->onsiteHeight_bottom_main;
    add(0.0f, 0.5f, {{makeObject<subwall_endpoint>(), {B, C}}}, nullptr);
    const SegmentOpening door{0.5f, C, 1.5f, B, 0};
    add(0.5f, 1.0f, {{makeObject<subwall_link_top>(), {C - 0.05f, C}}}, &door);
    const SegmentOpening window{1.5f, 2.0f, 2.5f, 0.9f, 0};
    add(1.5f, 1.0f, {{makeObject<subwall_link_bottom>(), {B, 0.9f}}, {makeObject<subwall_link_top>(), {2.0f, C}}},
        &window);
    add(2.5f, 0.5f, {{makeObject<subwall_endpoint>(), {B, C}}}, nullptr);
    return wall;
}

struct Box2 {
    float x0, x1, y0, y1;
};

// The wall-frame extent of each line of the group's live bars (hoops: their outline's extent).
std::vector<Box2> lineBoxes(const RebarBatch* g)
{
    std::vector<Box2> out;
    for (const auto& bar : live(g)) {
        if (bar->kindFlag == RebarKind::Hoop) {
            const auto* h = dynamic_cast<const RebarData_Hooping*>(bar.get());
            out.push_back({h->offset.x, h->offset.x, h->offset.y - h->hoopHeight / 2, h->offset.y + h->hoopHeight / 2});
            continue;
        }
        for (const SingleLine& line : bar->shape.lines) {
            Box2 b{1e9f, -1e9f, 1e9f, -1e9f};
            for (const auto& v : line.vertices) {
                b.x0 = std::min(b.x0, bar->offset.x + v.x);
                b.x1 = std::max(b.x1, bar->offset.x + v.x);
                b.y0 = std::min(b.y0, bar->offset.y + v.y);
                b.y1 = std::max(b.y1, bar->offset.y + v.y);
            }
            if (b.x0 <= b.x1)
                out.push_back(b);
        }
    }
    return out;
}

// Whether a bar line runs through the inside of an opening (kept 0.01 off its edges).
bool crossesOpening(const Box2& b, const Wall_prefab3D& wall)
{
    for (const auto& s : wall.segments)
        for (const auto& [key, o] : s->openings)
            if (b.x1 > o.x0 + 0.01f && b.x0 < o.x1 - 0.01f && b.y1 > o.bottom + 0.01f && b.y0 < o.top - 0.01f)
                return true;
    return false;
}

}  // namespace

TEST(LinkRunTest, RunsOfTheWallKinds)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Wall_prefab3D>()> make;
        int32_t leaderKind;
        size_t runParts;  // link parts the leader's run holds
        bool sillPieceBars, horizontal;
        size_t sillLevels, cornerBars;
        bool filled;  // the openings are concrete: bars may cross them
    };
    auto spec = [](std::vector<Hole> holes, int type = 0, bool fill = false, bool aux = false) {
        WallSpec s;
        s.type = type;
        s.holes = std::move(holes);
        s.fillOpenings = fill;
        s.auxiliarySwitch = aux;
        return [s] { return laidOutWall(s); };
    };
    const Case cases[] = {
        {"a window", spec({{2.0f, 3.0f, 0.9f, 1.8f}}), subwall_base::kLinkBottom, 2, true, true, 1, 8, false},
        {"a door", spec({{2.0f, 3.0f, 0.0f, 1.8f}}), subwall_base::kLinkTop, 1, false, true, 0, 4, false},
        {"two adjacent windows", spec({{1.5f, 2.4f, 0.9f, 1.8f}, {2.6f, 3.5f, 0.91f, 1.8f}}),
         subwall_base::kLinkBottom, 5, true, true, 1, 16, false},
        {"a wall that fills its openings", spec({{2.0f, 3.0f, 0.9f, 1.8f}}, 0, true), subwall_base::kLinkBottom, 1,
         false, true, 0, 8, true},
        {"a non-load-bearing wall with the auxiliary switch", spec({{2.0f, 3.0f, 0.9f, 1.8f}}, 2, false, true),
         subwall_base::kLinkBottom, 2, true, false, 0, 8, false},
        {"a full-height opening that is not last", fullHeightDoorFirst, subwall_base::kLinkTop, 3, true, true, 1, 16,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wall = c.make();
        generateAll(*wall);
        const auto links = linkParts(*wall);
        ASSERT_FALSE(links.empty());
        auto* leader = static_cast<subwall_link_base*>(links.front()->linkRunLeader());
        ASSERT_NE(leader, nullptr);
        EXPECT_EQ(leader->kind, c.leaderKind);
        size_t inRun = 0;
        for (subwall_link_base* p : links)
            inRun += p->linkRunLeader() == leader ? 1 : 0;
        EXPECT_EQ(inRun, c.runParts);
        EXPECT_FALSE(shaped(leader->verticalBars).empty());
        EXPECT_EQ(!live(leader->bottomBars).empty(), c.sillPieceBars);
        EXPECT_EQ(!shaped(leader->horizontalBars).empty(), c.horizontal);
        EXPECT_EQ(shaped(leader->conBars).size(), c.sillLevels);
        EXPECT_EQ(shaped(leader->conRoundBars).size(), c.cornerBars);
        EXPECT_FALSE(live(leader->shroudBars).empty());
        for (RebarBatch* g : {leader->verticalBars, leader->bottomBars, leader->horizontalBars, leader->conBars})
            for (const Box2& b : c.filled ? std::vector<Box2>{} : lineBoxes(g))
                EXPECT_FALSE(crossesOpening(b, *wall)) << b.x0 << ".." << b.x1 << " x " << b.y0 << ".." << b.y1;
        // The other parts of the run hold nothing.
        for (subwall_link_base* p : links) {
            if (p == leader || p->linkRunLeader() != leader)
                continue;
            std::vector<RebarBatch*> groups;
            p->collectRebarBatches(groups);
            for (RebarBatch* g : groups)
                EXPECT_TRUE(live(g).empty());
        }
    }
}

// Runs over segments by hand: link-headed segments join, an empty segment does not break a run,
// a segment headed by a wall body does.
TEST(LinkRunTest, RunBounds)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6.0f, 2.9f, 0.2f};
    std::vector<std::shared_ptr<subwall_base>> parts;
    const char* heads = "LLeLBL";  // L link part, e empty, B wall body
    for (const char* h = heads; *h; ++h) {
        wall->segments.push_back(std::make_unique<WallSegment>(wall.get(), 1.0f));
        if (*h == 'e')
            continue;
        std::shared_ptr<subwall_base> part;
        if (*h == 'L')
            part = makeObject<subwall_link_bottom>();
        else
            part = makeObject<subwall_endpoint>();
        wall->addChild(part);
        wall->segments.back()->parts.push_back(part.get());
        parts.push_back(part);
    }
    struct Case {
        size_t part;
        int32_t begin, end;
        size_t leader;
    };
    const Case cases[] = {{0, 0, 4, 0}, {1, 0, 4, 0}, {2, 0, 4, 0}, {4, 5, 6, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(parts[c.part]->linkRunBegin(), c.begin) << c.part;
        EXPECT_EQ(parts[c.part]->linkRunEnd(), c.end) << c.part;
        EXPECT_EQ(parts[c.part]->linkRunLeader(), parts[c.leader].get()) << c.part;
    }
}

TEST(LinkRunTest, SplittingALineByOpenings)
{
    using Rects = std::vector<std::array<float, 4>>;
    using Pieces = std::vector<std::pair<float, float>>;
    struct Case {
        const char* name;
        float from, to, p;
        bool alongX;
        Rects rects;
        Pieces expected;
    };
    const Case cases[] = {
        {"no opening", 0, 3, 1, true, {}, {{0, 3}}},
        {"a window across the line", 0, 3, 1.5f, true, {{1, 0.9f, 2, 2}}, {{0, 1}, {2, 3}}},
        {"a window beside the line", 0, 3, 2.5f, true, {{1, 0.9f, 2, 2}}, {{0, 3}}},
        {"within the cover of the window's head", 0, 3, 2.015f, true, {{1, 0.9f, 2, 2}}, {{0, 1}, {2, 3}}},
        {"a vertical line over a sill and under a head", 0.02f, 2.76f, 1.5f, false, {{1, 0.9f, 2, 2}},
         {{0.02f, 0.9f}, {2, 2.76f}}},
        {"a line wholly inside the last opening", 0.02f, 2.76f, 1, false, {{0.5f, 0.02f, 1.5f, 2.76f}}, {}},
        {"a line wholly inside an earlier opening", 0.02f, 2.76f, 1, false,
         {{0.5f, 0.02f, 1.5f, 2.76f}, {2, 0.9f, 3, 2}}, {}},
        {"a piece shorter than the minimum is dropped", 0, 3, 1.5f, true, {{1, 0.9f, 2.995f, 2}}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        const Pieces got = splitLineByOpenings(c.from, c.to, c.p, c.rects, c.alongX, 0.01f, 0.02f);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-6f) << c.name;
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-6f) << c.name;
        }
    }
}

TEST(LinkRunTest, SillBarsAreClosedHoopsOrStraightBars)
{
    for (int32_t vType : {0, 1}) {
        WallSpec s;
        s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
        auto wall = laidOutWall(s);
        auto* leader = static_cast<subwall_link_base*>(linkParts(*wall).front()->linkRunLeader());
        leader->linkSetting->verticalRebar_link_Type = vType;
        leader->markBarsDirty();
        generateAll(*wall);
        const auto sill = live(leader->bottomBars);
        ASSERT_FALSE(sill.empty());
        for (const auto& bar : sill)
            EXPECT_EQ(bar->kindFlag, vType == 0 ? RebarKind::Hoop : RebarKind::Plain);
    }
}

TEST(LinkRunTest, StagesRunOncePerMark)
{
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    generateAll(*wall);
    auto* leader = static_cast<subwall_link_base*>(linkParts(*wall).front()->linkRunLeader());
    const auto bars = live(leader->horizontalBars);
    ASSERT_FALSE(bars.empty());
    const MultiLine before = bars.front()->shape;
    const size_t ties = live(leader->shroudBars).size();
    bars.front()->editShape().lines.clear();
    leader->generateRebars();
    EXPECT_TRUE(bars.front()->shape.lines.empty());  // no new stage flag: left as it was
    EXPECT_EQ(live(leader->shroudBars).size(), ties);  // ties are laid again every time
    leader->markBarsDirty();
    leader->generateRebars();
    ASSERT_EQ(bars.front()->shape.lines.size(), before.lines.size());
}

TEST(LinkRunTest, RunMarksLeaderMeshAndEdits)
{
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    const auto links = linkParts(*wall);
    ASSERT_EQ(links.size(), 2u);
    subwall_link_base* leader = links[0];
    subwall_link_base* other = links[1];
    ASSERT_EQ(other->linkRunLeader(), leader);
    // Marking any part marks the run; a render mark reaches the leader.
    for (subwall_link_base* p : links)
        p->barsDirty = p->stageDirty1 = 0;
    other->markBarsDirty();
    EXPECT_EQ(leader->barsDirty, 1);
    EXPECT_EQ(leader->stageDirty1, 1);
    leader->dirtyFlags[2] = 0;
    other->markRenderDataDirty();
    EXPECT_EQ(leader->dirtyFlags[2], 1);
    // The leader's mesh covers the run; the other part has none and a null collision box.
    leader->updateRenderData();
    EXPECT_FALSE(leader->bodyMesh->positions->empty());
    other->bodyMesh->clear();
    other->dirtyFlags[0] = 1;
    other->updateCollisionData();
    EXPECT_TRUE(other->bodyMesh->positions->empty());
    // An edit on the part that does not lead changes its record, not the run's bars.
    generateAll(*wall);
    subwall_linkSetting2 changed = *other->linkSetting;
    changed.verticalRebar_link_Spacing = 0.1f;
    UndoBase* group = nullptr;
    const size_t before = live(leader->verticalBars).size();
    EXPECT_TRUE(other->applyLinkSetting(changed, group));
    EXPECT_FLOAT_EQ(other->linkSetting->verticalRebar_link_Spacing, 0.1f);
    generateAll(*wall);
    EXPECT_EQ(live(leader->verticalBars).size(), before);
    // Settings within 4e-4 are no edit.
    subwall_linkSetting2 same = *leader->linkSetting;
    same.horizonRebar_link_Spacing += 0.0003f;
    UndoBase* none = nullptr;
    EXPECT_FALSE(leader->applyLinkSetting(same, none));
    EXPECT_EQ(none, nullptr);
}

TEST(LinkRunTest, FreshPartAndRecord)
{
    auto part = makeObject<subwall_link_bottom>();
    std::vector<RebarBatch*> groups;
    part->collectRebarBatches(groups);
    ASSERT_EQ(groups.size(), 6u);
    for (RebarBatch* g : groups)
        EXPECT_EQ(g, nullptr);
    EXPECT_EQ(part->linkRunLeader(), nullptr);
    EXPECT_EQ(part->linkRunBegin(), -1);
    EXPECT_EQ(part->getBarZone(0), std::make_pair(0.0f, 0.0f));
    // A record keeps every link setting (the vertical-bar type in its extension block).
    WallSpec s;
    s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
    auto wall = laidOutWall(s);
    generateAll(*wall);
    subwall_link_base* leader = linkParts(*wall).front();
    leader->linkSetting->conRebar_link_ExtenLen = 0.33f;
    leader->linkSetting->verticalRebar_link_Type = 1;
    ArchiveWriter w;
    leader->save(w);
    auto copy = makeObject<subwall_link_bottom>();
    copy->linkSetting->verticalRebar_link_Type = 2;
    Loader l(w.bytes());
    ASSERT_TRUE(copy->load(l, 516));
    EXPECT_FLOAT_EQ(copy->linkSetting->conRebar_link_ExtenLen, 0.33f);
    EXPECT_EQ(copy->linkSetting->verticalRebar_link_Type, 1);
    EXPECT_EQ(live(copy->verticalBars).size(), live(leader->verticalBars).size());
}

namespace {

struct AdmeshReport {
    double volume = -1;
    int disconnected = -1, backwards = -1;
};

AdmeshReport admesh(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    out.precision(9);
    out << "solid s\n";
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t j = 0; j < 3; ++j) {
            const VORN::Vector3& v = p[size_t(t[k + j])];
            out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid s\n";
    out.close();
    AdmeshReport r;
    std::string report;
    if (testsupport::runProgram({"/usr/bin/admesh", "--exact", "-v", file.string()}, &report) != 0)
        return r;
    const testsupport::AdmeshFigures figures = testsupport::admeshFigures(report);
    r.volume = figures.volume;
    r.disconnected = figures.disconnected;
    r.backwards = figures.backwards;
    return r;
}

}  // namespace

// Each part of a run as its own closed box: a single window run (lintel and sill) keeps its
// pieces apart, so admesh sees closed shells whose volume is the parts' own.
TEST(LinkRunTest, RunMeshesAreClosed)
{
    if (!std::filesystem::exists("/usr/bin/admesh"))
        GTEST_SKIP() << "admesh is not installed";
    struct Case {
        const char* name;
        int type;
        float heightDifference;
        bool outerFacing;
    };
    const Case cases[] = {
        {"plain", 0, 0.0f, false},
        {"outer layer standing higher", 0, 0.1f, false},
        {"cavity wall, two skins", 1, 0.0f, false},
        {"cavity wall with an outer facing part", 1, 0.0f, true},
    };
    const testsupport::TempDir scratch("kvta-link-meshes");
    const auto& dir = scratch.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallSpec s;
        s.type = c.type;
        s.heightDifference = c.heightDifference;
        s.outerFacing = c.outerFacing;
        s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
        auto wall = laidOutWall(s);
        subwall_link_base* leader = linkParts(*wall).front();
        leader->updateRenderData();
        double expected = 0;
        const float t = wall->size.z, p = wall->mainSetting->outsidePanelThickness;
        for (subwall_link_base* part : linkParts(*wall)) {
            const double area = double(part->size.x) * part->size.y;
            if (c.type == 1)
                expected += area * (c.outerFacing ? p : 2 * p);
            else
                expected += area * t;
        }
        const std::string index = std::to_string(&c - cases);
        const AdmeshReport r = admesh(*leader->bodyMesh, dir / ("run_" + index + ".stl"));
        EXPECT_EQ(r.disconnected, 0);
        EXPECT_EQ(r.backwards, 0);
        EXPECT_NEAR(r.volume, expected, 1e-5);
        // The coupling beam's body along its path is closed too.
        subwall_beam& beam = *wall->beamPart;
        beam.markRenderDataDirty();
        beam.updateRenderData();
        const AdmeshReport b = admesh(*beam.bodyMesh, dir / ("beam_" + index + ".stl"));
        EXPECT_EQ(b.disconnected, 0);
        EXPECT_EQ(b.backwards, 0);
        if (c.type == 0 && c.heightDifference == 0.0f) {
            EXPECT_NEAR(b.volume, beam.getVolume(), 1e-5);
        }
    }
}

// The wall's own regeneration lays the beam's and the run's bars and builds the run's body.
TEST(LinkRunTest, TheWallRegenerationLaysThem)
{
    for (int type : {0, 1, 2, 3}) {
        WallSpec s;
        s.type = type;
        s.holes = {{2.0f, 3.0f, 0.9f, 1.8f}};
        auto wall = laidOutWall(s);
        wall->regenerate();
        ASSERT_NE(wall->beamPart, nullptr);
        EXPECT_FALSE(shaped(wall->beamPart->bottomBars).empty()) << type;
        EXPECT_FALSE(live(wall->beamPart->stirrups).empty()) << type;
        EXPECT_FALSE(wall->beamPart->bodyMesh->positions->empty()) << type;
        subwall_link_base* leader = linkParts(*wall).front();
        EXPECT_FALSE(shaped(leader->verticalBars).empty()) << type;
        EXPECT_FALSE(leader->bodyMesh->positions->empty()) << type;
    }
}
