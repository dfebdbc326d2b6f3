// Render state: which renderables show, layer visibility bits, datablocks, render queues,
// colours, mesh-pending and query flags.
#include <optional>
#include <random>
#include <stdexcept>
#include <tuple>

#include "ModelTestSupport.h"
#include "model/DeferredDisplayState.h"
#include "model/ObjectManager.h"
#include "model/RenderablesShown.h"
#include "vorn/core/VisibilityFlags.h"

using namespace zel;
using modeltest::Probe;
using modeltest::probe;

namespace {

// Checks what an object's renderables show after its state changes: visibility, layer bits,
// datablocks, queues, colours and query flags. Many tests write the fields of an object directly,
// call the matching update method and read the four renderables back; others use the setters,
// which update by themselves. The random tests compare two ways to the same state, such as a
// subtree pass against each object's own walk. This helper makes the usual object:
// updateCollisionData gives it lines and setCollisionMeshEx one triangle, so that all four
// renderables exist, as shown() needs.
std::shared_ptr<Probe> meshed()
{
    auto o = probe();
    o->updateCollisionData();
    auto p = std::make_shared<Vector3Array>();
    p->push_back(VORN::Vector3(0, 0, 0));
    p->push_back(VORN::Vector3(1, 0, 0));
    p->push_back(VORN::Vector3(0, 0, 1));
    auto i = std::make_shared<IndexArray>();
    for (int32_t k : {0, 1, 2})
        i->push_back(k);
    auto n = std::make_shared<Vector3Array>();
    n->push_back(VORN::Vector3(0, 1, 0));
    auto ni = std::make_shared<IndexArray>(3, 0);
    o->setCollisionMeshEx(VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 1)), p, n, i, ni);
    return o;
}

// The order of the fields is that of the braces in shown() and in the table of cases, so the three
// must change together.
struct Shown {
    bool highlight, line, seeThrough, face;
};
Shown shown(const BaseObject& o)
{
    // Follows all four pointers, so it is for objects from meshed(); a bare probe may lack the
    // renderables.
    return {o.highlightLineRenderable->getVisible(), o.lineRenderable->getVisible(),
            o.seeThroughFaceRenderable->getVisible(), o.faceRenderable->getVisible()};
}

}  // namespace

class RenderStateTest : public modeltest::SceneFixture {};

TEST_F(RenderStateTest, RenderablesShowByDisplayBitsAndState)
{
    // The cases step from display 0x14F with state 0x3. Adding display bit 0x10 turns lines into
    // highlight lines, and ghosting (state 0x4) turns them back. Without 0x100 or 0x1 in display,
    // or with 0x10 in state, nothing shows. 0x149 lacks the bits 0x2 and 0x4, which takes away
    // lines and faces and leaves the see-through faces.
    const struct {
        uint32_t display;
        uint32_t state;
        Shown expect;
    } cases[] = {
        {0x14F, 0x3, {false, true, true, true}},
        {0x15F, 0x3, {true, false, true, true}},
        {0x15F, 0x7, {false, true, true, true}},   // ghosted: lines, not highlight lines
        {0x4F, 0x3, {false, false, false, false}},  // not drawable
        {0x15E, 0x3, {false, false, false, false}}, // not visible
        {0x14F, 0x13, {false, false, false, false}},// removed
        {0x149, 0x3, {false, false, true, false}},
    };
    auto o = meshed();
    for (const auto& c : cases) {
        o->displayFlags = c.display;
        o->stateFlags = c.state;
        o->updateVisibility();
        const Shown s = shown(*o);
        EXPECT_EQ(s.highlight, c.expect.highlight) << std::hex << c.display << " " << c.state;
        EXPECT_EQ(s.line, c.expect.line) << std::hex << c.display << " " << c.state;
        EXPECT_EQ(s.seeThrough, c.expect.seeThrough) << std::hex << c.display << " " << c.state;
        EXPECT_EQ(s.face, c.expect.face) << std::hex << c.display << " " << c.state;
    }
}

TEST_F(RenderStateTest, HiddenOwnerHidesTheChild)
{
    auto a = meshed(), b = meshed();
    a->addChild(b);
    // b's own bits are not touched here; it hides and shows only through its owner, and at once,
    // with no call on b.
    a->setVisible(false);
    EXPECT_FALSE(b->lineRenderable->getVisible());
    a->setVisible(true);
    EXPECT_TRUE(b->lineRenderable->getVisible());
}

TEST_F(RenderStateTest, RecursiveGhostingReachesEveryLevelAndBack)
{
    auto root = meshed(), mid = meshed(), leaf = meshed();
    root->addChild(mid);
    mid->addChild(leaf);
    for (const auto& o : {root, mid, leaf}) {
        // With highlight lines on, ghosting changes which line renderable shows, so it can be seen
        // at each level.
        o->displayFlags = 0x15F;
        o->updateVisibility();
        ASSERT_TRUE(shown(*o).highlight);
    }
    // Kept to show at the end that ghosting is fully undone and the plain colour comes back, not
    // merely some other one.
    const auto plainLeafColour = leaf->lineRenderable->colourSC();
    root->setGhosted(true, true);
    for (const auto& o : {root, mid, leaf}) {
        EXPECT_TRUE(o->isGhosted());
        EXPECT_FALSE(shown(*o).highlight);  // ghosted: plain lines instead of highlight lines
        EXPECT_TRUE(shown(*o).line);
    }
    EXPECT_NE(leaf->lineRenderable->colourSC(), plainLeafColour);
    root->setGhosted(false, true);
    for (const auto& o : {root, mid, leaf}) {
        EXPECT_FALSE(o->isGhosted());
        EXPECT_TRUE(shown(*o).highlight);
        EXPECT_FALSE(shown(*o).line);
    }
    EXPECT_EQ(leaf->lineRenderable->colourSC(), plainLeafColour);
    // Not recursive: the children keep their state.
    mid->setGhosted(true, false);
    EXPECT_TRUE(mid->isGhosted());
    EXPECT_FALSE(leaf->isGhosted());
    EXPECT_TRUE(shown(*leaf).highlight);
}

TEST_F(RenderStateTest, LayerGivesTheVisibilityBitWithLayerZeroOnBitThirtyOne)
{
    auto o = meshed();
    // Layer 5 takes bit 4, that is 1 << (5 - 1) = 0x10, on each of the four renderables.
    o->setLayerIndex(5);
    for (DynamicRenderable* r :
         {o->highlightLineRenderable, o->lineRenderable, o->seeThroughFaceRenderable, o->faceRenderable})
        EXPECT_EQ(r->getVisibilityFlags(), 0x10u);
    // Layer 0 takes bit 31 of the 32-bit shift; the engine keeps its two reserved bits apart.
    EXPECT_EQ(o->updateMaterials(), 0x10u);
    o->setLayerIndex(0);
    EXPECT_EQ(o->updateMaterials(), 0x80000000u);
    EXPECT_EQ(o->updateVisibilityMask(0xFFFFFFFF, false), 0x80000000u);
}

TEST_F(RenderStateTest, HiddenByTheViewMaskKeepsTheReservedBits)
{
    auto o = meshed();
    o->setLayerIndex(5);
    // The complement of the constant picks the bits the engine keeps for itself. The raw flags are
    // read because the test is about those bits staying when the layer bits go to 0.
    const uint32_t reservedBefore = o->lineRenderable->_getRawVisibilityFlags() & ~VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    o->setMarkedRecursive(true, false);
    o->queryMask = 0x08000000;
    EXPECT_EQ(o->updateVisibilityMask(0x1, false), 0u);  // marked, mask misses, no always-shown bit
    EXPECT_EQ(o->getMainVisibilityFlags(), 0u);
    EXPECT_EQ(o->lineRenderable->_getRawVisibilityFlags() & ~VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS,
              reservedBefore);
    // 0x20000000 is the always-shown bit: the mask 0x1 still shares nothing with the query mask,
    // yet layer 5's 0x10 comes back.
    o->queryMask |= 0x20000000;
    EXPECT_EQ(o->updateVisibilityMask(0x1, false), 0x10u);
}

TEST_F(RenderStateTest, DatablocksByDashModeAndSeeThrough)
{
    auto o = meshed();
    o->setLayerIndex(3);
    // The dash mode sits in lineStyle from bit 4 up, so 0x20 is mode 2. Its datablocks end in 0
    // although the layer is 3, so the layer does not show in their names.
    o->lineStyle = 0x20;
    o->updateMaterials();
    EXPECT_EQ(o->lineRenderable->datablock(), "layerdrdb_DashLine0");
    EXPECT_EQ(o->highlightLineRenderable->datablock(), "layerdrdb_Dashline_hightlight0");
    // Modes 0 and 6 (0x00 and 0x60) both mean plain lines, named after layer 3. The loop leaves
    // mode 6 in place, so below only displayMode decides the line datablock.
    for (int dash : {0, 6}) {
        o->lineStyle = dash << 4;
        o->updateMaterials();
        EXPECT_EQ(o->lineRenderable->datablock(), "layerdrdb_shap3");
    }
    o->displayMode = 1;
    o->updateMaterials();
    EXPECT_EQ(o->lineRenderable->datablock(), "layerdrdb_shap_stakeout3");
    EXPECT_EQ(o->seeThroughFaceRenderable->datablock(), "layerdrdb_trans_stakeout3");
    o->displayMode = 2;
    o->updateMaterials();
    EXPECT_EQ(o->lineRenderable->datablock(), "layerdrdb_controlpoint3");
    EXPECT_EQ(o->faceRenderable->datablock(), "layerdrdb_mesh3");
    o->displayMode = 0;
    o->updateMaterials();  // marked, nothing see-through
    EXPECT_EQ(o->faceRenderable->datablock(), "layerdrdb_mesh3");
    EXPECT_EQ(o->faceRenderable->getRenderQueueGroup(), 0);
    o->setMarkedRecursive(false, false);
    o->updateMaterials();
    EXPECT_EQ(o->faceRenderable->datablock(), "layerdrdb_trans3");
    EXPECT_EQ(o->faceRenderable->getRenderQueueGroup(), 3);
}

TEST_F(RenderStateTest, DrawOrderClassGivesTheLineQueue)
{
    auto o = meshed();
    // The class is the low part of lineStyle. The cases fit class + 11 for 1 to 5 (1 gives 12, 5
    // gives 16) and class + 12 for 6 to 11 (6 gives 18, 11 gives 23), which skips queue 17; 0 and
    // 12 fall back to 9.
    for (auto [cls, queue] : {std::pair{0, 9}, {1, 12}, {5, 16}, {6, 18}, {11, 23}, {12, 9}}) {
        o->lineStyle = cls;
        o->applyColourClassRenderQueue();
        EXPECT_EQ(o->lineRenderable->getRenderQueueGroup(), queue) << cls;
        EXPECT_EQ(o->highlightLineRenderable->getRenderQueueGroup(), queue) << cls;
    }
}

TEST_F(RenderStateTest, DefaultColoursLeaveTheDatablockColours)
{
    auto o = meshed();
    o->updateColours();
    // A fourth value of 0 leaves the datablock's colour in force; once flag 0x1 is set below it
    // becomes 1 and the custom colours count, the first for lines and the second for faces.
    EXPECT_EQ(o->lineRenderable->colourSC()[3], 0.0f);
    EXPECT_EQ(o->faceRenderable->colourSC()[3], 0.0f);
    EXPECT_EQ(o->faceRenderable->colourEC(), 1);
    o->setCustomColour({1, 0, 0});
    o->setSecondCustomColour({0, 1, 0});
    o->setColourFlags(0x1);
    EXPECT_EQ(o->lineRenderable->colourSC(), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(o->faceRenderable->colourSC(), (std::array<float, 4>{0, 1, 0, 1}));
    o->clearColourOverrideRecursive();
    EXPECT_EQ(o->faceRenderable->colourEC(), 0);
}

TEST_F(RenderStateTest, LockedAndGhostedColoursFollowTheirFormulas)
{
    auto o = meshed();
    o->customColour = {0.2f, 0.4f, 0.6f};
    o->secondCustomColour = {0.5f, 0.5f, 0.5f};
    o->colourFlags = 0x1;
    o->stateFlags |= BaseObject::kLocked;
    o->updateColours();
    // For the locked face hp is 0.3 and P is {0.9, 0.3, 0.7}; red then comes to 0.7 * (0.5 + 0.6 *
    // 0.4) + 0.2 = 0.718, green to 0.466 and blue to 0.634.
    const float h = 0.5f, hp = 0.6f * h;
    const float P[3] = {hp + 0.6f, hp, hp + 0.4f};
    const auto face = o->faceRenderable->colourSC();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(face[static_cast<size_t>(i)], 0.7f * (0.5f + 0.6f * (P[i] - 0.5f)) + 0.2f, 1e-6f);
    // The lock goes first, so that the line shows the ghost formula alone. Red is 0.5 * (0.2 + 0.7
    // * 0.3) = 0.205; blue, above h, is pulled down: 0.5 * (0.6 - 0.07) = 0.265.
    o->stateFlags &= ~BaseObject::kLocked;
    o->setGhosted(true, false);
    const auto line = o->lineRenderable->colourSC();
    const float lc[3] = {0.2f, 0.4f, 0.6f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(line[static_cast<size_t>(i)], 0.5f * (lc[i] + 0.7f * (h - lc[i])), 1e-6f);
}

TEST_F(RenderStateTest, EmptyLineMeshKeepsTheObjectPending)
{
    auto o = probe();
    // A box is given, but with no vertices or indices it is not kept: the bounds become null and
    // the object waits for a mesh.
    o->setCollisionMesh(VORN::Aabb::BOX_ZERO, std::make_shared<Vector3Array>(), std::make_shared<IndexArray>(), nullptr);
    EXPECT_EQ(o->meshPending, 1);
    EXPECT_TRUE(o->localBounds.isNull());
    o->updateCollisionData();
    EXPECT_EQ(o->meshPending, 0);
    EXPECT_FALSE(o->localBounds.isNull());
    ASSERT_NE(o->lineRenderable, nullptr);
    EXPECT_EQ(o->lineRenderable->geometryKind(), DynamicRenderable::GeometryKind::Lines);
    EXPECT_EQ(o->highlightLineRenderable->positions(), o->lineRenderable->positions());  // shared buffers
}

TEST_F(RenderStateTest, QueryRootGivesItsBitsAndTheAlwaysShownBitSurvives)
{
    auto root = probe(), mid = probe(), leaf = probe();
    root->addChild(mid);
    mid->addChild(leaf);
    EXPECT_EQ(leaf->computeQueryFlags(), 0x08000000u);
    // 0x80000000 makes an object a query root and its other bits are what it hands down. The leaf
    // gets 0x123 in place of its default 0x08000000 and keeps its own 0x20000000, which makes
    // 0x20000123.
    root->baseQueryMask = 0x80000000u | 0x123;
    leaf->queryMask |= 0x20000000;
    leaf->updateQueryFlags(false);
    EXPECT_EQ(leaf->queryMask, 0x20000123u);
    // An unmarked owner of the root takes its place.
    auto top = probe();
    // top lacks the bit 0x80000000, so being a query root is not what lets it take over.
    top->baseQueryMask = 0x456;
    top->addChild(root);
    top->setMarkedRecursive(false, false);
    leaf->updateQueryFlags(false);
    EXPECT_EQ(leaf->queryMask, 0x20000456u);
}

// The subtree pass carries the query root down; it must give every object what the object
// finds by walking up its own chain, whatever the roots and marks above and below it.
TEST_F(RenderStateTest, SubtreeQueryFlagsEqualEachObjectsOwnWalk)
{
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::shared_ptr<Probe>> objects;
        for (int i = 0; i < 40; ++i) {
            auto o = probe();
            o->baseQueryMask = (random() & 0x3FFFFFFFu) | ((random() % 4 == 0) ? 0x80000000u : 0u);
            o->queryMask = (random() % 2) ? 0x20000000u : 0u;
            if (random() % 2)
                o->setMarkedRecursive(true, false);
            // Each object goes under an earlier one, so all form a single tree with objects[0] at
            // its top and no loops.
            if (i > 0)
                objects[random() % objects.size()]->addChild(o);
            objects.push_back(o);
        }
        // Start below the top, so that roots above the starting object count too.
        const auto& start = objects[random() % objects.size()];
        // Taken after the tree is complete, because addChild itself updates query flags. Objects
        // outside the subtree of start must still have these values.
        std::vector<uint32_t> before;
        for (const auto& o : objects)
            before.push_back(o->queryMask);
        start->updateQueryFlags(true);
        for (size_t i = 0; i < objects.size(); ++i) {
            bool inside = false;
            for (std::shared_ptr<BaseObject> o = objects[i]; o && !inside; o = o->owner.lock())
                inside = o == start;
            const uint32_t expected = inside ? objects[i]->computeQueryFlags() : before[i];
            EXPECT_EQ(objects[i]->queryMask, expected) << "round " << round << " object " << i;
        }
    }
}

// Inside a deferring scope addChild leaves query flags and visibility of the children placed
// in the opener's tree to the opener; children placed elsewhere get them when the scope
// closes, and all of them when it is left by an exception.
TEST_F(RenderStateTest, DeferredDisplayStateLeavesTheTreeToItsOpener)
{
    auto floor = meshed(), other = probe(), inTree = meshed(), outside = meshed();
    other->baseQueryMask = 0x80000000u | 0x123;
    other->displayFlags &= ~BaseObject::kVisible;
    const uint32_t untouched = inTree->queryMask;
    {
        // The scope's end at the brace is what updates the children placed elsewhere, so the two
        // checks inside see them as they were.
        DeferredDisplayState once(*floor);
        floor->addChild(inTree);
        other->addChild(outside);
        EXPECT_EQ(outside->queryMask, untouched);
        EXPECT_TRUE(shown(*outside).line);
    }
    // Still unchanged after the scope: a child in the opener's tree waits for the opener's own
    // update of that tree.
    EXPECT_EQ(inTree->queryMask, untouched);
    EXPECT_EQ(outside->queryMask, 0x123u);
    EXPECT_FALSE(shown(*outside).line);  // its owner is hidden
    // Without a scope addChild updates at once.
    auto plain = meshed();
    other->addChild(plain);
    EXPECT_EQ(plain->queryMask, 0x123u);

    auto late = meshed();
    try {
        // This time the child goes into the opener's own tree. Leaving by the exception means the
        // opener may never make its update, so the scope makes it for late as well.
        DeferredDisplayState once(*other);
        other->addChild(late);
        throw std::runtime_error("reading failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(late->queryMask, 0x123u);
    EXPECT_FALSE(shown(*late).line);
}

TEST_F(RenderStateTest, LowShaderSwitchDrawsOutlinesWithMidpoints)
{
    // The switch is static and counts when the renderable is built, so it is put back right after
    // the two builds, before the expectations and for later tests.
    BaseObject::setUseLowShaderForRebar(true);
    auto shape = probe(0x1), other = probe(0x200);
    shape->updateCollisionData();
    other->updateCollisionData();
    BaseObject::setUseLowShaderForRebar(false);
    EXPECT_EQ(shape->lineRenderable->geometryKind(), DynamicRenderable::GeometryKind::LinesLowShader);
    EXPECT_EQ(shape->lineRenderable->vertexCount(), 3u);  // two positions and one midpoint
    EXPECT_EQ(other->lineRenderable->geometryKind(), DynamicRenderable::GeometryKind::Lines);
}

// visibilityIsCurrent() against updateVisibility itself: over random display, state and query
// bits of an object and its owner, and random leftovers of what was shown before, it is true
// exactly when updateVisibility leaves the query flags and every renderable as they were.
TEST_F(RenderStateTest, VisibilityIsCurrentExactlyWhenUpdatingWouldChangeNothing)
{
    std::mt19937 rng(20270101);
    auto owner = meshed(), bare = probe();
    auto object = meshed();
    owner->addChild(object);
    owner->addChild(bare);  // no renderables at all
    const auto state = [](const BaseObject& o) {
        const auto on = [](const DynamicRenderable* r) { return r ? int(r->getVisible()) : -1; };
        return std::make_tuple(o.queryMask, on(o.highlightLineRenderable), on(o.lineRenderable),
                               on(o.seeThroughFaceRenderable), on(o.faceRenderable));
    };
    const uint32_t queryBases[] = {0x48000000u, 0x40000000u, 0x80000000u | 0x123u, 0x0u};
    const uint32_t stateBits[] = {BaseObject::kMarked, BaseObject::kListsChildren, BaseObject::kGhosted,
                                  BaseObject::kRemoved};
    const auto randomState = [&] {
        uint32_t s = 0;
        for (uint32_t bit : stateBits)
            s |= (rng() % 3 == 0) ? bit : 0u;
        return s;
    };
    int current = 0, stale = 0;
    for (int round = 0; round < 3000; ++round) {
        // The nine display bits are written to the owner without an update, so the children may be
        // out of date with it.
        owner->displayFlags = uint32_t(rng() % 0x200);
        owner->stateFlags = randomState();
        owner->baseQueryMask = queryBases[rng() % 4];
        for (BaseObject* o : {object.get(), bare.get()}) {
            o->displayFlags = uint32_t(rng() % 0x200);
            o->stateFlags = randomState();
            o->baseQueryMask = queryBases[rng() % 4];
            switch (rng() % 3) {
            case 0:  // brought up to date, then left alone or one bit changed after
                o->updateVisibility();
                // The flipped bit may or may not matter to what shows, so both answers can come
                // out of this case.
                if (rng() % 2)
                    o->displayFlags ^= 1u << (rng() % 9);
                break;
            case 1:  // what an earlier state showed
                for (DynamicRenderable* r : {o->highlightLineRenderable, o->lineRenderable,
                                             o->seeThroughFaceRenderable, o->faceRenderable})
                    if (r)
                        r->setVisible(rng() % 2);
                o->queryMask = (rng() % 2) ? o->computeQueryFlags() : uint32_t(rng());
                break;
            default:  // updated, then only the query flags of another owner
                o->updateVisibility();
                o->queryMask ^= (rng() % 2) ? 0x1u : 0x0u;
                break;
            }
            const auto before = state(*o);
            // The answer has to come before updateVisibility, whose effect on the saved state is
            // then the measure of it.
            const bool said = visibilityIsCurrent(*o);
            EXPECT_EQ(state(*o), before);  // asking changes nothing
            o->updateVisibility();
            ASSERT_EQ(said, state(*o) == before) << round;
            (said ? current : stale) += 1;
        }
    }
    // Of the 6000 answers (3000 rounds, two objects) a good number must be of each kind, or a
    // function that always says the same could pass.
    EXPECT_GT(current, 100);
    EXPECT_GT(stale, 100);
    // An object with children is never current: updateVisibility reaches them too.
    owner->updateVisibility();
    EXPECT_FALSE(visibilityIsCurrent(*owner));
}

namespace {
// The state the colour and query-flag setters leave behind on an object with renderables.
struct ShownColours {
    uint32_t colourFlags;
    Colour3 custom, second;
    std::array<float, 4> line, face, seeThrough;
    uint8_t lineEC;
    // Compares the floats exactly, with no tolerance: the combined setters must end in the same
    // values as the single ones.
    bool operator==(const ShownColours&) const = default;
};
ShownColours shownColours(const BaseObject& o)
{
    return {o.colourFlags,
            o.customColour,
            o.secondCustomColour,
            o.lineRenderable->colourSC(),
            o.faceRenderable->colourSC(),
            o.seeThroughFaceRenderable->colourSC(),
            o.lineRenderable->colourEC()};
}
}  // namespace

TEST_F(RenderStateTest, CombinedColourSettersLeaveWhatTheSingleOnesLeave)
{
    std::mt19937 random(516);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 200; ++round) {
        // State bit 0x2 is always on, 0x1 and 0x4 (ghosted) are random, and the lock is added half
        // of the time.
        const uint32_t state = (random() & 0x5) | 0x2 | ((random() & 1) ? BaseObject::kLocked : 0);
        const uint32_t flags = random() & 0x1F, bits = random() & 0x1F;
        const int layer = int(random() % 30);
        const uint8_t layerColours = uint8_t(random() % 3);
        const uint32_t display = (random() & 1) ? 0x14F : 0x14F | BaseObject::kColourOverride;
        const Colour3 second{unit(random), unit(random), unit(random)};
        const Colour3 custom{unit(random), unit(random), unit(random)};
        // Pairs 0 and 1 for the added flags, 2 and 3 for the flags set.
        std::shared_ptr<Probe> owners[4], children[4];
        // All four pairs start from the same random values, so within a comparison only the way of
        // setting differs. Each owner has a child because the setters may reach down, and then
        // must reach alike.
        for (int k = 0; k < 4; ++k) {
            owners[k] = meshed();
            children[k] = meshed();
            owners[k]->addChild(children[k]);
            for (BaseObject* o : {static_cast<BaseObject*>(owners[k].get()), static_cast<BaseObject*>(children[k].get())}) {
                o->stateFlags = state;
                o->colourFlags = flags;
                o->layerColours = layerColours;
                o->displayFlags = display;
                o->setLayerIndex(layer);
            }
        }
        owners[0]->addColourFlags(bits, false);
        owners[0]->setSecondCustomColour(second);
        owners[0]->setCustomColour(custom);
        owners[1]->addColourFlagsAndCustomColours(bits, second, custom);
        ASSERT_TRUE(shownColours(*owners[0]) == shownColours(*owners[1])) << "round " << round;
        ASSERT_TRUE(shownColours(*children[0]) == shownColours(*children[1])) << "round " << round;
        owners[2]->setColourFlags(bits);
        owners[2]->setCustomColour(custom);
        owners[3]->setColourFlagsAndCustomColour(bits, custom);
        ASSERT_TRUE(shownColours(*owners[2]) == shownColours(*owners[3])) << "round " << round;
        ASSERT_TRUE(shownColours(*children[2]) == shownColours(*children[3])) << "round " << round;
    }
}

TEST_F(RenderStateTest, ChildPlacedForItsQueryFlagsEndsAsAnAddedOne)
{
    // Each case places a child both ways, then sets its flags as a caller of the shorter form
    // does; the child and the owner must end alike.
    enum class Child { Fresh, Meshed, OwnedElsewhere, Removed, WithPart };
    const struct {
        Child child;
        bool rootedOwner;
        bool alwaysShownBit;
        bool inDeferredScope;
    } cases[] = {
        {Child::Fresh, false, false, false},         {Child::Fresh, true, false, false},
        {Child::Fresh, true, true, false},           {Child::Fresh, false, true, true},
        {Child::Meshed, true, true, false},          {Child::OwnedElsewhere, true, false, false},
        {Child::Removed, false, true, false},        {Child::WithPart, true, true, false},
        {Child::OwnedElsewhere, false, false, true},
    };
    for (const auto& c : cases) {
        // Index 0 is placed by addChild and index 1 by addChildQueryFlagsNext; all else is done to
        // both alike.
        std::shared_ptr<Probe> tops[2], owners[2], children[2], parts[2], elsewhere[2];
        for (int k = 0; k < 2; ++k) {
            tops[k] = probe();
            owners[k] = probe();
            tops[k]->addChild(owners[k]);
            // The two root values differ, 0x123 at the top and 0x456 at the owner, so the masks
            // show which root was found.
            tops[k]->baseQueryMask = 0x80000123u;
            if (c.rootedOwner)
                owners[k]->baseQueryMask = 0x80000456u;
            children[k] = c.child == Child::Meshed ? meshed() : probe();
            if (c.alwaysShownBit)
                children[k]->queryMask |= 0x20000000u;
            if (c.child == Child::OwnedElsewhere) {
                // The child already has an owner, which has to let go of it: its list must be
                // empty in the end.
                elsewhere[k] = probe();
                elsewhere[k]->addChild(children[k]);
            }
            if (c.child == Child::Removed)
                children[k]->stateFlags |= BaseObject::kRemoved;
            if (c.child == Child::WithPart) {
                parts[k] = meshed();
                children[k]->addChild(parts[k]);
            }
        }
        for (int k = 0; k < 2; ++k) {
            // An optional, so that only some cases open the scope. It lives to the end of this
            // turn of the loop, so the flag steps below also run inside it.
            std::optional<DeferredDisplayState> scope;
            if (c.inDeferredScope)
                scope.emplace(*tops[k]);
            if (k == 0)
                owners[k]->addChild(children[k]);
            else
                owners[k]->addChildQueryFlagsNext(children[k]);
            // Only the top two bits survive, so the always-shown bit is dropped and both children
            // come to the update with 0x4000000 as their only lower bit.
            children[k]->queryMask = (children[k]->queryMask & 0xC0000000u) | 0x4000000u;
            children[k]->updateQueryFlags(false);
        }
        const int child = int(c.child);
        EXPECT_EQ(children[0]->queryMask, children[1]->queryMask) << child;
        EXPECT_EQ(children[0]->owner.lock(), owners[0]) << child;
        EXPECT_EQ(children[1]->owner.lock(), owners[1]) << child;
        EXPECT_EQ(owners[1]->getChildren(), std::vector<std::shared_ptr<BaseObject>>{children[1]}) << child;
        EXPECT_EQ(children[0]->isRemoved(), children[1]->isRemoved()) << child;
        if (elsewhere[1])
            EXPECT_TRUE(elsewhere[1]->getChildren().empty()) << child;
        if (c.child == Child::Meshed)
            EXPECT_EQ(shown(*children[0]).line, shown(*children[1]).line) << child;
        if (parts[1]) {
            // The update above was for the child alone, so the part's flags and visibility have to
            // come from the adding step itself.
            EXPECT_EQ(parts[0]->queryMask, parts[1]->queryMask) << child;
            EXPECT_EQ(shown(*parts[0]).line, shown(*parts[1]).line) << child;
        }
    }
}
