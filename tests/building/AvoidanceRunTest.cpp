// The bar avoidance run of the object manager: which beams and panels a selection box takes,
// which bar ends are straightened, and undo and redo of a run.
#include <gtest/gtest.h>

#include <memory>

#include "../model/PostLoadTestFakes.h"
#include "beam/Beam2.h"
#include "building/RebarStateUndo.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "rebar/BeamBarAvoidance.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;
using V = VORN::Vector3;

namespace {

// No clashes; the messages are kept.
class QuietServices : public AvoidanceServices {
public:
    void checkClashes(bool, bool, const ClipPlanes*, float) override { ++checks; }
    void print(const std::string& text) override { printed.push_back(text); }
    int checks = 0;
    std::vector<std::string> printed;
};

SingleLine line(const std::vector<V>& pts)
{
    SingleLine l;
    for (const V& p : pts)
        l.addPoint(p, 0.0f);
    return l;
}

// An axis-aligned box as six planes facing inwards (near, far, left, right, top, bottom).
ClipPlanes box(V lo, V hi)
{
    // The positive normals take their bound from lo, the negative ones from hi. The order matters:
    // a selection run disregards the plane at index 1, so swapping two planes would change which
    // bound is dropped.
    return {VORN::Plane(V(0, 0, 1), -lo.z), VORN::Plane(V(0, 0, -1), hi.z), VORN::Plane(V(1, 0, 0), -lo.x),
            VORN::Plane(V(-1, 0, 0), hi.x), VORN::Plane(V(0, -1, 0), hi.y), VORN::Plane(V(0, 1, 0), -lo.y)};
}

// A one-floor model with its own undo stack. The services are registered outside the manager
// through setAvoidanceServices and also kept here, so that a test can read the messages after a
// run.
struct AvoidanceModel {
    ObjectManager manager;
    UndoStack stack;
    std::shared_ptr<QuietServices> services = std::make_shared<QuietServices>();

    AvoidanceModel()
    {
        manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
        manager.currentBuilding().addFloor(1);
        setAvoidanceServices(services);
    }
    // Unregisters the services, since the registration is not tied to this object and would
    // otherwise carry over into the next test.
    ~AvoidanceModel() { setAvoidanceServices(nullptr); }
    FloorLayer& floor() { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]); }

    // A beam with two bent-bar groups and a hoop group; one bent bar from (x0, 0, z) to (x1, 0, z)
    // bent up at both ends.
    std::shared_ptr<RebarData> beamWithBar(float x0, float x1, float z)
    {
        auto beam = makeObject<Beam2>();
        floor().addChild(beam);
        std::vector<std::shared_ptr<RebarBatch>> groups;
        for (int i = 0; i < 3; ++i) {
            groups.push_back(makeObject<RebarBatch>());
            beam->addChild(groups.back());
        }
        // The beam gets plain pointers here. The local vector gives up its share of the groups on
        // return, so their place among the beam's children is what keeps the pointers valid.
        beam->bottomBars = groups[0].get();
        beam->sideBars = groups[1].get();
        beam->hoops = groups[2].get();
        auto bar = groups[0]->addRebar(RebarKind::Bend);
        bar->editShape().lines = {line({V(x0, 0, z), V(x1, 0, z)})};
        bar->axisStart = V(x0, 0, z);
        bar->axisEnd = V(x1, 0, z);
        bar->axisSet = true;
        // The second argument picks the end: true sets startBend, false sets endBend, here to 0.05
        // upwards. The tests recognise a straightened end by that vector being zero again.
        EXPECT_TRUE(bar->bendEnd(V(0, 0.05f, 0), true, false));
        EXPECT_TRUE(bar->bendEnd(V(0, 0.05f, 0), false, false));
        return bar;
    }
    // Hangs region, panel, bar group and bar under the floor. The bar lies along x at z = 1 and is
    // bent in z at its start alone, so the tests look at startBend.
    std::shared_ptr<RebarData> panelWithBar(float x0, float x1)
    {
        auto region = makeObject<Plate>();
        floor().addChild(region);
        auto panel = makeObject<subPlate>();
        region->addChild(panel);
        auto group = makeObject<RebarBatch>();
        panel->addChild(group);
        panel->rxBars = group.get();  // the panel's X bottom bars
        auto bar = group->addRebar(RebarKind::Plain);
        bar->editShape().lines = {line({V(x0, 0, 1), V(x1, 0, 1)})};
        bar->axisStart = V(x0, 0, 1);
        bar->axisEnd = V(x1, 0, 1);
        bar->axisSet = true;
        EXPECT_TRUE(bar->bendEnd(V(0, 0, 0.05f), true, false));
        return bar;
    }
};

// Counts the points of the base lines, or of the shape's lines while there are no base lines. A
// bar that is one straight segment gives 2.
size_t vertexCount(const RebarData& bar)
{
    const auto& lines = bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
    size_t n = 0;
    for (const auto& l : lines)
        n += l.vertices.size();
    return n;
}

// The bends start out non-zero, so an end straightened by mistake is caught too. The first box
// spans x = -1 to 1 and holds the start at 0 but not the end at 6; the last spans 2 to 4, crosses
// the bar between its ends and changes nothing.
TEST(AvoidanceRunTest, BoxDecidesWhichEndsAreStraightened)
{
    struct Case {
        V lo, hi;
        bool start, end;
    };
    // The bar runs from x = 0 to x = 6 at z = 0; the far plane (index 1) shuts out z > -1, yet
    // never counts.
    const Case cases[] = {
        {V(-1, -1, -1), V(1, 1, -2), true, false},
        {V(5, -1, -1), V(7, 1, -2), false, true},
        {V(-1, -1, -1), V(7, 1, -2), true, true},
        {V(2, -1, -1), V(4, 1, -2), false, false},
    };
    for (const Case& c : cases) {
        AvoidanceModel m;
        auto bar = m.beamWithBar(0, 6, 0);
        const ClipPlanes planes = box(c.lo, c.hi);
        m.manager.resolveRebarAvoidance(false, 0x1, &planes);
        EXPECT_EQ(bar->startBend == V::ZERO, c.start) << c.lo.x;
        EXPECT_EQ(bar->endBend == V::ZERO, c.end) << c.lo.x;
    }
}

TEST(AvoidanceRunTest, UndoOfARunRestoresTheBarsAndRedoTakesThemBack)
{
    AvoidanceModel m;
    auto beamBar = m.beamWithBar(0, 6, 0);
    auto slabBar = m.panelWithBar(0, 4);
    // Taken before the run, because straightening rewrites the lines these counts come from.
    const size_t beamVertices = vertexCount(*beamBar), slabVertices = vertexCount(*slabBar);
    const size_t before = m.stack.activeRecords().size();
    // Bit 0x1 covers the beam bars and 0x2 the slab bars; a null box sets no limit. Both kinds
    // share a single undo record, so one undo restores them together.
    m.manager.resolveRebarAvoidance(true, 0x1 | 0x2, nullptr);
    EXPECT_EQ(m.stack.activeRecords().size(), before + 1);
    EXPECT_EQ(beamBar->startBend, V::ZERO);
    EXPECT_EQ(beamBar->endBend, V::ZERO);
    EXPECT_EQ(slabBar->startBend, V::ZERO);
    EXPECT_EQ(vertexCount(*beamBar), 2u);
    EXPECT_EQ(vertexCount(*slabBar), 2u);

    m.stack.undo();
    EXPECT_EQ(beamBar->startBend, V(0, 0.05f, 0));
    EXPECT_EQ(beamBar->endBend, V(0, 0.05f, 0));
    EXPECT_EQ(slabBar->startBend, V(0, 0, 0.05f));
    EXPECT_EQ(vertexCount(*beamBar), beamVertices);
    EXPECT_EQ(vertexCount(*slabBar), slabVertices);

    m.stack.redo();
    EXPECT_EQ(beamBar->startBend, V::ZERO);
    EXPECT_EQ(slabBar->startBend, V::ZERO);
    EXPECT_EQ(vertexCount(*beamBar), 2u);
}

TEST(AvoidanceRunTest, WithoutUndoNothingIsRecordedAndTheMessagesBracketTheBeamPasses)
{
    AvoidanceModel m;
    auto bar = m.beamWithBar(0, 6, 0);
    const size_t before = m.stack.activeRecords().size();
    m.manager.resolveRebarAvoidance(false, 0x39, nullptr);
    EXPECT_EQ(m.stack.activeRecords().size(), before);
    EXPECT_EQ(bar->startBend, V::ZERO);
    ASSERT_EQ(m.services->printed.size(), 2u);
    EXPECT_EQ(m.services->printed[0], "正在计算梁钢筋避让......");
    // rfind with position 0 can match at the start alone, so this is a prefix test and the rest of
    // the closing message is left open.
    EXPECT_EQ(m.services->printed[1].rfind("已经完成梁钢筋避让", 0), 0u);
}

TEST(AvoidanceRunTest, HiddenFloorCountsOnlyWithoutABox)
{
    for (bool withBox : {true, false}) {
        AvoidanceModel m;
        auto bar = m.beamWithBar(0, 6, 0);
        m.floor().displayFlags &= ~0x1u;
        // The box encloses the whole bar, so when it is passed the hidden floor is the one reason
        // for the bend to stay.
        const ClipPlanes planes = box(V(-10, -10, -10), V(10, 10, 10));
        m.manager.resolveRebarAvoidance(false, 0x1, withBox ? &planes : nullptr);
        EXPECT_EQ(bar->startBend == V::ZERO, !withBox);
    }
}

TEST(AvoidanceRunTest, SlabBarsAreLeftAloneWithoutB)
{
    AvoidanceModel m;
    auto slabBar = m.panelWithBar(0, 4);
    // Without a box the bent end is in range, so the missing 0x2 is what spares the slab bar; 0x4
    // does not replace it.
    m.manager.resolveRebarAvoidance(true, 0x1 | 0x4, nullptr);
    EXPECT_EQ(slabBar->startBend, V(0, 0, 0.05f));
}

}  // namespace
