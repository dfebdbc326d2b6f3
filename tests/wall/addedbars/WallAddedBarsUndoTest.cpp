// Undo of the added-bar, wire, flip and notch edits, recorded as the wall commands record them:
// each undoes to the wall record it started from, byte for byte, and redoes to the one it made.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "beam/Beam2.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/SearchResult.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Change masks of the added groups: horizontal pairs, vertical pairs, wires.
constexpr uint64_t kHorizontalPairs = uint64_t(1) << 13, kVerticalPairs = uint64_t(1) << 14,
                   kWires = uint64_t(1) << 15;

// The whole saved wall as bytes. Comparing these also catches a change in a field that no test
// names.
std::string recordOf(const Wall_prefab3D& wall)
{
    ArchiveWriter out;
    wall.save(out);
    return out.bytes();
}

// Equal records, or where they first differ.
::testing::AssertionResult sameRecord(const std::string& got, const std::string& want)
{
    // An AssertionResult lets the same check serve EXPECT_TRUE and EXPECT_FALSE and still carry
    // its message.
    if (got == want)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    // When one record is the beginning of the other, "at" is the length of the shorter. The
    // excerpt starts up to 40 bytes earlier: a difference at byte 100 shows bytes 60 to 119 of
    // both. The start never passes "at", so substr stays in range for either record.
    return ::testing::AssertionFailure() << "records of " << got.size() << " and " << want.size()
                                         << " bytes first differ at byte " << at << ": "
                                         << ::testing::PrintToString(got.substr(at > 40 ? at - 40 : 0, 60)) << " / "
                                         << ::testing::PrintToString(want.substr(at > 40 ? at - 40 : 0, 60));
}

// The 6 m wall with the opening (2, 3) x (0.875, 2) between end members 0.5 wide, unturned at a
// place on the 1/64 grid, with bars on both faces of its two bodies (vertical at x 0.5, 1.25,
// 4.5, 5.25; horizontal at y 1.5), and the recognised beam (0.25 wide, square to the wall at
// x 4) and slab region (on its outer side) its notch and automatic flip read. Values on the grid
// keep a flip's mirror exact.
struct Scene {
    std::shared_ptr<Wall_prefab3D> wall;
    std::shared_ptr<SearchResult> own, beamResult, region;
    std::shared_ptr<Beam2> beam;
    // Two entries for each body, vertical bars and then horizontal ones: 0 and 1 for segment 0, 2
    // and 3 for segment 4.
    std::vector<RebarBatch*> partGroups = std::vector<RebarBatch*>(4, nullptr);
};

// The ends a and b are in the part's frame. The scene's slots begin null, so ensureRebarBatch has
// to fill the slot before a bar is added through it.
void addPlainPartBar(subwall_base& part, RebarBatch*& slot, const Vector3& a, const Vector3& b, float radius)
{
    part.ensureRebarBatch(slot, 0, false);
    auto bar = slot->addRebar(RebarKind::Plain);
    bar->setRadius(radius);
    MultiLine shape;
    shape.addPoint(a);
    shape.addPoint(b);
    bar->setShape(shape);
}

Scene scene()
{
    Scene s;
    s.wall = makeObject<Wall_prefab3D>();
    Wall_prefab3D& wall = *s.wall;
    wall.size = {6.0f, 2.875f, 0.1875f};
    wall.setPosition({10.0f, 0.0f, 5.0f}, false, false);
    // The end-member width and the opening must both be set before layoutSegments, which makes the
    // parts used below. Segment 0 is then the body 0-1.5 and segment 4 the body 3.5-6.
    wall.mainSetting->endPoinComponentMinLength = 0.5f;
    wall.addOpening(wall.clampOpening({2.0f, 2.0f, 3.0f, 0.875f, 0}, -1));
    wall.layoutSegments(true);
    const std::pair<size_t, std::vector<float>> bodies[] = {{0, {0.5f, 1.25f}}, {4, {4.5f, 5.25f}}};
    size_t slot = 0;
    for (const auto& [segment, xs] : bodies) {
        subwall_base& part = *wall.segments.at(segment)->parts.at(0);
        const Vector3 p = part.getPosition();
        // Vertical bars reach out to 0.0625 + 0.005859375 = 0.068359375 from the middle,
        // horizontal ones begin at 0.078125 - 0.00390625 = 0.07421875. The vertical bars therefore
        // lie inside with a gap, and each crossing has bars on both faces for a wire to hold.
        for (float x : xs)
            for (float z : {-0.0625f, 0.0625f})
                addPlainPartBar(part, s.partGroups[slot], {x - p.x, 0.125f, z}, {x - p.x, 2.5f, z}, 0.005859375f);
        for (float z : {-0.078125f, 0.078125f})
            addPlainPartBar(part, s.partGroups[slot + 1], {0.0625f, 1.5f - p.y, z}, {part.size.x - 0.0625f, 1.5f - p.y, z},
                       0.00390625f);
        slot += 2;
    }
    s.own = std::make_shared<SearchResult>(8);
    wall.searchResult = s.own;
    s.beamResult = std::make_shared<SearchResult>(3);
    // World coordinates: the wall stands unturned at x 10, so its own x 4 is world x 14, the
    // middle of this outline. Only the first corner spells out std::pair; the type of the list
    // follows from it.
    for (const auto& [x, z] : {std::pair{13.875f, 5.0f}, {14.125f, 5.0f}, {14.125f, 9.0f}, {13.875f, 9.0f}})
        s.beamResult->recognisedOutline.push_back(Vector3(x, 0.0f, z));
    s.beam = makeObject<Beam2>();
    s.beam->setPosition({14.0f, 2.5f, 7.0f}, false, false);
    s.beamResult->addLinkedObject(s.beam);
    s.own->addLink(s.beamResult);
    s.region = std::make_shared<SearchResult>(4);
    for (const auto& [x, z] : {std::pair{10.5f, 4.0f}, {15.5f, 4.0f}, {15.5f, 4.875f}, {10.5f, 4.875f}})
        s.region->recognisedOutline.push_back(Vector3(x, 0.0f, z));
    s.own->addLink(s.region);
    return s;
}

// The edits, each recorded the way its command records it.
void verticalPair(Wall_prefab3D& wall, float x, float y, float r)
{
    UndoBase* group = nullptr;
    // Recorded before the edit, because the record takes the state that undo returns to. It is
    // made even if the click then hits no part and no bar is added.
    wall.recordChangeUndo(group, kVerticalPairs);
    wall.addStraightBarPair({x, y}, true, r);
}

void horizontalPair(Wall_prefab3D& wall, float x, float y, float r)
{
    UndoBase* group = nullptr;
    wall.recordChangeUndo(group, kHorizontalPairs);
    wall.addStraightBarPair({x, y}, false, r);
}

// Takes every n-th candidate, so 3 picks 0, 3, 6 and so on; "every" must be at least 1 or the loop
// would not advance. The entry's constant is the wire's radius, 0.006 for a diameter of 0.012.
void wires(Wall_prefab3D& wall, float diameter, size_t every)
{
    UndoBase* group = nullptr;
    wall.recordChangeUndo(group, kWires);
    const auto candidates = wall.shroudingCandidates();
    std::vector<ShroudingData> picked;
    for (size_t i = 0; i < candidates->size(); i += every) {
        picked.push_back((*candidates)[i]);
        picked.back().constant = diameter * 0.5f;
    }
    wall.addShroudingWires(picked);
}

void flip(const std::shared_ptr<Wall_prefab3D>& wall)
{
    // A flip is its own inverse, so the record holds a call instead of a state. The lambda owns a
    // share of the wall and keeps it alive as long as the record does.
    wall->makeCallUndo([wall] { wall->flip(); }, true);
    wall->flip();
}

// Whether it flipped (and so left a record).
bool autoFlip(const std::shared_ptr<Wall_prefab3D>& wall)
{
    if (!wall->autoFlip())
        return false;
    // Whether the wall turns is known only after the call. Recording afterwards is possible
    // because undoing needs just another flip, not the earlier state.
    wall->makeCallUndo([wall] { wall->flip(); }, true);
    return true;
}

void notches(const std::shared_ptr<Wall_prefab3D>& wall)
{
    Wall_prefab3D* plain = wall.get();
    // Created before the cut so that it reads the uncut outlines. Undo puts the whole list back
    // through setOpeningOutlines. The setter holds only a plain pointer and relies on the wall
    // being owned elsewhere, here by the Scene.
    ModifyUndo2<SingleLineList>::create(
        [wall] { return wall->openingOutlines; },
        [plain](const SingleLineList& v) { plain->setOpeningOutlines(v); }, {}, nullptr, true);
    wall->cutBeamNotches(0.0078125f, 0.0625f);
}

class WallAddedBarsUndoTest : public ::testing::Test {
protected:
    // The edit helpers are not handed this stack, yet their records arrive on it, so it has to
    // exist before the first edit.
    void SetUp() override { stack = std::make_unique<UndoStack>(); }
    void TearDown() override { stack.reset(); }
    std::unique_ptr<UndoStack> stack;
};

TEST_F(WallAddedBarsUndoTest, EachEditUndoesToTheRecordItStartedFrom)
{
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<Wall_prefab3D>&)> edit;
    };
    const Case cases[] = {
        {"vertical pair, its group made", [](const auto& w) { verticalPair(*w, 0.75f, 1.0f, 0.005f); }},
        {"second vertical pair",
         [](const auto& w) {
             verticalPair(*w, 0.75f, 1.0f, 0.005f);
             verticalPair(*w, 5.0f, 0.5f, 0.006f);
         }},
        {"horizontal pair", [](const auto& w) { horizontalPair(*w, 4.5f, 1.0f, 0.004f); }},
        {"shrouding wires", [](const auto& w) { wires(*w, 0.012f, 1); }},
        {"flip", [](const auto& w) { flip(w); }},
        {"automatic flip", [](const auto& w) { autoFlip(w); }},
        {"beam notches", [](const auto& w) { notches(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the stack's own reset, which drops the records of the previous case;
        // stack.reset() in TearDown destroys the stack itself.
        stack->reset();
        Scene s = scene();
        const std::string before = recordOf(*s.wall);
        c.edit(s.wall);
        const std::string after = recordOf(*s.wall);
        // Without this an edit that did nothing, such as an automatic flip that declined, would
        // pass the checks below.
        EXPECT_FALSE(sameRecord(after, before));
        stack->undo();
        // This case makes two records, one for each pair, and "before" was taken ahead of both.
        if (std::string(c.name) == "second vertical pair")
            stack->undo();
        // Undo keeps an added group and only clears its bars, so this also requires an emptied
        // group to be saved just like one that was never made.
        EXPECT_TRUE(sameRecord(recordOf(*s.wall), before));
        stack->redo();
        if (std::string(c.name) == "second vertical pair")
            stack->redo();
        EXPECT_TRUE(sameRecord(recordOf(*s.wall), after));
    }
}

TEST_F(WallAddedBarsUndoTest, SeededScriptsUndoToTheFirstRecordAndRedoToTheLast)
{
    for (unsigned seed : {7u, 31u, 2026u}) {
        SCOPED_TRACE(seed);
        stack->reset();
        Scene s = scene();
        std::mt19937 random(seed);
        // Multiples of 1/64, which a float holds exactly: 4 to 380 gives x from 0.0625 to 5.9375,
        // within the 6 m wall.
        const auto grid = [&](int from, int to) {
            return float(std::uniform_int_distribution<int>(from, to)(random)) / 64;
        };
        // states[i] is the record after i recorded edits and states[0] the untouched scene. The
        // leading "-" in kinds keeps its letters at the same indices.
        std::vector<std::string> states{recordOf(*s.wall)};
        std::string kinds = "-";
        for (int step = 0; step < 30; ++step) {
            const float r = float(std::uniform_int_distribution<int>(4, 8)(random)) / 1024;
            bool recorded = true;
            const int kind = std::uniform_int_distribution<int>(0, 5)(random);
            switch (kind) {
            case 0: verticalPair(*s.wall, grid(4, 380), grid(4, 180), r); break;
            case 1: horizontalPair(*s.wall, grid(4, 380), grid(4, 180), r); break;
            case 2: wires(*s.wall, 2 * r, size_t(std::uniform_int_distribution<int>(1, 3)(random))); break;
            case 3: flip(s.wall); break;
            // An automatic flip that declines leaves no record, so it must add no state either.
            case 4: recorded = autoFlip(s.wall); break;
            default: notches(s.wall); break;
            }
            if (recorded) {
                states.push_back(recordOf(*s.wall));
                kinds += "VHWFAN"[kind];
            }
        }
        // Ties one record to each state: 30 recorded edits give 31 states and a cursor at 30. If
        // an edit left two records or none, the loops below would compare the wrong steps.
        ASSERT_EQ(stack->cursorIndex() + 1, states.size());
        // Every undo gives back the state before its edit, every redo the state after it.
        for (size_t i = states.size() - 1; i > 0; --i) {
            stack->undo();
            // ASSERT, because after one wrong step the later comparisons would mostly repeat the
            // same difference.
            ASSERT_TRUE(sameRecord(recordOf(*s.wall), states[i - 1])) << "undo of edit " << i << " of " << kinds;
        }
        for (size_t i = 1; i < states.size(); ++i) {
            stack->redo();
            ASSERT_TRUE(sameRecord(recordOf(*s.wall), states[i])) << "redo of edit " << i << " of " << kinds;
        }
    }
}

}  // namespace
