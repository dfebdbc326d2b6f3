/*
 * Exercises results in memory: their links, holes and conflicts, copying, moves in plan, and the
 * model, labels and member objects that follow them. Most results are made without a floor and are
 * owned by the test's shared pointers; the links between them are weak, so dropping a pointer
 * shows what its partners do. The copy test needs a floor, because copied items are created
 * through its search. The random tests repeat their steps on plain lists or check a rule after
 * each step, with fixed seeds so that a failure comes back the same.
 */
#include "recognition/SearchResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "render/TextElement.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"

namespace zel {
namespace {

using VORN::Vector3;

// Turns the array into a standard vector, so that whole lists can be compared in one EXPECT_EQ.
std::vector<Vector3> pointsOf(const VORN::FastArray<Vector3>& a) { return std::vector<Vector3>(a.begin(), a.end()); }

// With x0 < x1 and z0 < z1 the corners run counter-clockwise in (x, z), starting at (x0, z0).
// Tests rely on both: on the winding after a mirror, and on corner 0 after a move.
VORN::FastArray<Vector3> planRect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// Gives the result no owner, so it stands in no search list and resetting the returned pointer
// destroys it, unless the test holds another. Tests that need the lists use createResult instead.
std::shared_ptr<SearchResult> makeResult(int32_t kind, const VORN::FastArray<Vector3>& outline)
{
    auto r = std::make_shared<SearchResult>(nullptr, kind);
    r->recognisedOutline = outline;
    return r;
}

TEST(SearchResultTest, LinksStayTwoWayAndFree)
{
    auto a = makeResult(1, planRect(0, 0, 1, 1));
    auto b = makeResult(3, planRect(1, 0, 5, 0.3f));
    // Adding the same partner again, or adding the link from the other side, must change nothing,
    // as the first call already entered it on both.
    a->addLink(b);
    a->addLink(b);
    b->addLink(a);
    EXPECT_EQ(a->connections.size(), 1u);
    EXPECT_EQ(b->connections.size(), 1u);
    auto hole = makeResult(5, planRect(0.2f, 0.2f, 0.4f, 0.4f));
    a->addHole(hole);
    a->addHole(hole);
    // A null hole is passed over, and so is one already in the list.
    a->addHole(nullptr);
    EXPECT_EQ(a->holes.size(), 1u);
    b.reset();  // the partner goes: it leaves a's list
    // The list itself is checked, since an expired entry left behind would still count in its
    // size.
    EXPECT_TRUE(a->connections.empty());
    EXPECT_TRUE(a->linkedResults().empty());
}

// Mixes linking, hiding, destroying and unlinking, and after each step demands that no list holds
// a dead or repeated entry and that every link has its way back.
TEST(SearchResultTest, RandomLinkStepsKeepConnectionsSymmetric)
{
    std::mt19937 random(85);
    std::vector<std::shared_ptr<SearchResult>> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(makeResult(1 + i % 4, planRect(float(i), 0, float(i) + 1, 1)));
    for (int step = 0; step < 3000; ++step) {
        const size_t i = random() % pool.size(), j = random() % pool.size();
        switch (random() % 6) {
        case 0:
        case 1:
        case 2:
            if (pool[i] && pool[j] && i != j)
                pool[i]->addLink(pool[j]);
            break;
        case 3:
            // Hiding is not unlinking: whatever the flag does, both sides of the links must still
            // agree.
            if (pool[i])
                pool[i]->setHidden(!pool[i]->hidden);
            break;
        case 4:
            if (random() % 8 == 0) {
                // Emptied before the new result is made, so the old memory may be used again at
                // once. A partner's stale entry could then be taken for the new result if it went
                // by address.
                pool[i].reset();  // destroyed
                pool[i] = makeResult(2, planRect(0, 0, 1, 1));
            }
            break;
        default:
            // disconnect takes the entry out of its own side alone, so it takes both calls to keep
            // the pair symmetric.
            if (pool[i] && pool[j])
                pool[i]->disconnect(pool[j].get()), pool[j]->disconnect(pool[i].get());
            break;
        }
        // The whole pool is checked, as a step on two results can spoil the list of a third, for
        // example when one is destroyed.
        for (const auto& r : pool) {
            std::set<SearchResult*> seen;
            for (const auto& link : r->connections) {
                auto other = link.lock();
                ASSERT_TRUE(other) << "a dead entry stayed at step " << step;
                EXPECT_TRUE(seen.insert(other.get()).second) << "duplicate at step " << step;
                bool back = false;
                for (const auto& l : other->connections)
                    back = back || l.lock() == r;
                EXPECT_TRUE(back) << "one-sided link at step " << step;
            }
        }
    }
}

// Random links, unlinks, emptied lists and results destroyed (their addresses then taken by new
// ones) against plain lists searched end to end for a live entry: every result's connections
// hold the same partners in the same order.
TEST(SearchResultTest, ConnectionsMatchListsSearchedInFull)
{
    using Link = SearchResult::Link;
    using LinkList = SearchResult::LinkList;
    // Searches for a live entry: an expired link locks to null and so matches no result, even one
    // that now has the old address.
    const auto holds = [](const LinkList& list, const SearchResult* target) {
        return std::any_of(list.begin(), list.end(), [&](const Link& l) { return l.lock().get() == target; });
    };
    // Compares links by what owns them and not by address. This also works for expired links and
    // tells a destroyed result from a new one in the same place.
    const auto same = [](const Link& a, const Link& b) { return !a.owner_before(b) && !b.owner_before(a); };
    for (unsigned seed : {3u, 85u, 160u, 2027u}) {
        std::mt19937 random(seed);
        // The seeds give pools of 9, 31, 16 and 23 results, so both short and longer lists occur.
        const size_t size = 6 + seed % 30;
        std::vector<std::shared_ptr<SearchResult>> pool;
        // Keyed by address, so an entry has to go before its result does.
        std::map<const SearchResult*, LinkList> expected;
        for (size_t i = 0; i < size; ++i) {
            pool.push_back(makeResult(1 + int(i % 4), planRect(float(i), 0, float(i) + 1, 1)));
            expected[pool.back().get()];
        }
        for (int step = 0; step < 4000; ++step) {
            const size_t i = random() % size, j = random() % size;
            SearchResult* a = pool[i].get();
            SearchResult* b = pool[j].get();
            switch (random() % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                a->addLink(pool[j]);
                // If a already holds b nothing happens, even where b has lost its entry for a.
                // With i equal to j the result enters itself once: the second search runs on the
                // same list and finds the entry just added.
                if (!holds(expected[a], b)) {
                    expected[a].push_back(pool[j]);
                    if (!holds(expected[b], a))
                        expected[b].push_back(pool[i]);
                }
                break;
            case 5:
                // Adds to b's list alone. Together with the disconnect below it makes one-sided
                // links, which the symmetric test does not cover.
                b->connectBack(pool[i]);
                if (!holds(expected[b], a))
                    expected[b].push_back(pool[i]);
                break;
            case 6: {
                a->disconnect(b);
                // The other side keeps its entry, so the plain list of b is left alone.
                auto& list = expected[a];
                const auto it = std::find_if(list.begin(), list.end(), [&](const Link& l) { return l.lock().get() == b; });
                if (it != list.end())
                    list.erase(it);
                break;
            }
            case 7:
                if (random() % 6 == 0) {
                    // Emptying the list directly tells the partners nothing: their entries for
                    // this result stay.
                    a->connections.clear();
                    expected[a].clear();
                }
                break;
            case 8:
                if (random() % 4 == 0) {
                    // Taken while the result is alive, to find its entries in the partners' lists
                    // by owner.
                    const Link self = pool[i];
                    // A result that goes clears its entry from the partners it lists itself. One
                    // that it no longer lists keeps a dead link, and the plain list must keep it
                    // too. The result itself is skipped, since its own list is being walked here
                    // and goes as a whole below.
                    for (const Link& link : expected[a])
                        if (auto other = link.lock(); other && other.get() != a) {
                            auto& list = expected[other.get()];
                            const auto it = std::find_if(list.begin(), list.end(), [&](const Link& l) { return same(l, self); });
                            if (it != list.end())
                                list.erase(it);
                        }
                    // Before the reset, because the new result may get the same address and would
                    // then inherit this list.
                    expected.erase(a);
                    pool[i].reset();
                    pool[i] = makeResult(2, planRect(0, 0, 1, 1));
                    expected[pool[i].get()];
                }
                break;
            default:
                break;
            }
            // Size, order and owner of every entry must agree, so a dead link in the wrong place
            // counts as a difference too.
            for (const auto& r : pool) {
                const LinkList& want = expected[r.get()];
                ASSERT_EQ(r->connections.size(), want.size()) << "seed " << seed << ", step " << step;
                for (size_t k = 0; k < want.size(); ++k)
                    ASSERT_TRUE(same(r->connections[k], want[k])) << "seed " << seed << ", step " << step << ", entry " << k;
            }
        }
    }
}

// The lists a result keeps out of line, driven by random writes, clears, copies and moves of
// whole results' lists, against plain lists doing the same: every read (size, items, the list
// as a whole) gives what the plain list holds, and a copy never shares its block with the
// original.
TEST(SearchResultTest, OutOfLineListsReadAsPlainLists)
{
    using Marks = std::vector<std::pair<Vector3, Vector3>>;
    for (unsigned seed : {5u, 61u, 907u}) {
        std::mt19937 random(seed);
        std::vector<SearchResult> results(4);
        std::vector<VORN::FastArray<Vector3>> barPoints(results.size());
        std::vector<Marks> marks(results.size());
        // Compares one result with its plain lists through each way of reading: size, iteration,
        // index and the copy into an ordinary array. The result is taken as const, so reading
        // cannot go through a call that changes it.
        const auto expectSame = [&](size_t k, int step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step << ", result " << k);
            const SearchResult& r = results[k];
            ASSERT_EQ(r.regionBarPoints.empty(), barPoints[k].empty());
            ASSERT_EQ(r.regionBarPoints.size(), barPoints[k].size());
            EXPECT_EQ(pointsOf(r.regionBarPoints), pointsOf(barPoints[k]));
            const VORN::FastArray<Vector3> copied = r.regionBarPoints;
            EXPECT_EQ(pointsOf(copied), pointsOf(barPoints[k]));
            ASSERT_EQ(r.openingMarks.size(), marks[k].size());
            const Marks read(r.openingMarks.begin(), r.openingMarks.end());
            EXPECT_EQ(read, marks[k]);
            for (size_t i = 0; i < marks[k].size(); ++i)
                EXPECT_EQ(r.openingMarks[i], marks[k][i]);
        };
        for (int step = 0; step < 3000; ++step) {
            // The two may be equal, which makes the copy below an assignment of a list to itself.
            const size_t k = random() % results.size(), j = random() % results.size();
            SearchResult& r = results[k];
            const float v = float(random() % 100);
            switch (random() % 9) {
            case 0:
            case 1:
                r.regionBarPoints.push_back(Vector3(v, 0, -v));
                barPoints[k].push_back(Vector3(v, 0, -v));
                break;
            case 2:
            case 3:
                r.openingMarks.emplace_back(Vector3(v, 1, 0), Vector3(0, 1, v));
                marks[k].emplace_back(Vector3(v, 1, 0), Vector3(0, 1, v));
                break;
            case 4:
                if (random() % 3 == 0) {
                    r.regionBarPoints.clear();
                    barPoints[k].clear();
                } else {
                    r.openingMarks.clear();
                    marks[k].clear();
                }
                break;
            case 5:
                // Guards the remainder below, which an empty list would turn into a division by
                // zero. The write then changes one item in place, through the index.
                if (!marks[k].empty()) {
                    const size_t i = random() % marks[k].size();
                    r.openingMarks[i].first.y = v;
                    marks[k][i].first.y = v;
                }
                break;
            // With j equal to k the list is assigned to itself and must keep its items.
            case 6:
                // One result's lists copied over another's, then the source written again.
                results[j].regionBarPoints = r.regionBarPoints;
                results[j].openingMarks = r.openingMarks;
                barPoints[j] = barPoints[k];
                marks[j] = marks[k];
                // The mark added here must be missing from the copy in j; it would turn up there
                // if the two shared a block.
                r.openingMarks.emplace_back(Vector3(-v, 0, 0), Vector3(0, 0, -v));
                marks[k].emplace_back(Vector3(-v, 0, 0), Vector3(0, 0, -v));
                break;
            case 7: {
                auto taken = std::move(r.openingMarks);
                // The list moved from is given a new value and not read, so the test does not
                // depend on what a move leaves behind.
                r.openingMarks = decltype(taken)();
                const Marks moved(taken.begin(), taken.end());
                EXPECT_EQ(moved, marks[k]);
                marks[k].clear();
                break;
            }
            default: {
                // Zero, one or two equal pairs, so assigning an empty range to a filled list is
                // tried as well.
                const Marks some(size_t(random() % 3), {Vector3(v, 0, 0), Vector3(v, 0, 1)});
                r.openingMarks.assign(some.begin(), some.end());
                marks[k] = some;
                break;
            }
            }
            // Every result is compared, not just the one written, because a write that leaks
            // through a shared block shows in another result.
            for (size_t i = 0; i < results.size(); ++i)
                expectSame(i, step);
            // An ASSERT in expectSame leaves only the lambda, so the loop has to be stopped here;
            // otherwise one wrong step would be reported again by all that follow.
            if (testing::Test::HasFailure())
                return;
        }
    }
}

TEST(SearchResultTest, CopyDuplicatesLiveItemsThroughTheOwnerFloor)
{
    // The results below are made through the floor's search, which gives copyFrom a place to
    // create the copied holes and boxes.
    auto floor = makeObject<FloorLayer>();
    floor->search = std::make_shared<BPCSearch>(floor.get());
    auto slab = floor->search->createResult(4);
    slab->recognisedOutline = planRect(0, 0, 4, 3);
    // Different from the default, so that the copy can show it was taken over.
    slab->prefab = false;
    slab->beamSettingName = "unused";
    auto h1 = floor->search->createResult(5);
    h1->recognisedOutline = planRect(1, 1, 1.5f, 1.5f);
    auto h2 = floor->search->createResult(6);
    h2->recognisedOutline = planRect(2, 1, 2.5f, 1.5f);
    auto hiddenHole = floor->search->createResult(5);
    hiddenHole->hidden = true;
    auto box = floor->search->createResult(7);
    box->recognisedOutline = planRect(3, 2, 3.2f, 2.2f);
    for (const auto& h : {h1, h2, hiddenHole})
        slab->addHole(h);
    slab->addCableBox(box);
    // Linked to show that connections stay behind: the copy starts without any, while its holes
    // and boxes are duplicated.
    auto neighbour = floor->search->createResult(3);
    slab->addLink(neighbour);

    auto copy = floor->search->createResult(4);
    copy->copyFrom(*slab);
    EXPECT_EQ(pointsOf(copy->recognisedOutline), pointsOf(slab->recognisedOutline));
    EXPECT_FALSE(copy->prefab);
    EXPECT_TRUE(copy->connections.empty());
    // Three holes went in and two come out, as the hidden one is not copied. They are new results,
    // each with the kind of its source.
    ASSERT_EQ(copy->holes.size(), 2u);
    ASSERT_EQ(copy->cableBoxes.size(), 1u);
    const auto copiedHole = copy->holes[0].lock();
    ASSERT_TRUE(copiedHole);
    EXPECT_NE(copiedHole, h1);
    EXPECT_EQ(pointsOf(copiedHole->recognisedOutline), pointsOf(h1->recognisedOutline));
    EXPECT_EQ(copy->holes[1].lock()->kind, 6);
    EXPECT_EQ(floor->search->list(6).size(), 3u);  // two, and the copy of the live one
    // List 7 has h2 and its copy, and list 8 the box and its copy.
    EXPECT_EQ(floor->search->list(7).size(), 2u);
    EXPECT_EQ(floor->search->list(8).size(), 2u);

    // A result without a floor has nowhere to create items, so it takes over the plain fields,
    // here kind 4 in place of 0, and no holes.
    SearchResult loose(nullptr, 0);
    loose.copyFrom(*slab);
    EXPECT_TRUE(loose.holes.empty());
    EXPECT_EQ(loose.kind, 4);
}

TEST(SearchResultTest, TransformsMoveInPlanAndKeepTheWinding)
{
    auto r = makeResult(4, planRect(0, 0, 2, 1));
    r->splitLines = {Vector3(1, 0, 0), Vector3(1, 0, 1)};
    auto hole = makeResult(5, planRect(0.5f, 0.2f, 0.8f, 0.4f));
    r->addHole(hole);
    // The 5 in y is dropped and the move stays in plan: (0, 0, 0) goes to (1, 0, 2). Split lines
    // and holes go along, the hole's corner from (0.5, 0.2) to (1.5, 2.2).
    r->translate(Vector3(1, 5, 2), nullptr);
    EXPECT_EQ(r->recognisedOutline[0], Vector3(1, 0, 2));
    EXPECT_EQ(r->splitLines[1], Vector3(2, 0, 3));
    EXPECT_EQ(hole->recognisedOutline[0], Vector3(1.5f, 0, 2.2f));

    auto m = makeResult(4, planRect(1, 0, 3, 1));  // counter-clockwise in (x, z)
    VORN::Matrix4 acrossYZ = VORN::Matrix4::IDENTITY;
    // Negating x alone turns a counter-clockwise outline clockwise, so mirror has to reverse the
    // order of the points as well.
    acrossYZ[0][0] = -1;
    m->mirror(acrossYZ);
    double area = 0;
    const auto& o = m->recognisedOutline;
    // Sums the cross products of neighbouring points, twice the signed area. The mirrored 2 by 1
    // rectangle gives 4, and would give -4 had the order been left as it was.
    for (size_t i = 0; i < o.size(); ++i)
        area += double(o[i].x) * o[(i + 1) % o.size()].z - double(o[(i + 1) % o.size()].x) * o[i].z;
    EXPECT_GT(area, 0);
    // The first point still comes from the side at x = 1, not from the far side, which is now at
    // -3.
    EXPECT_EQ(o[0].x, -1.0f);
}

TEST(SearchResultTest, ConflictsResolveOnBothSidesInOneUndoStep)
{
    // The stack is not handed to resolveConflict, yet its undo takes the step back, so it has to
    // exist before the first call.
    UndoStack stack;
    auto a = makeResult(1, planRect(0, 0, 1, 1));
    auto b = makeResult(3, planRect(0.5f, 0.5f, 3, 0.8f));
    // The outlines share the area from (0.5, 0.5) to (1, 0.8). One call enters the conflict on
    // both results.
    a->addConflictIfOverlapping(b);
    ASSERT_EQ(a->conflictList.size(), 1u);
    ASSERT_EQ(b->conflictList.size(), 1u);
    EXPECT_TRUE(a->hasOpenConflict());
    std::vector<std::pair<SearchResult*, SearchResult*>> pairs;
    a->collectOpenConflictPairs(pairs);
    b->collectOpenConflictPairs(pairs);
    ASSERT_EQ(pairs.size(), 2u);
    // Asked from either side, the conflict gives the same pair in the same order, which lets a
    // caller drop the double.
    EXPECT_EQ(pairs[0], pairs[1]);

    // Starts as null and is set by the first real change, so further changes can join the same
    // undo step. Resolving again changes nothing and leaves a new group null.
    UndoBase* group = nullptr;
    a->resolveConflict(b.get(), group);
    ASSERT_TRUE(group);
    EXPECT_TRUE(a->conflictList[0].second);
    EXPECT_TRUE(b->conflictList[0].second);
    UndoBase* again = nullptr;
    a->resolveConflict(b.get(), again);
    EXPECT_EQ(again, nullptr);
    // One undo has to open the conflict again on both sides, since the two changes were recorded
    // together.
    stack.undo();
    EXPECT_FALSE(a->conflictList[0].second);
    EXPECT_FALSE(b->conflictList[0].second);
    stack.redo();
    EXPECT_TRUE(a->conflictList[0].second && b->conflictList[0].second);

    auto far = makeResult(2, planRect(10, 10, 11, 11));
    a->addConflictIfOverlapping(far);
    EXPECT_EQ(a->conflictList.size(), 1u);
    // Lies inside the first result from 0.2 to 0.6. An outline within another counts as
    // overlapping, while the distant one above adds nothing.
    auto inner = makeResult(2, planRect(0.2f, 0.2f, 0.6f, 0.6f));
    a->addConflictIfOverlapping(inner);
    EXPECT_EQ(a->conflictList.size(), 2u);
    inner.reset();  // a result that goes leaves its partners' lists
    EXPECT_EQ(a->conflictList.size(), 1u);
}

TEST(SearchResultTest, SupportCountsAndCollections)
{
    auto beam = makeResult(3, planRect(0, 0, 6, 0.3f));
    auto column = makeResult(1, planRect(-0.5f, 0, 0, 0.5f));
    auto wall = makeResult(2, planRect(6, 0, 6.2f, 3));
    auto slab = makeResult(4, planRect(0, 0.3f, 6, 4));
    auto hiddenBeam = makeResult(3, planRect(0, 4, 6, 4.3f));
    hiddenBeam->hidden = true;
    for (const auto& o : {column, wall, slab, hiddenBeam})
        beam->addLink(o);
    const auto counts = beam->supportCounts();
    // Of the four results linked to the beam, two count as its supports, and they count under
    // beamSupports because it is a beam. The slab counts its one link under slabSupports.
    EXPECT_EQ(counts.slabSupports, 0);
    EXPECT_EQ(counts.beamSupports, 2);
    EXPECT_EQ(counts.outlinePoints, 4u);
    EXPECT_EQ(slab->supportCounts().slabSupports, 1);

    auto box = makeResult(7, planRect(1, 1, 1.2f, 1.2f));
    slab->addCableBox(box);
    slab->hidden = true;  // only the item's own flag matters
    EXPECT_EQ(slab->liveCableBoxes().size(), 1u);
}

TEST(SearchResultTest, ModelColourFollowsKindConflictAndWidth)
{
    // The widths are registered by name before any result is made, since a result has just the
    // setting's name to find its width by.
    getOrCreateBeam2DData("W-0.25")->width = 0.25f;
    getOrCreateBeam2DData("W-0.3004")->width = 0.3004f;
    struct Case {
        int32_t kind;
        bool conflict;
        const char* setting;
        Colour3 colour;
    };
    // A beam 0.25 wide is red, and stays red in a conflict, where other results turn orange. The
    // width 0.3004, close to 0.3, gets the same yellow as a beam without a setting.
    const Case cases[] = {
        {3, false, "", {1, 1, 0}},
        {3, false, "W-0.25", {1, 0, 0}},
        {3, false, "W-0.3004", {1, 1, 0}},
        {3, true, "", {1, 0.5f, 0}},
        {3, true, "W-0.25", {1, 0, 0}},
        {1, false, "", {0.0275f, 0.2706f, 0.4667f}},
        {2, false, "", {0.0275f, 0.4588f, 0.4431f}},
        {4, false, "", {0.9686f, 0.7843f, 0.6314f}},
        {5, false, "", {1, 0.4549f, 0}},
        {8, true, "", {1, 0.5f, 0}},
        {8, false, "", {0.0667f, 0.3922f, 0.5294f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.setting);
        auto r = makeResult(c.kind, planRect(0, 0, 6, 0.3f));
        r->setBeamSettingName(c.setting);
        // Declared outside the block below, because a partner destroyed before the refresh would
        // take its conflict with it.
        std::shared_ptr<SearchResult> other;
        if (c.conflict) {
            other = makeResult(1, planRect(1, 0, 2, 2));
            r->addConflictIfOverlapping(other);
            other->hidden = true;  // an open conflict colours even when its partner is hidden
        }
        // Makes the model and brings shape, colour and labels up to date, which clears all three
        // flags.
        r->refresh();
        ASSERT_TRUE(r->model);
        EXPECT_FALSE(r->modelShapeDirty || r->colourDirty || r->labelsDirty);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r->model->secondCustomColour[i], c.colour[i], 1e-6);
            // The first colour is half as bright as the second: orange (1, 0.5, 0) gives (0.5,
            // 0.25, 0).
            EXPECT_NEAR(r->model->customColour[i], c.colour[i] * 0.5f, 1e-6);
        }
    }
}

TEST(SearchResultTest, ModelLoopsLeaveOutEdgeHoles)
{
    auto slab = makeResult(4, planRect(0, 0, 4, 3));
    auto inner = makeResult(5, planRect(1, 1, 1.5f, 1.5f));
    auto edge = makeResult(5, planRect(2, 2, 3, 3));
    // This state marks the hole that must get no loop of its own in the model.
    edge->edgeState = 2;
    auto box = makeResult(7, planRect(3, 0.5f, 3.2f, 0.7f));
    slab->addHole(inner);
    slab->addHole(edge);
    slab->addCableBox(box);
    slab->refresh();
    ASSERT_TRUE(slab->model && slab->model->outline);
    // Three loops: the slab's outline, the inner hole and the cable box.
    EXPECT_EQ(slab->model->outline->lines.size(), 3u);
    EXPECT_EQ(slab->model->getSearchResult(), slab.get());
    // The model enters itself among the objects made from the slab, and does so once.
    ASSERT_EQ(slab->modelLinks.size(), 1u);
}

TEST(SearchResultTest, HidingRemovesTheObjectsMadeFromTheResult)
{
    auto column = makeResult(1, planRect(0, 0, 0.5f, 0.5f));
    auto model = column->getModel();
    ASSERT_TRUE(model);
    // Fetching the model makes it without showing it.
    EXPECT_EQ(model->displayFlags & BaseObject::kVisible, 0u);
    auto member = makeObject<Shape3D>();
    member->linkReference(column);
    // Linking the member a second time adds nothing, so the two entries are the model and the
    // member.
    member->linkReference(column);
    EXPECT_EQ(column->modelLinks.size(), 2u);
    // Goes through modelLinks, so the member is removed and later restored together with the
    // model, though the two know nothing of each other.
    column->setHidden(true);
    EXPECT_TRUE(model->isRemoved());
    EXPECT_TRUE(member->isRemoved());
    column->setHidden(false);
    EXPECT_FALSE(model->isRemoved());
    EXPECT_FALSE(member->isRemoved());
}

TEST(SearchResultTest, TranslatePassesOnToEveryObjectButTheOrigin)
{
    auto beam = makeResult(3, planRect(0, 0, 6, 0.3f));
    auto a = makeObject<Shape3D>();
    auto b = makeObject<Shape3D>();
    a->linkReference(beam);
    b->linkReference(beam);
    // The move in x goes from a to the beam's outline and on to b; the height of 0.2 stays with a.
    // If the beam passed the move back to its origin, a would end at x = 1.
    a->setPosition(Vector3(0.5f, 0.2f, 0), true, false);
    EXPECT_EQ(beam->recognisedOutline[0], Vector3(0.5f, 0, 0));
    EXPECT_EQ(b->getPosition(), Vector3(0.5f, 0, 0));
    EXPECT_EQ(a->getPosition(), Vector3(0.5f, 0.2f, 0));
}

TEST(SearchResultTest, ModelAndLabelsShowByPhaseAndHideWithTheResult)
{
    ObjectManager manager;
    int32_t phase = 1;
    // Reads the variable by reference, so setting phase below changes the phase for all later
    // calls.
    manager.workPhase = [&phase] { return phase; };
    const auto labelled = [] {
        auto r = makeResult(3, planRect(0, 0, 6, 0.3f));
        r->slabLabel = std::make_shared<TextElement>();
        r->beamNameLabel = std::make_shared<TextElement>();
        r->beamTextLabel = std::make_shared<TextElement>();
        r->columnLabel = std::make_shared<TextElement>();
        return r;
    };
    const auto shownOf = [](const SearchResult& r) {
        return std::vector<bool>{r.slabLabel->visible, r.beamNameLabel->visible, r.beamTextLabel->visible,
                                 r.columnLabel->visible};
    };
    // {phase, visible}: model shown, then slab, beam name, beam text and column label shown.
    struct Case {
        int32_t phase;
        bool visible;
        bool model;
        std::vector<bool> labels;
    };
    // Phase 1 shows the three beam and column labels, phase 4 the slab label, and phase 2 the
    // model without labels. An invisible result shows neither, whatever the phase.
    const Case cases[] = {
        {1, true, true, {false, true, true, true}},
        {4, true, true, {true, false, false, false}},
        {2, true, true, {false, false, false, false}},
        {1, false, false, {false, false, false, false}},
        {4, false, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " visible " << c.visible);
        // Set before setVisible, which looks up the phase to choose the labels.
        phase = c.phase;
        auto r = labelled();
        // The result has no model yet, so the lock must be carried over when setVisible makes one.
        r->locked = true;
        r->setVisible(c.visible);
        ASSERT_TRUE(r->model);  // made on the way
        EXPECT_EQ((r->model->displayFlags & BaseObject::kVisible) != 0, c.model);
        EXPECT_TRUE(r->model->isLockedInHierarchy());
        EXPECT_EQ(shownOf(*r), c.labels);
    }

    // Hidden: every label goes and a later setVisible changes nothing; shown again, the labels
    // of the phase come back.
    phase = 1;
    auto r = labelled();
    r->setVisible(true);
    r->setHidden(true);
    EXPECT_EQ(shownOf(*r), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(r->model->isRemoved());
    // The result is still hidden, and that outweighs the request to show it.
    r->setVisible(true);
    EXPECT_EQ(shownOf(*r), (std::vector<bool>{false, false, false, false}));
    r->setHidden(false);
    // No further setVisible is needed: the labels are chosen again for phase 1 as the result comes
    // back.
    EXPECT_EQ(shownOf(*r), (std::vector<bool>{false, true, true, true}));
    EXPECT_FALSE(r->model->isRemoved());

    // A new result's model fetched for a member is hidden, labels included.
    auto fresh = labelled();
    auto model = fresh->getModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->displayFlags & BaseObject::kVisible, 0u);
    EXPECT_EQ(shownOf(*fresh), (std::vector<bool>{false, false, false, false}));
    // A hidden result makes no model.
    auto gone = labelled();
    // Hidden before a model exists, so both ways of asking for one must give null and not make it.
    gone->setHidden(true);
    EXPECT_FALSE(gone->getModel());
    EXPECT_FALSE(gone->madeModel());

    // Read for its state, a shown result's model stays shown with its labels; a new result's
    // model is made as by getModel.
    auto shown = labelled();
    shown->setVisible(true);
    // Kept for comparison, as asking for the model must not touch labels that are already showing.
    const std::vector<bool> before = shownOf(*shown);
    ASSERT_TRUE(shown->madeModel());
    EXPECT_EQ(shown->madeModel(), shown->model);
    EXPECT_NE(shown->model->displayFlags & BaseObject::kVisible, 0u);
    EXPECT_EQ(shownOf(*shown), before);
    auto unread = labelled();
    EXPECT_TRUE(unread->madeModel());
}

}  // namespace
}  // namespace zel
