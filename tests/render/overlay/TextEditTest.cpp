// Editing a text element: key scripts (typing, deleting, cursor moves, line breaks, commit and
// cancel with their events), accepted characters, escaping, surrogate pairs, markup kept in
// place, pointer presses and drags, the clipboard, and the cursor and selection rectangles.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <memory>
#include <string>
#include <vector>

#include "TextLayoutTestSupport.h"
#include "render/TextElement.h"
#include "render/overlay/Clipboard.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/ManualObject.h"

namespace {

using namespace zel;
using overlaytest::OverlayTest;
using VORN::UTFString;

// Scancodes of the keys the scripts press.
enum Key : int {
    // These are SDL's own scancode numbers, for example 40 for SDL_SCANCODE_RETURN and 88 for
    // SDL_SCANCODE_KP_ENTER. The enum is unscoped, so an entry converts to the int that key() and
    // textEditKeyEvent() take.
    Return = 40,
    Escape = 41,
    Backspace = 42,
    Tab = 43,
    Right = 79,
    Left = 80,
    Down = 81,
    Up = 82,
    PadEnter = 88,
};

SDL_KeyboardEvent textEditKeyEvent(int scancode, bool ctrl = false)
{
    // Zeroing the event leaves keysym.sym at 0, so a key is recognised in these tests by its
    // scancode and modifiers, not by its key symbol.
    SDL_KeyboardEvent event{};
    // The element and the manager act on key releases: the same event goes to keyPressed()
    // directly and to GUIManager::injectKeyUp().
    event.type = SDL_KEYUP;
    event.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.keysym.mod = ctrl ? KMOD_LCTRL : KMOD_NONE;
    return event;
}

// One step of a script: a key (scancode, optionally with Ctrl) or typed text.
struct Step {
    int key = 0;
    bool ctrl = false;
    // Non-null marks a typing step, and run() then ignores key and ctrl. Null makes it a key step.
    const char16_t* typed = nullptr;
};
Step key(int scancode) { return {scancode, false, nullptr}; }
Step ctrlKey(int scancode) { return {scancode, true, nullptr}; }
Step type(const char16_t* text) { return {0, false, text}; }

// A scripted clipboard: holds one text, or refuses every request.
class FakeClipboard : public Clipboard::Backend {
public:
    bool setText(const UTFString& value) override
    {
        // Refusing leaves held and the caller's value untouched, like a clipboard that could not
        // be opened. Tests can therefore tell a failed request from an empty clipboard, which
        // succeeds with an empty string.
        if (refuse)
            return false;
        held = value;
        return true;
    }
    bool getText(UTFString& value) override
    {
        if (refuse)
            return false;
        value = held;
        return true;
    }
    UTFString held;
    bool refuse = false;
};

// Fixture for the editing tests. It swaps in the scripted clipboard and records the event numbers
// of elements built by make(), in firing order. As the scripts show, 4 comes with a change of
// text, followed by 5 for an insertion or 6 for a deletion.
class TextEditing : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        // The backend is passed as a plain pointer to a fixture member, so TearDown() has to reset
        // it before the fixture is destroyed. Otherwise the next clipboard request would reach a
        // dead object.
        Clipboard::setBackend(&clipboard);
        maintainer = std::make_shared<EventMaintainer>();
    }
    void TearDown() override
    {
        Clipboard::setBackend(nullptr);
        OverlayTest::TearDown();
    }

    // A wide world element with the text, its events recorded.
    std::shared_ptr<TextElement> make(const char16_t* text)
    {
        auto e = std::make_shared<TextElement>();
        e->setSpaceMode(1);
        e->setSize(100.0f, 10.0f);
        // The text is set before the handlers are added below, so this initial change does not
        // appear in events.
        e->setText(UTFString(text));
        e->setMaintainer(maintainer);
        // The loop relies on the event constants being consecutive from kEventEditStarted to
        // kEventTextDeleted. Each handler captures its own type by value, so it records the right
        // number after the loop has moved on.
        for (int type = kEventEditStarted; type <= kEventTextDeleted; ++type)
            maintainer->addHandler(e.get(), type, makeEvent(type, [this, type]() { events.push_back(type); }));
        // Glyphs are built here so that tests can read lines, glyph rectangles and counts straight
        // away.
        e->buildGlyphs();
        return e;
    }
    // Plays the steps in order with no layout or glyph rebuild between them, so consecutive edits
    // must work as if they arrived within one frame. A key step must be reported as taken even
    // when it changes nothing, such as Backspace at the start.
    void run(TextElement& e, const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            if (s.typed)
                e.insertText(UTFString(s.typed));
            else
                EXPECT_TRUE(e.keyPressed(textEditKeyEvent(s.key, s.ctrl))) << "key " << s.key;
        }
    }

    FakeClipboard clipboard;
    std::shared_ptr<EventMaintainer> maintainer;
    std::vector<int> events;
};

// --- key scripts ------------------------------------------------------------------------------

struct Script {
    const char* name;
    const char16_t* text;
    // Selection positions count displayed characters, not UTF-16 units or markup. In
    // "a[colour='ffff0000']bc" position 2 lies after 'b', and a surrogate pair or an escaped
    // bracket counts as one.
    int selStart, selEnd;
    std::vector<Step> steps;
    const char16_t* expectText;
    int expectStart, expectEnd;
    std::vector<int> expectEvents;  // after editing started
};

TEST_F(TextEditing, KeyScripts)
{
    const std::vector<Script> scripts = {
        {"typing at the cursor", u"ac", 1, 1, {type(u"b")}, u"abc", 2, 2, {4, 5}},
        {"typing replaces the selection", u"abcdef", 1, 4, {type(u"X")}, u"aXef", 2, 2, {4, 5}},
        {"backspace deletes the character before", u"abc", 3, 3, {key(Backspace)}, u"ab", 2, 2, {4, 6}},
        {"backspace at the start does nothing", u"abc", 0, 0, {key(Backspace)}, u"abc", 0, 0, {}},
        {"backspace deletes the selection", u"abcdefgh", 3, 7, {key(Backspace)}, u"abch", 3, 3, {4, 6}},
        {"left goes before the selection", u"abcdefghij", 3, 7, {key(Left)}, u"abcdefghij", 2, 2, {}},
        {"right goes after the selection", u"abcdefghij", 3, 7, {key(Right)}, u"abcdefghij", 8, 8, {}},
        {"left stops at the start", u"ab", 0, 0, {key(Left), key(Left)}, u"ab", 0, 0, {}},
        {"right stops at the end", u"ab", 1, 1, {key(Right), key(Right), key(Right)}, u"ab", 2, 2, {}},
        {"a typed bracket is escaped", u"ab", 1, 1, {type(u"[")}, u"a\\[b", 2, 2, {4, 5}},
        {"a typed backslash is escaped", u"ab", 1, 1, {type(u"\\")}, u"a\\\\b", 2, 2, {4, 5}},
        {"ctrl+return breaks the line", u"ab", 1, 1, {ctrlKey(Return)}, u"a\nb", 2, 2, {4, 5}},
        {"tab inserts a tab", u"ab", 2, 2, {key(Tab)}, u"ab\t", 3, 3, {4, 5}},
        {"typing then backspace", u"", 0, 0, {type(u"x"), type(u"y"), key(Backspace), type(u"z")}, u"xz", 2, 2,
         {4, 5, 4, 5, 4, 6, 4, 5}},
        {"two backspaces within one frame", u"abcd", 4, 4, {key(Backspace), key(Backspace)}, u"ab", 2, 2,
         {4, 6, 4, 6}},
        {"markup between characters stays", u"a[colour='ffff0000']bc", 2, 2, {key(Backspace)},
         u"a[colour='ffff0000']c", 1, 1, {4, 6}},
        {"typing after escaped text", u"a\\[b", 2, 2, {type(u"c")}, u"a\\[cb", 3, 3, {4, 5}},
        {"deleting an escaped bracket takes its backslash", u"a\\[b", 2, 2, {key(Backspace)}, u"ab", 1, 1, {4, 6}},
        {"a pair is one character for the cursor", u"a\U0001F600b", 1, 1, {key(Right), type(u"x")},
         u"a\U0001F600xb", 3, 3, {4, 5}},
        {"backspace removes both halves of a pair", u"a\U0001F600b", 2, 2, {key(Backspace)}, u"ab", 1, 1, {4, 6}},
        {"a typed pair advances the cursor by one", u"ab", 1, 1, {type(u"\U0001F600")}, u"a\U0001F600b", 2, 2,
         {4, 5}},
        {"CJK text", u"非制", 1, 1, {type(u"预")}, u"非预制", 2, 2, {4, 5}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        auto e = make(s.text);
        // Setting a selection also starts editing, which the next line checks. That fires the
        // start event, so events is cleared before the steps run and the expected lists hold just
        // what the steps cause.
        e->setSelection(s.selStart, s.selEnd);
        ASSERT_TRUE(e->editing);
        events.clear();
        run(*e, s.steps);
        EXPECT_EQ(e->text.asWStr(), std::u16string(s.expectText));
        EXPECT_EQ(e->selStart, s.expectStart);
        EXPECT_EQ(e->selEnd, s.expectEnd);
        // The whole sequence is compared, so order and repeats matter. Typing over a selection
        // gives 4, 5 with no 6: the replaced characters are not reported as a separate deletion.
        EXPECT_EQ(events, s.expectEvents);
    }
}

TEST_F(TextEditing, AcceptedCharactersFilterTypedAndPastedText)
{
    auto e = make(u"12");
    e->setAllowedChars(UTFString(u"0123456789."));
    e->setSelection(2, 2);
    events.clear();
    // The filter drops 'a' and 'b' and inserts "3.4" as one edit: the cursor goes from 2 to 5, and
    // a single pair of events is fired rather than one per character.
    e->insertText(UTFString(u"a3.b4"));
    EXPECT_EQ(e->text.asWStr(), u"123.4");
    EXPECT_EQ(e->selStart, 5);
    // Nothing accepted: no change, no event.
    e->insertText(UTFString(u"xyz"));
    EXPECT_EQ(e->text.asWStr(), u"123.4");
    clipboard.held = UTFString(u"-5x6");
    // "-5x6" is reduced to "56" by the same filter, and paste still returns true. Together with
    // the first insertion this makes the two event pairs checked below, the rejected "xyz" adding
    // none.
    EXPECT_TRUE(e->paste());
    EXPECT_EQ(e->text.asWStr(), u"123.456");
    EXPECT_EQ(events, (std::vector<int>{4, 5, 4, 5}));
}

TEST_F(TextEditing, ReturnCommitsOnceAndEscapeRestores)
{
    auto e = make(u"3F");
    e->setEditing(true, false);
    EXPECT_EQ(events, std::vector<int>{kEventEditStarted});
    events.clear();
    // Editing is already on, so moving the cursor must not fire a second start event. The list
    // checked after Return would show it.
    e->setSelection(2, 2);
    e->insertText(UTFString(u"x"));
    EXPECT_TRUE(e->keyPressed(textEditKeyEvent(Return)));
    EXPECT_FALSE(e->editing);
    EXPECT_EQ(e->text.asWStr(), u"3Fx");
    EXPECT_EQ(events, (std::vector<int>{4, 5, kEventEditCommitted}));
    // Not editing any more: keys are not taken.
    EXPECT_FALSE(e->keyPressed(textEditKeyEvent(Return)));

    // Return without a change commits without event 3.
    e->setEditing(true, false);
    events.clear();
    // The keypad Enter ends editing as Return does. The text is still "3Fx", which was already
    // reported, so no commit event follows.
    EXPECT_TRUE(e->keyPressed(textEditKeyEvent(PadEnter)));
    EXPECT_TRUE(events.empty());

    // Escape restores the text saved when editing started, with no event.
    e->setSelection(3, 3);
    // The PadEnter above ended editing, so the setSelection() before this line has opened a new
    // session on "3Fx". The text becomes "3Fxyz" here, and Escape must bring back "3Fx".
    e->insertText(UTFString(u"yz"));
    events.clear();
    EXPECT_TRUE(e->keyPressed(textEditKeyEvent(Escape)));
    EXPECT_FALSE(e->editing);
    EXPECT_EQ(e->text.asWStr(), u"3Fx");
    EXPECT_TRUE(events.empty());
    // The change is still unreported: the next commit reports it.
    e->setEditing(true, false);
    events.clear();
    // Ending the session by call reports the commit just as Return does. The text equals the last
    // committed one, yet the event fires, because Escape put the text back without clearing the
    // record of a change.
    e->setEditing(false, false);
    EXPECT_EQ(events, std::vector<int>{kEventEditCommitted});
}

TEST_F(TextEditing, KeysOutsideTheTableAreNotTaken)
{
    auto e = make(u"ab");
    e->setEditing(true, false);
    // Editing is on, so the refusal comes from the key itself. Letters reach the element as typed
    // text through insertText(), not as key events.
    EXPECT_FALSE(e->keyPressed(textEditKeyEvent(SDL_SCANCODE_A)));
    EXPECT_FALSE(e->keyPressed(textEditKeyEvent(SDL_SCANCODE_DELETE)));
}

TEST_F(TextEditing, UpAndDownMoveBetweenLines)
{
    // Line 0: "abcdefgh" and its line break (9 glyphs), line 1: "ab".
    auto e = make(u"abcdefgh\nab");
    ASSERT_EQ(e->lines.size(), 2u);
    ASSERT_EQ(e->lines[0].glyphs.size(), 9u);
    e->setSelection(1, 1);
    ASSERT_TRUE(e->keyPressed(textEditKeyEvent(Down)));
    EXPECT_EQ(e->selStart, 10);  // after the 'a' of line 1
    EXPECT_EQ(e->selEnd, 10);
    // Down on the last line stays on it.
    ASSERT_TRUE(e->keyPressed(textEditKeyEvent(Down)));
    EXPECT_EQ(e->selStart, 10);
    // From the end of the text, Up starts at the right edge of the last glyph: after "ab".
    e->setSelection(11, 11);
    ASSERT_TRUE(e->keyPressed(textEditKeyEvent(Up)));
    EXPECT_EQ(e->selStart, 2);
    // Up on the first line stays on it.
    ASSERT_TRUE(e->keyPressed(textEditKeyEvent(Up)));
    EXPECT_EQ(e->selStart, 2);
}

TEST_F(TextEditing, SelectionIsClampedToTheText)
{
    auto e = make(u"abc");
    // Both ends are limited to the character count, so 99 becomes 3 while the valid start stays at
    // 1.
    e->setSelection(1, 99);
    EXPECT_EQ(e->selStart, 1);
    EXPECT_EQ(e->selEnd, 3);
    // Negative indices count as past the end.
    e->setSelection(-1, -1);
    EXPECT_EQ(e->selStart, 3);
    EXPECT_EQ(e->selEnd, 3);
}

// --- pointer ----------------------------------------------------------------------------------

TEST_F(TextEditing, PressPlacesTheCursorAndDragSelects)
{
    auto e = make(u"abcdef");
    e->updateLayout();
    // A glyph rectangle is used here as left, bottom, right, top: indices 0 and 2 are horizontal,
    // 1 and 3 vertical.
    const auto rect = [&](int n) { return e->glyphRect(n); };
    const float y = (rect(0)[1] + rect(0)[3]) * 0.5f;
    // A ray down the z axis onto the right half of 'b': the cursor goes after it.
    const float xb = rect(1)[0] + (rect(1)[2] - rect(1)[0]) * 0.75f;
    e->onPointerPressed(VORN::Ray(VORN::Vector3(xb, y, 5), VORN::Vector3(0, 0, -1)));
    EXPECT_TRUE(e->editing);
    EXPECT_EQ(e->selStart, 2);
    // The anchor stays at 2 through the drags below while the other end follows the pointer. The
    // selection is kept ordered, giving 0 to 2 when dragging backwards and 2 to 6 when dragging
    // forwards.
    EXPECT_EQ(e->selAnchor, 2);
    EXPECT_EQ(events, std::vector<int>{kEventEditStarted});
    // Dragging back onto the left half of 'a' selects from the anchor backwards.
    const float xa = rect(0)[0] + (rect(0)[2] - rect(0)[0]) * 0.25f;
    e->onPointerDragged(VORN::Ray(VORN::Vector3(xa, y, 5), VORN::Vector3(0, 0, -1)));
    EXPECT_EQ(e->selStart, 0);
    EXPECT_EQ(e->selEnd, 2);
    // And forwards past the end.
    e->onPointerDragged(VORN::Ray(VORN::Vector3(rect(5)[2] + 1.0f, y, 5), VORN::Vector3(0, 0, -1)));
    EXPECT_EQ(e->selStart, 2);
    EXPECT_EQ(e->selEnd, 6);
    // A press that misses changes nothing.
    e->onPointerPressed(VORN::Ray(VORN::Vector3(xb, y + 50.0f, 5), VORN::Vector3(0, 0, -1)));
    EXPECT_EQ(e->selStart, 2);
    EXPECT_EQ(e->selEnd, 6);
}

TEST_F(TextEditing, HighlightFramesTheElement)
{
    auto e = make(u"ab");
    e->setEditing(true, false);
    EXPECT_TRUE(e->highlighted);
    EXPECT_TRUE(e->framed);
    e->setEditing(false, false);
    EXPECT_FALSE(e->highlighted);
    EXPECT_FALSE(e->framed);
}

// --- clipboard --------------------------------------------------------------------------------

TEST_F(TextEditing, CopyTakesMarkupAndPasteShowsItLiterally)
{
    auto e = make(u"a[colour='ffff0000']bc");
    e->setSelection(0, 2);
    ASSERT_TRUE(e->copySelection());
    EXPECT_EQ(clipboard.held.asWStr(), u"a[colour='ffff0000']b");
    // Pasted back at the end, the tag is escaped: it shows as typed.
    e->setSelection(3, 3);
    events.clear();
    ASSERT_TRUE(e->paste());
    EXPECT_EQ(e->text.asWStr(), u"a[colour='ffff0000']bca\\[colour='ffff0000']b");
    // The pasted text shows 21 characters: 'a', the 19 of the literal tag, and 'b'. The added
    // backslash is not displayed, so the cursor moves from 3 to 24, which the rebuilt glyph count
    // confirms.
    EXPECT_EQ(e->selStart, 3 + 21);
    EXPECT_EQ(events, (std::vector<int>{4, 5}));
    e->buildGlyphs();
    EXPECT_EQ(e->glyphCount(), 3 + 21);
}

TEST_F(TextEditing, CutCopiesThenDeletes)
{
    auto e = make(u"DBS1-67");
    e->setSelection(3, 7);
    events.clear();
    ASSERT_TRUE(e->cutSelection());
    EXPECT_EQ(clipboard.held.asWStr(), u"1-67");
    EXPECT_EQ(e->text.asWStr(), u"DBS");
    EXPECT_EQ(e->selStart, 3);
    // A cut reports the same events as a Backspace over the selection; copying adds none.
    EXPECT_EQ(events, (std::vector<int>{4, 6}));
}

TEST_F(TextEditing, ClipboardRequestsFailSoftly)
{
    auto e = make(u"abc");
    // Nothing selected: nothing to copy or cut.
    e->setSelection(1, 1);
    EXPECT_FALSE(e->copySelection());
    EXPECT_FALSE(e->cutSelection());
    // A clipboard that cannot be opened: false, and the text stays.
    e->setSelection(0, 3);
    clipboard.refuse = true;
    EXPECT_FALSE(e->copySelection());
    // A cut must delete only after the copy has succeeded. Deleting first would lose the text when
    // the clipboard refuses, which the text check below would reveal.
    EXPECT_FALSE(e->cutSelection());
    EXPECT_FALSE(e->paste());
    EXPECT_EQ(e->text.asWStr(), u"abc");
    // An empty clipboard pastes nothing but counts as done.
    clipboard.refuse = false;
    clipboard.held = UTFString();
    events.clear();
    EXPECT_TRUE(e->paste());
    EXPECT_EQ(e->text.asWStr(), u"abc");
    EXPECT_TRUE(events.empty());
}

TEST_F(TextEditing, DesktopClipboardWithoutVideoReportsFailure)
{
    // No SDL video subsystem in this program: the desktop clipboard cannot be reached.
    Clipboard::setBackend(nullptr);
    // With the scripted backend removed, requests go to the desktop clipboard, and SDL needs its
    // video subsystem for that. The failure must come back as false, with the element unchanged.
    auto e = make(u"abc");
    e->setSelection(0, 3);
    EXPECT_FALSE(e->copySelection());
    EXPECT_FALSE(e->paste());
    EXPECT_EQ(e->text.asWStr(), u"abc");
}

// --- cursor and selection rectangles ------------------------------------------------------------

TEST_F(TextEditing, CursorBarBeforeTheCharacter)
{
    auto e = make(u"abc");
    e->setSelection(1, 1);
    e->buildGlyphs();
    const auto rects = e->collectCursorRects();
    ASSERT_EQ(rects.size(), 1u);
    // The bar is a tenth of the font size wide and ends exactly where the next character begins,
    // so it does not cover that character.
    const float a = e->fontSize * 0.1f;
    EXPECT_FLOAT_EQ(rects[0].right, e->lines[0].glyphs[1].x0);
    EXPECT_FLOAT_EQ(rects[0].left, rects[0].right - a);
    EXPECT_FLOAT_EQ(rects[0].top, e->lines[0].top);
    EXPECT_FLOAT_EQ(rects[0].bottom, e->lines[0].bottom);
    EXPECT_EQ(rects[0].colour, e->cursorColour);
}

TEST_F(TextEditing, CursorBarAtTheEndIsCentredOnTheLastGlyph)
{
    auto e = make(u"abc");
    e->setSelection(3, 3);
    e->buildGlyphs();
    const auto rects = e->collectCursorRects();
    ASSERT_EQ(rects.size(), 1u);
    const float a = e->fontSize * 0.1f;
    // After the last character there is no following glyph to stand against, so the bar straddles
    // the right edge, half its width on either side.
    const float edge = e->lines[0].glyphs[2].x1;
    EXPECT_FLOAT_EQ(rects[0].left, edge - a * 0.5f);
    EXPECT_FLOAT_EQ(rects[0].right, edge + a * 0.5f);
}

TEST_F(TextEditing, CursorOfAnEmptyTextSpansTheBounds)
{
    auto e = make(u"");
    e->setEditing(true, false);
    e->buildGlyphs();
    const auto rects = e->collectCursorRects();
    ASSERT_EQ(rects.size(), 1u);
    // With no glyph to take an edge from, the bar starts at 0 with a width of 0.1 and takes its
    // height from the element's bounds.
    EXPECT_FLOAT_EQ(rects[0].left, 0.0f);
    EXPECT_FLOAT_EQ(rects[0].right, 0.1f);
    EXPECT_FLOAT_EQ(rects[0].bottom, e->bounds[1]);
    EXPECT_FLOAT_EQ(rects[0].top, e->bounds[3]);
}

TEST_F(TextEditing, SelectionOverTwoLinesGivesOneRectanglePerLine)
{
    auto e = make(u"abc\ndef");
    e->setEffectiveOpacity(0.5f);
    e->setSelection(1, 6);  // "bc", the break, "de"
    e->buildGlyphs();
    const auto rects = e->collectCursorRects();
    ASSERT_EQ(rects.size(), 2u);
    const TextLine& l0 = e->lines[0];
    const TextLine& l1 = e->lines[1];
    EXPECT_FLOAT_EQ(rects[0].left, l0.glyphs[1].x0);
    EXPECT_FLOAT_EQ(rects[0].right, l0.glyphs.back().x1);
    EXPECT_FLOAT_EQ(rects[0].top, l0.top);
    EXPECT_FLOAT_EQ(rects[0].bottom, l0.bottom);
    EXPECT_FLOAT_EQ(rects[1].left, l1.glyphs[0].x0);
    EXPECT_FLOAT_EQ(rects[1].right, l1.glyphs[1].x1);
    EXPECT_FLOAT_EQ(rects[1].top, l1.top);
    EXPECT_FLOAT_EQ(rects[1].bottom, l1.bottom);
    // Opacity scales the alpha of the selection colour and leaves the colour channels alone, as
    // the blue check shows.
    EXPECT_FLOAT_EQ(rects[1].colour.a, e->selectionColour.a * 0.5f);
    EXPECT_FLOAT_EQ(rects[1].colour.b, e->selectionColour.b);
}

TEST_F(TextEditing, OwnCursorMeshFollowsTheEditingState)
{
    withScene();
    auto e = std::make_shared<TextElement>(true);
    ASSERT_NE(e->cursorObject, nullptr);
    e->setSize(100.0f, 10.0f);
    e->setText(UTFString(u"abc"));
    e->updateLayout();
    // Starting to edit makes the cursor object visible at once, but its mesh comes from the
    // explicit build below. Both selected characters lie on one line, hence one section with the
    // four corners of one rectangle.
    e->setSelection(0, 2);
    EXPECT_TRUE(e->cursorObject->getVisible());
    e->buildOwnCursorMesh();
    ASSERT_EQ(e->cursorObject->getNumSections(), 1u);
    EXPECT_EQ(e->cursorObject->getSection(0)->getVertices().size(), 4u);
    EXPECT_EQ(e->cursorRectCount, 1);
    e->setEditing(false, false);
    EXPECT_FALSE(e->cursorObject->getVisible());
    // Hiding the object and emptying its mesh are checked separately: this rebuild, run while not
    // editing, must leave no section and reset the rectangle count.
    e->buildOwnCursorMesh();
    EXPECT_EQ(e->cursorObject->getNumSections(), 0u);
    EXPECT_EQ(e->cursorRectCount, 0);
}

// --- through the GUI manager ------------------------------------------------------------------------

TEST_F(TextEditing, TypedUnitsAndKeysReachABatchLabelThroughTheManager)
{
    GUIManager gui;
    auto batch = gui.createBatch();
    auto label = batch->addText();
    label->font = &overlaytest::overlayFont();
    label->setSize(100.0f, 10.0f);
    label->setText(UTFString(u"ab"));
    int committed = 0;
    batch->addHandler(label.get(), kEventEditCommitted, makeEvent(kEventEditCommitted, [&] { ++committed; }));
    // This makes the label the one being edited, so the manager passes it the characters and keys
    // that follow without any pointer press.
    label->setSelection(1, 1);

    EXPECT_TRUE(gui.injectChar(u'x'));
    EXPECT_EQ(label->text.asWStr(), u"axb");
    // A character beyond the basic plane arrives as two units and goes in as one.
    EXPECT_TRUE(gui.injectChar(char16_t(0xD83D)));
    EXPECT_EQ(label->text.asWStr(), u"axb");
    EXPECT_TRUE(gui.injectChar(char16_t(0xDE00)));
    EXPECT_EQ(label->text.asWStr(), u"ax\U0001F600b");
    // The cursor stood at 2 after 'x' and moves by one for the whole pair. The Backspace that
    // follows then removes both units together.
    EXPECT_EQ(label->selStart, 3);
    EXPECT_TRUE(gui.injectKeyUp(textEditKeyEvent(Backspace)));
    EXPECT_EQ(label->text.asWStr(), u"axb");
    EXPECT_TRUE(gui.injectKeyUp(textEditKeyEvent(Return)));
    EXPECT_FALSE(label->editing);
    EXPECT_EQ(committed, 1);
    // Nothing is being edited any more.
    EXPECT_FALSE(gui.injectChar(u'y'));
    // Once Return has ended the edit, the manager reports input as not taken, for characters and
    // keys alike.
    EXPECT_FALSE(gui.injectKeyUp(textEditKeyEvent(Return)));
}

}  // namespace
