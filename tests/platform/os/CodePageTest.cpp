/*
 * Checks the conversions between UTF-8, UTF-16 and CP936 against the system's iconv program, fixed
 * byte sequences and round trips. Text goes through the os functions and through iconvTool, and
 * the two results are compared as bytes or as hex, which keeps a mismatch readable. The
 * conversions return optionals, and the tests hold them to one rule: input that is malformed or
 * cannot be represented gives no value, while empty input gives an empty one.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "os/CodePage.h"

using testsupport::hexBytes;
using testsupport::runProgram;
using testsupport::toHex;

namespace {

// A message as the program shows it: Chinese text, ASCII, punctuation of both widths.
const std::string kMessage = "读取工程文件失败! 另一个本程序正在运行（KVTA_online）。";

// Without file arguments iconv converts its standard input, which is where the text is passed. A
// caller that leaves out exitCode notices a failed run only through the output.
std::string iconvTool(const char* from, const char* to, const std::string& input, int* exitCode = nullptr)
{
    std::string out;
    const int rc = runProgram({"iconv", "-f", from, "-t", to}, &out, input);
    if (exitCode)
        *exitCode = rc;
    return out;
}

// Low byte first whatever the host's byte order: 0x4E2D becomes 2D 4E. That matches iconv's
// UTF-16LE, which writes no byte order mark.
std::string u16Bytes(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

}  // namespace

TEST(CodePage, Cp936OfChineseTextMatchesTheIconvTool)
{
    const auto cp936 = os::utf8ToCp936(kMessage);
    ASSERT_TRUE(cp936.has_value());
    int rc = -1;
    EXPECT_EQ(iconvTool("CP936", "UTF-8", *cp936, &rc), kMessage);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(toHex(*cp936), toHex(iconvTool("UTF-8", "CP936", kMessage)));
}

TEST(CodePage, Cp936WrittenByTheIconvToolReadsBack)
{
    const std::string fromTool = iconvTool("UTF-8", "CP936", kMessage);
    ASSERT_FALSE(fromTool.empty());
    EXPECT_EQ(os::cp936ToUtf8(fromTool), kMessage);

    const auto wide = os::cp936ToUtf16(fromTool);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(u16Bytes(*wide), iconvTool("CP936", "UTF-16LE", fromTool));
}

TEST(CodePage, KnownCp936Bytes)
{
    EXPECT_EQ(toHex(os::utf8ToCp936("中文 A").value()), "D6 D0 CE C4 20 41");
    EXPECT_EQ(os::cp936ToUtf8(hexBytes("B4 ED CE F3")), "错误");
    EXPECT_EQ(os::utf16ToCp936(u"信息"), os::utf8ToCp936("信息"));
}

TEST(CodePage, Utf16RoundTripsIncludingSurrogatePairs)
{
    // A hex escape runs on as long as hex digits follow, so the character after each one here must
    // not be a digit or a letter from a to f.
    const std::string utf8 = "a\xC3\xA9中\xF0\x9F\x98\x80z";  // a, e-acute, a CJK ideograph, U+1F600, z
    const auto wide = os::utf8ToUtf16(utf8);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, (std::u16string{u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, u'z'}));
    EXPECT_EQ(os::utf16ToUtf8(*wide), utf8);
    EXPECT_EQ(u16Bytes(*wide), iconvTool("UTF-8", "UTF-16LE", utf8));
}

TEST(CodePage, EmbeddedZeroBytesAreText)
{
    // The length is given because a string built from the bare literal would end at the zero byte.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(os::utf8ToCp936(withZero), withZero);
    EXPECT_EQ(os::utf8ToUtf16(withZero), std::u16string(u"a\0b", 3));
}

TEST(CodePage, LongTextConvertsCompletely)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "钢筋rebar";
    const auto cp936 = os::utf8ToCp936(text);
    ASSERT_TRUE(cp936.has_value());
    // Each repeat is two ideographs of 2 bytes and five ASCII letters, 9 bytes in CP936, so 180000
    // in all.
    EXPECT_EQ(cp936->size(), 20000u * 9);
    EXPECT_EQ(os::cp936ToUtf8(*cp936), text);
    EXPECT_EQ(os::utf16ToUtf8(os::utf8ToUtf16(text).value()), text);
}

// An optional without a value never equals a string, so these comparisons also prove that a value
// came back.
TEST(CodePage, EmptyInputGivesEmptyOutput)
{
    EXPECT_EQ(os::utf8ToCp936(""), std::string());
    EXPECT_EQ(os::cp936ToUtf8(""), std::string());
    EXPECT_EQ(os::utf8ToUtf16(""), std::u16string());
    EXPECT_EQ(os::utf16ToUtf8(u""), std::string());
    EXPECT_EQ(os::cp936ToUtf16(""), std::u16string());
    EXPECT_EQ(os::utf16ToCp936(u""), std::string());
}

TEST(CodePage, InvalidInputGivesNothing)
{
    const std::vector<std::string> badUtf8 = {
        "\xFF",                 // never a UTF-8 byte
        "ab\xE4\xB8",           // cut inside a character
        "\xC0\xAF",             // overlong "/"
        "\xED\xA0\x80",         // an encoded surrogate
        "ok\x80",               // a lone continuation byte
    };
    for (const auto& text : badUtf8) {
        SCOPED_TRACE(toHex(text));
        EXPECT_FALSE(os::utf8ToCp936(text).has_value());
        EXPECT_FALSE(os::utf8ToUtf16(text).has_value());
    }

    const std::vector<std::string> badCp936 = {
        "\xD6",                 // lead byte without its trail byte
        "ab\xD6",
        "\xD6\x20",             // trail byte out of range
    };
    for (const auto& text : badCp936) {
        SCOPED_TRACE(toHex(text));
        EXPECT_FALSE(os::cp936ToUtf8(text).has_value());
        EXPECT_FALSE(os::cp936ToUtf16(text).has_value());
    }

    // One half of a pair at the end of the text and one at its start, so neither has its partner.
    const std::u16string loneHigh = {u'a', 0xD800};
    const std::u16string loneLow = {0xDC00, u'a'};
    EXPECT_FALSE(os::utf16ToUtf8(loneHigh).has_value());
    EXPECT_FALSE(os::utf16ToUtf8(loneLow).has_value());
    EXPECT_FALSE(os::utf16ToCp936(loneHigh).has_value());
}

TEST(CodePage, TextCp936CannotHoldGivesNothing)
{
    // The ASCII part could be converted, but a partial result or a substitute character is not
    // accepted.
    EXPECT_FALSE(os::utf8ToCp936("smile \xF0\x9F\x98\x80").has_value());
    EXPECT_FALSE(os::utf16ToCp936(std::u16string{0xD83D, 0xDE00}).has_value());
}

TEST(CodePage, UnknownEncodingGivesNothing)
{
    EXPECT_FALSE(os::convertEncoding("abc", "NO-SUCH-ENCODING", "UTF-8").has_value());
    // Even with nothing to convert, the encoding name has to be known.
    EXPECT_FALSE(os::convertEncoding("", "UTF-8", "NO-SUCH-ENCODING").has_value());
}
