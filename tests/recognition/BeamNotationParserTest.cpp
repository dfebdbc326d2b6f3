#include "recognition/BeamNotationParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "recognition/UniformSetting.h"

namespace zel {
namespace {

// Test texts write grade glyphs as ①..④ (grades 0..3); glyphs() turns them into the glyph range
// given (U+E530 in the scene font, U+0082 in CAD texts).
std::u16string glyphs(const std::u16string& text, char16_t base = 0xE530)
{
    std::u16string out = text;
    for (char16_t& c : out)
        if (c >= u'\u2460' && c <= u'\u2463')
            c = static_cast<char16_t>(base + (c - u'\u2460'));
    return out;
}

UniformSetting expected(const std::function<void(UniformSetting&)>& fill)
{
    UniformSetting r;
    fill(r);
    return r;
}

void expectSameRecord(const UniformSetting& a, const UniformSetting& b, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.name.asUTF8(), b.name.asUTF8());
    EXPECT_EQ(a.spanCount, b.spanCount);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.onsiteHeight0, b.onsiteHeight0);
    EXPECT_EQ(a.onsiteHeight1, b.onsiteHeight1);
    EXPECT_EQ(a.stirrupDiameter1, b.stirrupDiameter1);
    EXPECT_EQ(a.stirrupSpacing1, b.stirrupSpacing1);
    EXPECT_EQ(a.stirrupLegs1, b.stirrupLegs1);
    EXPECT_EQ(a.stirrupDiameter2, b.stirrupDiameter2);
    EXPECT_EQ(a.stirrupSpacing2, b.stirrupSpacing2);
    EXPECT_EQ(a.stirrupLegs2, b.stirrupLegs2);
    EXPECT_EQ(a.stirrupGrade1, b.stirrupGrade1);
    EXPECT_EQ(a.stirrupGrade2, b.stirrupGrade2);
    EXPECT_EQ(a.torsionCount, b.torsionCount);
    EXPECT_EQ(a.torsionDiameter, b.torsionDiameter);
    EXPECT_EQ(a.torsionGrade, b.torsionGrade);
    EXPECT_EQ(a.sideCount, b.sideCount);
    EXPECT_EQ(a.sideDiameter, b.sideDiameter);
    EXPECT_EQ(a.sideGrade, b.sideGrade);
    EXPECT_EQ(a.top.values, b.top.values);
    EXPECT_EQ(a.top.grades, b.top.grades);
    EXPECT_EQ(a.bottom.values, b.bottom.values);
    EXPECT_EQ(a.bottom.grades, b.bottom.grades);
    EXPECT_FLOAT_EQ(a.levelDifference, b.levelDifference);
}

void setPart(UniformSetting::BarGroup& g, int part, std::array<int32_t, 4> v, int32_t grade)
{
    for (int i = 0; i < 4; ++i)
        g.values[static_cast<size_t>(part * 4 + i)] = v[static_cast<size_t>(i)];
    g.grades[static_cast<size_t>(part)] = grade;
}

using US = UniformSetting;

// Every line as the beam plan would write it (16G101-1 examples and this system's "(a+b)"), with
// the whole record it must give; where the atlas means more than the reader takes, the case
// states what is read.
TEST(BeamNotationParser, LinesGiveTheirRecords)
{
    struct Case {
        std::u16string text;
        UniformSetting record;
    };
    const Case cases[] = {
        {u"KL3(2A) 300x600", expected([](US& r) {
             r.flags = US::hasName | US::hasSection;
             r.name = u"KL3(2A)";
             r.spanCount = 3;
             r.width = 300;
             r.height = 600;
         })},
        {u"KL2(2A) 300x650", expected([](US& r) {
             r.flags = US::hasName | US::hasSection;
             r.name = u"KL2(2A)";
             r.spanCount = 3;
             r.width = 300;
             r.height = 650;
         })},
        {u"KL3(2B)", expected([](US& r) {
             r.flags = US::hasName;
             r.name = u"KL3(2B)";
             r.spanCount = 4;
         })},
        {u"  KL3\t", expected([](US& r) {
             r.flags = US::hasName;
             r.name = u"KL3";
         })},
        // The multiplication sign is not a section mark: the whole text is taken as a name.
        {u"300\u00D7600", expected([](US& r) {
             r.flags = US::hasName;
             r.name = u"300\u00D7600";
         })},
        // Only the first bracket, "(2A)", is tried as a level difference.
        {u"KL1(2A) 300x600 (-0.100)", expected([](US& r) {
             r.flags = US::hasName | US::hasSection;
             r.name = u"KL1(2A)";
             r.spanCount = 3;
             r.width = 300;
             r.height = 600;
         })},
        {u"(-0.100)", expected([](US& r) {
             r.flags = US::hasLevelDifference;
             r.levelDifference = -0.1f;
         })},
        {u"(-0.050)", expected([](US& r) {
             r.flags = US::hasLevelDifference;
             r.levelDifference = -0.05f;
         })},
        {u"(0.200)", expected([](US& r) {
             r.flags = US::hasLevelDifference;
             r.levelDifference = 0.2f;
         })},
        // Two decimals are no level difference; the text is then read as a name, and its
        // bracketed number as a span count.
        {u"(-0.10)", expected([](US& r) {
             r.flags = US::hasName;
             r.name = u"(-0.10)";
             r.spanCount = 10;
         })},
        // The width is the digit run before the mark, not digits of the name before a blank.
        {u"L1 250 X 500", expected([](US& r) {
             r.flags = US::hasName | US::hasSection;
             r.name = u"L1";
             r.width = 250;
             r.height = 500;
         })},
        {u"(150+100)", expected([](US& r) {
             r.flags = US::hasOnsiteHeights;
             r.onsiteHeight0 = 150;
             r.onsiteHeight1 = 100;
         })},
        {u"KL1 300x600 (150+100)", expected([](US& r) {
             r.flags = US::hasName | US::hasSection | US::hasOnsiteHeights;
             r.name = u"KL1";
             r.width = 300;
             r.height = 600;
             r.onsiteHeight0 = 150;
             r.onsiteHeight1 = 100;
         })},
        {u"①8@100/200(2)", expected([](US& r) {
             r.flags = US::hasStirrups;
             r.stirrupGrade1 = 0;
             r.stirrupDiameter1 = 8;
             r.stirrupSpacing1 = 100;
             r.stirrupSpacing2 = 200;
             r.stirrupLegs2 = 2;
         })},
        {u"③10@100(4)/150(2)", expected([](US& r) {
             r.flags = US::hasStirrups;
             r.stirrupGrade1 = 2;
             r.stirrupDiameter1 = 10;
             r.stirrupSpacing1 = 100;
             r.stirrupLegs1 = 4;
             r.stirrupSpacing2 = 150;
             r.stirrupLegs2 = 2;
         })},
        // The "@" lost: a run of three or more digits keeps its last three for the spacing.
        {u"③10100(2)", expected([](US& r) {
             r.flags = US::hasStirrups;
             r.stirrupGrade1 = 2;
             r.stirrupDiameter1 = 10;
             r.stirrupSpacing1 = 100;
             r.stirrupLegs1 = 2;
         })},
        // The line is cut at the '/' before the second glyph: the second stirrup token replaces part 1.
        {u"①10@100(4)/②8@200(2)", expected([](US& r) {
             r.flags = US::hasStirrups;
             r.stirrupGrade1 = 1;
             r.stirrupDiameter1 = 8;
             r.stirrupSpacing1 = 200;
             r.stirrupLegs1 = 2;
         })},
        {u"2③25", expected([](US& r) {
             r.flags = US::hasUnplacedBars;
             setPart(r.top, 0, {2, 25, 0, 0}, 2);
         })},
        {u"2③25;4③25", expected([](US& r) {
             r.flags = US::hasTopBars | US::hasBottomBars;
             setPart(r.top, 0, {2, 25, 0, 0}, 2);
             setPart(r.bottom, 0, {4, 25, 0, 0}, 2);
         })},
        {u"3③22;3③20", expected([](US& r) {
             r.flags = US::hasTopBars | US::hasBottomBars;
             setPart(r.top, 0, {3, 22, 0, 0}, 2);
             setPart(r.bottom, 0, {3, 20, 0, 0}, 2);
         })},
        {u"2③25+2③22", expected([](US& r) {
             r.flags = US::hasUnplacedBars;
             setPart(r.top, 0, {2, 25, 0, 0}, 2);
             setPart(r.top, 1, {2, 22, 0, 0}, 2);
         })},
        {u"2③22+(4③12)", expected([](US& r) {
             r.flags = US::hasUnplacedBars;
             setPart(r.top, 0, {2, 22, 0, 0}, 2);
             setPart(r.top, 1, {4, 12, 0, 0}, 2);
         })},
        // Rows: "4/2" gives the main part the first row count and the plus part the second.
        {u"6③25 4/2", expected([](US& r) {
             r.flags = US::hasUnplacedBars;
             setPart(r.top, 0, {6, 25, 4, 0}, 2);
             setPart(r.top, 1, {0, 25, 2, 0}, 2);
         })},
        {u"6③25 2(-2)/4", expected([](US& r) {
             r.flags = US::hasUnplacedBars;
             setPart(r.top, 0, {6, 25, 2, -2}, 2);
             setPart(r.top, 1, {0, 25, 4, 0}, 2);
         })},
        {u"G4③12", expected([](US& r) {
             r.flags = US::hasSideBars;
             r.sideCount = 4;
             r.sideDiameter = 12;
             r.sideGrade = 2;
         })},
        {u"N6③22", expected([](US& r) {
             r.flags = US::hasTorsionBars;
             r.torsionCount = 6;
             r.torsionDiameter = 22;
             r.torsionGrade = 2;
         })},
        // Grade order wins over text order: the line is cut only before the grade-0 glyph.
        {u"2②25 2②22 2①20", expected([](US& r) {
             r.flags = US::hasTopBars | US::hasBottomBars;
             setPart(r.top, 0, {2, 25, 2, 22}, 1);
             setPart(r.bottom, 0, {2, 20, 0, 0}, 0);
         })},
        // Chinese characters are no name: the token becomes an empty bar token with no grade.
        {u"框架梁", expected([](US& r) { r.flags = US::hasUnplacedBars; })},
        {u"   ", UniformSetting()},
    };
    for (const char16_t base : {char16_t(0xE530), char16_t(0x0082)})
        for (const Case& c : cases) {
            UniformSetting r;
            r.flags = 0xFFFF;  // the line resets what was there
            EXPECT_TRUE(parseNotationLine(glyphs(c.text, base), {}, {}, r));
            expectSameRecord(r, c.record, VORN::UTFString(c.text).asUTF8());
        }
}

TEST(BeamNotationParser, TokensAndAliases)
{
    // One token of two stirrup parts keeps both.
    std::vector<std::u16string> tokens{glyphs(u"①10@100(4)/②8@200(2)")};
    UniformSetting r;
    parseNotationTokens(tokens, {}, {}, r);
    expectSameRecord(r, expected([](US& e) {
                         e.flags = US::hasStirrups;
                         e.stirrupGrade1 = 0;
                         e.stirrupDiameter1 = 10;
                         e.stirrupSpacing1 = 100;
                         e.stirrupLegs1 = 4;
                         e.stirrupGrade2 = 1;
                         e.stirrupDiameter2 = 8;
                         e.stirrupSpacing2 = 200;
                         e.stirrupLegs2 = 2;
                     }),
                     "two parts in one token");

    // Letters standing for grades: a bar alias needs a count before and a diameter after it, a
    // stirrup alias a diameter of 4..20 and a spacing of 50..500 around the "@".
    const GradeAliasMap bars{{2, {VORN::UTFString("C")}}};
    const GradeAliasMap stirrups{{0, {VORN::UTFString("A")}}};
    UniformSetting viaAlias;
    EXPECT_TRUE(parseNotationLine(u"2C25;4C25", bars, stirrups, viaAlias));
    UniformSetting viaGlyph;
    EXPECT_TRUE(parseNotationLine(glyphs(u"2③25;4③25"), {}, {}, viaGlyph));
    expectSameRecord(viaAlias, viaGlyph, "bar alias");
    UniformSetting stirrupAlias;
    EXPECT_TRUE(parseNotationLine(u"A8@100/200(2)", bars, stirrups, stirrupAlias));
    EXPECT_EQ(stirrupAlias.flags, US::hasStirrups);
    EXPECT_EQ(stirrupAlias.stirrupGrade1, 0);
    EXPECT_EQ(stirrupAlias.stirrupSpacing2, 200);
    // "A" in a name is no grade: there is no "@" after it.
    UniformSetting name;
    EXPECT_TRUE(parseNotationLine(u"KL3(2A) 300x600", bars, stirrups, name));
    EXPECT_EQ(name.spanCount, 3);
    EXPECT_EQ(name.flags, US::hasName | US::hasSection);

    // Token lists as an import builds them (name, top, bottom, side and hoop texts), with the
    // importer's grade letters as both alias tables.
    const GradeAliasMap letters{{0, {VORN::UTFString("A")}}, {2, {VORN::UTFString("C")}}};
    std::vector<std::u16string> imported{u"KL1(2)", u"2C25", u"4C22", u"G2C12", u"A8@100/200(2)"};
    UniformSetting fromImport;
    parseNotationTokens(imported, letters, letters, fromImport);
    expectSameRecord(fromImport, expected([](US& e) {
                         e.flags = US::hasName | US::hasTopBars | US::hasBottomBars | US::hasSideBars |
                                   US::hasStirrups;
                         e.name = u"KL1(2)";
                         e.spanCount = 2;
                         setPart(e.top, 0, {2, 25, 0, 0}, 2);
                         setPart(e.bottom, 0, {4, 22, 0, 0}, 2);
                         e.sideCount = 2;
                         e.sideDiameter = 12;
                         e.sideGrade = 2;
                         e.stirrupGrade1 = 0;
                         e.stirrupDiameter1 = 8;
                         e.stirrupSpacing1 = 100;
                         e.stirrupSpacing2 = 200;
                         e.stirrupLegs2 = 2;
                     }),
                     "import tokens");

    // A text of two lines is not read and its record keeps what it had.
    UniformSetting twoLines;
    twoLines.width = 7;
    EXPECT_FALSE(parseNotationLine(u"KL1\n300x600", {}, {}, twoLines));
    EXPECT_EQ(twoLines.width, 7);
    EXPECT_EQ(twoLines.flags, 0u);
}

TEST(BeamNotationParser, MovingBarsBetweenSides)
{
    UniformSetting r;
    ASSERT_TRUE(parseNotationLine(glyphs(u"2③25"), {}, {}, r));
    UniformSetting bottom = r;
    bottom.moveBarsToBottom();
    EXPECT_EQ(bottom.flags, US::hasBottomBars);
    EXPECT_EQ(bottom.bottom.values, r.top.values);
    EXPECT_EQ(bottom.top.grades[0], 4);
    EXPECT_EQ(bottom.top.values[0], 0);
    bottom.moveBarsToTop();
    EXPECT_EQ(bottom.flags, US::hasTopBars);
    EXPECT_EQ(bottom.top.values, r.top.values);
    EXPECT_EQ(bottom.bottom.grades[0], 4);
    UniformSetting top = r;
    top.moveBarsToTop();  // nothing below to move: only the flags change
    EXPECT_EQ(top.flags, US::hasTopBars);
    EXPECT_EQ(top.top.values, r.top.values);
}

// Drawing texts are outside input: numbers saturate and nothing reads past a text's end.
TEST(BeamNotationParser, BadAndLongInput)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    UniformSetting r;
    ASSERT_TRUE(parseNotationLine(u"KL1(99999999999999999999A) 99999999999999999999x99999999999999999999", {}, {}, r));
    EXPECT_EQ(r.spanCount, kMax);
    EXPECT_EQ(r.width, kMax);
    EXPECT_EQ(r.height, kMax);
    ASSERT_TRUE(parseNotationLine(glyphs(u"99999999999③99999999999 -99999999999/99999999999"), {}, {}, r));
    EXPECT_EQ(r.top.values[0], kMax);
    EXPECT_EQ(r.top.values[2], -kMax);
    ASSERT_TRUE(parseNotationLine(u"(99999999999999+-99999999999999)", {}, {}, r));
    EXPECT_EQ(r.onsiteHeight0, kMax);
    EXPECT_EQ(r.onsiteHeight1, -kMax);

    // A line too long to be notation leaves an empty record.
    std::u16string longLine = u"KL1 300x600 ";
    longLine.append(kMaxNotationLineLength, u'(');
    UniformSetting fresh;
    EXPECT_FALSE(parseNotationLine(longLine, {}, {}, fresh));
    expectSameRecord(fresh, UniformSetting(), "long line");

    // Fragments at the text end and random texts over the characters the reader looks at.
    const std::u16string alphabet = glyphs(u"①②③④") + u"\u0082\u0085\uE533 \t;；,+/\\()（）@xX*-.0123456789AaBbNnGgKL\n框C";
    const GradeAliasMap bars{{2, {VORN::UTFString("C")}}};
    const GradeAliasMap stirrups{{0, {VORN::UTFString("A"), VORN::UTFString("")}}};
    std::mt19937 random(87);
    for (int i = 0; i < 20000; ++i) {
        std::u16string text(random() % 40, u' ');
        for (char16_t& c : text)
            c = alphabet[random() % alphabet.size()];
        UniformSetting any;
        parseNotationLine(text, bars, stirrups, any);
        std::vector<std::u16string> tokens{text, u"\n" + text, u"+" + text, u"/" + text};
        parseNotationTokens(tokens, bars, stirrups, any);
        EXPECT_LE(tokens.size(), 4u + 256u);
    }
}

}  // namespace
}  // namespace zel
