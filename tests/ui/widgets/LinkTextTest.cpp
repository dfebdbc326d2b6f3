// Link text in a real "centre" label with "Font_small": the coloured text, one transparent
// button per line segment of a link over the measured glyph extents, the address each button
// opens, line breaks where the running width passes the window width minus 30 px, and the
// cursor over links.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "os/OpenUrl.h"
#include "ui/LinkText.h"

namespace zel::widgettest {
namespace {

// Formats link text for a real label and compares the result with positions measured from the same
// font. A test builds a label of a chosen width, passes it and a string to formatLinkText, then
// examines two results: the string, rewritten in place, and the push buttons added as children of
// the label. Clicks go through the fixture's input and end in a replaced URL opener, so the
// addresses can be compared as a list.
class LinkText : public WidgetFixture {
protected:
    // The right edge is 10 + width, so the label is exactly width pixels wide and the wrap limit
    // is width - 30. The font is set here because the expected positions are measured with
    // window->getFont().
    CEGUI::Window* label(float width)
    {
        CEGUI::Window* window = wm().createWindow("centre/LabelMulti");
        window->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 10 + width), CEGUI::UDim(0, 200)));
        window->setFont("Font_small");
        mRoot->addChild(window);
        return window;
    }

    // Adds up glyph advances one character at a time, the measure that button positions and line
    // breaks are compared with. Markup is not interpreted, so a colour tag must be cut out of the
    // string before it is measured.
    static float advance(const CEGUI::Font* font, const std::string& text)
    {
        float x = 0;
        const CEGUI::String s = u8(text);
        for (size_t i = 0; i < s.length(); ++i)
            x += font->getGlyphData(s[i])->getAdvance();
        return x;
    }

    // Looks at direct children in index order and keeps those of the push button type. The tests
    // rely on that order: list[0] is the segment on the first line and list[1] the one on the
    // next.
    std::vector<CEGUI::Window*> buttons(CEGUI::Window* window)
    {
        std::vector<CEGUI::Window*> out;
        for (size_t i = 0; i < window->getChildCount(); ++i)
            if (window->getChildAtIdx(i)->getType() == "CEGUI/PushButton")
                out.push_back(window->getChildAtIdx(i));
        return out;
    }

    std::vector<std::string> clickAll(const std::vector<CEGUI::Window*>& list)
    {
        std::vector<std::string> opened;
        // The lambda holds a reference to the local vector, so the opener has to be reset before
        // this method returns; a later click would otherwise write to a dead object.
        os::setUrlOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        for (CEGUI::Window* button : list)
            click(centreOf(button));
        os::setUrlOpener(nullptr);
        return opened;
    }
};

TEST_F(LinkText, OneLineLinkBecomesBlueTextWithOneButton)
{
    CEGUI::Window* window = label(400);
    const CEGUI::Font* font = window->getFont();
    CEGUI::String text = u8("see [url=a/b,1] now");
    formatLinkText(window, text);
    // The tag is replaced by its address between two colour tags, blue before and black after, so
    // the text behind the link returns to black.
    EXPECT_EQ(std::string(text.c_str()), "see [colour='FF0000FF']a/b[colour='FF000000'] now");
    const auto list = buttons(window);
    ASSERT_EQ(list.size(), 1u);
    const float line = font->getFontHeight();
    // The button starts where the text before the link ends and is as wide as the address alone;
    // the tag's own characters take no part in the measure.
    EXPECT_FLOAT_EQ(list[0]->getXPosition().d_offset, advance(font, "see "));
    EXPECT_FLOAT_EQ(list[0]->getYPosition().d_offset, 0.0f);
    EXPECT_FLOAT_EQ(list[0]->getWidth().d_offset, advance(font, "a/b"));
    EXPECT_FLOAT_EQ(list[0]->getHeight().d_offset, line);
    // One line of text leaves the label two line heights tall, replacing the 190 px it was created
    // with.
    EXPECT_FLOAT_EQ(window->getHeight().d_offset, 2 * line);
    window->setText(text);
    EXPECT_EQ(clickAll(list), (std::vector<std::string>{"http://a/b"}));
}

TEST_F(LinkText, FlagZeroOpensHttpsAndMalformedTagsStay)
{
    CEGUI::Window* window = label(400);
    // The last field selects the scheme: 0 gives https here, 1 gives http in the test above. A
    // field of 2 or a missing field is no link, so those two tags stay as plain text and get no
    // button.
    CEGUI::String text = u8("[url=x.cn/1,0] [url=y,2] [url=z]");
    formatLinkText(window, text);
    EXPECT_EQ(std::string(text.c_str()), "[colour='FF0000FF']x.cn/1[colour='FF000000'] [url=y,2] [url=z]");
    EXPECT_EQ(clickAll(buttons(window)), (std::vector<std::string>{"https://x.cn/1"}));
}

TEST_F(LinkText, WrappedLinkGetsTwoButtonsWithOneAddress)
{
    CEGUI::Window* window = label(150);
    const CEGUI::Font* font = window->getFont();
    const float wrap = 150 - 30;
    // The address starts near the right edge so that it wraps once.
    std::string lead;
    // With a limit of 120 the loop stops once lead plus "ab" is wider than 100. The lead itself
    // still ends below 100, so the address begins on the first line with little more than 20 px
    // left and has to break.
    while (advance(font, lead + "ab") <= wrap - 20)
        lead += "a";
    CEGUI::String text = u8(lead + "[url=www.example.com/p,1]");
    formatLinkText(window, text);
    const auto list = buttons(window);
    ASSERT_EQ(list.size(), 2u);
    const float line = font->getFontHeight();
    EXPECT_FLOAT_EQ(list[0]->getYPosition().d_offset, 0.0f);
    EXPECT_FLOAT_EQ(list[1]->getXPosition().d_offset, 0.0f);
    EXPECT_FLOAT_EQ(list[1]->getYPosition().d_offset, line);
    EXPECT_NE(list[0]->getName(), list[1]->getName());
    // The line feed sits where the running width first passed the limit.
    const std::string out = text.c_str();
    const size_t feed = out.find('\n');
    ASSERT_NE(feed, std::string::npos);
    std::string before = out.substr(0, feed);
    // Removes the 19 characters of the opening colour tag, which advance would count as visible
    // glyphs. The tag must stand before the feed: if find returned npos, replace would throw.
    before.replace(before.find("[colour='FF0000FF']"), 19, "");
    EXPECT_LE(advance(font, before), wrap);
    // Taking a single byte after the feed is enough because the address is ASCII.
    EXPECT_GT(advance(font, before + out.substr(feed + 1, 1)), wrap);
    // Both segments open the full address, not the piece of it that they cover.
    EXPECT_EQ(clickAll(list), (std::vector<std::string>{"http://www.example.com/p", "http://www.example.com/p"}));
}

TEST_F(LinkText, PlainTextIsWrappedWithoutButtons)
{
    CEGUI::Window* window = label(100);
    const CEGUI::Font* font = window->getFont();
    const std::string plain = "预制叠合板预制叠合板预制叠合板预制叠合板";
    CEGUI::String text = u8(plain);
    formatLinkText(window, text);
    EXPECT_TRUE(buttons(window).empty());
    const std::string out = text.c_str();
    EXPECT_NE(out.find('\n'), std::string::npos);
    std::string joined;
    // Dropping the line feeds must give back the input, which proves that wrapping neither loses
    // nor adds a character. Going byte by byte is fine, as no byte of a multi-byte UTF-8 character
    // equals '\n'.
    for (char c : out)
        if (c != '\n')
            joined += c;
    EXPECT_EQ(joined, plain);
    // The first line ends where the next character would pass the window width minus 30 px.
    const size_t feed = out.find('\n');
    EXPECT_LE(advance(font, out.substr(0, feed)), 70.0f);
    // The text repeats five characters and 预 is measured whichever comes next, so this relies on
    // them having equal advances.
    EXPECT_GT(advance(font, out.substr(0, feed) + "预"), 70.0f);
}

TEST_F(LinkText, CursorOverALinkShowsTheZoomImage)
{
    CEGUI::Window* window = label(400);
    CEGUI::String text = u8("[url=a,1]");
    formatLinkText(window, text);
    const auto list = buttons(window);
    ASSERT_EQ(list.size(), 1u);
    moveTo(centreOf(list[0]));
    const CEGUI::Image* image = mWindow->context().getMouseCursor().getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName(), "Icon/mouseIcon_zoom");
    // The label ends at x = 410 in its parent, so this point is off the link and the cursor must
    // change back.
    moveTo(CEGUI::Vector2f(700, 500));
    image = mWindow->context().getMouseCursor().getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getName(), "centre/nullMouseArrow");
}

}  // namespace
}  // namespace zel::widgettest
