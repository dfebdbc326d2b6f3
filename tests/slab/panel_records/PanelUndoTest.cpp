// The panel's undo record: every edit scope, alone and in random unions, undoes to the bytes the
// panel had before the edit and redoes to the bytes after it; the records a scope makes.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "PanelFixture.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"

using namespace paneltest;

namespace {

// Pairs undo scopes with an edit inside each one, then checks undo and redo by comparing the
// strings that stateOf returns. The table-driven tests follow a fixed order: record the scope,
// take the "before" image, edit, take the "after" image, then move between the two through
// UndoStack. Recording has to come before the edit, because the record holds what undo puts back.
// The stack is never passed to recordStateUndo, yet the records arrive on it, so a test creates
// its UndoStack first. The later tests leave the table aside and look at the records themselves:
// how many are made, which flags undo raises, and who owns the group.
struct Edit {
    const char* name;
    std::function<void(PanelUndoScope&)> scope;
    std::function<void(subPlate&)> apply;
};

// Needs a panel with at least one truss, since front() on an empty list is undefined. The shared
// pointer keeps the truss alive after the temporary list is gone.
std::shared_ptr<walkingReinforcement> firstTruss(subPlate& p) { return p.trusses->copyWalkingList().front(); }

// The table is built on the first call and lives until the program ends, so the random test can
// keep pointers to its entries. Edits must be repeatable on one panel, because that test applies
// them again and again without resetting it.
const std::vector<Edit>& edits()
{
    static const std::vector<Edit> table = {
        {"placement", [](PanelUndoScope& s) { s.placement = 1; },
         [](subPlate& p) {
             // A relative change, so every repeat gives the panel a new thickness and position.
             p.setThickness(p.getThickness() + 0.015f);
             p.setPosition(p.getPosition() + Vector3(0.5f, 0, 0.25f), false, false);
         }},
        {"trusses",
         [](PanelUndoScope& s) {
             // This entry sets three flags, one of them shared with the trussLiftPoints entry.
             // Scope functions only ever set flags to 1, so a union of scopes does not depend on
             // the order of the calls.
             s.trusses = 1;
             s.liftingDirty = 1;
             s.trussLiftPoints = 1;
         },
         [](subPlate& p) {
             const auto truss = firstTruss(p);
             truss->setPathPoints({{Vector3(0.2f, 0.05f, 0.8f), 2.6f}});
             truss->updateGeometry();
             addBar(*p.trussAuxBars, Vector3(0.1f, 0, 0.7f), Vector3(0.9f, 0, 0.7f));
         }},
        {"xBottomBars", [](PanelUndoScope& s) { s.xBottomBars = 1; },
         [](subPlate& p) {
             addBar(*p.rxBars, Vector3(0.05f, 0, 1.0f), Vector3(2.95f, 0, 1.0f), 0.005f);
             // rxcBars must already hold a bar here, because front() is taken without a check.
             const auto bars = p.rxcBars->copyRebarList(false);
             bars.front()->assignRadius(bars.front()->radius + 0.001f);
         }},
        {"zBottomBars", [](PanelUndoScope& s) { s.zBottomBars = 1; },
         [](subPlate& p) {
             // Each run takes one bar away from rzBars and nothing in the table adds one there.
             // The emptiness check lets the edit go on working once repeated rounds have used the
             // bars up.
             if (const auto bars = p.rzBars->copyRebarList(false); !bars.empty())
                 p.rzBars->removeRebar(bars.front().get());
             addBar(*p.rzcBars, Vector3(1.0f, 0, 0.05f), Vector3(1.0f, 0, 1.15f));
         }},
        {"openingBars", [](PanelUndoScope& s) { s.openingBars = 1; },
         [](subPlate& p) { addBar(*p.czBars, Vector3(1.2f, 0, 0.1f), Vector3(1.2f, 0, 0.9f)); }},
        {"outline", [](PanelUndoScope& s) { s.outline = 1; },
         [](subPlate& p) {
             // Both vertices get the same x, so the edge between them moves as a whole and stays
             // parallel to Z. The value is absolute: a second run changes nothing.
             p.baseOutline.lines[0].vertices[1].x = 3.2f;
             p.baseOutline.lines[0].vertices[2].x = 3.2f;
         }},
        {"trussLiftPoints", [](PanelUndoScope& s) { s.trussLiftPoints = 1; },
         [](subPlate& p) { addLiftPoint(p, *firstTruss(p), Vector3(1.5f, 0.08f, 0.6f)); }},
        {"liftPointBars", [](PanelUndoScope& s) { s.liftPointBars = 1; },
         [](subPlate& p) {
             addBar(*p.liftPointBars, Vector3(0.6f, 0, 0.5f), Vector3(0.6f, 0, 0.7f));
             auto ring = makeObject<LiftRing>();
             // The ring is entered in two places, as a child of the panel and in linkedObjects, so
             // this edit reaches beyond the bar group and undo has both to deal with.
             p.addChild(ring);
             ring->setPositionPlain(Vector3(2.5f, 0.1f, 0.9f));
             p.linkedObjects.push_back(ring);
         }},
        {"regionBars", [](PanelUndoScope& s) { s.regionBars = 1; },
         [](subPlate& p) { addBar(*p.regionBars, Vector3(0.3f, 0, 0.2f), Vector3(0.3f, 0, 1.0f)); }},
        {"edgeStiffenerBars", [](PanelUndoScope& s) { s.edgeStiffenerBars = 1; },
         [](subPlate& p) { addBar(*p.edgeStiffenerBars, Vector3(0.2f, 0, 0.2f), Vector3(2.0f, 0, 0.2f)); }},
        {"ccBars", [](PanelUndoScope& s) { s.ccBars = 1; },
         [](subPlate& p) {
             auto bar = p.ccBars->copyRebarList(false).front();
             bar->assignOffset(bar->offset + Vector3(0, 0.01f, 0));
         }},
        {"liftingBars", [](PanelUndoScope& s) { s.liftingBars = 1; },
         [](subPlate& p) { addBar(*p.liftingBars, Vector3(0.5f, 0, 0.5f), Vector3(0.5f, 0.1f, 0.5f)); }},
    };
    return table;
}

}  // namespace

TEST(PanelUndo, EachScopeUndoesAndRedoesItsEditByteForByte)
{
    UndoStack stack;
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.name);
        PanelOnRegion f;
        subPlate& p = *f.panel;
        PanelUndoScope scope;
        edit.scope(scope);
        UndoBase* group = nullptr;
        // The null group is passed by reference and filled in by the call. Without a record the
        // undo below would have nothing to act on, hence the ASSERT.
        ASSERT_NE(p.recordStateUndo(group, scope), nullptr);
        ASSERT_NE(group, nullptr);
        // Taken after recording, because recording may itself create bar groups, as the
        // finishing-pass scope does in RecordsMadeForSmallScopes.
        const std::string before = stateOf(p);
        edit.apply(p);
        const std::string after = stateOf(p);
        // An edit that changed nothing would let the undo check pass even if undo did nothing.
        ASSERT_NE(before, after);
        // Cleared after the edit, so the 1 expected below must come from undo.
        p.clashPending = 0;
        stack.undo();
        EXPECT_EQ(firstDifference(stateOf(p), before), "equal");
        EXPECT_EQ(p.clashPending, 1);
        EXPECT_EQ(p.regenerateRequested, 1);
        stack.redo();
        EXPECT_EQ(firstDifference(stateOf(p), after), "equal");
        // Undo after redo shows that the record still holds the old state once it has been used in
        // both directions.
        stack.undo();
        EXPECT_EQ(firstDifference(stateOf(p), before), "equal") << "undone a second time";
    }
}

TEST(PanelUndo, RandomUnionsOfScopesUndoAndRedoByteForByte)
{
    UndoStack stack;
    // The fixed seed gives the same unions on every run, so a failing round can be repeated.
    std::mt19937 rng(3217);
    // One panel serves all rounds. Each round ends with redo, so the edits pile up and later
    // rounds start from a changed panel.
    PanelOnRegion f;
    subPlate& p = *f.panel;
    const auto& table = edits();
    for (int round = 0; round < 40; ++round) {
        PanelUndoScope scope;
        std::vector<const Edit*> chosen;
        // Each of the twelve entries is drawn with a chance of about one in three, so a round
        // joins about four edits.
        for (const Edit& edit : table)
            if (rng() % 3 == 0) {
                chosen.push_back(&edit);
                edit.scope(scope);
            }
        // An empty scope makes no record, so stack.undo() would take back the previous round's
        // edit instead.
        if (chosen.empty())
            continue;
        std::string names;
        for (const Edit* e : chosen)
            names += std::string(e->name) + " ";
        SCOPED_TRACE(names);
        UndoBase* group = nullptr;
        p.recordStateUndo(group, scope);
        const std::string before = stateOf(p);
        for (const Edit* e : chosen)
            e->apply(p);
        // The two images are not required to differ here: a round that draws only the outline edit
        // a second time leaves the panel as it was.
        const std::string after = stateOf(p);
        stack.undo();
        // ASSERT stops the test at the first bad round, since later rounds build on the state this
        // one leaves.
        ASSERT_EQ(firstDifference(stateOf(p), before), "equal");
        stack.redo();
        ASSERT_EQ(firstDifference(stateOf(p), after), "equal");
    }
}

TEST(PanelUndo, RecordsMadeForSmallScopes)
{
    UndoStack stack;
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    {
        UndoBase* group = nullptr;
        EXPECT_EQ(p.recordStateUndo(group, PanelUndoScope{}), nullptr);
        EXPECT_EQ(group, nullptr) << "an empty scope records nothing";
    }
    {
        UndoBase* group = nullptr;
        UndoBase* last = p.recordStateUndo(group, PanelUndoScope{.spacerPads = 1});
        ASSERT_NE(group, nullptr);
        // The return value is the last record made. With a single record that is the group itself,
        // which then has no children.
        EXPECT_EQ(last, group);
        EXPECT_TRUE(group->children.empty()) << "only the spacer-pad record";
        p.steps.spacerPadsDirty = 0;
        stack.undo();
        EXPECT_EQ(p.steps.spacerPadsDirty, 1);
    }
    {
        // Opening bars alone on a panel without them: nothing to put back, nothing recorded.
        ASSERT_EQ(p.cxBars, nullptr);
        UndoBase* group = nullptr;
        p.recordStateUndo(group, PanelUndoScope{.openingBars = 1});
        EXPECT_EQ(group, nullptr);
        EXPECT_EQ(p.cxBars, nullptr);
        // With the finishing pass (the stiffener edit's scope) both groups are made so that undo
        // can restore into them.
        p.recordStateUndo(group, PanelUndoScope{.openingBars = 1, .finishPass = 1});
        EXPECT_NE(p.cxBars, nullptr);
        EXPECT_NE(p.czBars, nullptr);
    }
    {
        // Column bars and lifting bars without their groups: the rebuild flags come back.
        UndoBase* group = nullptr;
        p.recordStateUndo(group, PanelUndoScope{.liftingBars = 1, .ccBars = 1});
        EXPECT_EQ(p.ccBars, nullptr);
        EXPECT_EQ(p.liftingBars, nullptr);
        // All five flags are cleared after recording, so the values checked after undo are the
        // ones undo sets. The two groups stay null throughout: this scope does not create them.
        p.steps.columnBarsDirty = p.steps.edgeGeometryDirty = p.steps.liftingBarsDirty = 0;
        p.steps.barHeightsDirty = p.steps.userEdited = 0;
        stack.undo();
        EXPECT_EQ(p.steps.columnBarsDirty, 1);
        EXPECT_EQ(p.steps.edgeGeometryDirty, 1);
        EXPECT_EQ(p.steps.liftingBarsDirty, 1);
        EXPECT_EQ(p.steps.barHeightsDirty, 1);
        EXPECT_EQ(p.steps.userEdited, 1);
    }
}

TEST(PanelUndo, BarGroupUndoTakesItsScopeFromTheGroup)
{
    UndoStack stack;
    for (int32_t slabType : {0, 2}) {
        SCOPED_TRACE(slabType);
        PanelOnRegion f(slabType);
        subPlate& p = *f.panel;
        UndoBase* group = nullptr;
        // No scope is passed; it follows from which group pointer is given. For rzBars it has to
        // take in the lifting bars too, as the edit below adds to both groups and one undo must
        // remove both bars.
        p.recordBarGroupUndo(group, p.rzBars);
        const std::string before = stateOf(p);
        addBar(*p.rzBars, Vector3(2, 0, 0.05f), Vector3(2, 0, 1.15f));
        addBar(*p.liftingBars, Vector3(1, 0, 0.5f), Vector3(1, 0.1f, 0.5f));
        p.steps.spacerPadsDirty = 0;
        stack.undo();
        EXPECT_EQ(firstDifference(stateOf(p), before), "equal") << "the Z bars and the lifting bars";
        // Only slab type 2 gets its spacer pads marked for rebuilding; for type 0 the flag stays
        // as cleared above.
        EXPECT_EQ(p.steps.spacerPadsDirty, slabType == 2 ? 1 : 0);
    }
}

TEST(PanelUndo, OutlineUndoRebuildsTheHoleRectangles)
{
    UndoStack stack;
    // With every bar group: a missing group would be written with a fresh object id each time.
    PanelOnRegion f;
    subPlate& p = *f.panel;
    UndoBase* group = nullptr;
    p.recordStateUndo(group, kOpeningEditScope);
    const std::string before = stateOf(p);
    // A cut-back edge: the edge ending at vertex 2 now gives a hole rectangle.
    p.baseOutline.lines[0].vertices[2].edgeFlags = 0x100;
    p.rebuildHoleRectangles();
    const size_t holesAfter = p.holes.size();
    stack.undo();
    EXPECT_EQ(firstDifference(stateOf(p), before), "equal");
    // The holes follow from the outline, so redo has to replace the list. An entry pushed by hand
    // must not survive into the final count.
    p.holes.push_back(SingleLine());
    stack.redo();
    EXPECT_EQ(p.holes.size(), holesAfter) << "rebuilt from the outline";
}

TEST(PanelUndo, RecordsJoinAGroupTheCallerHolds)
{
    UndoStack stack;
    PanelOnRegion f;
    subPlate& p = *f.panel;
    // A group whose own action is empty. Because the pointer is not null, recordStateUndo adds its
    // records as children instead of starting a new group.
    UndoBase* group = FillValueUndo2::create([] {}, false);
    const size_t records = stack.activeRecords().size();
    UndoBase* last = p.recordStateUndo(group, PanelUndoScope{.xBottomBars = 1});
    EXPECT_EQ(stack.activeRecords().size(), records) << "the caller pushes its own group";
    ASSERT_FALSE(group->children.empty());
    EXPECT_EQ(last, group->children.back());
    const std::string before = stateOf(p);
    addBar(*p.rxBars, Vector3(0.05f, 0, 1.1f), Vector3(2.95f, 0, 1.1f));
    const std::string after = stateOf(p);
    // The stack does not know this group, so the test drives it directly: true undoes, false
    // redoes.
    group->apply(true);
    EXPECT_EQ(firstDifference(stateOf(p), before), "equal");
    group->apply(false);
    EXPECT_EQ(firstDifference(stateOf(p), after), "equal");
    // The group was never handed to the stack, so it is freed here, after its last use; last must
    // not be read beyond this point.
    delete group;
}
