// The standard wide/UTF-8 conversions.
#include "foundation/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Text, ConvertsBothWaysAndEndsAtTheFirstNul)
{
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    // The last case lies outside the 16-bit range: two wide units against four UTF-8 bytes.
    const Case cases[] = {
        {u"", ""},
        {u"C8@200", "C8@200"},
        {u"\u63a5\u7ebf\u76d2", "\xe6\x8e\xa5\xe7\xba\xbf\xe7\x9b\x92"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zel::toUtf8(c.wide), c.utf8);
        EXPECT_EQ(zel::fromUtf8(c.utf8), c.wide);
    }
    // The explicit length gets the NUL into the string, where a plain literal would end at it.
    EXPECT_EQ(zel::toUtf8(std::u16string(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(zel::fromUtf8(std::string("ab\0cd", 5)), u"ab");
    // Invalid UTF-8 gives empty text.
    EXPECT_EQ(zel::fromUtf8("\xff\xfe"), u"");
}

}  // namespace
