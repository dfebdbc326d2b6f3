// The assembly schedule on small buildings: ease-out steps per kind, kinds one after another,
// switched-off kinds revealed by the section box, the plan and installation orders, and the
// play, pause and stop states.
#include <gtest/gtest.h>

#include <cmath>

#include "beam/Beam2.h"
#include "building/AnimationManager.h"
#include "building/AssemblingAnimation.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

class CountingView : public AnimationView {
public:
    RenderPackage* package() override { return nullptr; }
    int shownFloorIndex() override { return shown; }
    void showFloor(int index) override
    {
        shown = index;
        ++changes;
    }
    void setSectionBox(bool on, const Vector3& centre, const Vector3& size) override
    {
        boxOn = on;
        boxCentre = centre;
        boxSize = size;
        ++changes;
    }
    int shown = 2;
    int changes = 0;
    bool boxOn = false;
    Vector3 boxCentre{0, 0, 0}, boxSize{0, 0, 0};
};

struct Building {
    BuildingRecord record;
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<Plate> plate = makeObject<Plate>();
    Building()
    {
        record.floors.push_back(floor);
        floor->addChild(plate);
    }
    std::shared_ptr<subPlate> panel(float x, float z)
    {
        auto p = makeObject<subPlate>();
        plate->addChild(p);
        p->setPosition(Vector3(x, 0, z), false, false);
        p->localBounds = VORN::Aabb::newFromExtents(Vector3(-0.5f, 0, -0.5f), Vector3(0.5f, 0.2f, 0.5f));
        return p;
    }
    template <class T>
    std::shared_ptr<T> member(float x, float z)
    {
        auto m = makeObject<T>();
        floor->addChild(m);
        m->setPosition(Vector3(x, 0, z), false, false);
        m->localBounds = VORN::Aabb::newFromExtents(Vector3(-0.2f, 0, -0.2f), Vector3(0.2f, 3.0f, 0.2f));
        return m;
    }
};

const ObjectTrack* trackOf(const AssemblingAnimation& a, const BaseObject* o)
{
    for (const auto& t : a.objectTracks)
        if (t.object.get() == o)
            return &t;
    return nullptr;
}

}  // namespace

TEST(AssemblingAnimationTest, FivePanelsDropOnTheEaseOutSteps)
{
    Building b;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 4; i >= 0; --i)  // made right to left: the schedule sorts by x
        panels.push_back(b.panel(float(i) * 2.0f, 0.0f));
    AssemblingAnimation a;
    a.buildFrom(b.record);
    ASSERT_EQ(a.objectTracks.size(), 5u);
    EXPECT_TRUE(a.sectionTracks.empty());
    const ObjectTrack* first = trackOf(a, panels[4].get());
    const ObjectTrack* fifth = trackOf(a, panels[0].get());
    ASSERT_TRUE(first && fifth);
    EXPECT_NEAR(first->keys[0].time, 0.0f, 1e-5f);
    EXPECT_NEAR(first->keys[1].time, 3.6f, 1e-5f);
    EXPECT_NEAR(fifth->keys[0].time, 1.536f, 1e-5f);
    EXPECT_NEAR(fifth->keys[1].time, 4.816f, 1e-5f);
    EXPECT_NEAR(a.duration, 5.816f, 1e-5f);
    // Dropping from 10 m above onto the stored place.
    EXPECT_FLOAT_EQ(first->keys[0].position.y, 10.0f);
    EXPECT_FLOAT_EQ(first->keys[1].position.y, 0.0f);
    EXPECT_FLOAT_EQ(first->keys[0].power, 0.15f);
}

TEST(AssemblingAnimationTest, KindsFollowEachOtherAndAnEmptyKindTakesNoTime)
{
    Building b;
    auto c0 = b.member<Column2>(0, 0), c1 = b.member<Column2>(5, 0);
    auto p = b.panel(1, 1);
    AssemblingAnimation a;
    a.buildFrom(b.record);
    // Columns: scale 15, drop 3, e = 43; the second column ends at step 4.
    const double e = 43.0, F = -15.0 / (e * e), G = 30.0 / e;
    const float columnsEnd = float(F * 16 + G * 4);
    EXPECT_NEAR(trackOf(a, c1.get())->keys[1].time, columnsEnd, 1e-5f);
    // No walls, no beams: the panels start where the columns ended.
    EXPECT_NEAR(trackOf(a, p.get())->keys[0].time, columnsEnd, 1e-5f);
    EXPECT_NEAR(trackOf(a, c0.get())->keys[0].time, 0.0f, 1e-6f);
}

TEST(AssemblingAnimationTest, SwitchedOffAndCastInPlaceKindsRiseInTheSectionBox)
{
    Building b;
    auto p = b.panel(0, 0);
    auto column = b.member<Column2>(3, 0);
    column->layerColours = 0;  // cast in place
    AssemblingAnimation a;
    a.kindSwitches[AssemblingAnimation::kPanels] = 0;
    a.buildFrom(b.record);
    EXPECT_TRUE(a.objectTracks.empty());
    ASSERT_EQ(a.sectionTracks.size(), 1u);
    const SectionTrack& s = a.sectionTracks[0];
    ASSERT_EQ(s.objects.size(), 2u);
    ASSERT_EQ(s.keys.size(), 2u);
    EXPECT_FLOAT_EQ(s.keys[0].time, 0.0f);
    EXPECT_FLOAT_EQ(s.keys[1].time, 2.0f);
    // The box starts one metre wider than the floor and 0.1 below it, its top at the bottom.
    EXPECT_NEAR(s.keys[0].boxMin.y, -0.1f, 1e-5f);
    EXPECT_NEAR(s.keys[0].boxMax.y, 0.0f, 1e-5f);
    EXPECT_NEAR(s.keys[1].boxMax.y, 3.0f, 1e-5f);
    EXPECT_NEAR(s.keys[0].boxMin.x, -1.5f, 1e-5f);
    EXPECT_NEAR(s.keys[0].boxMax.x, 4.2f, 1e-5f);
    EXPECT_NEAR(a.duration, 2.0f + 1.0f, 1e-5f);  // the last key, not the section's end

    auto view = std::make_shared<CountingView>();
    a.setView(view);
    a.play();
    a.time = 1.0f;
    a.advance(0.0f, false);
    EXPECT_TRUE(view->boxOn);
    EXPECT_NEAR(view->boxCentre.x, (-1.5f + 4.2f) / 2, 1e-5f);
    a.time = 2.1f;
    a.advance(0.0f, false);
    EXPECT_FALSE(view->boxOn);
    EXPECT_TRUE(p->isDisplayed());
}

TEST(AssemblingAnimationTest, BeamsGoByInstallationOrderThenByPlan)
{
    Building b;
    auto late = b.member<Beam2>(0, 0), early = b.member<Beam2>(9, 0), sameRight = b.member<Beam2>(4, 0),
         sameLeft = b.member<Beam2>(2, 0);
    late->auxCode = 8;
    early->auxCode = 1;
    sameRight->auxCode = 5;
    sameLeft->auxCode = 6;  // 5 / 4 == 6 / 4: beams of one floor go by height, the lower first
    sameRight->setPosition(Vector3(4, 1, 0), false, false);
    AssemblingAnimation a;
    a.buildFrom(b.record);
    ASSERT_EQ(a.objectTracks.size(), 4u);
    EXPECT_EQ(a.objectTracks[0].object, early);
    EXPECT_EQ(a.objectTracks[1].object, sameLeft);
    EXPECT_EQ(a.objectTracks[2].object, sameRight);
    EXPECT_EQ(a.objectTracks[3].object, late);
}

TEST(AssemblingAnimationTest, TracksPoseTheObjectsAndLeavingPutsEverythingBack)
{
    Building b;
    auto p = b.panel(2, 3);
    AssemblingAnimation a;
    auto view = std::make_shared<CountingView>();
    a.setView(view);
    a.buildFrom(b.record);
    a.play();
    EXPECT_FALSE(p->isDisplayed());  // hidden until its drop begins
    EXPECT_EQ(view->shown, -1);
    a.time = 0.0f;
    a.advance(0.0f, false);
    EXPECT_TRUE(p->isDisplayed());
    EXPECT_NEAR(p->getPosition().y, 10.0f, 1e-5f);
    a.advance(1.0f, false);
    const float y = p->getPosition().y;
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 10.0f - 10.0f * std::pow(1.0f / 3.6f, 0.15f) + 1e-3f);

    // Past the end without loop: time stays at the end, paused; play rewinds.
    EXPECT_TRUE(a.advance(100.0f, false));
    EXPECT_FLOAT_EQ(a.time, a.duration);
    EXPECT_TRUE(a.isPaused());
    EXPECT_NEAR(p->getPosition().y, 0.0f, 1e-6f);
    a.play();
    EXPECT_FLOAT_EQ(a.time, 0.0f);
    EXPECT_TRUE(a.isPlaying());

    a.time = 0.5f;
    a.advance(0.0f, false);
    a.stop();
    EXPECT_EQ(view->shown, 2);
    EXPECT_TRUE(p->isDisplayed());
    EXPECT_NEAR(p->getPosition().x, 2.0f, 1e-6f);
    EXPECT_NEAR(p->getPosition().y, 0.0f, 1e-6f);
    // A second stop, out of animation mode, changes nothing in the view.
    const int changes = view->changes;
    a.stop();
    EXPECT_EQ(view->changes, changes);
}

TEST(AssemblingAnimationTest, ManagerAdvancesAPlayingAnimationAndServesJumps)
{
    AnimationManager manager;
    auto* a = static_cast<AssemblingAnimation*>(manager.add(std::make_unique<AssemblingAnimation>(&manager)));
    a->setView(std::make_shared<CountingView>());
    a->duration = 2.0f;
    manager.current = a;
    AnimationPlayerRequests player;
    manager.frame(player);
    EXPECT_FLOAT_EQ(a->time, 0.0f);  // not playing
    a->play();
    manager.frame(player);
    EXPECT_NEAR(a->time, 1.0f / 60.0f, 1e-7f);
    manager.exporting = true;
    manager.frame(player);
    EXPECT_NEAR(a->time, 1.0f / 60.0f, 1e-7f);
    manager.exporting = false;
    a->stop();
    player.jumpFraction = 0.5f;
    manager.frame(player);
    EXPECT_FLOAT_EQ(a->time, 1.0f);
    EXPECT_TRUE(a->isPaused());
    EXPECT_FLOAT_EQ(player.progress, 0.5f);
    manager.clear();
    EXPECT_EQ(manager.current, nullptr);
}

TEST(AssemblingAnimationTest, RepeatedStoreysRiseAfterTheFloorsComponents)
{
    Building b;
    b.floor->storeyCount = 3;
    b.floor->storeyHeight = 3.0f;
    b.panel(0, 0);
    AssemblingAnimation a;
    a.buildFrom(b.record);
    // The floor's merged storey copy is made once, kept hidden, and revealed by the box.
    std::shared_ptr<BaseObject> copy;
    for (const auto& c : b.floor->getChildren())
        if (c->getTypeFlag() == 0x20)
            copy = c;
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isDisplayed());
    ASSERT_EQ(a.sectionTracks.size(), 1u);
    const SectionTrack& s = a.sectionTracks[0];
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects[0].first, copy);
    const float panelEnd = a.objectTracks[0].keys[1].time;
    EXPECT_FLOAT_EQ(s.keys[0].time, panelEnd);
    EXPECT_FLOAT_EQ(s.keys[1].time, panelEnd + 4.0f);  // two more storeys, 2 s each
    // The box rises by the two storeys above the floor's own box (the panel, 0.2 high).
    EXPECT_NEAR(s.keys[1].boxMax.y - s.keys[0].boxMax.y, 6.0f, 1e-5f);
    EXPECT_NEAR(s.keys[1].boxMax.y, 6.2f, 1e-5f);
    a.buildFrom(b.record);  // a rebuild reuses the copy
    int copies = 0;
    for (const auto& c : b.floor->getChildren())
        copies += c->getTypeFlag() == 0x20 ? 1 : 0;
    EXPECT_EQ(copies, 1);
}
