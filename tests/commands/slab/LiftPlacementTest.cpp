// Lifting rings and lifting points placed by hand: candidate counts by panel length and trusses,
// occupied positions, the placement commands and what the lifting queries return.
#include <gtest/gtest.h>

#include "SlabCommandFixture.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "stair/LiftPoint.h"

using namespace zel;
using slabcmd::rectanglePanel;
using VORN::Vector3;

namespace {

// Builds a panel 1.2 m wide with one truss for each z, placed at the middle of the length. The
// number and spacing of the z values decide which candidates the panel offers.
std::shared_ptr<subPlate> trussPanel(float length, std::vector<float> trussZ)
{
    auto panel = rectanglePanel(length, 1.2f);
    for (float z : trussZ)
        panel->placeTrussBar(nullptr, Vector3(length / 2, 0, z));
    return panel;
}

// Looks at the visible flag alone: a hidden marker can still be in its candidate list.
bool shownMarker(const BaseObject& marker)
{
    return (marker.displayFlags & BaseObject::kVisible) != 0;
}

// A panel without the lifting batch counts as having no rings.
size_t rings(const subPlate& panel)
{
    return panel.liftPointBars ? panel.liftPointBars->copyRingRebarList().size() : 0;
}

// A plan point inside the candidate's footprint (its marker is a triangle pointing at +Z).
Vector3 inside(const subPlate::LiftCandidate& candidate)
{
    // Steps 8 cm towards -Z, away from the tip of the triangle, so the point lies within the
    // footprint and is not the marker's own position.
    return candidate.preview->MultiThreadSceneNodePack::getPosition() + Vector3(0, 0, -0.08f);
}

TEST(LiftCandidates, RingCountsByLengthAndTrusses)
{
    // The expected total is perPair times pairs, where a pair is two neighbouring trusses. Three
    // trusses make two pairs and so 2 x 2 = 4 candidates, while a single truss has no neighbour
    // and gives none. The longer panel gets a third ring in its pair.
    struct Case {
        const char* name;
        float length;
        std::vector<float> trusses;
        size_t perPair;
        size_t pairs;
    };
    const Case cases[] = {
        {"no truss", 3.0f, {}, 0, 0},
        {"a single truss", 3.0f, {0.6f}, 0, 0},
        {"3.0 m, two trusses", 3.0f, {0.3f, 0.9f}, 2, 1},
        {"4.6 m, two trusses", 4.6f, {0.3f, 0.9f}, 3, 1},
        {"3.0 m, three trusses", 3.0f, {0.2f, 0.6f, 1.0f}, 2, 2},
    };
    for (const Case& c : cases) {
        auto panel = trussPanel(c.length, c.trusses);
        // Ring candidates are kept in liftRingLists[1] and lift point candidates in
        // liftRingLists[0].
        panel->showRingCandidates();
        ASSERT_EQ(panel->liftRingLists[1].size(), c.perPair * c.pairs) << c.name;
        for (const auto& candidate : panel->liftRingLists[1]) {
            EXPECT_EQ(candidate.preview->getOwner().lock(), panel) << c.name;
            EXPECT_FLOAT_EQ(candidate.preview->getScale().x, 0.5f) << c.name;
        }
        // Checked only with one pair: trusses at 0.3 and 0.9 put the candidate midway, at 0.6.
        if (c.pairs == 1 && c.perPair > 0)
            EXPECT_NEAR(panel->liftRingLists[1][0].preview->MultiThreadSceneNodePack::getPosition().z, 0.6f, 1e-4f)
                << c.name;
        // The copy keeps the previews within reach once the panel's list is emptied, so it can be
        // checked that clearing removes the markers themselves as well.
        auto kept = panel->liftRingLists[1];
        panel->clearRingCandidates();
        EXPECT_TRUE(panel->liftRingLists[1].empty()) << c.name;
        for (const auto& candidate : kept)
            EXPECT_TRUE(candidate.preview->isRemoved()) << c.name;
    }
}

TEST(LiftCandidates, OneRingPerPosition)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    auto panel = trussPanel(3.0f, {0.3f, 0.9f});
    panel->showRingCandidates();
    ASSERT_EQ(panel->liftRingLists[1].size(), 2u);
    const Vector3 at = inside(panel->liftRingLists[1][0]);
    UndoBase* group = nullptr;
    panel->addLiftRingAt(group, at);
    EXPECT_EQ(rings(*panel), 1u);
    UndoBase* again = nullptr;
    // The position is taken, so the call returns without adding a ring. `again` staying null shows
    // that no undo group was started for the refused request.
    panel->addLiftRingAt(again, at);
    EXPECT_EQ(rings(*panel), 1u);
    EXPECT_EQ(again, nullptr);
    // A click beside every footprint adds nothing.
    panel->addLiftRingAt(again, Vector3(0.05f, 0, 0.05f));
    EXPECT_EQ(rings(*panel), 1u);
}

TEST(LiftCandidates, LiftPointsOnFreeNodesOnly)
{
    UndoStack undo;  // owns the undo records the edits make, as the program's stack does
    auto panel = trussPanel(3.0f, {0.6f});
    panel->showLiftPointCandidates();
    const size_t nodes = panel->liftRingLists[0].size();
    // Fatal when too few nodes exist, because candidate 2 is used below.
    ASSERT_GT(nodes, 2u);
    UndoBase* group = nullptr;
    panel->addLiftPointAt(group, inside(panel->liftRingLists[0][2]));
    const auto placed = panel->trussLiftPoints();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->getTypeFlag(), LiftPoint::kTypeFlag);
    // A used node stays in the list, marked and hidden, so the indices of the other candidates do
    // not shift while the markers are shown.
    EXPECT_TRUE(*panel->liftRingLists[0][2].used);
    EXPECT_FALSE(shownMarker(*panel->liftRingLists[0][2].preview));
    // The lift point sits at the marker's position, not at the clicked point 8 cm beside it.
    EXPECT_EQ(placed[0]->MultiThreadSceneNodePack::getPosition(),
              panel->liftRingLists[0][2].preview->MultiThreadSceneNodePack::getPosition());
    panel->clearLiftPointCandidates();
    // Shown again, the occupied node has no candidate.
    panel->showLiftPointCandidates();
    EXPECT_EQ(panel->liftRingLists[0].size(), nodes - 1);
    panel->clearLiftPointCandidates();

    // These settings change only what the query returns, not the placed object: with both lift
    // points and hand rings off it returns nothing, and with hand rings back on the same point
    // reappears.
    panel->ownSetting->noLiftPoints = true;
    panel->ownSetting->createHandRings = false;
    EXPECT_TRUE(panel->trussLiftPoints().empty());
    panel->ownSetting->createHandRings = true;
    EXPECT_EQ(panel->trussLiftPoints().size(), 1u);
}

// Of three linked entries only one may be returned: one has expired, and one still exists but is
// marked as removed.
TEST(LiftCandidates, LiveLinkedObjects)
{
    auto panel = rectanglePanel(3, 1.2f);
    auto a = zel::makeObject<LiftPoint>(), b = zel::makeObject<LiftPoint>();
    std::weak_ptr<BaseObject> gone;
    {
        auto c = zel::makeObject<LiftPoint>();
        // The weak pointer expires at the end of this block, when its owner `c` goes away.
        gone = c;
    }
    b->setRemoved(true, false, false);
    panel->linkedObjects = {a, gone, b};
    const auto live = panel->liveLinkedObjects();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], a.get());
}

class LiftCommandTest : public slabcmd::SlabCommandTest {};

TEST_F(LiftCommandTest, RingCommandShowsMarksPlacesAndRemovesThem)
{
    auto panel = trussPanel(3.0f, {0.3f, 0.9f});
    open({panel});
    type("addring");
    ASSERT_EQ(panel->liftRingLists[1].size(), 2u);
    EXPECT_FALSE(adder().follow);
    // Taken from the candidate list because the command decides by footprint where a click
    // belongs.
    const Vector3 at = inside(panel->liftRingLists[1][1]);
    click(at.x, at.z);
    // The second click on the occupied place adds neither a ring nor an undo step.
    click(at.x, at.z);
    EXPECT_EQ(rings(*panel), 1u);
    EXPECT_EQ(undoCount(), 1u);
    // Cancelling clears the candidates, but a ring already placed stays and can still be undone
    // afterwards.
    manager->cancelAll();
    EXPECT_TRUE(panel->liftRingLists[1].empty());
    EXPECT_EQ(rings(*panel), 1u);
    undo.undo();
    EXPECT_EQ(rings(*panel), 0u);
}

// The same course as for rings, on the other candidate list: a single truss is enough here, since
// lift points sit on truss nodes and need no pair.
TEST_F(LiftCommandTest, LiftCommandPlacesOnATrussNode)
{
    auto panel = trussPanel(3.0f, {0.6f});
    open({panel});
    type("addlift");
    ASSERT_FALSE(panel->liftRingLists[0].empty());
    const Vector3 at = inside(panel->liftRingLists[0][0]);
    click(at.x, at.z);
    EXPECT_EQ(panel->trussLiftPoints().size(), 1u);
    manager->cancelAll();
    EXPECT_TRUE(panel->liftRingLists[0].empty());
    EXPECT_EQ(panel->trussLiftPoints().size(), 1u);
    undo.undo();
    EXPECT_TRUE(panel->trussLiftPoints().empty());
}

}  // namespace
