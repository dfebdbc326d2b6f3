// Slab panel object operations: problem markers and tint, lifting capacities, weight and volume,
// and the hand-over of a laid-out panel that cannot carry bars.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "catalogue/RingRebarProperty.h"
#include "floor/FloorLayer.h"
#include "model/CheckMarks.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/overlay/TextBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/VisibilityFlags.h"

using namespace zel;
using VORN::Vector3;

namespace {

SingleLine loop(std::initializer_list<std::pair<float, float>> points, int32_t kind)
{
    SingleLine line;
    line.kind = kind;
    line.closed = true;
    for (auto [x, z] : points)
        line.addPoint(Vector3(x, 0, z));
    return line;
}

SingleLine square(float cx, float cz, float side, int32_t kind)
{
    const float h = side / 2;
    return loop({{cx - h, cz - h}, {cx + h, cz - h}, {cx + h, cz + h}, {cx - h, cz + h}}, kind);
}

// A 3 m x 1.2 m panel in a slab region on a floor, with settings of slab type t.
struct Placed {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::shared_ptr<subPlate> panel = makeObject<subPlate>();
    explicit Placed(int32_t slabType = 0)
    {
        floor->addChild(region);
        region->addChild(panel);
        plateSetting s;
        s.slabType = slabType;
        region->setOwnSetting(s);
        MultiLine outline;
        outline.addLine(loop({{0, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, 0));
        panel->setOutline(outline);
        panel->setThickness(0.06f);
    }
    void addLine(const SingleLine& line)
    {
        MultiLine outline = panel->getOutline();
        outline.addLine(line);
        panel->setOutline(outline);
    }
    std::shared_ptr<RebarData> addBar(RebarBatch*& group, std::initializer_list<Vector3> points, Vector3 offset)
    {
        panel->ensureBarGroup(group);
        auto bar = group->addRebar(RebarKind::Plain);
        MultiLine shape;
        for (const Vector3& p : points)
            shape.addPoint(p);
        bar->setShape(shape);
        bar->assignOffset(offset);
        return bar;
    }
    std::vector<VORN::Aabb> marks(int32_t kind) const
    {
        auto it = panel->checkMarks.find(kind);
        return it == panel->checkMarks.end() ? std::vector<VORN::Aabb>{} : it->second;
    }
    void refresh()
    {
        panel->needsRefresh = 1;
        panel->refreshIfDirty();
    }
};

}  // namespace

TEST(PanelMarkers, SpacingViolations)
{
    struct Case {
        std::vector<float> positions;
        std::vector<int32_t> reported;
    };
    const Case cases[] = {
        {{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, {}},
        {{0.2f, 0.4f, 0.65f, 0.8f, 1.0f}, {1, 2, 3}},
        {{1.0f, 0.65f, 0.2f, 0.8f, 0.4f}, {1, 2, 3}},  // sorted first
        {{0.0f, 0.25f, 0.45f, 0.65f, 0.85f, 1.3f}, {}},  // the edge gaps are not judged
        {{0.0f, 0.2f, 0.4f, 0.7f, 0.9f, 1.1f}, {2, 3}},
        {{0.1f, 0.3f, 0.6f, 0.8f}, {1, 2}},  // four bars: the one inner gap
        {{0.1f, 0.3f, 0.4f}, {}},
        {{0.2f, 0.5f}, {}},  // two bars: no inner gap, never compared with anything else
        {{0.2f}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subPlate::findSpacingViolations(c.positions, 0.2f), c.reported) << ::testing::PrintToString(c.positions);
}

TEST(PanelMarkers, TintByProblemKinds)
{
    struct Case {
        uint32_t mask;
        Colour3 colour;
    };
    const Case cases[] = {
        {256, {0.0f, 0.0f, 0.804f}}, {4, {0.5f, 0.0f, 0.0f}},   {0x104, {0.5f, 0.0f, 0.0f}},
        {64, {0.5f, 0.0f, 0.0f}},    {2, {1.0f, 0.0f, 0.51f}},  {512, {1.0f, 0.0f, 0.51f}},
        {1, {1.0f, 0.0f, 0.51f}},    {8, {1.0f, 0.51f, 0.0f}},  {8 | 256, {1.0f, 0.51f, 0.0f}},
        {1024, {0.0f, 0.0f, 0.804f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subPlate::problemTint(c.mask), c.colour) << c.mask;
}

TEST(PanelMarkers, OverlappingOpeningsAreMarkedBoth)
{
    Placed at;
    at.addLine(square(1.0f, 0.6f, 0.4f, 1));
    at.addLine(square(1.3f, 0.6f, 0.4f, 1));
    at.addLine(square(2.5f, 0.6f, 0.2f, 3));
    at.refresh();
    const auto boxes = at.marks(2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].getCenter().x, 1.0f, 1e-5f);
    EXPECT_NEAR(boxes[1].getCenter().x, 1.3f, 1e-5f);
    EXPECT_NEAR(boxes[0].getHalfSize().x, 0.2f, 1e-5f);
    EXPECT_TRUE(at.panel->problemMask() & 2);
    // The panel is tinted and its children follow.
    EXPECT_EQ(at.panel->secondCustomColour, (Colour3{1.0f, 0.0f, 0.51f}));
    EXPECT_TRUE(at.panel->colourFlags & 0x1);
}

TEST(PanelMarkers, RedundantBendPointOfABar)
{
    Placed at;
    at.addBar(at.panel->rxBars, {{0, 0, 0}, {1, 0, 0}, {2.5f, 0, 0}}, {0, 0.02f, 0.6f});
    // A real bend is no problem.
    at.addBar(at.panel->rxBars, {{0, 0, 0}, {1, 0, 0}, {1, 0.1f, 0}}, {0, 0.02f, 0.8f});
    at.refresh();
    const auto boxes = at.marks(4);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].getCenter().x, 1.0f, 1e-5f);
    EXPECT_NEAR(boxes[0].getCenter().y, 0.02f, 1e-5f);
    EXPECT_NEAR(boxes[0].getCenter().z, 0.6f, 1e-5f);
    EXPECT_NEAR(boxes[0].getHalfSize().x, 0.05f, 1e-6f);
    EXPECT_EQ(at.panel->secondCustomColour, (Colour3{0.5f, 0.0f, 0.0f}));
}

TEST(PanelMarkers, BottomBarSpacingBySlabType)
{
    for (int32_t type : {0, 1, 2}) {
        Placed at(type);
        const float zs[5] = {0.2f, 0.4f, 0.65f, 0.8f, 1.0f};
        for (float z : zs)
            at.addBar(at.panel->rxBars, {{0.1f, 0, 0}, {2.9f, 0, 0}}, {0, 0, z});
        at.refresh();
        const auto boxes = at.marks(256);
        if (type != 0) {
            EXPECT_TRUE(boxes.empty()) << type;
            continue;
        }
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_NEAR(boxes[0].getCenter().z, 0.4f, 1e-5f);
        EXPECT_NEAR(boxes[1].getCenter().z, 0.65f, 1e-5f);
        EXPECT_NEAR(boxes[2].getCenter().z, 0.8f, 1e-5f);
        EXPECT_NEAR(boxes[0].getCenter().y, 0.03f, 1e-5f);
        EXPECT_NEAR(boxes[0].getCenter().x, 0.0f, 1e-5f);
        // Only kind 256: the blue tint.
        EXPECT_EQ(at.panel->problemMask(), 256u);
        EXPECT_EQ(at.panel->secondCustomColour, (Colour3{0.0f, 0.0f, 0.804f}));

        // Put right, the marker goes and so does the tint.
        {
        RebarData& bar = *at.panel->rxBars->rebars[2];
        VORN::Vector3 moved = bar.offset;
        moved.z = 0.6f;
        bar.assignOffset(moved);
    }
        at.refresh();
        EXPECT_TRUE(at.marks(256).empty());
        EXPECT_EQ(at.panel->problemMask(), 0u);
        EXPECT_FALSE(at.panel->colourFlags & 0x1);
    }
}

TEST(PanelMarkers, BoundaryDefects)
{
    struct Case {
        std::vector<std::pair<float, float>> boundary;
        size_t markers;
    };
    const Case cases[] = {
        {{{0, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, 0},
        // A vertex repeated further on.
        {{{0, 0}, {3, 0}, {3, 1.2f}, {3.001f, 0.0f}, {0, 1.2f}}, 1},
        // A vertex lying on another edge.
        {{{0, 0}, {3, 0}, {3, 1.2f}, {1.5f, 0.0f}, {0, 1.2f}}, 1},
    };
    for (const Case& c : cases) {
        Placed at;
        MultiLine outline;
        SingleLine line;
        line.closed = true;
        for (auto [x, z] : c.boundary)
            line.addPoint(Vector3(x, 0, z));
        outline.addLine(line);
        at.panel->setOutline(outline);
        at.refresh();
        EXPECT_EQ(at.marks(512).size(), c.markers) << c.boundary.size();
    }
}

TEST(PanelMarkers, NonStandardLightSlabPanel)
{
    // Slab type 2: a panel 1.0 m across is not one of the standard widths; 0.6 m is.
    for (float width : {1.0f, 0.6f}) {
        Placed at(2);
        MultiLine outline;
        outline.addLine(loop({{0, 0}, {3, 0}, {3, width}, {0, width}}, 0));
        at.panel->setOutline(outline);
        at.refresh();
        EXPECT_EQ(at.marks(1024).size(), width == 1.0f ? 1u : 0u) << width;
    }
}

TEST(PanelMarkers, LeftoverAreaOfTheRegion)
{
    Placed at;
    at.panel->setPosition(Vector3(10, 0, 0), false, false);
    addCheckMarkBox(*at.region, 64, {Vector3(11, 0, 0.5f), Vector3(12, 0.06f, 1.0f)});
    at.refresh();
    const auto boxes = at.marks(64);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].getCenter().x, 1.5f, 1e-5f);
    EXPECT_NEAR(boxes[0].getCenter().z, 0.75f, 1e-5f);
    EXPECT_EQ(at.panel->secondCustomColour, (Colour3{0.5f, 0.0f, 0.0f}));
}

TEST(PanelMarkers, PanelLinksBecomeMarkers)
{
    Placed at;
    at.panel->addLinkPoints(1, {Vector3(0, 0, 0), Vector3(1, 0, 1)});
    EXPECT_EQ(at.panel->problemMask(), 1u);
    at.panel->removeLinkGroup(1);
    EXPECT_EQ(at.panel->problemMask(), 0u);
}

// GB 50010 §9.7.6: a ring of bar diameter d carries 0.785 d² x 13 kg (d in mm); an anchor its
// class's rated load.
TEST(PanelLifting, RingAndAnchorCapacities)
{
    struct Case {
        int32_t type, anchorClass;
        float radius;
        float kilograms;
    };
    std::vector<Case> cases;
    for (int d = 8; d <= 20; d += 2)
        cases.push_back({0, 0, float(d) / 2000.0f, float(0.785 * d * d * 13.0)});
    const float tonnes[8] = {1.3f, 2.5f, 4.0f, 5.0f, 7.5f, 10.0f, 15.0f, 20.0f};
    for (int32_t k = 0; k < 8; ++k)
        cases.push_back({3, k, 0.007f, tonnes[k] * 1000.0f});
    for (const Case& c : cases) {
        Placed at;
        auto ring = getOrCreateRingRebarProperty("PANEL_TEST_RING");
        ring->type = c.type;
        ring->anchorSize = c.anchorClass;
        ring->rebarRadius = c.radius;
        at.region->ownSetting->handRingTypeName = "PANEL_TEST_RING";
        at.panel->ensureBarGroup(at.panel->liftingBars);
        at.panel->liftingBars->addRebar(RebarKind::Ring);
        at.panel->ensureBarGroup(at.panel->liftPointBars);
        at.panel->liftPointBars->addRebar(RebarKind::Ring2);
        const auto capacities = at.panel->getLiftingCapacities();
        ASSERT_EQ(capacities.size(), 2u);
        for (float kg : capacities)
            EXPECT_NEAR(kg, c.kilograms, c.kilograms * 1e-5f) << c.type << " " << c.anchorClass << " " << c.radius;
    }
}

TEST(PanelWeight, VolumeAndWeight)
{
    ObjectManager manager;
    struct Case {
        int32_t slabType;
        bool opening;
        float volume;
        float density;
    };
    const Case cases[] = {
        {0, false, 3.0f * 1.2f * 0.06f, 2500.0f},
        {0, true, (3.0f * 1.2f - 0.25f) * 0.06f, 2500.0f},
        {2, false, 3.0f * 1.2f * 0.06f, 1450.0f},
    };
    for (const Case& c : cases) {
        Placed at(c.slabType);
        if (c.opening)
            at.addLine(square(1.0f, 0.6f, 0.5f, 1));
        auto bar = at.addBar(at.panel->rxBars, {{0, 0, 0}, {2.0f, 0, 0}}, {0, 0, 0.3f});
        EXPECT_NEAR(at.panel->getVolume(), c.volume, 1e-5f);
        // Bars count for slab type 2 only (the include switch is off).
        const float bars = c.slabType == 2 ? at.panel->rxBars->totalRebarWeight() : 0.0f;
        EXPECT_NEAR(at.panel->getWeight(), c.volume * c.density + bars, 1e-3f);
    }
    Placed empty;
    empty.panel->setOutline(MultiLine());
    EXPECT_EQ(empty.panel->getVolume(), 0.0f);
}

// The panel weight as it was worked out before the volume could be handed in: volume, concrete
// density of the slab type, truss bars, and the bars when they count.
float weightMeasuringTheVolume(subPlate& panel, const ObjectManager& om, bool includeHoles, bool onlyLargeHoles)
{
    const bool lightSlab = panel.effectivePlateSetting()->slabType == 2;
    float weight =
        panel.getVolume(includeHoles, onlyLargeHoles) * (lightSlab ? om.lightSlabDensity : om.concreteDensity);
    weight += subPlate::trussGroupWeight(panel.trusses);
    if (om.includeBarWeight != 0 || lightSlab) {
        for (const RebarBatch* group : {panel.rxBars, panel.rzBars, panel.rxcBars, panel.rzcBars, panel.cxBars,
                                        panel.czBars, panel.regionBars, panel.edgeStiffenerBars, panel.liftingBars,
                                        panel.liftPointBars, panel.ccBars})
            if (group)
                weight += group->totalRebarWeight();
        weight += panel.liftPointStiffenerWeight();
    }
    return weight;
}

// The weight of a volume measured already equals the weight measuring it, bit for bit: random
// openings (some under 0.3 m), slab types, bars, truss bars, both hole switches, bar weight on/off.
TEST(PanelWeight, WeightOfTheMeasuredVolumeEqualsGetWeight)
{
    ObjectManager manager;
    std::mt19937 random(815);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 60; ++trial) {
        manager.includeBarWeight = int32_t(random() % 2);
        Placed at(int32_t(random() % 3));
        for (int k = int(random() % 3); k > 0; --k)
            at.addLine(square(0.4f + 2.2f * unit(random), 0.3f + 0.6f * unit(random), 0.1f + 0.4f * unit(random), 1));
        if (random() % 2)
            at.addBar(at.panel->rxBars, {{0, 0, 0}, {0.5f + 2.0f * unit(random), 0, 0}}, {0, 0, 0.3f});
        if (random() % 2) {
            at.panel->ensureBarGroup(at.panel->trusses);
            at.panel->trusses->addWalkingReinforcement();
        }
        const bool includeHoles = random() % 2, onlyLarge = random() % 2;
        SCOPED_TRACE(trial);
        const float volume = at.panel->getVolume(includeHoles, onlyLarge);
        const float expected = weightMeasuringTheVolume(*at.panel, manager, includeHoles, onlyLarge);
        EXPECT_EQ(at.panel->weightOfVolume(volume), expected);
        EXPECT_EQ(at.panel->getWeight(includeHoles, onlyLarge), expected);
    }
}

TEST(PanelDiscard, PanelWithoutBottomBarsLeavesAMarker)
{
    Placed at(0);
    // Settings whose bottom-bar spacings are unusable: the regeneration lays no bottom bars.
    plateSetting noBars = *at.region->effectivePlateSetting();
    noBars.bottomBarSpacingX = noBars.bottomBarSpacingZ = 0.0f;
    at.region->setOwnSetting(noBars);
    at.panel->setPosition(Vector3(2, 0, 1), false, false);
    auto neighbour = makeObject<subPlate>();
    at.region->addChild(neighbour);
    MultiLine outline;
    outline.addLine(loop({{0, 0}, {3, 0}, {3, 1.2f}, {0, 1.2f}}, 0));
    neighbour->setOutline(outline);
    neighbour->setPosition(Vector3(3, 0, 1), false, false);

    at.panel->regenerateOrDiscard();
    ASSERT_TRUE(!at.panel->rxBars || at.panel->rxBars->copyRebarList(true).empty());
    EXPECT_FALSE(at.region->hasChild(at.panel.get()));
    auto it = at.region->checkMarks.find(64);
    ASSERT_NE(it, at.region->checkMarks.end());
    ASSERT_EQ(it->second.size(), 1u);
    EXPECT_NEAR(it->second[0].getCenter().x, 3.5f, 1e-5f);
    EXPECT_NEAR(it->second[0].getCenter().z, 1.6f, 1e-5f);
    // The neighbour it overlaps shows the leftover area after its refresh.
    neighbour->needsRefresh = 1;
    neighbour->refreshIfDirty();
    EXPECT_TRUE(neighbour->problemMask() & 64);

    // A light slab panel is kept whatever its bars.
    Placed light(2);
    light.panel->regenerateOrDiscard();
    EXPECT_TRUE(light.region->hasChild(light.panel.get()));
}

TEST(PanelMarkers, BarEndsOnOrInsideTheBoundary)
{
    struct Case {
        float from, to;
        size_t onBoundary, inside;  // ends on the boundary, ends inside or on it
    };
    const Case cases[] = {
        {-0.5f, 3.5f, 0, 0},  // projecting on both sides: no problem
        {0.5f, 2.5f, 0, 2},   // stops short on both sides
        {0.0f, 3.0f, 2, 2},   // ends on the boundary
    };
    for (const Case& c : cases) {
        Placed at;
        at.addBar(at.panel->rxBars, {{c.from, 0, 0}, {c.to, 0, 0}}, {0, 0, 0.6f});
        at.refresh();
        // The X bars are judged for ends inside when they are the first group.
        const size_t expected = c.onBoundary + (at.panel->crossesRegionSplitAxis() ? c.inside : 0);
        EXPECT_EQ(at.marks(8).size(), expected) << c.from << " " << c.to;
        if (expected != 0) {
            EXPECT_EQ(at.panel->secondCustomColour, (Colour3{1.0f, 0.51f, 0.0f}));
        }
    }
    // Slab type 1 panels get no bar-end markers.
    Placed pk(1);
    pk.addBar(pk.panel->rxBars, {{0.0f, 0, 0}, {3.0f, 0, 0}}, {0, 0, 0.6f});
    pk.refresh();
    EXPECT_TRUE(pk.marks(8).empty());
}

// With the include switch on, the bars count, and each lifting point on a truss bar adds its two
// stiffener bars: 2 x 0.28 m of a 4 mm radius bar at 7850 kg/m³.
TEST(PanelWeight, LiftingPointsAndTrussBars)
{
    ObjectManager manager;
    manager.includeBarWeight = 1;
    Placed at(0);
    at.panel->ensureBarGroup(at.panel->trusses);
    auto truss = at.panel->trusses->addWalkingReinforcement();
    auto point = makeObjectByType(0x80);
    ASSERT_TRUE(point);
    at.panel->addChild(point);
    truss->addLink(point);
    std::vector<BaseObject*> points;
    at.panel->trussLines(points);
    ASSERT_EQ(points.size(), 1u);
    const double stiffener = 2.0 * 0.28 * 3.14159265358979 * 0.004 * 0.004 * 7850.0;
    EXPECT_NEAR(at.panel->liftPointStiffenerWeight(), stiffener, 1e-5);
    const float trussWeight = subPlate::trussGroupWeight(at.panel->trusses);
    EXPECT_NEAR(at.panel->getWeight(), 3.0f * 1.2f * 0.06f * 2500.0f + trussWeight + float(stiffener), 1e-3f);
    // One capacity per lifting point on the truss bars, the manager's value.
    const auto capacities = at.panel->getLiftingCapacities();
    ASSERT_EQ(capacities.size(), 1u);
    EXPECT_FLOAT_EQ(capacities[0], manager.liftLength);
    // A removed lifting point no longer counts.
    point->setRemoved(true, false, false);
    EXPECT_TRUE(at.panel->getLiftingCapacities().empty());
}

// The label's three movables show on the label layer while the panel's own mask meets the view's.
TEST(PanelLabel, VisibilityFollowsThePanelMask)
{
    auto root = std::make_unique<VORN::Root>();
    VORN::SceneManager* scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "panel");
    setModelScene(scene);
    {
        auto panel = makeObject<subPlate>();
        panel->labelBatch->createRenderables();
        ASSERT_TRUE(panel->labelBatch->textRenderable());
        constexpr uint32_t kReserved = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
        const uint32_t mask = panel->updateVisibilityMask(0xFFFFFFFFu, false);
        ASSERT_NE(mask, 0u);
        for (DynamicRenderable* r : {panel->labelBatch->textRenderable(), panel->labelBatch->frameRenderable(),
                                     panel->labelBatch->cursorRenderable()})
            EXPECT_EQ(r->getVisibilityFlags() & kReserved, (1u << 12) & kReserved);
        // A view whose display mask misses the panel's layer hides the label.
        panel->updateVisibilityMask(~mask, false);
        EXPECT_EQ(panel->labelBatch->textRenderable()->getVisibilityFlags() & kReserved, 0u);
        // A removed panel shows nothing.
        panel->stateFlags |= 0x10;
        EXPECT_EQ(panel->updateVisibilityMask(0xFFFFFFFFu, false), 0u);
        EXPECT_EQ(panel->labelBatch->frameRenderable()->getVisibilityFlags() & kReserved, 0u);
    }
    releaseDeferredSceneObjects();
    setModelScene(nullptr);
    clearSceneNodePool();
}
