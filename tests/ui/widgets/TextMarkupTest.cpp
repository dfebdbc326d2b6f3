// The markup helpers on plain strings: colour tags and bracket escapes removed, link tags found
// by the linear scanner (also in huge texts), upper-casing and the locale-free UTF conversions,
// and the browser opener's address check.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "foundation/TextMarkup.h"
#include "os/OpenUrl.h"

namespace zel {
namespace {

TEST(TextMarkup, StripColourTagsAndUnescapeBrackets)
{
    // Both tables below share this type, so in the second one the field stripped holds the
    // unescaped text.
    struct Case {
        const char* in;
        const char* stripped;
    };
    const Case strips[] = {
        {"a[colour='FF0000FF']b", "ab"},
        {"[colour='FF000000']x[colour='FF0000FF']y", "xy"},
        {"a[colour='FF0000FFb", "a[colour='FF0000FFb"},  // no closing bracket: unchanged
        {"[font='x']a", "[font='x']a"},                   // other tags stay
        {"", ""},
    };
    for (const Case& c : strips)
        EXPECT_EQ(stripColourTags(c.in), c.stripped) << c.in;

    // The C++ literals double each backslash: the first input is a bracketed x with one backslash
    // before each bracket. A backslash that does not precede a bracket stays, as in the third
    // case.
    const Case unescapes[] = {
        {"\\[x\\]", "[x]"},
        {"\\\\[x", "[x"},  // a run of backslashes goes completely
        {"a\\b", "a\\b"},
        {"预制\\[KL\\]", "预制[KL]"},
    };
    for (const Case& c : unescapes)
        EXPECT_EQ(unescapeBrackets(c.in), c.stripped) << c.in;
}

TEST(TextMarkup, LinkTagsAsTheExpressionFindsThem)
{
    // Each match is a pair of byte position and length, the brackets included.
    struct Case {
        std::string text;
        std::vector<std::pair<size_t, size_t>> matches;
    };
    // In the first case the tag follows four characters and is 5 + 3 + 3 = 11 long: the opening,
    // the address and the flag with its comma and bracket.
    const Case cases[] = {
        {"see [url=a/b,1] now", {{4, 11}}},
        {"[url=x,0][url=y,1]", {{0, 9}, {9, 9}}},
        {"[url=a,2] [url=,1] [url=a,b]", {}},   // flag other than 0/1; empty address; no flag
        {"[url=a,b,1]", {{0, 11}}},             // commas inside the address
        {"[url=[url=a,1]", {{0, 14}}},          // the first candidate reaches the bracket
        {"[url=a\nb,0]", {{0, 11}}},            // the address may cross a line
        {"[url=abc", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<size_t, size_t>> found;
        for (const LinkTagMatch& m : findLinkTags(c.text))
            found.emplace_back(m.position, m.length);
        EXPECT_EQ(found, c.matches) << c.text;
    }
    EXPECT_EQ(linkTagAddress("[url=a/b,1]"), "a/b");
    EXPECT_EQ(linkTagFlag("[url=a/b,1]"), 1);
    EXPECT_EQ(linkTagFlag("[url=a/b,0]"), 0);
    // Flag 1 selects http and flag 0 https.
    EXPECT_STREQ(linkScheme(1), "http://");
    EXPECT_STREQ(linkScheme(0), "https://");
}

TEST(TextMarkup, HugeAddressesAndManyOpenTagsAreScannedWithoutRecursion)
{
    // A 50,000-character address (the standard library's expression recursed per character).
    const std::string address(50000, 'a');
    const std::string text = "x[url=" + address + ",1]y";
    const auto matches = findLinkTags(text);
    ASSERT_EQ(matches.size(), 1u);
    // The 8 extra characters are the 5 of the opening and the 3 of the comma, flag and bracket.
    EXPECT_EQ(matches[0].length, address.size() + 8);
    EXPECT_EQ(linkTagAddress(text.substr(matches[0].position, matches[0].length)), address);

    std::string opens;
    // This makes a million characters of unfinished tags. A scanner that searched to the end from
    // each of them would need time growing with the square of their number.
    for (int i = 0; i < 200000; ++i)
        opens += "[url=";
    EXPECT_TRUE(findLinkTags(opens + "]").empty());
    EXPECT_EQ(findLinkTags(opens + "a,0]").size(), 1u);
}

TEST(TextMarkup, UpperCaseAndUtfConversionsLeaveTheLocaleAlone)
{
    EXPECT_EQ(toUpperString("c30"), "C30");
    EXPECT_EQ(toUpperString("hrb400 钢筋"), "HRB400 钢筋");
    // Only ASCII letters are raised; the accented letter keeps its bytes.
    EXPECT_EQ(toUpperString("a1-é"), "A1-é");

    // A null argument only queries the locale. The result is copied into a string because a later
    // setlocale call may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(toWideString("预制KL1"), u"预制KL1");
    EXPECT_EQ(toNarrowString(u"预制KL1"), "预制KL1");
    // This code point lies above U+FFFF, so four UTF-8 bytes become a surrogate pair.
    EXPECT_EQ(toWideString("\xF0\x9F\x98\x80"), u"\U0001F600");
    // One bad byte empties the whole result; the valid ab before it is dropped too.
    EXPECT_EQ(toWideString("ab\xFF"), u"");                  // invalid UTF-8
    EXPECT_EQ(toWideString("\xE9\xA2"), u"");                // cut-off sequence
    EXPECT_EQ(toNarrowString(std::u16string(1, u'\xD800')), "");  // lone surrogate
    EXPECT_EQ(toWideString(""), u"");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    char number[32];
    // A changed numeric locale could print a decimal comma here.
    std::snprintf(number, sizeof number, "%.1f", 2.5);
    EXPECT_STREQ(number, "2.5");
}

TEST(TextMarkup, CodePointIndexOfByteOffsets)
{
    const std::string text = "预制KL1";
    // Each of the two Chinese characters takes three bytes, so byte 6 is the K at index 2 and byte
    // 8 the digit at index 4. An offset past the 9 bytes gives the length, 5.
    EXPECT_EQ(codePointIndex(text, 0), 0u);
    EXPECT_EQ(codePointIndex(text, 6), 2u);
    EXPECT_EQ(codePointIndex(text, 8), 4u);
    EXPECT_EQ(codePointIndex(text, 100), 5u);
}

TEST(OpenUrl, OnlyWebAddressesWithoutBlanksOrControlsReachTheOpener)
{
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme must open the text in lower case and be followed by something; a blank, a control
    // character or 0x7F anywhere refuses the address.
    const Case cases[] = {
        {"http://a/b", true},
        {"https://example.com/x?y=1&z=2", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"https://a\tb", false},
        {"https://a\x7f", false},
        {"-https://a", false},
        {"HTTP://a", false},
    };
    std::vector<std::string> opened;
    // The opener only records, so no browser starts. It captures a local vector by reference and
    // must be taken out before the test returns.
    os::setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(os::openUrl(c.url), c.opened) << c.url;
        // Checks the opener as well as the return value: a refused address must not reach it.
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened) {
            EXPECT_EQ(opened[0], c.url);
        }
    }
    os::setUrlOpener(nullptr);
}

}  // namespace
}  // namespace zel
