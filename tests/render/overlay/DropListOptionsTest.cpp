// Drop-list options are plain text: brackets and backslashes in them are shown and taken as
// typed, never read as markup; and the list goes away with the element that opened it.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <memory>
#include <string>
#include <vector>

#include "render/TextElement.h"
#include "render/overlay/DropList.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/OverlayEvents.h"
#include "render/overlay/TextMarkup.h"

namespace {

using namespace zel;
using VORN::UTFString;

class DropListOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui = std::make_unique<GUIManager>();
        gui->init(nullptr);
        ASSERT_NE(gui->getDefaultFont(), nullptr) << "the overlay font is missing";
        list = gui->dropList.get();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override { gui.reset(); }

    std::shared_ptr<TextElement> opener(const char16_t* text)
    {
        auto e = std::make_shared<TextElement>();
        e->setSpaceMode(1);
        e->setSize(100.0f, 10.0f);
        e->setText(UTFString(text));
        e->setEditing(true, false);
        return e;
    }

    std::unique_ptr<GUIManager> gui;
    TextListItem* list = nullptr;
};

TEST(EscapeMarkup, BracketsAndBackslashesGetABackslash)
{
    const struct {
        std::u16string plain, markup;
    } cases[] = {
        {u"", u""},
        {u"3F", u"3F"},
        {u"[colour='ffff0000']A", u"\\[colour='ffff0000']A"},
        {u"a\\b", u"a\\\\b"},
        {u"]", u"]"},
        {u"[[\\", u"\\[\\[\\\\"},
        {u"非预制[1]", u"非预制\\[1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeMarkup(c.plain), c.markup);
}

TEST_F(DropListOptions, BracketsInOptionsAreShownAndTakenAsTyped)
{
    auto e = opener(u"3F");
    e->showOptionList({"[colour='ffff0000']A", "B\\2", "C"});
    ASSERT_EQ(list->options.size(), 3u);
    EXPECT_EQ(list->options[0].asWStr(), u"[colour='ffff0000']A");
    EXPECT_EQ(list->text.asWStr(), u"\\[colour='ffff0000']A\nB\\\\2\nC");
    // Every character of the option is a shown glyph: the first line is as wide as its text.
    list->updateLayout();
    ASSERT_EQ(list->lines.size(), 3u);
    EXPECT_GT(list->lines[0].right - list->lines[0].left, list->lines[2].right - list->lines[2].left);
    // The highlight covers the shown characters of the option.
    list->selectOption(1);
    EXPECT_EQ(list->selStart, 21);
    EXPECT_EQ(list->selEnd, 24);
    list->selectOption(0);
    EXPECT_EQ(list->selStart, 0);
    EXPECT_EQ(list->selEnd, 20);

    list->fireEvent(kEventOptionPicked);
    // The element shows the option as typed: its text is the escaped markup.
    EXPECT_EQ(e->text.asWStr(), u"\\[colour='ffff0000']A");
    EXPECT_FALSE(e->editing);
    EXPECT_FALSE(list->visible);
}

TEST_F(DropListOptions, PickingAnOptionEqualToTheTextChangesNothing)
{
    auto e = opener(u"a\\\\b");  // shows a\b
    e->showOptionList({"a\\b", "c"});
    list->selectOption(0);
    list->fireEvent(kEventOptionPicked);
    EXPECT_EQ(e->text.asWStr(), u"a\\\\b");
    EXPECT_FALSE(e->textChanged);
}

TEST_F(DropListOptions, ListHidesWhenItsOpenerIsDestroyed)
{
    auto e = opener(u"a");
    e->showOptionList({"x", "y"});
    ASSERT_TRUE(list->visible);
    e.reset();
    EXPECT_FALSE(list->visible);
    // No handler of the gone opener is left on the list.
    list->selectOption(1);
    list->fireEvent(kEventOptionPicked);
    EXPECT_FALSE(list->visible);

    // Another element that opened and closed the list leaves it alone when destroyed.
    auto closed = opener(u"b");
    closed->showOptionList({"p"});
    closed->closeOptionList(false);
    auto open = opener(u"c");
    open->showOptionList({"q", "r"});
    closed.reset();
    EXPECT_TRUE(list->visible);
    EXPECT_EQ(open->optionList, list);
}

TEST_F(DropListOptions, OpenerOutlivingTheManagerIsDestroyedSafely)
{
    auto e = opener(u"a");
    e->showOptionList({"x"});
    gui.reset();
    e.reset();
    SUCCEED();
}

}  // namespace
