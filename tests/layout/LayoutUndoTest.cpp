// Undo records of layout sets (codes 1000-1014 and the draw areas), of the contents layout
// (codes 0-16) and of the manager's lists (codes 0-7).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/ArchiveWriter.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/LayoutSet_SubStair.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/SheetElementLists.h"
#include "model/UndoBase.h"
#include "model/UndoStack.h"

using namespace zel;

namespace {

const LayoutRect kUndoSheet(0.0f, 0.42f, 0.594f, 0.0f);

// Any kind outside 0 to 3 becomes a stair set, which is how the loops below reach kind 4. The sets
// come as shared pointers because recording needs an owned set; SetsWithoutAnOwnerRaise shows what
// happens to one on the stack.
std::shared_ptr<LayoutSet_Base> undoKind(int kind)
{
    switch (kind) {
    case 0:
        return std::make_shared<LayoutSet_SubPlate>("p", kUndoSheet, 1.0f);
    case 1:
        return std::make_shared<LayoutSet_Beam>("b", kUndoSheet, 1.0f);
    case 2:
        return std::make_shared<LayoutSet_Column>("c", kUndoSheet, 1.0f);
    case 3:
        return std::make_shared<LayoutSet_WallOutFrame>("w", LayoutRect(0, 0.42f, 1.188f, 0), 1.0f);
    default:
        return std::make_shared<LayoutSet_SubStair>("s", kUndoSheet, 1.0f);
    }
}

// The stored state of a set (record plus margins).
std::string stateOf(const LayoutSet_Base& set)
{
    return set.snapshot();
}

// gtest builds a new fixture for each test, so no records pass from one test to the next. Within a
// test they do pile up, hence the stack.reset() calls in the loops. The manager is declared after
// the stack and so is destroyed before it.
class LayoutUndo : public ::testing::Test {
protected:
    UndoStack stack;
    LayoutManager manager;
};

// The record is taken before the change, so it can't know the changed state at that time. For redo
// to reach it, that state has to be picked up later, at the latest when undo replaces it.
TEST_F(LayoutUndo, EveryBaseCodeUndoesAndRedoesItsChange)
{
    struct Case {
        int code;
        std::function<void(LayoutSet_Base&)> change;
    };
    // A change may touch only what its code records. Anything further would survive the undo and
    // show up in the comparison with the state before.
    const Case cases[] = {
        {1000, [](LayoutSet_Base& s) { s.sheetRect.right = 9.0f; }},
        {1001, [](LayoutSet_Base& s) { s.setScale(4.0f); }},
        {1002, [](LayoutSet_Base& s) { s.tableTextFactor = 4.0f; }},
        {1003, [](LayoutSet_Base& s) { s.optionFlag = false; }},
        {1004, [](LayoutSet_Base& s) { s.extraTexts.push_back({"added", LayoutRect(0, 1, 1, 0), 0.1f}); }},
        {1005, [](LayoutSet_Base& s) { s.titleArea.text = "title"; }},
        {1006, [](LayoutSet_Base& s) { s.titleArea.rect.left = 0.1f; }},
        {1007, [](LayoutSet_Base& s) { s.scaleArea.text = "1:9"; }},
        {1008, [](LayoutSet_Base& s) { s.scaleArea.height = 0.9f; }},
        {1009, [](LayoutSet_Base& s) { s.numberArea.text = "X-"; }},
        {1010, [](LayoutSet_Base& s) { s.numberArea.rect.top = 0.3f; }},
        {1011, [](LayoutSet_Base& s) { s.mouldNumberArea.text = "M7"; }},
        {1012,
         [](LayoutSet_Base& s) {
             // arrangeForOrientation() takes no argument, so the flag has to be set before the
             // call.
             s.vertical = true;
             s.arrangeForOrientation();
         }},
        {1013, [](LayoutSet_Base& s) { s.axonometricScale = 0.8f; }},
        {1014, [](LayoutSet_Base& s) { s.embedViewScale = 0.9f; }},
    };
    for (int kind = 0; kind < 5; ++kind) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " code " << c.code);
            stack.reset();
            const auto set = undoKind(kind);
            // One text is present from the start, so undoing code 1004 has to go from two texts
            // back to one, not to an empty list.
            set->extraTexts.push_back({"kept", LayoutRect(0, 0.1f, 0.1f, 0), 0.003f});
            const std::string before = stateOf(*set);
            // A null group asks for a new one, and recordUndo hands it back through the reference.
            // If it is still null, nothing was recorded.
            UndoBase* group = nullptr;
            set->recordUndo(group, c.code);
            ASSERT_NE(group, nullptr);
            c.change(*set);
            const std::string after = stateOf(*set);
            // Guards the test itself: a change that the snapshot doesn't show would make the undo
            // check below pass without any undo.
            EXPECT_NE(after, before);
            stack.undo();
            EXPECT_EQ(stateOf(*set), before);
            EXPECT_EQ(set->extraTexts.size(), 1u);
            stack.redo();
            EXPECT_EQ(stateOf(*set), after);
        }
    }
}

// Below 1000 the code is the index of the draw area itself, so the valid codes depend on how many
// areas the kind has.
TEST_F(LayoutUndo, EveryDrawAreaOfEveryKind)
{
    for (int kind = 0; kind < 5; ++kind) {
        const auto set = undoKind(kind);
        const int count = static_cast<int>(set->drawAreas.size());
        for (int index = 0; index < count; ++index) {
            stack.reset();
            // A copy, not a reference, since setDrawArea() below replaces the area it was read
            // from.
            const DrawAreaSet before = set->getDrawArea(index);
            UndoBase* group = nullptr;
            set->recordUndo(group, index);
            ASSERT_NE(group, nullptr) << kind << " " << index;
            DrawAreaSet moved = before;
            moved.rect.left += 0.01f;
            moved.orientation = 3;
            set->setDrawArea(moved, index);
            stack.undo();
            EXPECT_EQ(set->getDrawArea(index), before) << kind << " " << index;
            stack.redo();
            EXPECT_EQ(set->getDrawArea(index), moved) << kind << " " << index;
        }
        // Outside the kind's areas, and codes between the areas and 1000, nothing is recorded.
        for (int code : {-1, count, 999, 1015}) {
            UndoBase* group = nullptr;
            set->recordUndo(group, code);
            EXPECT_EQ(group, nullptr) << kind << " " << code;
            UndoBase* areaGroup = nullptr;
            set->recordAreaUndo(areaGroup, code);
            EXPECT_EQ(areaGroup, nullptr);
        }
    }
}

TEST_F(LayoutUndo, GroupedRecordsUndoInOneStep)
{
    const auto set = undoKind(4);
    const auto before = set->drawAreas;
    UndoBase* group = nullptr;
    set->recordAreaUndo(group, 0);
    // The first record is itself the group and later ones become its children. Two records, for
    // areas 0 and 5, therefore give one child and one entry on the stack, and a single undo()
    // takes back both.
    UndoBase* first = group;
    set->recordAreaUndo(group, 5);
    EXPECT_EQ(group, first);
    EXPECT_EQ(first->children.size(), 1u);
    // Codes outside the areas add nothing to a given group.
    set->recordAreaUndo(group, -1);
    set->recordAreaUndo(group, 14);
    EXPECT_EQ(first->children.size(), 1u);
    EXPECT_EQ(stack.activeRecords().size(), 1u);

    set->drawAreas[0].rect.left = 0.5f;
    set->drawAreas[5].rect.top = 0.5f;
    stack.undo();
    EXPECT_EQ(set->drawAreas, before);
}

TEST_F(LayoutUndo, RecordUndoCodesSortsAndDropsRepeats)
{
    const auto set = undoKind(1);
    UndoBase* group = nullptr;
    // Sorted, the codes are 1001, 1006, 1006; without the repeat, 1001 and 1006 are left. The
    // lowest becomes the group whatever the order in the call.
    set->recordUndoCodes(group, {1006, 1001, 1006});
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), 1u);  // 1001 is the group, 1006 its one child
    set->setScale(2.0f);
    // The text has a code of its own, 1005, which isn't recorded here. The records for 1001 and
    // 1006 must between them restore more than the scale and the title's rectangle.
    set->titleArea.text = "changed";
    stack.undo();
    EXPECT_EQ(set->scale, 1.0f);
    EXPECT_TRUE(set->titleArea.text.empty());
}

// Lengths are compared with a tolerance because scaling by 25 and back can round in float. The
// factor 4 used for code 1001 above is a power of two and loses nothing, so exact comparison works
// there.
TEST_F(LayoutUndo, ScaleUndoRescalesEverything)
{
    const auto set = undoKind(0);
    const auto before = set->drawAreas;
    const TextAreaSet title = set->titleArea;
    UndoBase* group = nullptr;
    set->recordUndo(group, 1001);
    set->setScale(25.0f);
    stack.undo();
    EXPECT_EQ(set->scale, 1.0f);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(set->drawAreas[i].rect.right, before[i].rect.right, 1e-5f);
        EXPECT_NEAR(set->drawAreas[i].margins.left, before[i].margins.left, 1e-5f);
    }
    EXPECT_NEAR(set->titleArea.height, title.height, 1e-7f);
}

TEST_F(LayoutUndo, SnapshotOfVerticalKeepsTextsAndMarginsAtAnyScale)
{
    // At scale 1, an undo that applied the scale once too often or left it out would go unnoticed;
    // scale 5 exposes it.
    for (float scale : {1.0f, 5.0f}) {
        stack.reset();
        auto set = std::make_shared<LayoutSet_SubPlate>("p", kUndoSheet, scale);
        set->extraTexts.push_back({"one", LayoutRect(0, 0.1f, 0.1f, 0), 0.003f});
        // With two texts, a restore that appended instead of replacing would end with four, and
        // one that changed their order would fail as well.
        set->extraTexts.push_back({"two", LayoutRect(0, 0.2f, 0.2f, 0), 0.003f});
        const auto areas = set->drawAreas;
        const auto texts = set->extraTexts;
        UndoBase* group = nullptr;
        // Arranging can alter the areas as well as the flag, so putting back the flag alone would
        // not be enough.
        set->recordUndo(group, 1012);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->children.size(), 1u);  // the snapshot follows the flag
        set->vertical = true;
        set->arrangeForOrientation();
        stack.undo();
        EXPECT_FALSE(set->vertical);
        EXPECT_EQ(set->extraTexts, texts);
        EXPECT_EQ(set->drawAreas, areas) << scale;
    }
}

TEST_F(LayoutUndo, SnapshotRestoreLeavesTheSwitchesAlone)
{
    const auto set = undoKind(1);
    const std::string bytes = set->snapshot();
    // The switches are shared by the whole program, not held by the set. This one changes after
    // the snapshot is taken, so a restore that wrote switches back would undo the 0.
    beamSheetOptions[3] = 0;
    set->restoreSnapshot(bytes);
    EXPECT_EQ(beamSheetOptions[3], 0);
    // Later tests in the same process see this switch too. The check above is an EXPECT, which
    // carries on after a failure, so this line still runs.
    beamSheetOptions[3] = 1;
}

TEST_F(LayoutUndo, SetsWithoutAnOwnerRaise)
{
    // Recording asks the set for a shared pointer to itself. A set on the stack has no owner, and
    // the standard library then throws bad_weak_ptr.
    LayoutSet_Beam plain("b", kUndoSheet, 1.0f);
    UndoBase* group = nullptr;
    EXPECT_THROW(plain.recordAreaUndo(group, 0), std::bad_weak_ptr);
}

TEST_F(LayoutUndo, ContentsCodes)
{
    struct Case {
        int code;
        std::function<void(LayoutSet_Contents&)> change;
    };
    // Runs of codes map to array slots: 3 to 6 are columnAnchors[code - 3], 8 to 12
    // handleRects[code - 8] and 13 to 16 columnSwitches[code - 13]. Code 12, for example, is
    // handleRects[4].
    const Case cases[] = {
        {0, [](LayoutSet_Contents& c) { c.scale = 7.0f; }},
        {1, [](LayoutSet_Contents& c) { c.sheetRect.right = 2.0f; }},
        {2, [](LayoutSet_Contents& c) { c.tableRect.left = 2.0f; }},
        {3, [](LayoutSet_Contents& c) { c.columnAnchors[0].y = 2.0f; }},
        {4, [](LayoutSet_Contents& c) { c.columnAnchors[1].x = 2.0f; }},
        {5, [](LayoutSet_Contents& c) { c.columnAnchors[2].x = 2.0f; }},
        {6, [](LayoutSet_Contents& c) { c.columnAnchors[3].y = 2.0f; }},
        {8, [](LayoutSet_Contents& c) { c.handleRects[0].top = 2.0f; }},
        {9, [](LayoutSet_Contents& c) { c.handleRects[1].top = 2.0f; }},
        {10, [](LayoutSet_Contents& c) { c.handleRects[2].top = 2.0f; }},
        {11, [](LayoutSet_Contents& c) { c.handleRects[3].top = 2.0f; }},
        {12, [](LayoutSet_Contents& c) { c.handleRects[4].top = 2.0f; }},
        {13, [](LayoutSet_Contents& c) { c.columnSwitches[0] = true; }},
        {14, [](LayoutSet_Contents& c) { c.columnSwitches[1] = false; }},
        {15, [](LayoutSet_Contents& c) { c.columnSwitches[2] = false; }},
        {16, [](LayoutSet_Contents& c) { c.columnSwitches[3] = false; }},
    };
    // Returns a copy. The handles are compared separately from the saved bytes, so codes 8 to 12
    // are checked whether or not save() writes them.
    auto handlesOf = [](const LayoutSet_Contents& c) { return c.handleRects; };
    for (const Case& c : cases) {
        stack.reset();
        auto contents = std::make_shared<LayoutSet_Contents>();
        ArchiveWriter before;
        contents->save(before);
        const auto handles = handlesOf(*contents);
        UndoBase* group = nullptr;
        contents->recordUndo(group, c.code);
        ASSERT_NE(group, nullptr) << c.code;
        c.change(*contents);
        stack.undo();
        ArchiveWriter after;
        contents->save(after);
        EXPECT_EQ(after.bytes(), before.bytes()) << c.code;
        EXPECT_EQ(handlesOf(*contents), handles) << c.code;
    }
    auto contents = std::make_shared<LayoutSet_Contents>();
    // 7 is the gap between the anchors and the handles; -1 and 17 lie just outside the range.
    for (int code : {-1, 7, 17}) {
        UndoBase* group = nullptr;
        contents->recordUndo(group, code);
        EXPECT_EQ(group, nullptr) << code;
    }
}

TEST_F(LayoutUndo, ContentsScaleUndoRestoresOnlyTheNumber)
{
    auto contents = std::make_shared<LayoutSet_Contents>();
    UndoBase* group = nullptr;
    contents->recordUndo(group, 0);
    contents->setScale(25.0f);
    stack.undo();
    EXPECT_EQ(contents->scale, 1.0f);
    // 5.25 is 25 times 0.21: the sheet keeps its size at scale 25 while the scale reads 1 again.
    // Code 1001 of the other sets differs, as its undo brings the lengths back too.
    EXPECT_NEAR(contents->sheetRect.right, 5.25f, 1e-5f);
}

TEST_F(LayoutUndo, ManagerListCodes)
{
    const LayoutRect sheet = kUndoSheet;
    for (int kind = 0; kind < 5; ++kind) {
        stack.reset();
        manager.reset();
        manager.createSet("first", sheet, kind, 1.0f);
        // Kind 0 has code 2, and kinds 1 to 4 have codes 4 to 7. Code 3 is skipped because it
        // belongs to another record, used further down.
        const int code = kind == 0 ? 2 : kind + 3;
        UndoBase* group = nullptr;
        manager.recordListUndo(group, code);
        ASSERT_NE(group, nullptr) << kind;
        manager.createUniqueSet(sheet, kind, 1.0f);
        EXPECT_EQ(manager.setList(kind).size(), 2u);
        stack.undo();
        // Has to be an ASSERT, since the next line reads element 0 and an empty list would make
        // that undefined.
        ASSERT_EQ(manager.setList(kind).size(), 1u) << kind;
        EXPECT_EQ(manager.setList(kind)[0]->name, "first");
        // Undo took the second set out of the list, so it must have been kept somewhere for redo
        // to put it back.
        stack.redo();
        EXPECT_EQ(manager.setList(kind).size(), 2u);
    }

    stack.reset();
    UndoBase* group = nullptr;
    manager.recordListUndo(group, 0);
    // The group from code 0 is passed on, so one undo() brings back both the contents and the
    // first drawing number.
    manager.recordListUndo(group, 3);
    manager.contents = std::make_shared<LayoutSet_Contents>();
    manager.firstDrawingNumber = 40;
    stack.undo();
    EXPECT_EQ(manager.contents, nullptr);
    EXPECT_EQ(manager.firstDrawingNumber, 1);

    for (int code : {1, 8, -1}) {
        UndoBase* none = nullptr;
        manager.recordListUndo(none, code);
        EXPECT_EQ(none, nullptr) << code;
    }
}

}  // namespace
