/*
 * Checks the UTF-16 string class and its UTF-8 form: conversion both ways, repair of malformed
 * input, and renewal of the UTF-8 form after edits. Sizes and positions count UTF-16 units, while
 * length_Characters counts code points. iconv serves as an independent judge of the conversion.
 */
#include <atomic>
#include <thread>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "vorn/core/UTFString.h"

TEST(UTFString, ConvertsBetweenUtf8AndUtf16IncludingNonBmp)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
        size_t characters;
    };
    const Case cases[] = {
        {"", u"", 0},
        {"abc", u"abc", 3},
        {"新项目", u"新项目", 3},
        {"a\xF0\x9F\x98\x80z", u"a\U0001F600z", 3},           // emoji: a surrogate pair
        {"\xF0\xA0\x80\x80\xC3\xA9", u"\U00020000\u00E9", 2},  // CJK extension B, then é
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF", 1},
    };
    for (const auto& c : cases) {
        const VORN::UTFString fromNarrow(c.utf8);
        EXPECT_EQ(fromNarrow.asWStr(), c.wide) << c.utf8;
        EXPECT_EQ(fromNarrow.length_Characters(), c.characters) << c.utf8;
        const VORN::UTFString fromWide(c.wide.c_str());
        EXPECT_EQ(fromWide.asUTF8(), c.utf8);
        // size() counts UTF-16 units: the case of a, emoji, z has 4 units but 3 characters.
        EXPECT_EQ(fromWide.size(), c.wide.size());
    }
    const VORN::UTFString emoji(u"\U0001F600");
    EXPECT_EQ(emoji.getChar(0), U'\U0001F600');
}

TEST(UTFString, AgreesWithIconv)
{
    const std::string text = "TC非标板表 \xF0\x9F\x98\x80 \xF0\xA0\x80\x81";
    const VORN::UTFString s(text);
    std::string bytes;
    // Lays out each unit low byte first, as UTF-16LE asks, whatever the byte order of the machine.
    for (char16_t u : s.asWStr()) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, &out, bytes), 0);
    EXPECT_EQ(out, text);
}

TEST(UTFString, BrokenInputBecomesReplacementCharacters)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"a\xFFz", u"a\uFFFDz"},                 // byte that never starts a sequence
        {"a\xC0\xAFz", u"a\uFFFD\uFFFDz"},       // overlong form
        {"a\xE6\x96", u"a\uFFFD"},               // cut off at the end
        {"\xED\xA0\x80", u"\uFFFD"},             // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},         // beyond U+10FFFF
        {"\xE6\x96z", u"\uFFFDz"},               // cut off before an ASCII byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(VORN::UTFString(c.utf8).asWStr(), c.wide) << testsupport::toHex(c.utf8);

    // Unpaired surrogates leave as U+FFFD in UTF-8.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xBD escape.
    EXPECT_EQ(VORN::UTFString(lone).asUTF8(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(UTFString, EditingKeepsTheUtf8FormCurrent)
{
    VORN::UTFString s("ab");
    // Asking for the UTF-8 form before the edits gives them an earlier form to replace; a stale
    // one would show in the checks below.
    EXPECT_EQ(s.asUTF8(), "ab");
    s.push_back(U'\U0001F600');
    // a and b take one unit each and the emoji two.
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.asUTF8(), "ab\xF0\x9F\x98\x80");
    s.insert(1, VORN::UTFString("中"));
    EXPECT_EQ(s.asUTF8(), "a中b\xF0\x9F\x98\x80");
    // Positions are in units, not UTF-8 bytes: a and 中 come first with one unit each, so b is at
    // 2, though it is at byte 4.
    EXPECT_EQ(s.find(VORN::UTFString("b")), 2u);
    s.erase(0, 2);
    EXPECT_EQ(s.asUTF8(), "b\xF0\x9F\x98\x80");
    EXPECT_EQ((s + VORN::UTFString("!")).asUTF8(), "b\xF0\x9F\x98\x80!");
    // What is left after b is one surrogate pair, two units but one character.
    EXPECT_EQ(s.substr(1).length_Characters(), 1u);
    s.clear();
    EXPECT_EQ(s.asUTF8(), "");
}

TEST(UTFString, SharedStringsGiveTheirUtf8FormToManyThreadsAtOnce)
{
    // Tables of engine strings are read from worker threads; the UTF-8 form is built on first use.
    const VORN::UTFString shared(u"钢筋直径 HRB400 \U0001F600");
    const std::string want = "钢筋直径 HRB400 \xF0\x9F\x98\x80";
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                // The copy is taken while other threads may be building the UTF-8 form of shared,
                // so copying is tried under the same contention as reading.
                VORN::UTFString copy = shared;
                if (shared.asUTF8() != want || copy.asUTF8() != want)
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(UTFString, ChangesThroughIteratorsAndAssignmentsRenewTheUtf8Form)
{
    VORN::UTFString text(u"abc");
    // Reads the UTF-8 form first, so the write through the iterator below has to make it out of
    // date.
    EXPECT_EQ(text.asUTF8(), "abc");
    *text.begin() = u'x';
    EXPECT_EQ(text.asUTF8(), "xbc");
    VORN::UTFString other(u"中");
    EXPECT_EQ(other.asUTF8(), "中");
    // Both sides have been read as UTF-8 by now, so the target must not go on answering with its
    // former xbc.
    text = other;
    EXPECT_EQ(text.asUTF8(), "中");
    text = VORN::UTFString(u"de");
    EXPECT_EQ(text.asUTF8(), "de");
    VORN::UTFString moved(std::move(text));
    EXPECT_EQ(moved.asUTF8(), "de");
}
