// The flight's lifting capacities and its display: the grooved and railing-item renderables that
// follow the base's, and the display bits that choose between them.
#include <gtest/gtest.h>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarKinds.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/LabelColours.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/VisibilityFlags.h"

using namespace zel;

namespace {

// Comparisons keep just the bits inside this mask, so a difference in a renderable's other flag
// bits does not fail a test.
constexpr uint32_t kUser = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;

// A stair of 3.0 m total height. The height is checked with EXPECT because gtest's ASSERT macros
// need a function that returns void, and this one returns the stair.
std::shared_ptr<Stair> flightDisplayStair()
{
    auto stair = makeObject<Stair>();
    stairSetting s = stair->getSetting();
    EXPECT_TRUE(s.setTotalHeight(3.0f));
    stair->applySetting(s);
    return stair;
}

// A ring-bar record in the library with the given type, size and bar radius.
std::shared_ptr<RingRebarProperty> ringRecord(const std::string& name, int32_t type, int32_t size, float radius)
{
    // The cast gives a null pointer for a record of another kind, so this relies on the ring-bar
    // library holding RingRebarProperty records.
    auto ring = std::dynamic_pointer_cast<RingRebarProperty>(getPropertyLibrary(kPropertyRingRebar).getOrCreate(name));
    ring->type = type;
    ring->anchorSize = size;
    ring->rebarRadius = radius;
    return ring;
}

// The lifting group is created when it is absent, so this also works after a test has reset the
// slot.
void addRings(subStairStair& f, int count)
{
    RebarBatch* rings = f.ensureGroup(subStairStair::LS);
    for (int k = 0; k < count; ++k)
        rings->addRebar(4096);
}

// A missing renderable gives all ones instead of 0. A check that expects "hidden" (0) therefore
// fails on a null pointer and does not take it for a hidden renderable.
uint32_t user(const DynamicRenderable* r) { return r ? r->getVisibilityFlags() & kUser : 0xFFFFFFFFu; }

}  // namespace

// Type 3 is rated by its size index alone: the three anchor rows share one radius and differ in
// size. The other types are rated by the bar diameter in millimetres, so radius 0.008 m gives 16
// mm and 0.785 × 256 × 13 = 2612.48 kg.
TEST(FlightLifting, CapacityOfARingRecord)
{
    const struct {
        int32_t type, size;
        float radius, kilograms;
    } cases[] = {
        {3, 1, 0.007f, 2500.0f},     // anchor: rated load of its size
        {3, 8, 0.007f, 32000.0f},
        {3, 0, 0.007f, 1300.0f},
        {0, 0, 0.008f, 2612.48f},    // ring: 0.785 × 16² × 13
        {2, 0, 0.007f, 2000.18f},    // 0.785 × 14² × 13
    };
    // The computed loads are float products, hence a tolerance of 0.02 kg. Each record is a local
    // object, so the shared library is not touched here.
    for (const auto& c : cases) {
        RingRebarProperty ring("r");
        ring.type = c.type;
        ring.anchorSize = c.size;
        ring.rebarRadius = c.radius;
        EXPECT_NEAR(ring.liftingCapacity(), c.kilograms, 0.02f) << c.type << " " << c.size;
    }
    // The two nearest indices outside the table, one below the first size and one past the last,
    // give a load of 0 and are not used to read an entry.
    EXPECT_EQ(anchorRatedLoad(-1), 0.0f);
    EXPECT_EQ(anchorRatedLoad(kAnchorSizeCount), 0.0f);
}

// Follows the choice of ring record step by step: no bars, no usable record, the named record,
// then the first anchor as a fallback. The result holds one entry for each ring still present, all
// with the capacity of the chosen record.
TEST(FlightLifting, OneCapacityPerRingOfTheLiftingGroup)
{
    // The library is shared by the whole program. It is emptied here so that records left by other
    // tests cannot serve as a fallback, and emptied again at the end so that "loop" and "anchor"
    // do not stay behind.
    PropertyLibrary& library = getPropertyLibrary(kPropertyRingRebar);
    library.clear();
    auto stair = flightDisplayStair();
    // The flight belongs to the stair, so the shared pointer above has to stay alive as long as
    // this plain pointer is used.
    subStairStair* f = stair->collectFlights(true)[0];
    // No lifting group, or an empty one: nothing to report.
    f->groups[subStairStair::LS].reset();
    EXPECT_TRUE(f->getLiftingCapacities().empty());
    // A group that exists without bars is a different case from the null slot above, and must give
    // the same empty answer.
    f->ensureGroup(subStairStair::LS);
    EXPECT_TRUE(f->getLiftingCapacities().empty());

    addRings(*f, 4);
    // Neither the named item nor any anchor nor "DD_1": no capacities, and the library stays
    // as it was.
    f->getActiveSetting()->mRingTypeName = "missing";
    EXPECT_TRUE(f->getLiftingCapacities().empty());
    // Looking a name up must not create it: a getOrCreate in the lookup would leave a record
    // called "missing" here.
    EXPECT_TRUE(library.snapshot().empty());

    // The named item.
    ringRecord("loop", 0, 0, 0.008f);
    // At this point "loop" is the only record, and it is no anchor, so the 2612.48 kg can come
    // from the match by name alone.
    f->getActiveSetting()->mRingTypeName = "loop";
    const std::vector<float> loops = f->getLiftingCapacities();
    ASSERT_EQ(loops.size(), 4u);
    for (float c : loops)
        EXPECT_NEAR(c, 2612.48f, 0.01f);

    // An unknown name falls back to the first anchor of the library.
    ringRecord("anchor", 3, 1, 0.007f);
    // The library now holds "loop" and "anchor". The unknown name must lead to the type 3 record
    // of size 1, rated 2500 kg, although "loop" was added first.
    f->getActiveSetting()->mRingTypeName = "gone";
    EXPECT_EQ(f->getLiftingCapacities(), std::vector<float>(4, 2500.0f));
    // The fallback serves the calculation only and is not written back into the setting.
    EXPECT_EQ(f->getActiveSetting()->mRingTypeName, "gone");

    // Removed rings do not count.
    const auto bars = f->group(subStairStair::LS)->copyRingRebarList();
    // The list is a copy, but its entries point to the group's own bars, so marking one removed
    // here changes the group: 4 bars less 1 leaves 3 capacities.
    bars[0]->assignRemoved(true);
    EXPECT_EQ(f->getLiftingCapacities().size(), 3u);
    library.clear();
}

// Gives each test its own root and scene. Stairs local to a test are destroyed when the test body
// ends, which is before TearDown, so the scene objects whose release they deferred can still be
// freed while the scene exists.
class FlightDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root comes first because it creates the scene, and the scene has to be set as the
        // model scene before a test attaches a part to it.
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "stair");
        setModelScene(scene);
    }
    void TearDown() override
    {
        // Deferred objects are released first, while the scene is still set and the root is alive.
        // The root itself goes later, when the fixture is destroyed.
        releaseDeferredSceneObjects();
        setModelScene(nullptr);
        clearSceneNodePool();
    }
    // The flight's meshes handed to its renderables, as the refresh pass does.
    subStairStair* shownFlight(const std::shared_ptr<Stair>& stair)
    {
        // The result points into the stair, which the caller has to keep alive. The meshes are
        // generated before they are handed over by the two collision data calls.
        subStairStair* f = stair->collectFlights(true)[0];
        f->regenerate();
        f->attachToScene();
        f->updateCollisionData();
        f->updateCollisionDataEx();
        return f;
    }
    std::unique_ptr<VORN::Root> root;
    // Belongs to the root and must not be deleted here.
    VORN::SceneManager* scene = nullptr;
};

// Each extra renderable has a base renderable as its twin and takes visibility, datablock, colour
// and user flags from it. The test then checks the cases where state changes afterwards: a removed
// flight, its return, and railing items switched off.
TEST_F(FlightDisplay, ExtraPairsFollowTheBaseRenderables)
{
    auto stair = flightDisplayStair();
    subStairStair* f = shownFlight(stair);
    ASSERT_TRUE(f->lineRenderable && f->faceRenderable);
    for (int pair = 0; pair < subStairStair::kExtraPairCount; ++pair)
        for (int which = 0; which < 2; ++which) {
            DynamicRenderable* r = f->extraRenderables[size_t(pair)][size_t(which)];
            ASSERT_TRUE(r) << pair << " " << which;
            // The twin is found from the same pair and position, so a wrong mapping shows up as a
            // difference in one of the four checks below.
            const DynamicRenderable* twin = f->twinOf(pair, which);
            EXPECT_EQ(r->getVisible(), twin->getVisible()) << pair << " " << which;
            EXPECT_EQ(r->datablock(), twin->datablock()) << pair << " " << which;
            EXPECT_EQ(r->colourSC(), twin->colourSC()) << pair << " " << which;
            EXPECT_EQ(r->getVisibilityFlags() & kUser, twin->getVisibilityFlags() & kUser);
        }
    // Queues: lines 9, overlay faces 0 and 5 (the first following its twin).
    EXPECT_EQ(f->extraRenderables[subStairStair::GroovedMain][1]->getRenderQueueGroup(), 9);
    EXPECT_EQ(f->extraRenderables[subStairStair::StepHoleOverlay][1]->getRenderQueueGroup(), 5);
    EXPECT_EQ(f->extraRenderables[subStairStair::GroovedOverlay][0]->getRenderQueueGroup(),
              f->faceRenderable->getRenderQueueGroup());
    // A removed flight hides every pair.
    f->stateFlags |= 0x10;
    // Setting the bit in stateFlags does not touch the renderables by itself; this call carries
    // the state over to them, so it is repeated after the bit is cleared.
    f->updateVisibility();
    for (const auto& pair : f->extraRenderables)
        for (const DynamicRenderable* r : pair)
            EXPECT_FALSE(r->getVisible());
    f->stateFlags &= ~0x10u;
    f->updateVisibility();
    EXPECT_TRUE(f->extraRenderables[subStairStair::GroovedOverlay][0]->getVisible() ==
                f->faceRenderable->getVisible());
    // Railing items off: their pairs lose their geometry, the grooved pairs keep theirs.
    f->ownSetting->mIsCreateStepHole = false;
    // The setting was changed directly, so the render data is marked out of date by hand before
    // the flight is regenerated and its meshes are handed over again.
    f->markRenderDataDirty();
    f->regenerate();
    f->updateCollisionData();
    f->updateCollisionDataEx();
    // The mesh is gone, but the renderables of the pair remain and are merely empty, which is why
    // the next line can still call into one.
    EXPECT_FALSE(f->stepHoleMesh);
    EXPECT_FALSE(f->extraRenderables[subStairStair::StepHoleMain][0]->hasSubRenderable());
    EXPECT_TRUE(f->extraRenderables[subStairStair::GroovedMain][0]->hasSubRenderable());
    // The flight dies on the application thread with its renderables.
    stair.reset();
}

// Across the rows, 0x10 shows overlay faces and 0x400 the main renderables, while 0x800 replaces
// the plain model by the grooved one in both. 0x1000 adds the railing items, and 0x100 with 0x200
// shows the bars of the two groups. So 0x810 leaves just the grooved overlay, and 0x1410 shows the
// plain model together with the items.
TEST_F(FlightDisplay, DisplayBitsChooseThePlainOrTheGroovedModel)
{
    auto stair = flightDisplayStair();
    subStairStair* f = shownFlight(stair);
    // Both groups need their line renderables before the loop, which asserts that they exist.
    f->ensureGroup(subStairStair::KH)->updateCollisionData();
    f->ensureGroup(subStairStair::LP)->updateCollisionData();
    const auto& x = f->extraRenderables;
    const struct {
        uint32_t bits;
        bool baseOverlay, baseMain, groovedOverlay, groovedMain, itemsOverlay, itemsMain, keyHoleBars, liftBars;
    } cases[] = {
        {0x410, true, true, false, false, false, false, false, false},
        {0x1C10, false, false, true, true, true, true, false, false},
        {0x810, false, false, true, false, false, false, false, false},
        {0x1410, true, true, false, false, true, true, false, false},
        {0x400 | 0x100 | 0x200, false, true, false, false, false, false, true, true},
    };
    // Shown whatever the view's query bits.
    f->queryMask |= 0x20000000u;
    // Each bar group has a query mask of its own, so widening the flight's mask does not cover
    // them.
    for (int slot : {int(subStairStair::KH), int(subStairStair::LP)})
        f->group(slot)->queryMask |= 0x20000000u;
    // The detail mask is shared state and is put back after the loop. There may be no manager, in
    // which case the bits reach the flight through the argument alone.
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const uint32_t kept = manager ? manager->detailMask : 0;
    for (const auto& c : cases) {
        if (manager)
            manager->detailMask = c.bits;
        // Shown renderables are expected to carry this mask. If it were 0, "shown" and "hidden"
        // would be the same expectation and the checks below would prove nothing.
        const uint32_t m = f->updateVisibilityMask(c.bits, false);
        ASSERT_NE(m, 0u);
        auto want = [&](bool on) { return on ? (m & kUser) : 0u; };
        EXPECT_EQ(user(f->faceRenderable), want(c.baseOverlay)) << std::hex << c.bits;
        EXPECT_EQ(user(f->seeThroughFaceRenderable), want(c.baseOverlay)) << std::hex << c.bits;
        EXPECT_EQ(user(f->lineRenderable), want(c.baseMain)) << std::hex << c.bits;
        EXPECT_EQ(user(x[subStairStair::GroovedOverlay][1]), want(c.groovedOverlay)) << std::hex << c.bits;
        EXPECT_EQ(user(x[subStairStair::GroovedMain][0]), want(c.groovedMain)) << std::hex << c.bits;
        EXPECT_EQ(user(x[subStairStair::StepHoleOverlay][0]), want(c.itemsOverlay)) << std::hex << c.bits;
        EXPECT_EQ(user(x[subStairStair::StepHoleMain][1]), want(c.itemsMain)) << std::hex << c.bits;
        // These two getters report the grooved pairs and not the base: for 0x410 both are 0
        // although the plain model is shown.
        EXPECT_EQ(f->getOverlayVisibilityFlags(), want(c.groovedOverlay)) << std::hex << c.bits;
        EXPECT_EQ(f->getMainVisibilityFlags(), want(c.groovedMain)) << std::hex << c.bits;
        for (const auto& [slot, on] : {std::pair{int(subStairStair::KH), c.keyHoleBars}, {int(subStairStair::LP), c.liftBars}}) {
            const RebarBatch* g = f->group(slot);
            ASSERT_TRUE(g->lineRenderable);
            // A group has its own mask, which need not equal the flight's, so the bars are tested
            // just for shown or hidden.
            EXPECT_EQ(user(g->lineRenderable) != 0, on) << std::hex << c.bits << " slot " << slot;
        }
    }
    if (manager)
        manager->detailMask = kept;
    // A removed flight gets mask 0 everywhere, its labels included.
    f->stateFlags |= 0x10;
    // 0x1C10 showed the grooved main pair in the loop, so it is the removed state and not the
    // display bits that hides it now.
    EXPECT_EQ(f->updateVisibilityMask(0x1C10, false), 0u);
    EXPECT_EQ(user(x[subStairStair::GroovedMain][0]), 0u);
    // The text renderable may not exist at this point, and user() would report a null one as all
    // ones.
    if (f->labels->textRenderable()) {
        EXPECT_EQ(user(f->labels->textRenderable()), 0u);
    }
}

// For a landing, 0x10 governs both overlay faces and 0x400 the first main renderable,
// independently of each other. The part's mask stays non-zero even with no bits set, and the
// second main renderable shows it in all four cases.
TEST_F(FlightDisplay, LandingRenderablesFollowTheDisplayBits)
{
    auto stair = flightDisplayStair();
    subStariPlatform* landing = stair->collectPlatforms(true)[0];
    landing->regenerate();
    landing->attachToScene();
    landing->updateCollisionData();
    landing->updateCollisionDataEx();
    ASSERT_TRUE(landing->lineRenderable && landing->faceRenderable);
    landing->queryMask |= 0x20000000u;
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const uint32_t kept = manager ? manager->detailMask : 0;
    const struct {
        uint32_t bits;
        bool overlay, firstMain;
    } cases[] = {{0x410, true, true}, {0x10, true, false}, {0x400, false, true}, {0x0, false, false}};
    for (const auto& c : cases) {
        if (manager)
            manager->detailMask = c.bits;
        // The mask is cut to the compared bits before the check, so the assertion covers exactly
        // the value the renderables are held against.
        const uint32_t m = landing->updateVisibilityMask(c.bits, false) & kUser;
        ASSERT_NE(m, 0u);
        EXPECT_EQ(user(landing->faceRenderable), c.overlay ? m : 0u) << std::hex << c.bits;
        EXPECT_EQ(user(landing->seeThroughFaceRenderable), c.overlay ? m : 0u) << std::hex << c.bits;
        EXPECT_EQ(user(landing->lineRenderable), c.firstMain ? m : 0u) << std::hex << c.bits;
        // The second main renderable keeps the part's mask.
        EXPECT_EQ(user(landing->highlightLineRenderable), m) << std::hex << c.bits;
    }
    if (manager)
        manager->detailMask = kept;
}

// The first label element edits the flight's name and the second its mould name; the other four
// take no edits. No scene is needed, since the elements and their handlers work without
// renderables.
TEST(FlightLabel, NameFieldAndSecondLineCarryTheEditHandlers)
{
    auto stair = flightDisplayStair();
    subStairStair* f = stair->collectFlights(true)[0];
    f->ensureLabelTexts();
    const auto elements = f->labels->snapshot();
    ASSERT_EQ(elements.size(), 6u);
    EXPECT_EQ(f->labels->findHandlers(elements[0].get(), kEventEditCommitted).size(), 1u);
    EXPECT_EQ(f->labels->findHandlers(elements[0].get(), kEventEditStarted).size(), 1u);
    EXPECT_EQ(f->labels->findHandlers(elements[1].get(), kEventEditCommitted).size(), 1u);
    for (size_t k = 2; k < elements.size(); ++k)
        EXPECT_TRUE(f->labels->findHandlers(elements[k].get(), kEventEditCommitted).empty()) << k;
    // Filling up again binds nothing twice.
    f->ensureLabelTexts();
    EXPECT_EQ(f->labels->findHandlers(elements[0].get(), kEventEditCommitted).size(), 1u);

    // A committed name renames the flight (a stair outside a floor takes only whole names);
    // the second line sets its mould name.
    elements[0]->setTextUtf8("**TB-1");
    // Setting the text does not rename anything here; the commit event runs the handler that reads
    // it. The leading "**" marks a name to be taken whole, so the stars are dropped and
    // verbatimName is set.
    elements[0]->fireEvent(kEventEditCommitted);
    EXPECT_EQ(f->name, "TB-1");
    EXPECT_EQ(f->verbatimName, 1);
    EXPECT_EQ(f->labelDirty, 1);
    elements[1]->setTextUtf8("M1");
    elements[1]->fireEvent(kEventEditCommitted);
    EXPECT_EQ(f->mouldName, "M1");
}

// Affixes are kept by the floor, so a changed prefix or suffix alters the labels of all its
// flights, while a changed name concerns one flight. The second floor is there to show that the
// marking stops at the floor's border.
TEST(FlightLabel, NewAffixesRelabelEveryFlightOfTheFloor)
{
    // The stack is not passed to anything, yet the edits below are recorded in it, so it has to
    // exist before the first commit.
    UndoStack stack;
    auto floor = makeObject<FloorLayer>();
    auto otherFloor = makeObject<FloorLayer>();
    const std::vector<std::shared_ptr<Stair>> stairs = {flightDisplayStair(), flightDisplayStair(), flightDisplayStair()};
    floor->addChild(stairs[0]);
    floor->addChild(stairs[1]);
    otherFloor->addChild(stairs[2]);
    std::vector<subStairStair*> here, there;
    for (int k = 0; k < 2; ++k)
        for (subStairStair* f : stairs[size_t(k)]->collectFlights(false))
            here.push_back(f);
    there = stairs[2]->collectFlights(false);
    // Two stairs give at least four flights, so here[1] exists and there are other flights, in
    // another stair too, that a change of prefix must reach.
    ASSERT_GE(here.size(), 4u);
    // Lists the marks of this floor's flights first and the other floor's after them, the order in
    // which the expected vectors are laid out.
    auto marks = [&] {
        std::vector<int> out;
        for (const auto* list : {&here, &there})
            for (subStairStair* f : *list)
                out.push_back(f->labelDirty);
        return out;
    };
    auto clear = [&] {
        for (const auto* list : {&here, &there})
            for (subStairStair* f : *list)
                f->labelDirty = 0;
    };
    // The resize fills just the added places with 0. With four flights here and two there this
    // gives 1 1 1 1 0 0.
    std::vector<int> everyFlightHere(here.size(), 1);
    everyFlightHere.resize(here.size() + there.size(), 0);

    subStairStair* edited = here[1];
    // The name is already "3", so committing "PCLT-*3" below changes the prefix and nothing else.
    edited->name = "3";
    edited->ensureLabelTexts();
    const auto name = edited->labels->snapshot()[0];
    // Building the stairs and their texts may have left marks, so they are wiped before each edit
    // whose effect is counted.
    clear();
    name->setTextUtf8("PCLT-*3");
    name->fireEvent(kEventEditCommitted);
    EXPECT_EQ(floor->getNumberPrefix(*edited), "PCLT-");
    EXPECT_EQ(otherFloor->getNumberPrefix(*there[0]), "");
    EXPECT_EQ(marks(), everyFlightHere);
    // One undo step brings the old prefix back and marks the flights again; so does the redo.
    ASSERT_EQ(stack.activeRecords().size(), 1u);
    clear();
    stack.undo();
    EXPECT_EQ(floor->getNumberPrefix(*edited), "");
    EXPECT_EQ(marks(), everyFlightHere);
    clear();
    stack.redo();
    EXPECT_EQ(floor->getNumberPrefix(*edited), "PCLT-");
    EXPECT_EQ(marks(), everyFlightHere);
    // A suffix alone does the same; a new name under the same affixes marks the edited flight only.
    clear();
    // The stars separate prefix, name and suffix. Prefix and name are as before, so the marks can
    // come from the suffix alone.
    name->setTextUtf8("PCLT-*3*a");
    name->fireEvent(kEventEditCommitted);
    EXPECT_EQ(floor->getNumberSuffix(*edited), "a");
    EXPECT_EQ(marks(), everyFlightHere);
    clear();
    name->setTextUtf8("PCLT-*4*a");
    name->fireEvent(kEventEditCommitted);
    EXPECT_EQ(edited->name, "4");
    std::vector<int> editedOnly(here.size() + there.size(), 0);
    // The edited flight is here[1], and this floor's flights come first in the list, so its mark
    // stands at index 1.
    editedOnly[1] = 1;
    EXPECT_EQ(marks(), editedOnly);
}

TEST_F(FlightDisplay, LabelHangsUnderTheFlightAndDescribesIt)
{
    auto floor = makeObject<FloorLayer>();
    auto stair = flightDisplayStair();
    floor->addChild(stair);
    subStairStair* f = stair->collectFlights(true)[0];
    // A description is written only for a flight with a number or a name, so the number makes sure
    // there is one to compare.
    f->number = 5;
    shownFlight(stair);
    ASSERT_TRUE(f->labels->sceneNode());
    EXPECT_EQ(f->labels->sceneNode()->getParentSceneNode(), f->sceneNode());
    EXPECT_EQ(f->labels->textRenderable()->getVisibilityFlags() & kUser, 0x2000u);
    // The colour is shared by all labels and is therefore restored after the check.
    const std::array<float, 3> kept = sharedLabelColour(0);
    // These three values are exact in binary floating point, so the comparison below can ask for
    // equality.
    setSharedLabelColour(0, {0.25f, 0.5f, 0.75f});
    f->labelDirty = 1;
    f->updateLabel();
    EXPECT_EQ(f->labelDirty, 0);
    const auto elements = f->labels->snapshot();
    ASSERT_GE(elements.size(), 3u);
    EXPECT_EQ(elements[2]->text.asUTF8(), f->labelDescription());
    EXPECT_EQ(elements[2]->textColour, VORN::ColourValue(0.25f, 0.5f, 0.75f, 1.0f));
    setSharedLabelColour(0, kept);
    // Hanging it again changes nothing.
    f->markRenderDataDirty();
    f->updateCollisionData();
    EXPECT_EQ(f->labels->sceneNode()->getParentSceneNode(), f->sceneNode());
}

TEST_F(FlightDisplay, DescriptionNeedsANumberOrANameAndIsWrittenOnlyWhenItChanges)
{
    auto floor = makeObject<FloorLayer>();
    auto stair = flightDisplayStair();
    floor->addChild(stair);
    subStairStair* f = shownFlight(stair);
    // Neither number nor name: no description, and the flag waits.
    f->number = -1;
    f->name.clear();
    f->labelDirty = 1;
    f->updateLabel();
    // The flag stays set, so the description is still due once the flight gets a number or a name.
    EXPECT_EQ(f->labelDirty, 1);
    for (const auto& e : f->labels->snapshot())
        EXPECT_TRUE(e->text.asUTF8().empty());

    f->ensureLabelTexts();
    int changes = 0;
    // Counts announcements of changed text on the description element, which tells a text that was
    // set again from one left alone.
    f->labels->addHandler(f->labels->snapshot()[2].get(), kEventTextChanged,
                          makeEvent(kEventTextChanged, [&changes]() { ++changes; }));
    const struct {
        int64_t number;
        const char* name;
    } cases[] = {{7, ""}, {-1, "B2"}};
    // Either a number or a name is enough: the first case has no name, the second no valid number.
    for (const auto& c : cases) {
        f->number = c.number;
        f->name = c.name;
        f->labelDirty = 1;
        f->updateLabel();
        EXPECT_EQ(f->labelDirty, 0) << c.number;
        const auto elements = f->labels->snapshot();
        ASSERT_GE(elements.size(), 3u);
        EXPECT_EQ(elements[2]->text.asUTF8(), f->labelDescription()) << c.number;
        EXPECT_TRUE(elements[2]->visible) << c.number;
        // Rebuilt with the same description: the text is not set again, no change is announced.
        changes = 0;
        f->labelDirty = 1;
        f->updateLabel();
        EXPECT_EQ(changes, 0) << c.number;
        // A different thickness is written and announced once.
        f->getActiveSetting()->mEditBoxStairThickness += 0.01f;
        f->labelDirty = 1;
        f->updateLabel();
        // The counter was 0 after the repeated update, so a single change is exactly the new
        // thickness.
        EXPECT_EQ(changes, 1) << c.number;
        EXPECT_EQ(elements[2]->text.asUTF8().rfind("h=", 0), 0u);
        EXPECT_EQ(elements[2]->text.asUTF8(), f->labelDescription()) << c.number;
        // Takes the thickness back so that the next case starts from about the same value.
        f->getActiveSetting()->mEditBoxStairThickness -= 0.01f;
    }
}
