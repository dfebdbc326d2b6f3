// The main window's selection: committing box candidates by the modifier keys with the count
// message, click selection, the selection's undo records, locking of members and isolation.
#include "MainWindowFixture.h"

#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"
#include "dialogs/GUI_SubWallSettingManager.h"
#include "ui/SelectionUndo.h"

namespace zel::mainwindowtest {
namespace {

using MainWindowSelection = MainWindowFixture;

// Alt removes, Ctrl toggles, no modifier adds; the message's numbers satisfy
// d = previous size + boxed size - new size.
TEST_F(MainWindowSelection, CandidatesCombineByModifierWithCountMessage)
{
    struct Case {
        const char* name;
        bool alt, ctrl;
        std::vector<int> expected;  // indices of the members selected afterwards
        const char* message;
    };
    // Before: members 0, 1, 2 selected; the box holds 1, 2, 3.
    const Case cases[] = {
        {"add", false, false, {0, 1, 2, 3},
         "选择了 3 个物体（ 2 个重复），总计 4 个  （Shift + 鼠标左键可循环挑选重合物体）"},
        {"alt removes", true, false, {0}, "选择了 3 个物体（ 5 个重复），总计 1 个  （Shift + 鼠标左键可循环挑选重合物体）"},
        {"ctrl toggles", false, true, {0, 3},
         "选择了 3 个物体（ 4 个重复），总计 2 个  （Shift + 鼠标左键可循环挑选重合物体）"},
        {"alt before ctrl", true, true, {0}, "选择了 3 个物体（ 5 个重复），总计 1 个  （Shift + 鼠标左键可循环挑选重合物体）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Member>> m;
        for (int i = 0; i < 4; ++i)
            m.push_back(addMember());
        main->setSelection(setOf({m[0], m[1], m[2]}), nullptr, false, false);
        main->altHeld = c.alt;
        main->ctrlHeld = c.ctrl;
        main->selectCandidates(setOf({m[1], m[2], m[3]}), false, nullptr, true, true);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(console.entries().back().level, 3);
        EXPECT_EQ(console.entries().back().colour, "FF000000");
        ASSERT_EQ(main->selection.objects.size(), c.expected.size());
        for (int i : c.expected)
            EXPECT_TRUE(holds(main->selection, m[size_t(i)].get())) << i;
        // Exactly the selected members carry the selection highlight.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((m[size_t(i)]->stateFlags & BaseObject::kHighlighted) != 0,
                      holds(main->selection, m[size_t(i)].get()))
                << i;
        main->altHeld = main->ctrlHeld = false;
        main->clearSelection(nullptr, false, false);
    }
}

TEST_F(MainWindowSelection, EmptyCandidatesChangeNothingAndPrintNothing)
{
    auto a = addMember();
    main->setSelection(setOf({a}), nullptr, false, false);
    const size_t before = console.entries().size();
    main->selectCandidates(SelectionSet(), false, nullptr, true, true);
    EXPECT_EQ(console.entries().size(), before);
    EXPECT_TRUE(holds(main->selection, a.get()));
    EXPECT_TRUE(undo.activeRecords().empty());
}

TEST_F(MainWindowSelection, StartEmptyReplacesTheSelection)
{
    auto a = addMember(), b = addMember();
    main->setSelection(setOf({a}), nullptr, false, false);
    main->selectCandidates(setOf({b}), true, nullptr, false, false);
    EXPECT_FALSE(holds(main->selection, a.get()));
    EXPECT_TRUE(holds(main->selection, b.get()));
    EXPECT_EQ(lastMessage(), "选择了 1 个物体（ 0 个重复），总计 1 个  （Shift + 鼠标左键可循环挑选重合物体）");
    EXPECT_EQ(a->stateFlags & BaseObject::kHighlighted, 0u);
}

TEST_F(MainWindowSelection, ClickSelectionFollowsTheModifiers)
{
    auto a = addMember(), b = addMember();
    main->selectObjects({a}, false, nullptr, false, false);
    main->selectObjects({a, b}, false, nullptr, false, false);
    EXPECT_TRUE(holds(main->selection, a.get()) && holds(main->selection, b.get())) << "plain click adds";
    main->ctrlHeld = true;
    main->selectObjects({a}, false, nullptr, false, false);
    EXPECT_FALSE(holds(main->selection, a.get())) << "Ctrl takes a selected object out";
    main->selectObjects({a}, false, nullptr, false, false);
    EXPECT_TRUE(holds(main->selection, a.get())) << "and puts it back";
    main->ctrlHeld = false;
    main->altHeld = true;
    main->selectObjects({a, b}, false, nullptr, false, false);
    EXPECT_TRUE(main->selection.objects.empty()) << "Alt removes";
}

TEST_F(MainWindowSelection, UndoAndRedoRestoreTheSelection)
{
    auto a = addMember(), b = addMember(), c = addMember();
    main->setSelection(setOf({a, b}), nullptr, false, true);
    main->setSelection(setOf({b, c}), nullptr, false, true);
    ASSERT_EQ(undo.activeRecords().size(), 2u);
    undo.undo();
    EXPECT_TRUE(holds(main->selection, a.get()) && holds(main->selection, b.get()));
    EXPECT_FALSE(holds(main->selection, c.get()));
    EXPECT_NE(a->stateFlags & BaseObject::kHighlighted, 0u);
    EXPECT_EQ(c->stateFlags & BaseObject::kHighlighted, 0u);
    undo.undo();
    EXPECT_TRUE(main->selection.objects.empty());
    undo.redo();
    undo.redo();
    EXPECT_EQ(main->selection.objects.size(), 2u);
    EXPECT_TRUE(holds(main->selection, b.get()) && holds(main->selection, c.get()));
    EXPECT_EQ(undo.activeRecords().size(), 2u) << "restoring records nothing";
}

TEST_F(MainWindowSelection, UndoRecordKeepsOnlyTheDifference)
{
    std::vector<std::shared_ptr<Member>> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(addMember());
    SelectionSet before = setOf(many);
    SelectionSet after = before;
    after.objects.pop_back();
    after.objects.push_back(addMember());
    after.normalise();
    SelectionUndo record(before, after, {}, {});
    EXPECT_EQ(record.removedPart().objects.size(), 1u);
    EXPECT_EQ(record.addedPart().objects.size(), 1u);
}

TEST_F(MainWindowSelection, SameSelectionAgainRecordsNothing)
{
    auto a = addMember();
    main->setSelection(setOf({a}), nullptr, false, true);
    main->setSelection(setOf({a}), nullptr, true, true);
    EXPECT_EQ(undo.activeRecords().size(), 1u);
}

TEST_F(MainWindowSelection, RecordsJoinTheCallersUndoGroup)
{
    auto a = addMember(), b = addMember();
    UndoBase* group = nullptr;
    main->setSelection(setOf({a}), &group, false, true);
    main->setSelection(setOf({a, b}), &group, false, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(undo.activeRecords().size(), 1u);
    EXPECT_EQ(group->children.size(), 1u);
    undo.undo();
    EXPECT_TRUE(main->selection.objects.empty()) << "one step takes back both changes";
}

TEST_F(MainWindowSelection, UndoRecordingOffRecordsNothing)
{
    auto a = addMember();
    main->undoRecording = false;
    main->setSelection(setOf({a}), nullptr, false, true);
    EXPECT_TRUE(undo.activeRecords().empty());
    EXPECT_TRUE(holds(main->selection, a.get()));
}

// Locking a wall part locks its whole prefabricated wall and clears the selection; undo
// unlocks it.
TEST_F(MainWindowSelection, LockingClimbsToTheMemberAndUndoes)
{
    auto wall = addMember(0x8000);
    auto part = makeObject<Member>(0x1000);
    wall->addChild(part);
    auto inner = makeObject<Member>(0x1);
    part->addChild(inner);
    auto loose = addMember(0x1);  // no member above it: left alone
    part->stateFlags &= ~BaseObject::kMarked;  // selectable on its own
    SelectionSet s;
    s.objects = {part, loose};
    main->setSelection(s, nullptr, false, false);
    main->lockSelectedMembers();
    EXPECT_NE(wall->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_NE(part->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_NE(inner->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_EQ(loose->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection));
    ASSERT_EQ(undo.activeRecords().size(), 1u) << "one lock record, no selection record";
    undo.undo();
    EXPECT_EQ(wall->stateFlags & BaseObject::kLocked, 0u);
    EXPECT_EQ(inner->stateFlags & BaseObject::kLocked, 0u);
}

TEST_F(MainWindowSelection, LockedMembersAreNeverHovered)
{
    auto wall = addMember(0x4000);
    wall->setFlag10000Recursive(true, true);
    setHits({wall});
    EXPECT_TRUE(main->makeHoverRecord(0));
    EXPECT_EQ(main->selection.hoveredObject, nullptr);
    wall->setFlag10000Recursive(false, true);
    main->makeHoverRecord(0);
    EXPECT_EQ(main->selection.hoveredObject, wall);
    EXPECT_NE(wall->stateFlags & 0x200u, 0u) << "hover mark";
    main->clearHover();
    EXPECT_EQ(wall->stateFlags & 0x200u, 0u);
}

TEST_F(MainWindowSelection, HoverMarksFollowTheSwitchButTargetsAreKnown)
{
    auto wall = addMember(0x4000);
    objects.viewFlags &= ~uint64_t(0x2);
    setHits({wall});
    main->makeHoverRecord(0);
    EXPECT_EQ(main->selection.hoveredObject, wall) << "a click still selects it";
    EXPECT_EQ(wall->stateFlags & 0x200u, 0u) << "no mark drawn";
}

TEST_F(MainWindowSelection, IsolationGhostsTheRestAndPopsBack)
{
    auto a = addMember(0x8000, 2), b = addMember(0x8000, 2);
    main->setSelection(setOf({a}), nullptr, false, false);
    main->isolateSelection(nullptr, true);
    ASSERT_EQ(main->isolationStack.size(), 1u);
    EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection)) << "isolation clears the selection";
    EXPECT_TRUE(b->isGhosted());
    EXPECT_FALSE(a->isGhosted());
    EXPECT_FALSE(a->isMarked()) << "its parts become selectable one by one";
    for (const auto& part : a->getChildren())
        EXPECT_FALSE(part->isMarked());

    // Isolating again needs a selected object with children that is selectable as a whole.
    main->setSelection(setOf({b}), nullptr, false, false);
    main->isolateSelection(nullptr, true);
    EXPECT_EQ(main->isolationStack.size(), 2u);

    main->clearSelection(nullptr, false, false);
    main->popIsolation(nullptr, true);
    EXPECT_EQ(main->isolationStack.size(), 1u);
    main->popIsolation(nullptr, true);
    EXPECT_TRUE(main->isolationStack.empty());
    EXPECT_FALSE(a->isGhosted());
    EXPECT_FALSE(b->isGhosted());
    EXPECT_TRUE(a->isMarked());

    // Undo walks back to the isolated state.
    undo.undo();
    EXPECT_EQ(main->isolationStack.size(), 1u);
}

TEST_F(MainWindowSelection, IsolationLockAndChildlessSelection)
{
    auto leaf = addMember(0x8000, 0);
    main->setSelection(setOf({leaf}), nullptr, false, false);
    main->isolateSelection(nullptr, true);
    EXPECT_TRUE(main->isolationStack.empty()) << "nothing to edit inside";
    auto a = addMember(0x8000, 1);
    main->setSelection(setOf({a}), nullptr, false, false);
    main->isolationLocked = true;
    main->isolateSelection(nullptr, true);
    EXPECT_TRUE(main->isolationStack.empty());
    main->isolationLocked = false;
    main->isolateSelection(nullptr, true);
    EXPECT_EQ(main->isolationStack.size(), 1u);
    main->endIsolation();
    EXPECT_TRUE(main->isolationStack.empty());
    EXPECT_TRUE(a->isMarked());
    EXPECT_FALSE(a->isGhosted());
}

// A bar group has no child objects, its bars are records it draws: one holding bars opens like a
// member with children, and bars picked one by one open their panel inside an opened slab region,
// then their own group inside the opened panel.
TEST_F(MainWindowSelection, BarGroupsOfAPanelOpenOnTheirOwn)
{
    auto member = addMember(0x80000, 0);
    auto panel = makeObject<Member>(subPlate::kTypeFlag);
    member->addChild(panel);
    auto bars = makeObject<RebarBatch>();
    auto others = makeObject<RebarBatch>();
    auto empty = makeObject<RebarBatch>();
    panel->addChild(bars);
    panel->addChild(others);
    panel->addChild(empty);
    const auto bar = bars->addRebar(1);
    others->addRebar(1);

    main->setSelection(setOf({member}), nullptr, false, false);
    main->isolateSelection(nullptr, true);
    ASSERT_EQ(main->isolationStack.size(), 1u);

    // A bar picked inside the opened region opens its panel; picked again inside the opened
    // panel, its group alone.
    SelectionSet picked;
    picked.rebarParts[bar] = {0};
    main->setSelection(picked, nullptr, false, false);
    main->isolateSelection(nullptr, true);
    ASSERT_EQ(main->isolationStack.size(), 2u);
    ASSERT_EQ(main->isolationStack.back().size(), 1u);
    EXPECT_EQ(main->isolationStack.back().front(), panel);
    main->setSelection(picked, nullptr, false, false);
    main->isolateSelection(nullptr, true);
    ASSERT_EQ(main->isolationStack.size(), 3u);
    ASSERT_EQ(main->isolationStack.back().size(), 1u);
    EXPECT_EQ(main->isolationStack.back().front(), bars);
    EXPECT_TRUE(others->isGhosted());
    EXPECT_FALSE(bars->isGhosted());
    EXPECT_FALSE(bars->isMarked()) << "its bars are selectable one by one";

    // A bar of the opened group opens nothing more.
    main->setSelection(picked, nullptr, false, false);
    main->isolateSelection(nullptr, true);
    EXPECT_EQ(main->isolationStack.size(), 3u);

    // Selected as a whole, a group holding bars opens; an empty one does not.
    main->endIsolation();
    for (const auto& [group, opens] : {std::pair{empty, false}, std::pair{others, true}}) {
        SelectionSet whole;
        whole.objects.push_back(group);
        main->setSelection(whole, nullptr, false, false);
        main->isolateSelection(nullptr, true);
        EXPECT_EQ(main->isolationStack.size(), opens ? 1u : 0u);
        main->endIsolation();
    }

    // Undo takes the opened group back.
    main->setSelection(setOf({member}), nullptr, false, false);
    main->isolateSelection(nullptr, true);
    main->setSelection(picked, nullptr, false, false);
    main->isolateSelection(nullptr, true);
    main->setSelection(picked, nullptr, false, false);
    main->isolateSelection(nullptr, true);
    ASSERT_EQ(main->isolationStack.size(), 3u);
    undo.undo();
    EXPECT_EQ(main->isolationStack.size(), 2u);
}

// Escape with an empty selection, no command and mode 0 steps out of one isolation level; with
// none left it changes nothing.
TEST_F(MainWindowSelection, EscapeLeavesOneIsolationLevelAtATime)
{
    auto a = addMember(0x8000, 1), b = addMember(0x8000, 1);
    main->setSelection(setOf({a}), nullptr, false, false);
    main->isolateSelection(nullptr, false);
    main->setSelection(setOf({b}), nullptr, false, false);
    main->isolateSelection(nullptr, false);
    main->clearSelection(nullptr, false, false);
    ASSERT_EQ(main->isolationStack.size(), 2u);
    release(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(main->isolationStack.size(), 1u);
    release(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(main->isolationStack.empty());
    main->mode = 0;
    release(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(main->isolationStack.empty());
    EXPECT_EQ(main->mode, 0u);
}

TEST_F(MainWindowSelection, EscapeWithTheWallPartManagerShownLeavesTheMode)
{
    auto a = addMember(0x8000, 1);
    main->setSelection(setOf({a}), nullptr, false, false);
    main->isolateSelection(nullptr, false);
    main->setVisible(true);
    GUI_Base& manager = *main->subWallSettingManager;
    main->rootWindow()->addChild(manager.rootWindow());
    manager.rootWindow()->show();
    manager.visible = true;
    ASSERT_TRUE(manager.isVisible());
    main->mode = 0x80000;
    release(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(main->mode, 0u);
    EXPECT_EQ(main->isolationStack.size(), 1u) << "no isolation step";
}

TEST_F(MainWindowSelection, ViewSelectionServiceEndsIsolationAndClears)
{
    auto a = addMember(0x8000, 1);
    main->setSelection(setOf({a}), nullptr, false, false);
    main->isolateSelection(nullptr, false);
    auto b = a->getChildren().front();
    main->setSelection([&] {
        SelectionSet s;
        s.objects.push_back(b);
        return s;
    }(),
                       nullptr, false, false);
    ObjectManagerServices().clearViewSelection();
    EXPECT_TRUE(main->isolationStack.empty());
    EXPECT_TRUE(GUI_Main::isSelectionEmpty(main->selection));
    EXPECT_EQ(b->stateFlags & BaseObject::kHighlighted, 0u);
}

}  // namespace
}  // namespace zel::mainwindowtest
