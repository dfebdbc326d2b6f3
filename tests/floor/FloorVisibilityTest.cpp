// What a floor shows in each work phase.
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "floor/MergedDuplicateLayer.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

// Tests the one visibility bit, so other display flags on the object do not affect the answer.
bool shown(const BaseObject& o)
{
    return (o.displayFlags & BaseObject::kVisible) != 0;
}

// A member or 2D wall of the floor when its kind is linked, else a plain object of that flag.
class Part : public BaseObject {
public:
    // The flag is stored in the object because getTypeFlag() returns a reference, which must stay
    // valid after the call.
    explicit Part(uint32_t flag) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

private:
    uint32_t flag_;
};

// The factory yields null for a kind it has no maker for; the plain Part then takes its place, so
// the test works with either.
std::shared_ptr<BaseObject> part(uint32_t flag)
{
    if (auto made = makeObjectByType(flag))
        return made;
    return makeObject<Part>(flag);
}

// The work phase the frame update reads.
class PhaseServices : public ObjectManagerServices {
public:
    int workPhase() const override { return phase; }
    int phase = 1;
};

}  // namespace

// Each row sets phase, view flag and requested visibility, then lists which groups must show. The
// flag 0x4 holds back members in phase 2 and results in phase 1, but the notation stays on in
// phase 1 and members still show in phase 5.
TEST(FloorVisibilityTest, PartsShownByPhase)
{
    ObjectManager manager;
    int32_t phase = 0;
    // Captured by reference, so each row of the table takes effect by assigning the variable.
    manager.workPhase = [&phase] { return phase; };
    struct Case {
        int32_t phase;
        bool held;  // display flag 0x4
        bool visible;
        bool origin, member, wall2D, result, notation;
    } cases[] = {
        {0, false, true, true, false, false, false, false},
        {1, false, true, true, false, false, true, true},
        {1, true, true, true, false, false, false, true},
        {2, false, true, true, true, false, false, false},
        {2, true, true, true, false, false, false, false},  // members held back
        {3, false, true, false, false, false, false, false},
        {4, false, true, true, false, true, true, false},
        {5, true, true, true, true, true, false, false},
        {5, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " held " << c.held << " visible " << c.visible);
        phase = c.phase;
        manager.viewFlags = c.held ? 0x4 : 0;
        auto floor = makeObject<FloorLayer>();
        // Runs before originMarker and beamNotation are used, since the checks below dereference
        // both without a null test.
        floor->prepareForLoad(nullptr, 0, 1);
        auto member = part(0x200);
        auto wall2D = part(0x10000);
        auto duplicate = makeObject<MergedDuplicateLayer>();
        for (auto& p : {member, wall2D, std::static_pointer_cast<BaseObject>(duplicate)})
            floor->addChild(p);
        auto result = floor->search->createResult(3);
        floor->appointedRangeMarker = makeObject<Mark_Area>();
        // Switched on beforehand, so that finding it hidden later proves that the floor's
        // setVisible turned it off.
        floor->appointedRangeMarker->setVisible(true);

        // The phase and the view flags must be in place before this call, as the expected states
        // below follow from them.
        floor->setVisible(c.visible);
        EXPECT_EQ(shown(*floor->originMarker), c.origin);
        EXPECT_EQ(shown(*member), c.member);
        EXPECT_EQ(shown(*wall2D), c.wall2D);
        EXPECT_EQ(result->markerShown, c.result);
        // The result's display model is shown with the results (made on the way when missing).
        ASSERT_TRUE(result->model);
        EXPECT_EQ(shown(*result->model), c.result);
        // The whole flag word is compared here, not just the visible bit: 3 when shown, 0 when
        // hidden.
        EXPECT_EQ(floor->beamNotation->displayFlags, c.notation ? 3u : 0u);
        EXPECT_FALSE(shown(*duplicate));
        EXPECT_FALSE(shown(*floor->appointedRangeMarker));
        // The floor's own bit follows the call even where every part is hidden.
        EXPECT_EQ(shown(*floor), c.visible);
    }
}

// The results are marked changed when the notation switches either way, on or off, but not when a
// call leaves it as it was.
TEST(FloorVisibilityTest, NotationSwitchedOffMarksTheResultsChanged)
{
    ObjectManager manager;
    int32_t phase = 1;
    manager.workPhase = [&phase] { return phase; };
    auto floor = makeObject<FloorLayer>();
    floor->prepareForLoad(nullptr, 0, 1);
    floor->setVisible(true);
    EXPECT_TRUE(floor->search->changed);
    // Cleared by hand, so that the next check sees only what the following call does.
    floor->search->changed = false;
    floor->setVisible(true);  // already on: nothing changes
    EXPECT_FALSE(floor->search->changed);
    phase = 2;
    floor->setVisible(true);
    EXPECT_TRUE(floor->search->changed);
    EXPECT_EQ(floor->beamNotation->displayFlags, 0u);
}

// A frame update refreshes results only in phase 1 and only on visible floors. Results skipped for
// either reason stay dirty, so they can be picked up by a later update.
TEST(FloorVisibilityTest, FrameUpdateRefreshesTheResultsOfShownFloorsInTheRecognitionPhase)
{
    ObjectManager manager;
    auto services = std::make_shared<PhaseServices>();
    // The phase is supplied through a services object here, rather than through the workPhase
    // callback used in the tests above.
    manager.serviceOverride = services;
    std::shared_ptr<FloorLayer> shownFloor = manager.currentBuilding().addFloor(1);
    std::shared_ptr<FloorLayer> hiddenFloor = manager.currentBuilding().addFloor(1);
    for (const auto& f : {shownFloor, hiddenFloor})
        if (!f->search)
            f->search = std::make_shared<BPCSearch>(f.get());
    // The qualified call runs the base class version and bypasses any override in FloorLayer, so
    // the phase-dependent handling of the floor's parts stays out of this test.
    hiddenFloor->BaseObject::setVisible(false);
    // Creates a beam result with a recognised outline 6 long and 0.3 wide, which gives the refresh
    // a shape to build a model from.
    const auto beamOf = [](FloorLayer& f) {
        auto beam = f.search->createResult(kResultBeam);
        for (auto [x, z] : {std::pair{0.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 0.3f}, {0.0f, 0.3f}})
            beam->recognisedOutline.push_back(VORN::Vector3(x, 0, z));
        return beam;
    };
    // One pending flag of the three is enough to count as dirty, so a false answer means that
    // shape, colour and labels were all refreshed.
    const auto dirty = [](const SearchResult& r) { return r.modelShapeDirty || r.colourDirty || r.labelsDirty; };

    services->phase = 2;  // members: nothing refreshed
    auto early = beamOf(*shownFloor);
    manager.update(0.016);
    EXPECT_TRUE(dirty(*early));
    EXPECT_FALSE(early->model);

    services->phase = 1;
    auto hiddenBeam = beamOf(*hiddenFloor);
    manager.update(0.016);
    // Nothing touched this result since the update in phase 2, so its old dirty flags alone were
    // enough to have it refreshed now.
    EXPECT_FALSE(dirty(*early));
    ASSERT_TRUE(early->model);
    EXPECT_NEAR(early->model->secondCustomColour[1], 1.0f, 1e-6);  // beam yellow
    EXPECT_TRUE(dirty(*hiddenBeam));  // the hidden floor waits until it is shown
    EXPECT_FALSE(hiddenBeam->model);
}
