/*
 * Exercises BPCSearch through small floors of rectangular outlines: how results enter the numbered
 * lists, change kind, get linked and compared for conflicts, are kept when locked, and are shown
 * or hidden. Tests that need geometry put results in place with addTo and then call the pass under
 * test, since setting an outline links nothing by itself. The kind of a result and the number of
 * its list are separate numberings: kind 4 is found in list 5 and kind 13 in list 9. Each test
 * builds its own search, but the property library is reached through a global function.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

#include "catalogue/PropertyLibrary.h"
#include "geometry/GroundPlaneRelations.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/TextBatch.h"

namespace zel {
namespace {

using VORN::Vector3;

VORN::FastArray<Vector3> listRect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

// The result is used without a check, so pass only kinds that createResult accepts; for the others
// it returns null.
std::shared_ptr<SearchResult> addTo(BPCSearch& s, int32_t kind, const VORN::FastArray<Vector3>& outline)
{
    auto r = s.createResult(kind);
    r->recognisedOutline = outline;
    return r;
}

TEST(ResultLists, CreateAndChangeKinds)
{
    BPCSearch s;
    auto stop = s.createResult(13);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind, 13);
    EXPECT_EQ(s.list(9).size(), 1u);
    // Kind 9 is refused although list 9 exists: the argument is a kind, not a list number.
    for (int32_t kind : {0, 9, 10, 12, 15})
        EXPECT_FALSE(s.createResult(kind)) << kind;

    auto c1 = s.createResult(1), c2 = s.createResult(1), c3 = s.createResult(1);
    auto wall = s.createResult(2);
    // The moved result goes to the end of its new list, and those left behind keep their order:
    // {c1, c2, c3} becomes {c1, c3}, and {wall} becomes {wall, c2}.
    EXPECT_TRUE(s.changeResultKind(c2, 2));
    EXPECT_EQ(c2->kind, 2);
    EXPECT_EQ(s.list(1), (BPCSearch::ResultList{c1, c3}));
    EXPECT_EQ(s.list(2), (BPCSearch::ResultList{wall, c2}));
    // A refused change must leave the kind as it was, or the result would no longer match the list
    // it stands in.
    EXPECT_FALSE(s.changeResultKind(c1, 3));
    EXPECT_EQ(c1->kind, 1);
    auto item = s.createResult(14);
    EXPECT_FALSE(s.changeResultKind(item, 2));
    EXPECT_FALSE(s.changeResultKind(nullptr, 2));
    // Made without createResult, so it stands in none of the lists of s and there is nothing to
    // move.
    auto loose = std::make_shared<SearchResult>(nullptr, 1);
    EXPECT_FALSE(s.changeResultKind(loose, 2));
    EXPECT_EQ(loose->kind, 1);
}

TEST(ResultLists, LinksFollowTheListsOfTheKind)
{
    BPCSearch s;
    auto column = addTo(s, 1, listRect(0, 0, 0.5f, 0.5f));
    auto beam = addTo(s, 3, listRect(0.5f, 0, 6, 0.3f));  // meets the column along an edge
    auto wall = addTo(s, 2, listRect(0.3f, 0.5f, 0.5f, 4));  // meets the column and the slab
    auto slab = addTo(s, 4, listRect(0.5f, 0.3f, 6, 4));
    s.rebuildLinks();
    const auto linked = [](const std::shared_ptr<SearchResult>& a, const std::shared_ptr<SearchResult>& b) {
        for (const auto& r : a->linkedResults())
            if (r == b)
                return true;
        return false;
    };
    EXPECT_TRUE(linked(column, beam));
    EXPECT_TRUE(linked(beam, column));
    // The two share the edge z = 0.5 from x = 0.3 to 0.5, so it is their kinds that keep them
    // apart, not their outlines.
    EXPECT_FALSE(linked(column, wall));  // columns and walls are never linked
    EXPECT_TRUE(linked(beam, slab));
    EXPECT_TRUE(linked(slab, wall));
}

TEST(ResultLists, BoxIndexLinksLikeEveryPair)
{
    // Random outlines of every main kind: the indexed passes give the same lists, in the same
    // order, as the plain loops over all pairs.
    std::mt19937 random(8585);
    std::uniform_real_distribution<float> at(0, 60), size(0.2f, 4);
    BPCSearch s;
    for (int i = 0; i < 600; ++i) {
        // Going round the five kinds gives 120 results of each.
        const int32_t kind = std::array<int32_t, 5>{1, 2, 3, 4, 8}[size_t(i % 5)];
        const float x = at(random), z = at(random);
        addTo(s, kind, listRect(x, z, x + size(random), z + size(random)));
    }
    // Conflicts are looked for with the slabs 0.0005 inside their own outlines.
    for (const auto& slab : s.list(5))
        slab->setOutlineOffset(-0.0005f);
    // Counted by brute force before the passes run. Taking b above a visits two different lists
    // once and never compares results of one list.
    size_t pairs = 0;
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 5; ++b)
            for (const auto& x : s.list(a))
                for (const auto& y : s.list(b))
                    pairs += classifyPolygonOverlapXZ(x->outline(), y->outline()) > 0 ? 1 : 0;
    // The full outlines must be back before linking, because the passes and the plain loops below
    // both start from them.
    for (const auto& slab : s.list(5))
        slab->resetOutline();
    s.rebuildLinks();
    s.applySearchResultsAfterLoad();
    // The plain loops.
    std::vector<std::vector<SearchResult*>> connections, conflicts;
    const float tolerance = 0.01f;
    std::map<SearchResult*, std::vector<SearchResult*>> links, clashes;
    // The order of the targets matters, as the connections are compared as sequences: a slab meets
    // list 4 before lists 2 and 3.
    const auto lists = [](int32_t kind) -> std::vector<int> {
        switch (kind) {
        case 1: return {5, 4};
        case 2: case 8: return {5, 4};
        case 3: return {1, 2, 3, 5, 4};
        case 4: return {4, 2, 3};
        default: return {};
        }
    };
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number))
            for (int target : lists(r->kind))
                for (const auto& o : s.list(target))
                    if (o != r && classifyPolygonOverlapXZ(r->recognisedOutline, o->outline(), &tolerance) >= 0) {
                        // A pair can come up from both sides, a column finding a beam and later
                        // the beam finding the column, so each side is added only if it is not
                        // there yet. Links accept a class of 0 as well, where conflicts need more
                        // than 0.
                        auto& mine = links[r.get()];
                        if (std::find(mine.begin(), mine.end(), o.get()) == mine.end())
                            mine.push_back(o.get());
                        auto& theirs = links[o.get()];
                        if (std::find(theirs.begin(), theirs.end(), r.get()) == theirs.end())
                            theirs.push_back(r.get());
                    }
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number)) {
            std::vector<SearchResult*> got;
            for (const auto& l : r->connections)
                got.push_back(l.lock().get());
            // For a result without partners links[] makes an empty list, so it must have no
            // connections at all.
            EXPECT_EQ(got, links[r.get()]);
        }
    // Conflicts: every pair of results of different lists whose outlines overlap, once each way.
    size_t entries = 0;
    for (int number = 1; number <= 5; ++number)
        for (const auto& r : s.list(number))
            entries += r->conflictList.size();
    EXPECT_EQ(entries, 2 * pairs);
    EXPECT_EQ(s.conflictPairs().size(), pairs);
    EXPECT_EQ(s.hasOpenConflict(), pairs > 0);
}

TEST(ResultLists, NewResultsAreComparedWithOtherListsOnly)
{
    BPCSearch s;
    // Same outline as the new wall and also crossed by the beam, yet it gets no conflict: its own
    // list is skipped, and only the result handed to linkNewResult is compared.
    auto other = addTo(s, 8, listRect(0, 0, 4, 0.2f));
    auto beam = addTo(s, 3, listRect(1, -0.1f, 2, 0.3f));
    auto wall = addTo(s, 8, listRect(0, 0, 4, 0.2f));
    s.linkNewResult(wall);
    ASSERT_EQ(wall->conflictList.size(), 1u);
    EXPECT_EQ(wall->conflictList[0].first.lock(), beam);
    EXPECT_TRUE(other->conflictList.empty());
}

TEST(ResultLists, KeepingLockedResultsCollectsEachItemOnce)
{
    BPCSearch s;
    EXPECT_TRUE(s.allResultsHidden());
    EXPECT_FALSE(s.hasOpenConflict());
    auto a = s.createResult(4), b = s.createResult(4), unlocked = s.createResult(4);
    auto hidden = s.createResult(1);
    // Being locked is not enough: the hidden column is locked too and is still dropped, leaving
    // list 1 empty.
    a->locked = b->locked = hidden->locked = true;
    hidden->hidden = true;
    // None of these is locked. They stay only if a kept result refers to them, so stray goes with
    // its unlocked owner.
    auto shared = s.createResult(5), keeping = s.createResult(6), box = s.createResult(7), stray = s.createResult(5);
    a->addHole(shared);
    b->addHole(shared);  // linked from two kept results
    b->addHole(keeping);
    a->addCableBox(box);
    unlocked->addHole(stray);
    s.keepLockedResults();
    EXPECT_EQ(s.list(5), (BPCSearch::ResultList{a, b}));
    EXPECT_TRUE(s.list(1).empty());
    EXPECT_EQ(s.list(6), BPCSearch::ResultList{shared});
    EXPECT_EQ(s.list(7), BPCSearch::ResultList{keeping});
    EXPECT_EQ(s.list(8), BPCSearch::ResultList{box});

    // With nothing locked no owner is kept, so the holes and the cable box go as well.
    a->locked = b->locked = false;
    s.keepLockedResults();
    for (int number = 1; number <= 11; ++number)
        EXPECT_TRUE(s.list(number).empty()) << number;
}

TEST(ResultLists, MissingCableBoxSettingsTakeMissed)
{
    BPCSearch s;
    auto box = s.createResult(7);
    // The entry may already be there, so the case without it is checked only when it is missing.
    const bool had = getPropertyLibrary(kPropertyCableBox).find("Missed") != nullptr;
    if (!had) {
        s.assignMissingCableBoxSettings();
        EXPECT_FALSE(box->cableBoxSetting);
        getPropertyLibrary(kPropertyCableBox).getOrCreate("Missed");
    }
    s.assignMissingCableBoxSettings();
    ASSERT_TRUE(box->cableBoxSetting);
    EXPECT_EQ(box->cableBoxSetting, getPropertyLibrary(kPropertyCableBox).find("Missed"));
}

TEST(ResultLists, ShowingTheListsShowsModelsAndLabelBatchesAndAllowsPrefabrication)
{
    BPCSearch s;
    auto column = addTo(s, 1, listRect(0, 0, 0.5f, 0.5f));
    auto beam = addTo(s, 3, listRect(0.5f, 0, 6, 0.3f));
    auto slab = addTo(s, 4, listRect(0, 0.3f, 6, 4));
    auto hiddenWall = addTo(s, 2, listRect(0, 4, 6, 4.2f));
    hiddenWall->hidden = true;
    // The only difference in prefab between beam and column; it shows below as layerColours 0
    // against 1.
    beam->prefab = false;
    column->prefabEnabled = beam->prefabEnabled = slab->prefabEnabled = false;
    s.beamLabels = TextBatch::create();
    s.columnLabels = TextBatch::create();

    s.setVisible(false);
    for (const auto& r : {column, beam, slab}) {
        // Hiding the lists leaves the models in place with the visible flag cleared. The assertion
        // also guards the uses of model further down.
        ASSERT_TRUE(r->model);
        EXPECT_EQ(r->model->displayFlags & BaseObject::kVisible, 0u);
    }
    EXPECT_FALSE(hiddenWall->model);  // hidden results make no model
    EXPECT_FALSE(s.beamLabels->visible);
    EXPECT_FALSE(s.columnLabels->visible);
    EXPECT_FALSE(column->prefabEnabled);  // only showing allows prefabrication again

    s.setVisible(true);
    for (const auto& r : {column, beam, slab})
        EXPECT_NE(r->model->displayFlags & BaseObject::kVisible, 0u);
    EXPECT_TRUE(s.beamLabels->visible);
    EXPECT_TRUE(s.columnLabels->visible);
    EXPECT_TRUE(column->prefabEnabled);
    EXPECT_TRUE(beam->prefabEnabled);
    EXPECT_FALSE(slab->prefabEnabled);  // columns and beams only
    EXPECT_EQ(column->model->layerColours, 1);
    EXPECT_EQ(beam->model->layerColours, 0);  // the user's choice stays
}

}  // namespace
}  // namespace zel
