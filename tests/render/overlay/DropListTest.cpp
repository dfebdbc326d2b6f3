// The drop list: option lines and their selection, clearing a choice, picking lines with a ray,
// and an element that opens the list under itself and takes a choice by key or by pick.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Math.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace {

using namespace zel;
using VORN::UTFString;

// Builds a key release, which is what the tests hand to keyPressed. Only the type and the scancode
// are set. The key symbol and the modifiers stay zero, so a handler can tell the key by its
// scancode alone.
SDL_KeyboardEvent dropListKeyEvent(SDL_Scancode scancode)
{
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYUP;
    event.keysym.scancode = scancode;
    return event;
}

// Fixture without a scene. Every test works on the one list the GUI manager owns, so whatever an
// opener does to the list is seen through the same `list` pointer.
class DropList : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui = std::make_unique<GUIManager>();
        gui->init(nullptr);
        ASSERT_NE(gui->getDefaultFont(), nullptr) << "the overlay font is missing";
        ASSERT_NE(gui->dropList, nullptr);
        list = gui->dropList.get();
        // The openers' events run through this maintainer, while the list's events run through the
        // GUI manager, so the two can be recorded apart.
        maintainer = std::make_shared<EventMaintainer>();
    }
    // Openers are locals of the test body and are gone by now. `list` dangles after this reset.
    void TearDown() override { gui.reset(); }

    // Records the events of a sponsor linked to the GUI manager (the list) or to our maintainer.
    void record(EventMaintainer& m, EventSponor* sponsor, std::vector<int>& into)
    {
        // Registers one handler for each event id from the first to the last, both included. The
        // id is captured by value because the loop changes it. The vector is captured by
        // reference, so it has to live as long as events can reach the handlers.
        for (int type = kEventEditStarted; type <= kEventTextDeleted; ++type)
            m.addHandler(sponsor, type, makeEvent(type, [&into, type]() { into.push_back(type); }));
    }
    void fill(TextListItem& l, std::vector<const char16_t*> texts)
    {
        // emplace_back appends, so the options of an earlier fill have to go first. Writing
        // `options` alone shows nothing: setOptions turns them into text and drops the old choice.
        l.options.clear();
        for (const char16_t* t : texts)
            l.options.emplace_back(t);
        l.setOptions();
    }
    // A world element at a place, editing, its events recorded.
    std::shared_ptr<TextElement> opener(const char16_t* text)
    {
        auto e = std::make_shared<TextElement>();
        // Space mode 1 places the element in the world, where the list can be compared with its
        // position directly.
        e->setSpaceMode(1);
        e->setSize(100.0f, 10.0f);
        e->setPosition(VORN::Vector3(1, 2, 3));
        e->setText(UTFString(text));
        e->setMaintainer(maintainer);
        record(*maintainer, e.get(), events);
        // The first argument starts or ends the edit, the second cancels it: (true, false) starts,
        // (false, false) ends and keeps, (false, true) ends and restores.
        e->setEditing(true, false);
        // Drops what the setup itself fired, so a test sees only the events that follow. All
        // openers of a test share this vector, so making a second one also forgets the events of
        // the first.
        events.clear();
        return e;
    }

    std::unique_ptr<GUIManager> gui;
    // Borrowed from `gui`, which owns the list.
    TextListItem* list = nullptr;
    std::shared_ptr<EventMaintainer> maintainer;
    std::vector<int> events;
};

TEST_F(DropList, StartsHiddenAndStyledAsAList)
{
    EXPECT_FALSE(list->visible);
    EXPECT_TRUE(list->showBackground);
    EXPECT_FALSE(list->framed);
    EXPECT_EQ(list->frameWidth, 0.0f);
    EXPECT_EQ(list->backgroundColour, VORN::ColourValue(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(list->textColour, VORN::ColourValue::Black);
    EXPECT_EQ(list->hAlign, 1);
    EXPECT_EQ(list->vAlign, 0);
    EXPECT_EQ(list->lineAlign, 1);
    // -1 stands for no highlighted option.
    EXPECT_EQ(list->selectedIndex, -1);
    EXPECT_EQ(list->requestedSize[0], 5.0f);
}

TEST_F(DropList, OptionsBecomeLinesAndSelectionsOfTheText)
{
    fill(*list, {u"A", u"BB", u"C"});
    EXPECT_TRUE(list->visible);
    // Options are joined by one line break each, with none after the last. The selection offsets
    // below count these breaks as characters.
    EXPECT_EQ(list->text.asWStr(), u"A\nBB\nC");
    EXPECT_EQ(list->selectedIndex, -1);
    EXPECT_FALSE(list->editing);

    struct Case {
        int index, expectIndex, expectStart, expectEnd;
    };
    // Offsets are half open over "A\nBB\nC": A is 0, the break 1, BB 2 to 3, the break 4 and C 5,
    // so option 1 gives 2 to 4. The cases run on the same list in this order. Index 7 follows
    // index 0, so being held to the last option is a real move.
    for (const Case& c : std::vector<Case>{
             {2, 2, 5, 6},    // 2 + 3 characters before "C"
             {1, 1, 2, 4},
             {0, 0, 0, 1},
             {7, 2, 5, 6},    // beyond the last: the last
         }) {
        SCOPED_TRACE(c.index);
        list->selectOption(c.index);
        EXPECT_EQ(list->selectedIndex, c.expectIndex);
        EXPECT_EQ(list->selStart, c.expectStart);
        EXPECT_EQ(list->selEnd, c.expectEnd);
    }
}

TEST_F(DropList, ClearingAChoiceSelectsNothingAndStartsNoEdit)
{
    std::vector<int> listEvents;
    record(*gui, list, listEvents);
    fill(*list, {u"A", u"BB", u"C"});
    list->selectOption(1);
    // Making the choice may fire events of its own. Only those of the clearing count below.
    listEvents.clear();

    // Any negative index clears the choice and is stored as -1, not as given.
    list->selectOption(-5);
    EXPECT_EQ(list->selectedIndex, -1);
    EXPECT_EQ(list->selStart, 0);
    EXPECT_EQ(list->selEnd, 0);
    EXPECT_FALSE(list->editing);
    EXPECT_TRUE(listEvents.empty());
    EXPECT_EQ(list->text.asWStr(), u"A\nBB\nC");

    // Clearing again changes nothing either.
    list->selectOption(-1);
    EXPECT_TRUE(listEvents.empty());

    // A choice kept after its edit ended: clearing it starts no edit either.
    list->selectOption(0);
    // Ends the edit without cancelling, which leaves the choice in place. The clearing then meets
    // a list that is not editing and must not open an edit just to empty the selection.
    list->setEditing(false, false);
    listEvents.clear();
    list->selectOption(-1);
    EXPECT_EQ(list->selStart, 0);
    EXPECT_EQ(list->selEnd, 0);
    EXPECT_FALSE(list->editing);
    EXPECT_TRUE(listEvents.empty());
}

TEST_F(DropList, SelectingTheSameOptionTwiceChangesNothing)
{
    std::vector<int> listEvents;
    record(*gui, list, listEvents);
    fill(*list, {u"A", u"BB", u"C"});
    listEvents.clear();
    list->selectOption(1);
    // The first selection may fire events, so its record is the yardstick: the second call must
    // add nothing to it.
    const auto after = listEvents;
    list->selectOption(1);
    EXPECT_EQ(listEvents, after);
    EXPECT_EQ(list->selStart, 2);
    EXPECT_EQ(list->selEnd, 4);
}

TEST_F(DropList, NoOptionsShowAnEmptyList)
{
    fill(*list, {u"A"});
    // Makes a choice first, so the empty fill has something to reset. Index 0 with the selection 0
    // to 1 would otherwise point into a text that no longer has any characters.
    list->selectOption(0);
    fill(*list, {});
    EXPECT_TRUE(list->visible);
    EXPECT_TRUE(list->text.empty());
    EXPECT_EQ(list->selectedIndex, -1);
    EXPECT_EQ(list->selStart, 0);
    EXPECT_EQ(list->selEnd, 0);
}

TEST_F(DropList, OptionUnderARay)
{
    TextListItem own(false);
    // Rays hit world elements only, so without this mode every lookup would return -1.
    own.setSpaceMode(1);
    fill(own, {u"A", u"BB", u"C"});
    // The line rectangles and the bounds used below are results of the layout. The list stays at
    // the origin unturned, so their coordinates are world coordinates too.
    own.updateLayout();
    ASSERT_EQ(own.lines.size(), 3u);
    const auto down = VORN::Vector3(0, 0, -1);
    for (int i = 0; i < 3; ++i) {
        const TextLine& line = own.lines[size_t(i)];
        // Aims at the middle of the line, away from the edges it shares with its neighbours, and
        // shoots from z = 4 straight down on the list's plane.
        const float x = (line.left + line.right) * 0.5f;
        const float y = (line.top + line.bottom) * 0.5f;
        EXPECT_EQ(own.optionAt(VORN::Ray(VORN::Vector3(x, y, 4), down)), i);
    }
    const TextLine& first = own.lines[0];
    // This x lies over the first line in both rays below. bounds[3] is the top edge, so the first
    // ray misses by height alone, and the second runs through the very point that gave option 0
    // while the list was shown.
    const float x = (first.left + first.right) * 0.5f;
    // Beside the list: no option.
    EXPECT_EQ(own.optionAt(VORN::Ray(VORN::Vector3(x, own.bounds[3] + 1.0f, 4), down)), -1);
    // Hidden: no option.
    own.setVisible(false);
    EXPECT_EQ(own.optionAt(VORN::Ray(VORN::Vector3(x, (first.top + first.bottom) * 0.5f, 4), down)), -1);
}

TEST_F(DropList, OpensUnderTheElement)
{
    auto e = opener(u"3F");
    // A size other than 1 makes the dependence visible: the list gets font size 0.4, four fifths
    // of 0.5, and margin 0.05, a tenth of it.
    e->setFontSize(0.5f);
    e->showOptionList({"3F", "3-5F", "非预制"});
    EXPECT_EQ(e->optionList, list);
    EXPECT_TRUE(list->visible);
    ASSERT_EQ(list->options.size(), 3u);
    EXPECT_EQ(list->options[2].asWStr(), u"非预制");
    EXPECT_EQ(list->text.asWStr(), u"3F\n3-5F\n非预制");
    EXPECT_EQ(list->selectedIndex, -1);
    EXPECT_FLOAT_EQ(list->fontSize, 0.4f);
    EXPECT_FLOAT_EQ(list->contentMargin, 0.05f);
    EXPECT_EQ(list->spaceMode, 1);
    // The list follows its opener's horizontal alignment rather than insisting on the value it
    // started with.
    EXPECT_EQ(list->hAlign, e->hAlign);
    // Below the element's content, frame and margin, by a tenth of the font size more.
    const double d = double(e->bounds[3] - e->bounds[1]) + e->contentMargin + e->frameWidth + 0.1 * 0.5;
    EXPECT_NEAR(list->position.x, 1.0, 1e-5);
    // The opener stands at y = 2 and the list hangs d below it. The extra 0.0001 is ten times the
    // tolerance, so it is part of what is checked.
    EXPECT_NEAR(list->position.y, 2.0 - d + 0.0001, 1e-5);
    EXPECT_NEAR(list->position.z, 3.0, 1e-5);
}

TEST_F(DropList, ReturnTakesTheHighlightedOption)
{
    auto e = opener(u"3F");
    e->showOptionList({"3F", "3-5F", "非预制"});
    // Keys go to the opener, which moves the highlight in the list. From -1 the first Down gives 0
    // and the second 1.
    ASSERT_TRUE(e->keyPressed(dropListKeyEvent(SDL_SCANCODE_DOWN)));
    ASSERT_TRUE(e->keyPressed(dropListKeyEvent(SDL_SCANCODE_DOWN)));
    EXPECT_EQ(list->selectedIndex, 1);
    // Down stops at the last option, Up at the first.
    for (int i = 0; i < 4; ++i)
        e->keyPressed(dropListKeyEvent(SDL_SCANCODE_DOWN));
    EXPECT_EQ(list->selectedIndex, 2);
    for (int i = 0; i < 4; ++i)
        e->keyPressed(dropListKeyEvent(SDL_SCANCODE_UP));
    EXPECT_EQ(list->selectedIndex, 0);
    // Moves from option 0 to option 1, "3-5F", which Return takes below.
    e->keyPressed(dropListKeyEvent(SDL_SCANCODE_DOWN));
    EXPECT_EQ(e->text.asWStr(), u"3F");  // unchanged until the choice is taken

    ASSERT_TRUE(e->keyPressed(dropListKeyEvent(SDL_SCANCODE_RETURN)));
    EXPECT_EQ(e->text.asWStr(), u"3-5F");
    // Exactly one event: replacing the text reports nothing besides the commit.
    EXPECT_EQ(events, std::vector<int>{kEventEditCommitted});
    EXPECT_FALSE(e->editing);
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(e->optionList, nullptr);
}

TEST_F(DropList, ReturnWithoutAHighlightCommitsTheTextAsItIs)
{
    auto e = opener(u"3F");
    e->showOptionList({"3F", "3-5F"});
    // The keypad's Enter works like Return.
    ASSERT_TRUE(e->keyPressed(dropListKeyEvent(SDL_SCANCODE_KP_ENTER)));
    EXPECT_EQ(e->text.asWStr(), u"3F");
    // The text is the one the edit began with, so ending the edit reports no commit.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(e->editing);
    EXPECT_FALSE(list->visible);
}

TEST_F(DropList, EscapeClosesTheListAndRestoresTheText)
{
    auto e = opener(u"3F");
    // Puts the caret behind both characters, so the insertion gives "3Fx" and there is a change
    // for Escape to undo.
    e->setSelection(2, 2);
    e->insertText(UTFString(u"x"));
    e->showOptionList({"3F", "3-5F"});
    e->keyPressed(dropListKeyEvent(SDL_SCANCODE_DOWN));
    // The insertion may have fired events. From here on the record must stay empty, as a cancelled
    // edit commits nothing.
    events.clear();
    ASSERT_TRUE(e->keyPressed(dropListKeyEvent(SDL_SCANCODE_ESCAPE)));
    EXPECT_EQ(e->text.asWStr(), u"3F");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(list->visible);
    EXPECT_EQ(e->optionList, nullptr);
}

TEST_F(DropList, PickedOptionIsTakenAndCommitted)
{
    auto e = opener(u"3F");
    e->showOptionList({"3F", "3-5F", "非预制"});
    // The choice has to be made before the event is fired: the opener takes the option that is
    // highlighted when it hears the pick.
    list->selectOption(2);
    // The main window fires the pick on the list.
    list->fireEvent(kEventOptionPicked);
    EXPECT_EQ(e->text.asWStr(), u"非预制");
    EXPECT_EQ(events, std::vector<int>{kEventEditCommitted});
    EXPECT_FALSE(e->editing);
    EXPECT_FALSE(list->visible);
}

TEST_F(DropList, OnlyTheLatestOpenerHearsThePick)
{
    auto first = opener(u"a");
    first->showOptionList({"x", "y"});
    auto second = opener(u"b");
    // There is one list for all elements. Opening it again replaces its options and cuts the first
    // opener off, though that one's edit goes on.
    second->showOptionList({"p", "q"});
    list->selectOption(1);
    list->fireEvent(kEventOptionPicked);
    EXPECT_EQ(first->text.asWStr(), u"a");
    EXPECT_TRUE(first->editing);
    EXPECT_EQ(second->text.asWStr(), u"q");
    EXPECT_FALSE(second->editing);
}

TEST_F(DropList, PickAfterTheOpenerIsGoneIsIgnored)
{
    auto e = opener(u"a");
    e->showOptionList({"x", "y"});
    list->selectOption(0);
    e.reset();
    list->fireEvent(kEventOptionPicked);
    // The pick has no listener left, and firing it does not touch the highlight.
    EXPECT_EQ(list->selectedIndex, 0);
}

TEST_F(DropList, CancellingTheEditClosesTheList)
{
    auto e = opener(u"a");
    e->showOptionList({"x", "y"});
    list->selectOption(1);
    // Cancelling through setEditing, without a key, has to release the list as well.
    e->setEditing(false, true);
    EXPECT_EQ(e->optionList, nullptr);
    EXPECT_FALSE(list->visible);
    // A later pick no longer reaches the element.
    list->fireEvent(kEventOptionPicked);
    EXPECT_EQ(e->text.asWStr(), u"a");
    EXPECT_TRUE(events.empty());
}

// --- elements of a text batch in a scene ----------------------------------------------------------

class DropListInBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<VORN::Root>();
        scene = root->createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "droplist");
        // The scene has to be known before the manager is set up with it. TearDown undoes this
        // last.
        setModelScene(scene);
        gui = std::make_unique<GUIManager>();
        gui->init(scene);
        ASSERT_NE(gui->dropList, nullptr);
        // A batch turned a quarter about z and moved 10 along x.
        batch = gui->createBatch();
        batch->createRenderables();
        batch->setPosition(VORN::Vector3(10, 0, 0));
        batch->setOrientation(VORN::Quaternion(VORN::Radian(VORN::Math::HALF_PI), VORN::Vector3::UNIT_Z));
        // No frame is rendered here, so the node's world transform is brought up to date by hand.
        // Hit tests and the list's placement depend on it.
        batch->sceneNode()->_getFullTransformUpdated();
        label = batch->addText();
        label->setSize(100.0f, 10.0f);
        label->setTextUtf8("3F");
        // The tests read the label's bounds and shoot rays at them, and both need a finished
        // layout.
        label->updateLayout();
    }
    void TearDown() override
    {
        // From the user to the used: label, batch, manager. Elements hand their scene nodes back
        // to the pool when destroyed, so the pool is emptied after them, while the scene still
        // exists.
        label.reset();
        batch.reset();
        gui.reset();
        clearSceneNodePool();
        setModelScene(nullptr);
    }

    // Declared first and not reset in TearDown, so it is destroyed after the other members. It
    // owns `scene`.
    std::unique_ptr<VORN::Root> root;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<GUIManager> gui;
    std::shared_ptr<TextBatch> batch;
    std::shared_ptr<TextElement> label;
};

TEST_F(DropListInBatch, PressFindsTheLabelThroughTheBatchTransform)
{
    // The label's point (0.5 E, -0.5 E) of batch space lies at (10.5, 0.5) in the world.
    label->onPointerPressed(VORN::Ray(VORN::Vector3(10.5f, 0.5f, 5), VORN::Vector3(0, 0, -1)));
    EXPECT_TRUE(label->editing);
    // Where the label would be without the batch's transform, nothing is hit.
    label->setEditing(false, true);
    // The batch turns (x, y) into (10 - y, x), so the label covers x from 10 upwards and this ray
    // passes well beside it.
    label->onPointerPressed(VORN::Ray(VORN::Vector3(0.5f, -0.5f, 5), VORN::Vector3(0, 0, -1)));
    EXPECT_FALSE(label->editing);
}

TEST_F(DropListInBatch, ListOpensBelowTheLabelInTheBatchsSpace)
{
    label->setEditing(true, false);
    label->showOptionList({"3F", "3-5F"});
    TextListItem* list = gui->dropList.get();
    ASSERT_TRUE(list->visible);
    // "Below" the label is the batch's -y, which the quarter turn points along +x.
    const double d = double(label->bounds[3] - label->bounds[1]) + label->contentMargin + label->frameWidth + 0.1;
    // The offset (0, -d) of batch space turns into (d, 0), and the batch's own shift adds 10.
    EXPECT_NEAR(list->position.x, 10.0 + d, 1e-4);
    EXPECT_NEAR(list->position.y, 0.0001, 1e-4);
    EXPECT_NEAR(list->position.z, 0.0, 1e-5);
    // The list is turned with the batch: its up axis, +y in the batch, points along -x in the
    // world.
    const VORN::Vector3 listUp = list->orientation * VORN::Vector3::UNIT_Y;
    EXPECT_TRUE(listUp.positionEquals(VORN::Vector3(-1, 0, 0), 1e-5f));
}

TEST_F(DropListInBatch, LabelsOfAnUnpickableBatchAreNotHighlighted)
{
    batch->pickable = false;
    label->setEditing(true, false);
    // An unpickable batch does not prevent the edit, only the highlight and the frame that go with
    // it.
    EXPECT_TRUE(label->editing);
    EXPECT_FALSE(label->highlighted);
    EXPECT_FALSE(label->framed);
    batch->pickable = true;
    // The flag takes effect when an edit starts, so the edit is ended and begun again.
    label->setEditing(false, false);
    label->setEditing(true, false);
    EXPECT_TRUE(label->highlighted);
    EXPECT_TRUE(label->framed);
}

}  // namespace
