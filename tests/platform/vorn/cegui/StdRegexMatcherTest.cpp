#include <gtest/gtest.h>

#include <CEGUI/Exceptions.h>

#include "vorn/cegui/StdRegexMatcher.h"

namespace VORN {
namespace {

using State = CEGUI::RegexMatcher::MatchState;

struct Case {
    const char* pattern;
    const char* text;
    State expected;
};

class RegexCases : public ::testing::TestWithParam<Case> {};

TEST_P(RegexCases, WholeTextValidPrefixPartialRestInvalid)
{
    const Case& c = GetParam();
    StdRegexMatcher matcher;
    matcher.setRegexString(c.pattern);
    EXPECT_EQ(matcher.getMatchStateOfString(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(c.text))), c.expected)
        << "pattern " << c.pattern << " text '" << c.text << "'";
}

constexpr State V = CEGUI::RegexMatcher::MS_VALID;
constexpr State P = CEGUI::RegexMatcher::MS_PARTIAL;
constexpr State I = CEGUI::RegexMatcher::MS_INVALID;

INSTANTIATE_TEST_SUITE_P(
    ValidationStrings, RegexCases,
    ::testing::Values(
        // The count field: may be emptied (partial) and typed again, never start with 0.
        Case{"[1-9]+[0-9]*", "", P}, Case{"[1-9]+[0-9]*", "1", V}, Case{"[1-9]+[0-9]*", "120", V},
        Case{"[1-9]+[0-9]*", "0", I}, Case{"[1-9]+[0-9]*", "1a", I},
        Case{"[0-9]*", "", V}, Case{"[0-9]*", "0123", V}, Case{"[0-9]*", "12a", I}, Case{"[0-9]*", "中", I},
        // The whole text must match, not a part of it.
        Case{"[0-9]{0,2}", "12", V}, Case{"[0-9]{0,2}", "123", I}, Case{"[0-9]{0,5}", "12345", V},
        Case{"[\\d]+", "", P}, Case{"[\\d]+", "7", V}, Case{"[\\d]*", "x", I},
        Case{"[0-9]*\\.?[0-9]*", "1.5", V}, Case{"[0-9]*\\.?[0-9]*", "1.5.", I},
        Case{"[0-9].*", "", P}, Case{"[0-9].*", "1abc", V}, Case{"[0-9].*", "a1", I},
        Case{"[A-Za-z]", "", P}, Case{"[A-Za-z]", "b", V}, Case{"[A-Za-z]", "bc", I},
        Case{"[0-9, -;]*", "1,2;3 4", V},
        // A hyphen beside a class escape is a literal hyphen.
        Case{"[+-\\d\\.]*", "-1.5", V}, Case{"[+-\\d\\.]*", "+2", V}, Case{"[+-\\d\\.]*", "a", I},
        Case{"((-){0,1}([1-9][0-9]*){0,1}){0,1}", "", V}, Case{"((-){0,1}([1-9][0-9]*){0,1}){0,1}", "-", V},
        Case{"((-){0,1}([1-9][0-9]*){0,1}){0,1}", "-12", V}, Case{"((-){0,1}([1-9][0-9]*){0,1}){0,1}", "-0", I},
        Case{"-?[0-9]+(\\.[0-9]+)?", "-", P}, Case{"-?[0-9]+(\\.[0-9]+)?", "-3.", P},
        Case{"-?[0-9]+(\\.[0-9]+)?", "-3.25", V}, Case{"-?[0-9]+(\\.[0-9]+)?", "3-", I},
        Case{"abc|xyz", "xy", P}, Case{"abc|xyz", "ab", P}, Case{"abc|xyz", "ax", I},
        Case{".*", "任何文字", V}));

TEST(StdRegexMatcher, BadPatternIsRefusedWithCeguisException)
{
    StdRegexMatcher matcher;
    EXPECT_THROW(matcher.setRegexString("[0-9"), CEGUI::InvalidRequestException);
    EXPECT_THROW(matcher.setRegexString("(ab"), CEGUI::InvalidRequestException);
    // Nothing gets through a broken pattern, until a good one comes.
    EXPECT_EQ(matcher.getMatchStateOfString("1"), I);
    EXPECT_EQ(matcher.getMatchStateOfString(""), P);
    matcher.setRegexString("[0-9]*");
    EXPECT_EQ(matcher.getMatchStateOfString("1"), V);
}

TEST(StdRegexMatcher, WithoutPatternEverythingIsValid)
{
    StdRegexMatcher matcher;
    EXPECT_EQ(matcher.getMatchStateOfString("abc"), V);
}

TEST(StdRegexMatcher, LookAroundsStillValidateWholeTextsWithoutPartials)
{
    StdRegexMatcher matcher;
    matcher.setRegexString("(?=1)[0-9]+");
    EXPECT_EQ(matcher.getMatchStateOfString("12"), V);
    EXPECT_EQ(matcher.getMatchStateOfString("2"), I);
}

}  // namespace
}  // namespace VORN
