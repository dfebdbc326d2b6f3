// Selection sets: normal form, equality, split, kind filters and the clean-ups.
#include "../model/ModelTestSupport.h"
#include "building/SelectionSet.h"
#include "layout/VirtualObjectView.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using modeltest::probe;

namespace {

// Objects sorted by address, so tests can name the smaller and the larger.
std::vector<std::shared_ptr<BaseObject>> sortedProbes(int n, uint32_t flag = 0x1000)
{
    // Creation order says nothing about addresses, so the probes are sorted after all of them
    // exist. Tests can then write the expected order of a normalised set as o[0], o[1] and so on.
    std::vector<std::shared_ptr<BaseObject>> v;
    for (int i = 0; i < n; ++i)
        v.push_back(probe(flag));
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.get() < b.get(); });
    return v;
}

}  // namespace

class SelectionSetTest : public modeltest::SceneFixture {};

TEST_F(SelectionSetTest, NormaliseSortsAndDropsDuplicatesAndNulls)
{
    auto o = sortedProbes(2);
    SelectionSet s;
    // Out of order, with one duplicate and two nulls: only o[0] and o[1] may remain, in that
    // order. The part indices 3, 1, 3, 2 become 1, 2, 3 in the same way.
    s.objects = {o[1], nullptr, o[0], o[1], nullptr};
    auto bar = std::make_shared<RebarData>();
    s.rebarParts[bar] = {3, 1, 3, 2};
    s.normalise();
    EXPECT_EQ(s.objects, (std::vector<std::shared_ptr<BaseObject>>{o[0], o[1]}));
    EXPECT_EQ(s.rebarParts[bar], (std::vector<int>{1, 2, 3}));
}

TEST_F(SelectionSetTest, EqualityComparesContentOnly)
{
    auto o = sortedProbes(2);
    SelectionSet a, b;
    a.objects = b.objects = o;
    // Only a gets hover data, and the two sets must still compare equal.
    a.hoveredObject = o[0];
    a.hoveredLineIndex = 4;
    EXPECT_TRUE(a.equals(b));
    // Both bars carry the same part list {0}, but they are different objects. The map keys count
    // by identity, so the sets differ.
    auto r1 = std::make_shared<RebarData>(), r2 = std::make_shared<RebarData>();
    a.rebarParts[r1] = {0};
    b.rebarParts[r2] = {0};
    EXPECT_FALSE(a.equals(b));
}

TEST_F(SelectionSetTest, SplitGivesDifferenceAndIntersection)
{
    auto o = sortedProbes(4);  // A B C D
    SelectionSet mine, other;
    // Mine is C, A, B in unsorted order and other is B, D. The difference is A, C and the
    // intersection B; D, held by other alone, appears in neither.
    mine.objects = {o[2], o[0], o[1]};
    other.objects = {o[1], o[3]};
    auto r = std::make_shared<RebarData>(), lone = std::make_shared<RebarData>();
    mine.rebarParts[r] = {3, 1, 2};
    // A bar without part indices is still an entry. As other lacks it, it must go to the
    // difference and not vanish because its list is empty.
    mine.rebarParts[lone] = {};
    other.rebarParts[r] = {2};
    auto [d, in] = mine.split(other);
    EXPECT_EQ(d.objects, (std::vector<std::shared_ptr<BaseObject>>{o[0], o[2]}));
    EXPECT_EQ(in.objects, (std::vector<std::shared_ptr<BaseObject>>{o[1]}));
    EXPECT_EQ(d.rebarParts[r], (std::vector<int>{1, 3}));
    EXPECT_EQ(in.rebarParts[r], (std::vector<int>{2}));
    EXPECT_EQ(d.rebarParts.count(lone), 1u);
    EXPECT_EQ(in.rebarParts.count(lone), 0u);

    SelectionSet none;
    // Against an empty set everything lands in the difference, and the intersection gets no entry
    // with an empty list for r.
    auto [d2, in2] = mine.split(none);
    EXPECT_EQ(d2.rebarParts[r], (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(in2.rebarParts.empty());
}

TEST_F(SelectionSetTest, KindFiltersCountWhatTheyRemove)
{
    SelectionSet s;
    s.rebarParts[std::make_shared<RebarData>()] = {0};
    s.rebarParts[std::make_shared<RebarData>()] = {1};
    for (int i = 0; i < 3; ++i)
        s.trussParts[std::make_shared<walkingReinforcement>()] = {i};
    // The filter runs on a copy so that s keeps its three truss entries for the count below.
    SelectionSet copy = s;
    EXPECT_EQ(copy.removeKinds(SelectionSet::kTrussParts), 3);
    EXPECT_EQ(copy.rebarParts.size(), 2u);
    EXPECT_TRUE(copy.trussParts.empty());

    s.objects = {probe(0x200), probe(0x2000), probe(0x200), probe(0x0)};
    s.labels.resize(2);
    // The nine removals are two rebar entries, three truss entries, the objects flagged 0x2000 and
    // 0x0, and two labels. Keeping by flag thus does drop a flag 0 object, unlike removing by flag
    // further down.
    EXPECT_EQ(s.keepKinds(0x200), 2 + 3 + 2 + 2);  // two maps' entries, two objects, two labels
    EXPECT_EQ(s.objects.size(), 2u);
    EXPECT_TRUE(s.labels.empty() && s.rebarParts.empty() && s.trussParts.empty());

    s.objects.push_back(probe(0x0));
    EXPECT_EQ(s.removeKinds(0x200), 2);
    EXPECT_EQ(s.objects.size(), 1u);  // a reference (flag 0) is never removed by flag
}

TEST_F(SelectionSetTest, OwnerlessObjectsAreRemoved)
{
    auto owner = probe(), child = probe();
    owner->addChild(child);
    SelectionSet s;
    s.objects = {owner, child};
    // The parent has no owner itself and leaves; the child, owned by it, stays.
    EXPECT_EQ(s.removeOwnerless(), 1);
    EXPECT_EQ(s.objects, (std::vector<std::shared_ptr<BaseObject>>{child}));
}

TEST_F(SelectionSetTest, BarGroupsSelectedThroughTheirPartsLeave)
{
    auto group = makeObject<RebarBatch>(), other = makeObject<RebarBatch>();
    auto bar = std::make_shared<RebarData>();
    bar->owner = group.get();
    auto gone = std::make_shared<RebarData>();
    gone->owner = other.get();
    // This bar is marked removed, so its selected part must not push its group out of the
    // selection.
    gone->assignRemoved(1);
    auto removedObject = probe();
    removedObject->stateFlags |= BaseObject::kRemoved;
    SelectionSet s;
    s.objects = {group, other, nullptr, removedObject};
    s.rebarParts[bar] = {0};
    s.rebarParts[gone] = {0};
    // One call drops the group whose live bar has a selected part, the null entry and the removed
    // object. Only the group of the removed bar is left.
    s.dropBarGroupsWithParts();
    EXPECT_EQ(s.objects, (std::vector<std::shared_ptr<BaseObject>>{other}));
}

TEST_F(SelectionSetTest, ViewsStayWhileTheirObjectsAndOwnersLeave)
{
    auto owner = probe(), shown = probe(), unrelated = probe();
    owner->addChild(shown);
    auto view = makeObject<VirtualObjectView>();
    view->target = shown;
    SelectionSet s;
    s.objects = {shown, view, owner, unrelated};
    // The view stands for its target, so both the target and the target's owner leave, while the
    // view and the unrelated object stay.
    s.dropViewedObjects();
    EXPECT_EQ(s.objects, (std::vector<std::shared_ptr<BaseObject>>{view, unrelated}));
}

TEST_F(SelectionSetTest, ClearAndMove)
{
    SelectionSet s;
    s.objects = {probe()};
    s.hoveredLineIndex = 3;
    s.hoveredRebarIndex = 7;
    SelectionSet moved(std::move(s));
    EXPECT_EQ(moved.objects.size(), 1u);
    // The move must leave the source's object list empty, yet its hovered bar index keeps the
    // value 7.
    EXPECT_TRUE(s.objects.empty());
    EXPECT_EQ(s.hoveredRebarIndex, 7);
    // Clearing resets the hovered line index to -1 but leaves the hovered bar index at 7, so
    // callers cannot rely on clear() to reset both.
    moved.clear();
    EXPECT_TRUE(moved.objects.empty());
    EXPECT_EQ(moved.hoveredLineIndex, -1);
    EXPECT_EQ(moved.hoveredRebarIndex, 7);
}
