// The wall's cast-in devices: lifting loops and anchors, pierce holes, brace and door-side anchors
// and link bolts, each against positions worked by hand from the settings; the lifting loops also
// against GB 50010 (loop capacity and bend of HPB300 bars).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/WallDevices.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// A laid-out wall with every step's flag cleared, no end-member zones and every device off.
std::shared_ptr<Wall_prefab3D> laidOutWall(float length, float height = 2.9f, float thickness = 0.2f)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, height, thickness};
    subwall_mainSetting& m = *wall->mainSetting;
    m.createHoisting = 0;
    m.createPierce_left = m.createPierce_right = m.createPierce_top = m.createPierce_bottom = 0;
    m.createBracePart = m.createConPart = 0;
    m.createLinkBolt_left = m.createLinkBolt_right = 0;
    wall->layoutSegments(true);
    wall->spanListA.clear();
    for (auto& flag : wall->regenFlags)
        flag = 0;
    return wall;
}

std::vector<RebarData*> liveBars(const RebarBatch* group)
{
    std::vector<RebarData*> out;
    if (group)
        for (const auto& bar : group->rebars)
            if (bar && !bar->removed)
                out.push_back(bar.get());
    return out;
}

std::vector<float> offsetsX(const RebarBatch* group)
{
    std::vector<float> out;
    for (RebarData* bar : liveBars(group))
        out.push_back(bar->offset.x);
    return out;
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want, float tol, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " #" << i;
}

}  // namespace

// ---- Lifting devices -----------------------------------------------------------------------------

TEST(WallDevicesTest, LiftingDevicesSpreadOverTheMergedPart)
{
    struct Case {
        const char* name;
        int count;
        bool percent;
        float left, right;
        std::vector<float> offsets;  // from the merged part's start
    };
    // L = Ls = 6: n = 3 spreads (6 - 0.6) / 2 = 2.7 apart; with percent margins 0.15 L = 0.9.
    const Case cases[] = {
        {"three", 3, false, 0.3f, 0.3f, {0.3f, 3.0f, 5.7f}},
        {"single ignores the right margin", 1, false, 0.3f, 2.0f, {0.3f}},
        {"two percent", 2, true, 0, 0, {0.9f, 5.1f}},
        {"none", 0, false, 0.3f, 0.3f, {}},
    };
    for (const Case& c : cases) {
        auto wall = laidOutWall(6.0f);
        ASSERT_TRUE(wall->mergedPart) << c.name;
        subwall_mainSetting& m = *wall->mainSetting;
        m.createHoisting = 1;
        m.hoistingCount = c.count;
        m.hoistingPosPercent = c.percent;
        m.hoistingMarginLeft = c.left;
        m.hoistingMarginRight = c.right;
        m.setHoistingMargin = 1;
        m.hoistingMargin = 0.03f;
        wall->regenFlags[1] = 1;
        wall->generateHoisting();
        EXPECT_EQ(wall->regenFlags[1], 0);
        const float xm = wall->mergedPart->getPosition().x;
        std::vector<float> want;
        for (float x : c.offsets)
            want.push_back(xm + x);
        expectNear(offsetsX(wall->barGroupA), want, 1e-4f, c.name);
        const float top = wall->mergedPart->getPosition().y + wall->mergedPart->size.y + 0.0004f;
        for (RebarData* bar : liveBars(wall->barGroupA)) {
            EXPECT_NEAR(bar->offset.y, top, 1e-5f) << c.name;
            EXPECT_NEAR(bar->offset.z, 0.03f, 1e-6f) << c.name;
        }
    }
}

TEST(WallDevicesTest, SwitchingHoistingOffAndOnReusesTheBars)
{
    auto wall = laidOutWall(6.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.createHoisting = 1;
    m.hoistingCount = 2;
    wall->regenFlags[1] = 1;
    wall->generateHoisting();
    const std::vector<RebarData*> first = liveBars(wall->barGroupA);
    ASSERT_EQ(first.size(), 2u);
    m.createHoisting = 0;
    wall->regenFlags[1] = 1;
    wall->generateHoisting();
    EXPECT_TRUE(liveBars(wall->barGroupA).empty());
    m.createHoisting = 1;
    wall->regenFlags[1] = 1;
    wall->generateHoisting();
    EXPECT_EQ(liveBars(wall->barGroupA), first);
}

TEST(WallDevicesTest, LiftingCountFromADamagedFileIsCappedToTheWall)
{
    auto wall = laidOutWall(1.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.createHoisting = 1;
    m.hoistingCount = 5000000;
    wall->regenFlags[1] = 1;
    wall->generateHoisting();
    const size_t n = liveBars(wall->barGroupA).size();
    EXPECT_GE(n, 2u);
    EXPECT_LE(double(n), 1.0 / 0.005 + 1.0);
}

TEST(WallDevicesTest, LoopTemplatesByRingType)
{
    RingRebarProperty ring;
    ring.type = 1;
    ring.rebarRadius = 0.008f;
    ring.ringDiameterD1 = 0.06f;
    ring.widthL1 = 0.09f;
    ring.heightTotal = 0.68f;
    ring.heightH1 = 0.08f;
    struct Case {
        const char* name;
        int type;
        float upturn;
        size_t vertices;
    };
    // 3.5 r + 0.001 = 0.029: an upturn not above it gives the plain loop.
    const Case cases[] = {
        {"loop with upturned legs", 1, 0.1f, 8},
        {"short upturn: plain loop", 1, 0.029f, 4},
        {"spread feet with hooks", 2, 0.1f, 16},
        {"spread feet, short upturn", 2, 0.05f, 12},
        {"spread feet, no upturn", 2, 0.01f, 8},
    };
    for (const Case& c : cases) {
        ring.type = c.type;
        ring.heightH3 = c.upturn;
        float radius = 0;
        const DeviceTemplate t = liftingDeviceTemplate(ring, 0, 0.2f, 0, 0.006f, &radius);
        ASSERT_EQ(t.size(), 1u) << c.name;
        EXPECT_EQ(t[0].vertices.size(), c.vertices) << c.name;
        EXPECT_FLOAT_EQ(radius, 0.008f) << c.name;
    }
    // Legs turned across the wall when the loop sits off the centre plane.
    ring.type = 1;
    ring.heightH3 = 0.1f;
    const DeviceTemplate off = liftingDeviceTemplate(ring, 0, 0.2f, 0.03f, 0.006f, nullptr);
    EXPECT_NEAR(off[0].vertices[0].z, -2 * 3.5f * 0.008f, 1e-6f);
    EXPECT_NEAR(off[0].vertices[7].x, 0.03f, 1e-6f);
}

TEST(WallDevicesTest, AnchorsFromTheTableAndOutsideIt)
{
    RingRebarProperty ring;
    ring.type = 3;
    ring.anchorSize = 2;
    float radius = 0;
    const DeviceTemplate t = liftingDeviceTemplate(ring, 0, 0.2f, 0, 0.006f, &radius);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(radius, 0.009f);
    // Shaft from 0.6 rh below the top to the foot's top; foot 0.3 rf thick at the anchor length.
    EXPECT_NEAR(t[0].vertices[0].y, -0.6f * 0.018f, 1e-6f);
    EXPECT_NEAR(t[0].vertices[1].y, 0.3f * 0.0225f - 0.21f, 1e-6f);
    EXPECT_NEAR(t[2].vertices[0].y, -0.21f, 1e-6f);
    EXPECT_FLOAT_EQ(t[1].radius, 0.018f);

    // Off the centre plane the shaft returns: its foot lies at -a.
    const DeviceTemplate off = liftingDeviceTemplate(ring, 0, 0.2f, 0.04f, 0.006f, nullptr);
    ASSERT_EQ(off[0].vertices.size(), 4u);
    EXPECT_NEAR(off[2].vertices[0].z, -0.04f, 1e-6f);

    for (int size : {-1, 9, 1000}) {
        ring.anchorSize = size;
        EXPECT_TRUE(liftingDeviceTemplate(ring, 0, 0.2f, 0, 0.006f, nullptr).empty()) << size;
        EXPECT_EQ(ring.liftingCapacity(), 0.0f) << size;
    }
}

TEST(WallDevicesTest, CavityWallsGetTheVeeLoopOnly)
{
    RingRebarProperty ring;
    ring.setType(1);
    float radius = 0;
    const DeviceTemplate cavity = liftingDeviceTemplate(ring, 1, 0.3f, 0, 0.006f, &radius);
    ASSERT_EQ(cavity.size(), 2u);
    EXPECT_EQ(cavity[0].vertices.size(), 5u);
    EXPECT_FLOAT_EQ(radius, 0.006f);
    for (const auto& line : cavity)
        EXPECT_EQ(line.radius, 0.0f);
    const DeviceTemplate truss = liftingDeviceTemplate(ring, 3, 0.3f, 0, 0.006f, nullptr);
    EXPECT_FLOAT_EQ(truss[0].radius, 0.006f);
    EXPECT_FLOAT_EQ(truss[1].radius, ring.rebarRadius);
    ring.type = 3;
    EXPECT_TRUE(liftingDeviceTemplate(ring, 3, 0.3f, 0, 0.006f, nullptr).empty());
}

TEST(WallDevicesTest, MissingRingTypeFallsBackWithoutCreatingRecords)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    const size_t before = library.size();
    const RingRebarProperty ring = liftingRecordFor("no such ring in the library", 1);
    EXPECT_TRUE(ring.type == 1 || ring.type == 2);
    const RingRebarProperty anchor = liftingRecordFor("no such anchor either", 0);
    EXPECT_EQ(anchor.type, 3);
    EXPECT_EQ(library.size(), before);

    // A new wall's settings may add the library's default ring record once; the fallback adds none.
    auto wall = laidOutWall(3.0f);
    const size_t withWall = library.size();
    wall->mainSetting->createHoisting = 1;
    wall->mainSetting->ringTypeName = "renamed away";
    wall->regenFlags[1] = 1;
    wall->generateHoisting();
    EXPECT_EQ(liveBars(wall->barGroupA).size(), 2u);
    EXPECT_EQ(library.size(), withWall);
}

// GB 50010 §9.7.6: a lifting loop of HPB300 takes at most 65 N/mm² on each of its two legs. The
// rated load 0.785 d² 13 kg is exactly that at g = 10 and stays on the safe side at g = 9.81.
TEST(WallDevicesTest, LoopCapacityAgainstTheConcreteCode)
{
    for (int d = 8; d <= 20; ++d) {
        RingRebarProperty ring;
        ring.type = 1;
        ring.rebarRadius = float(d) / 2000.0f;
        const double rated = ring.liftingCapacity();
        const double area = M_PI * d * d / 4.0;          // mm²
        const double twoLegsNewton = 2.0 * area * 65.0;  // N
        EXPECT_NEAR(rated, 0.785 * d * d * 13.0, 1e-3 * rated) << d;
        EXPECT_NEAR(rated, twoLegsNewton / 10.0, 2e-3 * rated) << d;
        EXPECT_LE(rated, twoLegsNewton / 9.81) << d;
        EXPECT_GE(rated, 0.97 * twoLegsNewton / 9.81) << d;
    }
}

// The loop's bends (3.5 r to the bar's axis) leave an inner diameter of 2.5 d, the HPB300
// minimum of GB 50010 for bent plain bars.
TEST(WallDevicesTest, LoopBendMeetsTheHpb300Minimum)
{
    for (int d = 8; d <= 20; d += 2) {
        RingRebarProperty ring;
        ring.type = 1;
        ring.rebarRadius = float(d) / 2000.0f;
        ring.ringDiameterD1 = 0.06f;
        ring.widthL1 = 0.25f;
        ring.heightTotal = 0.6f;
        ring.heightH1 = 0.08f;
        ring.heightH3 = 0.2f;
        const DeviceTemplate t = liftingDeviceTemplate(ring, 0, 0.2f, 0, 0.006f, nullptr);
        ASSERT_EQ(t.size(), 1u);
        const float bend = std::fabs(t[0].vertices[2].arcValue);
        const float innerDiameter = 2.0f * (bend - ring.rebarRadius);
        EXPECT_GE(innerDiameter, 2.5f * float(d) / 1000.0f - 1e-6f) << d;
    }
}

// ---- Pierce holes --------------------------------------------------------------------------------

TEST(WallDevicesTest, PierceRowsAndColumnsFromTheSpacingFormula)
{
    // L = 3: rows over [0.15, 2.85] at 0.3: e = 2.7, f = 9, g = (2.7 - 7 x 0.3) / 2 = 0.3, so
    // 0.15, 0.45 ... 2.85 (10 positions);
    // with a left and right column the first and last go.
    auto wall = laidOutWall(3.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.createPierce_top = 1;
    wall->regenFlags[2] = 1;
    wall->generatePierces();
    std::vector<float> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(0.15f + 0.3f * float(i));
    expectNear(offsetsX(wall->barGroupPE), rows, 1e-4f, "top only");
    EXPECT_EQ(wall->peIndexLists[0].size(), 10u);
    EXPECT_TRUE(wall->peIndexLists[1].empty() && wall->peIndexLists[2].empty() && wall->peIndexLists[3].empty());
    const float ym = wall->mergedPart->getPosition().y, Hs = wall->mergedPart->size.y;
    for (RebarData* bar : liveBars(wall->barGroupPE)) {
        EXPECT_NEAR(bar->offset.y, ym + Hs - 0.15f, 1e-5f);
        EXPECT_FLOAT_EQ(bar->radius, m.pierceRadius);
        ASSERT_EQ(bar->shape.lines.size(), 1u);
        EXPECT_NEAR(bar->shape.lines[0].vertices[1].z, 0.1004f, 1e-6f);
    }
    EXPECT_EQ(wall->generatedCount, 11);

    // Every side on: rows drop their ends; end columns run over the height at 0.3.
    m.createPierce_left = m.createPierce_right = m.createPierce_bottom = 1;
    wall->regenFlags[2] = 1;
    wall->generatePierces();
    EXPECT_EQ(wall->peIndexLists[0].size(), 8u);
    EXPECT_EQ(wall->peIndexLists[1].size(), 8u);
    const size_t columns = wall->peIndexLists[2].size();
    EXPECT_EQ(wall->peIndexLists[3].size(), columns);
    EXPECT_GE(columns, 2u);
    EXPECT_EQ(liveBars(wall->barGroupPE).size(), 16u + 2u * columns);
}

TEST(WallDevicesTest, PierceRowsKeepOutOfEndMemberZones)
{
    auto wall = laidOutWall(3.0f);
    wall->mainSetting->createPierce_top = wall->mainSetting->createPierce_bottom = 1;
    // Of the rows 0.15, 0.45 ... 2.85, only 1.05 lies within [1.0 - r, 1.3 + r].
    wall->spanListA = {{1.0f, 1.3f}};
    wall->regenFlags[2] = 1;
    wall->generatePierces();
    for (float x : offsetsX(wall->barGroupPE))
        EXPECT_FALSE(x >= 1.0f - 0.0075f && x <= 1.3f + 0.0075f) << x;
    EXPECT_EQ(wall->peIndexLists[0].size(), 9u);
    EXPECT_EQ(wall->peIndexLists[1].size(), 9u);
}

TEST(WallDevicesTest, PierceRowsMoveAroundFreeOpeningBoxes)
{
    auto wall = laidOutWall(3.0f);
    wall->mainSetting->createPierce_top = wall->mainSetting->createPierce_bottom = 1;
    const float ym = wall->mergedPart->getPosition().y, Hs = wall->mergedPart->size.y;
    const float yT = ym + Hs - 0.15f, yB = ym + 0.15f;
    // A small outline around x = 1.35 near the top, and one near the bottom at x = 2.25.
    SingleLine high, low;
    for (auto [x, y] : {std::pair{1.3f, yT - 0.05f}, {1.4f, yT - 0.05f}, {1.4f, yT + 0.02f}, {1.3f, yT + 0.02f}})
        high.addPoint({x, y, 0});
    for (auto [x, y] : {std::pair{2.2f, yB - 0.02f}, {2.3f, yB - 0.02f}, {2.3f, yB + 0.05f}, {2.2f, yB + 0.05f}})
        low.addPoint({x, y, 0});
    wall->openingOutlines = {high, low};
    wall->regenFlags[2] = 1;
    wall->generatePierces();
    bool movedDown = false, movedUp = false;
    for (RebarData* bar : liveBars(wall->barGroupPE)) {
        if (std::fabs(bar->offset.x - 1.35f) < 1e-4f && bar->offset.y > Hs / 2)
            movedDown = std::fabs(bar->offset.y - (yT - 0.05f - 0.1f)) < 1e-4f;
        if (std::fabs(bar->offset.x - 2.25f) < 1e-4f && bar->offset.y < Hs / 2)
            movedUp = std::fabs(bar->offset.y - (yB + 0.05f + 0.1f)) < 1e-4f;
    }
    EXPECT_TRUE(movedDown);
    EXPECT_TRUE(movedUp);
}

namespace {

// A truss wall of length 3 with its grid inputs, and the x of its pierce grid's columns.
std::shared_ptr<Wall_prefab3D> trussWall(float midLeftSpan)
{
    auto wall = laidOutWall(3.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.wallPrefabType = 3;
    m.cMKDisToLR = 0.2f;
    m.cMKMidLeftSpan = midLeftSpan;
    m.cMKSpanX = 0.6f;
    return wall;
}

std::vector<float> trussColumns(Wall_prefab3D& wall)
{
    std::vector<float> columns;
    for (RebarData* bar : liveBars(wall.barGroupPE))
        if (columns.empty() || std::fabs(columns.back() - bar->offset.x) > 1e-5f)
            columns.push_back(bar->offset.x);
    return columns;
}

}  // namespace

TEST(WallDevicesTest, TrussWallGridWhateverTheCreateFlags)
{
    auto wall = trussWall(1.5f);
    subwall_mainSetting& m = *wall->mainSetting;
    // Left half [0.2, 1.5]: e = 1.3, f = 3, g = (1.3 - 0.6) / 2 = 0.35 -> 0.2, 0.55, 1.15, 1.5;
    // right half [1.5, 2.8] likewise without its first -> 1.85, 2.45, 2.8.
    wall->regenFlags[2] = 1;
    wall->generatePierces();
    EXPECT_EQ(wall->regenFlags[2], 1) << "the row variant leaves truss walls alone";
    wall->generatePiercesTruss();
    EXPECT_EQ(wall->regenFlags[2], 0);
    const auto bars = liveBars(wall->barGroupPE);
    ASSERT_FALSE(bars.empty());
    expectNear(trussColumns(*wall), {0.2f, 0.55f, 1.15f, 1.5f, 1.85f, 2.45f, 2.8f}, 1e-4f, "grid columns");
    EXPECT_EQ(bars.size() % 7, 0u);
    EXPECT_FLOAT_EQ(bars[0]->radius, m.cMKRadius);
    EXPECT_FLOAT_EQ(wall->halfLength(), 1.5f);
}

// The automatic span meets the halves at the middle whatever span is stored; without it the
// stored span holds.
TEST(WallDevicesTest, TrussWallAutomaticMidSpanIsHalfTheLength)
{
    auto wall = trussWall(0.9f);
    subwall_mainSetting& m = *wall->mainSetting;
    auto columnsOf = [&wall] {
        wall->regenFlags[2] = 1;
        wall->generatePiercesTruss();
        return trussColumns(*wall);
    };
    m.cMKAutoSetMidLeftSpan = 1;
    expectNear(columnsOf(), {0.2f, 0.55f, 1.15f, 1.5f, 1.85f, 2.45f, 2.8f}, 1e-4f, "automatic span");
    EXPECT_FLOAT_EQ(m.cMKMidLeftSpan, 0.9f) << "the stored span is left as it was";
    m.cMKAutoSetMidLeftSpan = 0;
    const std::vector<float> stored = columnsOf();
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](float x) { return std::fabs(x - 0.9f) < 1e-4f; }));
}

// ---- Brace anchors, door-side anchors, link bolts ------------------------------------------------

TEST(WallDevicesTest, BraceColumnsAroundOpenings)
{
    auto wall = laidOutWall(6.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.createBracePart = 1;
    m.bracePartCount_x = 2;
    m.bracePartCount_y = 2;
    wall->regenFlags[3] = 1;
    wall->generateBraceAnchors();
    const float xm = wall->mergedPart->getPosition().x, Ls = wall->mergedPart->size.x;
    const auto bars = liveBars(wall->barGroupB);
    ASSERT_EQ(bars.size(), 4u);
    // Column outer, row inner.
    EXPECT_NEAR(bars[0]->offset.x, xm + 0.3f, 1e-5f);
    EXPECT_NEAR(bars[2]->offset.x, xm + Ls - 0.3f, 1e-4f);
    EXPECT_NEAR(bars[1]->offset.y - bars[0]->offset.y, m.bracePartSpacing, 1e-5f);
    ASSERT_EQ(bars[0]->shape.lines.size(), 2u);
    EXPECT_FLOAT_EQ(bars[0]->shape.lines[1].sweepRadius, 0.004f);

    m.bracePartCount_x = 1;
    wall->regenFlags[3] = 1;
    wall->generateBraceAnchors();
    EXPECT_EQ(liveBars(wall->barGroupB).size(), 2u);

    m.createBracePart = 0;
    wall->regenFlags[3] = 1;
    wall->generateBraceAnchors();
    EXPECT_TRUE(liveBars(wall->barGroupB).empty());
}

TEST(WallDevicesTest, BraceColumnsMoveBesideAnOpeningOrDrop)
{
    auto wall = laidOutWall(6.0f);
    wall->addOpening(wall->clampOpening({2.0f, 2.2f, 3.0f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    ASSERT_GE(wall->segments.size(), 3u);
    const SegmentOpening* o = nullptr;
    for (const auto& s : wall->segments)
        if (s->firstOpening())
            o = s->firstOpening();
    ASSERT_TRUE(o);
    const float c = 0.15f, xl = o->x0 - c, xr = o->x1 + c;
    struct Case {
        const char* name;
        std::vector<float> start, want;
    };
    const Case cases[] = {
        // Nearer the right edge: moved to it when the next column is far enough.
        {"moved right", {0.3f, o->x1 - 0.05f, 5.7f}, {0.3f, xr, 5.7f}},
        // Nearer the left edge: moved left.
        {"moved left", {0.3f, o->x0 + 0.05f, 5.7f}, {0.3f, xl, 5.7f}},
        // Last column inside, nearer the right, cannot move right: dropped.
        {"dropped", {0.3f, o->x1 - 0.05f}, {0.3f}},
        {"clear", {0.3f, 5.7f}, {0.3f, 5.7f}},
        // Two columns ending within 0.1 of each other keep the first.
        {"run", {0.3f, 0.35f, 5.7f}, {0.3f, 5.7f}},
    };
    for (const Case& k : cases)
        expectNear(braceColumns(*wall, k.start, c), k.want, 1e-5f, k.name);
}

TEST(WallDevicesTest, DoorAnchorsBesideDoorsOnly)
{
    auto wall = laidOutWall(6.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    wall->addOpening(wall->clampOpening({1.0f, 2.1f, 2.0f, m.onsiteHeight_bottom_main, 0}, -1));
    wall->addOpening(wall->clampOpening({3.5f, 2.2f, 4.5f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    for (auto& flag : wall->regenFlags)
        flag = 0;
    m.createConPart = 1;
    m.createBeamWhenNoWindow = 0;
    wall->regenFlags[4] = 1;
    wall->generateDoorAnchors();
    const SegmentOpening* door = nullptr;
    for (const auto& s : wall->segments)
        if (s->firstOpening() && s->firstOpening()->bottom <= m.onsiteHeight_bottom_main + 0.0001f)
            door = s->firstOpening();
    ASSERT_TRUE(door);
    const auto bars = liveBars(wall->barGroupC);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_NEAR(bars[0]->offset.x, door->x0 - 0.15f, 1e-5f);
    EXPECT_NEAR(bars[2]->offset.x, door->x1 + 0.15f, 1e-5f);
    const float ym = wall->mergedPart->getPosition().y;
    EXPECT_NEAR(bars[0]->offset.y, ym + 0.25f, 1e-5f);
    EXPECT_NEAR(bars[1]->offset.y, ym + 0.45f, 1e-5f);
    EXPECT_FLOAT_EQ(bars[0]->radius, 0.01f);
}

TEST(WallDevicesTest, LinkBoltsOutOfBothEnds)
{
    auto wall = laidOutWall(4.0f, 2.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.createLinkBolt_left = m.createLinkBolt_right = 1;
    m.onsiteHeight_bottom_main = 0.02f;
    m.onsiteHeight_upper_main = 0.14f;
    // Heights over [0.32, 1.56] at 0.6: e = 1.24, f = 3, g = (1.24 - 0.6) / 2 = 0.32 ->
    // 0.32, 0.64, 1.24, 1.56; bars 0-3 at the start, 4-7 at the end.
    wall->regenFlags[5] = 1;
    wall->generateLinkBolts();
    const auto bars = liveBars(wall->barGroupD);
    ASSERT_EQ(bars.size(), 8u);
    const float heights[] = {0.32f, 0.64f, 1.24f, 1.56f};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(bars[i]->offset.y, heights[i % 4], 1e-4f) << i;
        EXPECT_FLOAT_EQ(bars[i]->offset.x, i < 4 ? 0.0f : 4.0f) << i;
        ASSERT_EQ(bars[i]->shape.lines.size(), 2u);
        const auto& bolt = bars[i]->shape.lines[0].vertices;
        const float sign = i < 4 ? 1.0f : -1.0f;
        EXPECT_NEAR(bolt[0].x, sign * 0.05f, 1e-6f) << i;
        EXPECT_NEAR(bolt[1].x, sign * (0.05f - 0.15f), 1e-6f) << i;
        EXPECT_NEAR(bars[i]->shape.lines[1].sweepRadius, 1.5f * 0.007f, 1e-7f);
    }
    m.createLinkBolt_left = m.createLinkBolt_right = 0;
    wall->regenFlags[5] = 1;
    wall->generateLinkBolts();
    EXPECT_TRUE(liveBars(wall->barGroupD).empty());
}

// ---- Key holes -----------------------------------------------------------------------------------

namespace {

std::vector<WallBuildIn_KeyHole*> keyHoles(const Wall_prefab3D& wall, int face)
{
    std::vector<WallBuildIn_KeyHole*> out;
    if (wall.itemMeshD)
        for (const auto& item : wall.itemMeshD->items)
            if (auto* hole = dynamic_cast<WallBuildIn_KeyHole*>(item.get()); hole && hole->orientation == face)
                out.push_back(hole);
    return out;
}

// End-face key holes between lo = 0.02 + 0.15 and hi = 2.76 - marginTop.
std::shared_ptr<Wall_prefab3D> keyHoleWall(float marginTop)
{
    auto wall = laidOutWall(3.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.onsiteHeight_bottom_main = 0.02f;
    m.onsiteHeight_upper_main = 0.14f;
    m.createKeyHole_left = m.createKeyHole_right = 1;
    m.createSideKeyHole_OnlyInBeamHeight = 0;
    m.createSideKeyHole_FullyHeight = 0;
    m.keyHoleMargin_bottom = 0.15f;
    m.keyHoleMargin_top = marginTop;
    return wall;
}

}  // namespace

TEST(WallDevicesTest, EndKeyHolesFromTheSpacingFormula)
{
    struct Case {
        const char* name;
        float marginTop;
        std::vector<float> centres, lengths;
    };
    // lo = 0.17. E = 0.5: centres over [0.22, 0.62] at 0.2: e = 0.4, f = 2, g = 0.2 -> three
    // centres, no gap left over. E = 0.2: one key hole of length 0.2.
    const Case cases[] = {
        {"span 0.5", 2.09f, {0.22f, 0.42f, 0.62f}, {0.1f, 0.1f, 0.1f}},
        {"span 0.2", 2.39f, {0.27f}, {0.2f}},
        // E = 0.35: centres over [0.22, 0.47] at 0.2: f = 2, g = 0.125 -> 0.22, 0.345, 0.47; the
        // ends take the leftover 0.125 - 0.2 < 0 inwards.
        {"span 0.35", 2.24f, {0.22f - 0.0375f, 0.345f, 0.47f + 0.0375f}, {0.025f, 0.1f, 0.025f}},
    };
    for (const Case& c : cases) {
        auto wall = keyHoleWall(c.marginTop);
        wall->regenFlags[8] = 1;
        wall->generateKeyHoles();
        for (int face : {0, 1}) {
            const auto holes = keyHoles(*wall, face);
            ASSERT_EQ(holes.size(), c.centres.size()) << c.name << " face " << face;
            for (size_t i = 0; i < holes.size(); ++i) {
                EXPECT_NEAR(holes[i]->position.y, c.centres[i], 1e-4f) << c.name << " #" << i;
                EXPECT_NEAR(holes[i]->size.y, c.lengths[i], 1e-4f) << c.name << " #" << i;
                EXPECT_NEAR(holes[i]->position.x, face == 0 ? 0.0f : 3.0f, 1e-6f);
                EXPECT_NEAR(holes[i]->size.x, 0.02f, 1e-6f);
                EXPECT_NEAR(holes[i]->size.z, 0.2f - 2 * 0.05f, 1e-6f);
            }
        }
    }
}

TEST(WallDevicesTest, NoEndKeyHolesOnCavityWallsOrTooDeepPockets)
{
    auto cavity = keyHoleWall(2.09f);
    cavity->mainSetting->wallPrefabType = 1;
    cavity->regenFlags[8] = 1;
    cavity->generateKeyHoles();
    ASSERT_TRUE(cavity->itemMeshD);
    EXPECT_TRUE(cavity->itemMeshD->items.empty());

    auto deep = keyHoleWall(2.09f);
    deep->mainSetting->keyHole_depth = 0.1f;  // not below 0.2 - 2 x 0.05
    deep->regenFlags[8] = 1;
    deep->generateKeyHoles();
    EXPECT_TRUE(deep->itemMeshD->items.empty());
}

TEST(WallDevicesTest, KeyHoleRunCutByAnOpeningNearTheEnd)
{
    auto wall = keyHoleWall(2.09f);
    SingleLine door;
    for (auto [x, y] : {std::pair{0.03f, 1.0f}, {0.8f, 1.0f}, {0.8f, 1.5f}, {0.03f, 1.5f}})
        door.addPoint({x, y, 0});
    wall->openingOutlines = {door};
    const std::vector<Wall_prefab3D::KeepOut> keepOuts{{{0.03f, 1.0f}, {0.8f, 1.0f}, {0.8f, 1.5f}, {0.03f, 1.5f}}};
    const float angle = 0.39269908f;
    // Shrunk: each piece ends 0.05 short of the opening, both ends tapered.
    const auto shrunk = wall->splitKeyHole(0, 0, 1.0f, 1.25f, 0.02f, keepOuts, angle, true);
    ASSERT_EQ(shrunk.size(), 2u);
    EXPECT_NEAR(shrunk[0].centre, 0.85f, 1e-4f);
    EXPECT_NEAR(shrunk[0].length, 0.2f, 1e-4f);
    EXPECT_NEAR(shrunk[1].centre, 1.65f, 1e-4f);
    EXPECT_FLOAT_EQ(shrunk[1].startAngle, angle);
    // Not shrunk: the cut ends are square.
    const auto plain = wall->splitKeyHole(0, 0, 1.0f, 1.25f, 0.02f, keepOuts, angle, false);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_NEAR(plain[0].length, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(plain[0].startAngle, angle);
    EXPECT_FLOAT_EQ(plain[0].endAngle, 0.0f);
    EXPECT_FLOAT_EQ(plain[1].startAngle, 0.0f);
    EXPECT_FLOAT_EQ(plain[1].endAngle, angle);
    // A key hole wholly inside the opening's band gives nothing.
    EXPECT_TRUE(wall->splitKeyHole(0, 0, 0.2f, 1.25f, 0.02f, keepOuts, angle, false).empty());
    // Beyond the test line (the far end) the opening does not cut.
    EXPECT_EQ(wall->splitKeyHole(1, 3.0f, 1.0f, 1.25f, 0.02f, keepOuts, angle, false).size(), 1u);
}

TEST(WallDevicesTest, TopKeyHolesCutAroundLiftingDevices)
{
    auto wall = laidOutWall(3.0f);
    subwall_mainSetting& m = *wall->mainSetting;
    m.createKeyHole_Top = 1;
    m.createHoisting = 1;
    m.wall_Hoisting_Type = 0;
    m.hoistingCount = 1;
    m.hoistingPosPercent = 0;
    m.hoistingMarginLeft = 1.15f - wall->mergedPart->getPosition().x;
    wall->regenFlags[1] = wall->regenFlags[8] = 1;
    wall->generateKeyHoles();
    const auto devices = liveBars(wall->barGroupA);
    ASSERT_EQ(devices.size(), 1u);
    const float e = 3 * devices[0]->radius;
    // Centres over [0.45, 2.55] at 0.7: 0.45, 1.15, 1.85, 2.55, each 0.6 long; the one at 1.15
    // is cut around the device, each piece ending 0.05 short of it.
    const auto holes = keyHoles(*wall, 3);
    std::vector<float> starts, ends;
    for (auto* hole : holes) {
        starts.push_back(hole->position.x - hole->size.x / 2);
        ends.push_back(hole->position.x + hole->size.x / 2);
        EXPECT_NEAR(hole->position.y, wall->precastTop(), 1e-5f);
    }
    ASSERT_EQ(holes.size(), 5u);
    EXPECT_NEAR(ends[1], 1.15f - e - 0.05f, 1e-4f);
    EXPECT_NEAR(starts[2], 1.15f + e + 0.05f, 1e-4f);
    EXPECT_NEAR(holes[0]->size.x, 0.6f, 1e-4f);
}

TEST(WallDevicesTest, KeyHoleThatWouldCloseUpIsSkipped)
{
    auto wall = laidOutWall(3.0f);
    // Depth 0.05 at 22.5 degrees takes 2 x 0.0207 off the floor: 0.03 long leaves nothing.
    wall->makeKeyHoleRun(0, 0, {1.0f, 1.5f}, {}, 0.03f, 0.3f, {0.05f, 0, 0.1f}, 0, 0.39269908f, true);
    ASSERT_TRUE(wall->itemMeshD);
    EXPECT_TRUE(wall->itemMeshD->items.empty());
    wall->makeKeyHoleRun(0, 0, {1.0f, 1.5f, 2.0f}, {}, 0.03f, 0.3f, {0.05f, 0, 0.1f}, 0, 0.39269908f, true);
    EXPECT_EQ(wall->itemMeshD->items.size(), 1u);
    wall->makeKeyHoleRun(0, 0, {1.0f}, {}, -0.2f, -0.2f, {0.05f, 0, 0.1f}, 0, 0, true);
    EXPECT_EQ(wall->itemMeshD->items.size(), 1u);
}

// JGJ 1-2014 §6.5.5: shear keys at least 20 mm deep, 3 to 10 times as wide as deep, spaced about
// their width, end slopes at most 30 degrees.
TEST(WallDevicesTest, ShearKeyDefaultsMeetTheCode)
{
    const subwall_mainSetting m;
    EXPECT_GE(m.keyHole_depth, 0.02f - 1e-6f);
    EXPECT_GE(m.keyHole_size_y, 3 * m.keyHole_depth - 1e-6f);
    EXPECT_LE(m.keyHole_size_y, 10 * m.keyHole_depth + 1e-6f);
    EXPECT_NEAR(m.keyHole_space, m.keyHole_size_y, 1e-6f);
    EXPECT_LE(m.keyHole_EdgeAngle, float(M_PI / 6));
    EXPECT_LE(m.topKeyHole_EdgeAngle, float(M_PI / 6));
    EXPECT_GE(m.topKeyHole_depth, 0.02f - 1e-6f);
}

TEST(WallDevicesTest, PositionLimitersShownWhenAsked)
{
    auto wall = laidOutWall(3.0f);
    wall->derivedRecords = {std::make_shared<WallBuildIn_PositionLimter>()};
    wall->regenFlags[10] = 1;
    wall->generatePositionLimiters();
    ASSERT_TRUE(wall->itemMeshE);
    EXPECT_TRUE(wall->itemMeshE->items.empty());
    wall->mainSetting->createPositionLimter = 1;
    wall->regenFlags[10] = 1;
    wall->generatePositionLimiters();
    ASSERT_EQ(wall->itemMeshE->items.size(), 1u);
    EXPECT_EQ(wall->itemMeshE->items[0], wall->derivedRecords[0]);
}

TEST(WallDevicesTest, MergedBodyBringsTheKeyHolesUpToDateBeforeItsCuts)
{
    // The merged part builds its body before the wall's own key-hole step runs; it must run that
    // step itself so the first build already holds the pockets.
    auto wall = keyHoleWall(2.09f);
    wall->regenFlags[8] = 1;
    subwall_allMerged* merged = nullptr;
    wall->forEachSubWall([&](subwall_base& part) { merged = dynamic_cast<subwall_allMerged*>(&part); }, 0x8u);
    ASSERT_NE(merged, nullptr);
    merged->dirtyFlags[2] = 1;
    merged->updateRenderData();
    EXPECT_EQ(wall->regenFlags[8], 0);
    EXPECT_EQ(keyHoles(*wall, 0).size(), 3u);
    ASSERT_TRUE(merged->bodyMesh && merged->bodyMesh->positions);
    bool pocketFloor = false;
    for (const auto& p : *merged->bodyMesh->positions)
        pocketFloor = pocketFloor || (std::abs(p.x - 0.02f) < 1e-4f && p.y > 0.17f && p.y < 0.67f);
    EXPECT_TRUE(pocketFloor);
}
