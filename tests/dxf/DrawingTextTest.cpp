// Decoding of drawing texts and the removal of formatting codes.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "dxf/DrawingText.h"
#include "foundation/RebarGrades.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {
namespace {

TEST(DrawingText, DecodesUtf8AndCodePage936)
{
    EXPECT_EQ(decodeDrawingText("梁KL1"), std::make_pair(true, std::string("梁KL1")));
    EXPECT_EQ(decodeDrawingText("\xC1\xBA" "KL1"), std::make_pair(true, std::string("梁KL1")));
    EXPECT_EQ(decodeDrawingText("\xD6\xF9 KZ1"), std::make_pair(true, std::string("柱 KZ1")));
    // Bytes that are neither: the decimal hash of the bytes, stable from one import to the next.
    for (const std::string& bad : {std::string("\xC1"), std::string("A\xFF\xFF"), std::string("KL\x81")}) {
        const auto [ok, text] = decodeDrawingText(bad);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, std::to_string(VORN::murmurHash3(bad, 982448743u)));
    }
}

TEST(DrawingText, StripsFormattingCodes)
{
    const std::string grade = rebarGradeSymbolScene(0);
    struct Case {
        const char* in;
        std::string out;
    };
    const Case cases[] = {
        {"{\\fSimHei|b0|i0|c134;KL1}", "KL1"},
        {"{KL1}", "KL1"},
        {"{\\Q15;}", ""},
        {"{abc", "{abc"},
        {"KL1\\P300x600", "KL1\n300x600"},
        {"\\H2.5x;KL2", "KL2"},
        {"\\H2.5x", ""},
        {"\\U+6881", "梁"},
        {"\\U+68G1", "68G1"},
        {"\\u{x", "{x"},
        {"%%130", "\xC2\x82"},
        {"%%c12", grade + "12"},
        {"%%d", "%%d"},
        {"[A]", "\\[A\\]"},
        {"%", "%"},
        {"\\{a\\}", "{a}"},
        {"a\\Lb", "ab"},
        {"x\\", "x\\"},
        {"\\S1^2;", "\\S1^2;"},
        // Character codes below 32 never reach the text: a NUL would cut it.
        {"A%%0B", "AB"},
        {"A%%10B", "AB"},
        {"A\\U+0009B", "AB"},
        // A surrogate half is no character: it would leave the text invalid UTF-8.
        {"A\\U+D83DB", "AB"},
        {"A\\U+dfffB", "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripTextCodes(c.in), c.out) << c.in;
    EXPECT_EQ(readTextCode("abc", 1), std::make_pair(size_t(0), std::string()));
    EXPECT_EQ(readTextCode("%%1234", 0), std::make_pair(size_t(5), std::string("{")));  // at most 3 digits
}

// ezdxf's plain_mtext agrees where both define the codes (it leaves \\U+ to its file reader).
TEST(DrawingText, AgreesWithEzdxfPlainMtext)
{
    const char* samples[] = {"KL1\\P300x600", "{\\fSimHei|b0|i0|c134;KL1}", "\\H2.5x;KL2 300", "{KL1}",
                             "\\W0.8;梁\\PKL2(2)"};
    std::string script = "import sys\nfrom ezdxf.tools.text import plain_mtext\n"
                         "for line in sys.stdin.read().split('\\x1e'):\n"
                         "    sys.stdout.write(plain_mtext(line).replace('\\n', '|') + '\\x1e')\n";
    std::string input;
    for (const char* s : samples)
        input += std::string(s) + "\x1e";
    input.pop_back();
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input), 0);
    size_t at = 0;
    for (const char* s : samples) {
        const size_t end = out.find('\x1e', at);
        ASSERT_NE(end, std::string::npos);
        std::string ours = stripTextCodes(s);
        for (char& ch : ours)
            if (ch == '\n')
                ch = '|';
        EXPECT_EQ(ours, out.substr(at, end - at)) << s;
        at = end + 1;
    }
}

}  // namespace
}  // namespace zel
