// Part index maps shared between copies of a selection: random edits against plain std::map
// copies (what the selection held before the trees were shared), and the set operations of
// selections on shared maps against the same operations on sets of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "building/PartIndexMap.h"
#include "building/SelectionSet.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "ui/SelectionUndo.h"

using namespace zel;

namespace {

using Bars = PartIndexMap<RebarData>;
using Plain = std::map<std::shared_ptr<RebarData>, std::vector<int>>;

// Walks both maps in step, so it relies on the shared map iterating in std::map's key order. The
// sizes are asserted first because p has no end check of its own. A failed ASSERT here leaves only
// this helper, and the calling loop goes on to the next slot.
void expectSame(const Bars& shared, const Plain& plain, const char* step, int round)
{
    ASSERT_EQ(shared.size(), plain.size()) << step << " in round " << round;
    ASSERT_EQ(shared.empty(), plain.empty());
    auto p = plain.begin();
    for (const auto& [key, list] : shared) {
        ASSERT_EQ(key, p->first) << step << " in round " << round;
        ASSERT_EQ(list, p->second) << step << " in round " << round;
        ++p;
    }
}

// Gives zero to three indexes from 0 to 5, unsorted, so empty lists and repeated indexes both turn
// up.
std::vector<int> randomList(std::mt19937& rng)
{
    std::vector<int> list(rng() % 4);
    for (int& i : list)
        i = static_cast<int>(rng() % 6);
    return list;
}

// A copy of the set with trees of its own, filled entry by entry.
SelectionSet ownCopy(const SelectionSet& from)
{
    SelectionSet to;
    to.objects = from.objects;
    to.labels = from.labels;
    to.focusedElement = from.focusedElement;
    // Assigning the whole map would share its tree, and the copy would then no longer be
    // independent of the set it is checked against.
    for (const auto& [key, list] : from.rebarParts)
        to.rebarParts[key] = list;
    for (const auto& [key, list] : from.trussParts)
        to.trussParts[key] = list;
    for (const auto& [key, list] : from.outlineLines)
        to.outlineLines[key] = list;
    return to;
}

// The four-iterator form of std::equal returns false for different lengths, so no size check is
// needed. Keys compare as pointers, lists by content, both in iteration order.
template <class M>
bool sameEntries(const M& a, const M& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The objects are compared in order and by pointer. focusedElement takes no part, so equal sets
// may still differ in it.
bool sameSets(const SelectionSet& a, const SelectionSet& b)
{
    return a.objects == b.objects && a.labels == b.labels && sameEntries(a.rebarParts, b.rebarParts) &&
           sameEntries(a.trussParts, b.trussParts) && sameEntries(a.outlineLines, b.outlineLines);
}

}  // namespace

// Eight copies edited at random: each keeps exactly what a std::map copied and edited the same
// way would hold, whatever the others do to the tree they shared.
TEST(PartIndexMap, RandomEditsOfCopiesMatchPlainMaps)
{
    std::vector<std::shared_ptr<RebarData>> keys;
    for (int i = 0; i < 12; ++i)
        keys.push_back(std::make_shared<RebarData>());
    // The null key has to behave like any other key in the map, and it gives the "erase if"
    // predicate an entry to catch by its key.
    keys.push_back(nullptr);
    constexpr int kSlots = 8;
    std::vector<Bars> shared(kSlots);
    std::vector<Plain> plain(kSlots);
    // The fixed seed repeats the same sequence of steps in each run, so the round named in a
    // failure can be reached again.
    std::mt19937 rng(63);
    for (int round = 0; round < 6000; ++round) {
        const size_t a = rng() % kSlots, b = rng() % kSlots;
        const auto& key = keys[rng() % keys.size()];
        const char* step = "";
        // Copying and appending each take two of the eleven outcomes, so trees are often shared
        // and then written to. The default branch is outcome 10 alone.
        switch (rng() % 11) {
        case 0:
        case 1:
            step = "copy";
            shared[a] = shared[b];
            plain[a] = plain[b];
            break;
        case 2:
            step = "move";
            // A map moved onto itself has no defined content to compare, so equal slots are left
            // alone. Copying above has no such guard: a copy onto itself must change nothing.
            if (a != b) {
                shared[a] = std::move(shared[b]);
                plain[a] = std::move(plain[b]);
                // The standard leaves a moved-from std::map in an unspecified state, hence the
                // explicit clear. shared[b] gets none, so the check after the step requires a
                // moved-from shared map to be empty.
                plain[b].clear();
            }
            break;
        case 3:
        case 4: {
            step = "append";
            const int index = static_cast<int>(rng() % 6);
            shared[a][key].push_back(index);
            plain[a][key].push_back(index);
            break;
        }
        case 5:
            step = "erase by key";
            EXPECT_EQ(shared[a].erase(key), plain[a].erase(key));
            break;
        case 6: {
            step = "erase at";
            auto at = shared[a].find(key);
            auto p = plain[a].find(key);
            ASSERT_EQ(at == shared[a].end(), p == plain[a].end());
            if (p != plain[a].end()) {
                // The iterator may point into a tree that other slots still share. The erase must
                // remove the entry from this copy alone and return a successor that can be
                // compared with this copy's own end().
                auto next = shared[a].erase(at);
                auto pNext = plain[a].erase(p);
                ASSERT_EQ(next == shared[a].end(), pNext == plain[a].end());
                if (pNext != plain[a].end()) {
                    EXPECT_EQ(next->first, pNext->first);
                }
            }
            break;
        }
        case 7: {
            step = "erase if";
            const size_t limit = rng() % 4;
            // With limit 2 the list {4, 4} goes and {1, 5, 0} stays; with limit 0 only empty lists
            // and the null key's entry go.
            auto pred = [limit](const auto& entry) { return !entry.first || entry.second.size() <= limit; };
            EXPECT_EQ(shared[a].eraseIf(pred), std::erase_if(plain[a], pred));
            break;
        }
        case 8:
            step = "clear";
            shared[a].clear();
            plain[a].clear();
            break;
        case 9: {
            step = "assign entries";
            auto list = randomList(rng);
            // When key is keys[0] the list names the same key twice, and the shared map must
            // settle that duplicate as std::map does.
            shared[a] = {{key, list}, {keys[0], {1}}};
            plain[a] = {{key, list}, {keys[0], {1}}};
            break;
        }
        default:
            step = "sort lists";
            // The lists are changed through edit(), since plain iteration is the reading path,
            // which leaves the tree shared.
            for (auto& [k, list] : shared[a].edit())
                std::sort(list.begin(), list.end());
            for (auto& [k, list] : plain[a])
                std::sort(list.begin(), list.end());
            break;
        }
        // All eight slots are checked, not just a and b, because a write leaking through a shared
        // tree shows up in a slot the step never named.
        for (int s = 0; s < kSlots; ++s)
            expectSame(shared[static_cast<size_t>(s)], plain[static_cast<size_t>(s)], step, round);
    }
}

// A reference taken for writing stays valid while other entries are inserted, as in the box
// selection that appends to one bar's list while filling the others.
TEST(PartIndexMap, WrittenReferenceSurvivesInsertsAndCopiesKeepTheirContent)
{
    auto first = std::make_shared<RebarData>();
    Bars bars;
    bars[first] = {1};
    const Bars before = bars;
    // The reference is taken after the copy, so the takeover of the tree belongs to this access.
    // The 50 inserts that follow must neither move the entry nor replace the tree again, or the
    // later push_back would miss it.
    auto& list = bars[first];
    for (int i = 0; i < 50; ++i)
        bars[std::make_shared<RebarData>()] = {i};
    list.push_back(2);
    EXPECT_EQ(bars.find(first)->second, (std::vector<int>{1, 2}));
    EXPECT_EQ(before.find(first)->second, (std::vector<int>{1}));
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(bars.size(), 51u);
}

// Reading a copy (iteration, find, a normal form already held, an erase finding nothing) leaves
// the tree shared; the first change gives the copy a tree of its own.
TEST(PartIndexMap, ReadsShareTheTreeAndTheFirstChangeTakesItOver)
{
    SelectionSet main;
    for (int i = 0; i < 20; ++i)
        main.rebarParts[std::make_shared<RebarData>()] = {0, i + 1};
    // The normal form is reached before the copy is taken; otherwise the copy's own normalise()
    // could be its first change and part the trees.
    main.normalise();
    SelectionSet copy = main;
    ASSERT_TRUE(copy.rebarParts.sharesTreeWith(main.rebarParts));
    copy.normalise();
    // No key is null and no list is empty, so the predicate matches nothing, and eraseIf has to
    // find that out before it takes a tree of its own.
    EXPECT_EQ(copy.rebarParts.eraseIf([](const auto& e) { return !e.first || e.second.empty(); }), 0u);
    EXPECT_EQ(copy.rebarParts.erase(std::make_shared<RebarData>()), 0u);
    size_t read = 0;
    for (const auto& [bar, parts] : copy.rebarParts)
        read += parts.size();
    // 20 bars with two indexes each give 40.
    EXPECT_EQ(read, 40u);
    EXPECT_TRUE(copy.rebarParts.sharesTreeWith(main.rebarParts));

    // Held by value, because a reference into main's tree would follow a wrong change instead of
    // exposing it.
    const std::vector<int> first = main.rebarParts.begin()->second;
    copy.rebarParts[main.rebarParts.begin()->first].push_back(99);
    EXPECT_FALSE(copy.rebarParts.sharesTreeWith(main.rebarParts));
    EXPECT_EQ(main.rebarParts.begin()->second, first);
    std::vector<int> changed = first;
    changed.push_back(99);
    EXPECT_EQ(copy.rebarParts.begin()->second, changed);
}

class PartIndexMapSetTest : public modeltest::SceneFixture {};

// Random selections with their copies sharing the trees: normal form, split, the kind filters,
// the bar-group clean-up, union and difference give the same sets as on sets with trees of their
// own, and the set copied from is never changed.
TEST_F(PartIndexMapSetTest, SetOperationsOnSharedCopiesMatchOwnTrees)
{
    std::vector<std::shared_ptr<BaseObject>> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(modeltest::probe(i % 2 ? 0x1000u : RebarBatch::kTypeFlag));
    // Even objects carry the bar-group flag and odd ones 0x1000, so a mask naming one kind finds
    // both matching and other objects.
    std::vector<std::shared_ptr<RebarData>> bars;
    for (int i = 0; i < 10; ++i)
        bars.push_back(std::make_shared<RebarData>(objects[static_cast<size_t>(i % 3)].get()));
    // The bars belong to the first three objects through raw pointers; objects is declared earlier
    // and therefore outlives them.
    std::vector<std::shared_ptr<walkingReinforcement>> trusses;
    for (int i = 0; i < 4; ++i)
        trusses.push_back(std::make_shared<walkingReinforcement>());
    std::mt19937 rng(6363);
    auto randomSet = [&] {
        SelectionSet s;
        for (int i = static_cast<int>(rng() % 6); i > 0; --i)
            s.objects.push_back(objects[rng() % objects.size()]);
        // The count is drawn once, when the loop starts. A bar drawn twice keeps the later list,
        // so the set may hold fewer entries than the count.
        for (int i = static_cast<int>(rng() % 7); i > 0; --i)
            s.rebarParts[bars[rng() % bars.size()]] = randomList(rng);
        for (int i = static_cast<int>(rng() % 3); i > 0; --i)
            s.trussParts[trusses[rng() % trusses.size()]] = randomList(rng);
        if (rng() % 2)
            s.normalise();
        return s;
    };
    const int32_t masks[] = {SelectionSet::kRebarParts, SelectionSet::kTrussParts | 0x1000,
                             static_cast<int32_t>(RebarBatch::kTypeFlag), 0};
    for (int round = 0; round < 1500; ++round) {
        const SelectionSet source = randomSet();
        // The snapshot has its own trees. A plain copy would share them with source and change
        // along with it, hiding the very leak the last check looks for.
        const SelectionSet snapshot = ownCopy(source);
        SelectionSet other = randomSet();
        other.normalise();
        SelectionSet shared = source;
        SelectionSet own = ownCopy(source);
        const int32_t mask = masks[rng() % std::size(masks)];
        const int op = static_cast<int>(rng() % 7);
        switch (op) {
        case 0:
            shared.normalise();
            own.normalise();
            break;
        case 1: {
            auto [sd, si] = shared.split(other);
            auto [od, oi] = own.split(other);
            EXPECT_TRUE(sameSets(sd, od)) << round;
            EXPECT_TRUE(sameSets(si, oi)) << round;
            break;
        }
        case 2:
            // The return values must agree as well as the sets, which are compared after the
            // switch.
            EXPECT_EQ(shared.removeKinds(mask), own.removeKinds(mask));
            break;
        case 3:
            EXPECT_EQ(shared.keepKinds(mask), own.keepKinds(mask));
            break;
        case 4:
            shared.dropBarGroupsWithParts();
            own.dropBarGroupsWithParts();
            break;
        case 5: {
            // Both operands enter the union in normal form; other was already normalised when the
            // round began.
            shared.normalise();
            own.normalise();
            SelectionSet otherCopy = other;
            EXPECT_TRUE(sameSets(SelectionUndo::unite(shared, otherCopy), SelectionUndo::unite(own, ownCopy(other))))
                << round;
            break;
        }
        default:
            shared.normalise();
            own.normalise();
            EXPECT_TRUE(
                sameSets(SelectionUndo::subtract(shared, other), SelectionUndo::subtract(own, ownCopy(other))))
                << round;
            break;
        }
        EXPECT_TRUE(sameSets(shared, own)) << "operation " << op << " in round " << round;
        EXPECT_TRUE(sameSets(source, snapshot)) << "operation " << op << " in round " << round;
    }
}
