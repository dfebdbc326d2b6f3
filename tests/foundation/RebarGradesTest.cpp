#include "foundation/RebarGrades.h"

#include "foundation/SharedNameTables.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zel {
namespace {

const std::string kSymbol0 = "\xEE\x94\xB0";  // U+E530
const std::string kSymbol2 = "\xEE\x94\xB2";  // U+E532
const std::string kCad3 = "\xC2\x85";         // U+0085

struct ParseCase {
    std::string text;
    bool letterC;
    BarSpec expected;  // secondSpacing, spacing, diameter, grade, count
};

TEST(ParseRebarSpecText, DescriptionsFromDrawingsAndDialogs)
{
    const ParseCase cases[] = {
        {"", false, {0, 0, 0, 4, 0}},
        {"4" + kSymbol2 + "25", false, {0, 0, 25, 2, 4}},
        {kSymbol0 + "8@100/200", false, {200, 100, 8, 0, 0}},
        {"2C12", true, {0, 0, 12, 2, 2}},
        {"2C12", false, {0, 0, 0, 4, 0}},
        // No count, so the letter is refused; its spacing stays from the attempt.
        {"C12@150", true, {0, 150, 0, 4, 0}},
        {"hrb400", false, {0, 0, 0, 2, 0}},
        {"HrB500", false, {0, 0, 0, 3, 0}},
        {"hpb300 ", false, {0, 0, 0, 4, 0}},  // the grade word must be the whole text
        // The drawing font's symbol works as well as the scene font's.
        {"3" + kCad3 + "16", false, {0, 0, 16, 3, 3}},
        // Blanks around the numbers; "/" without "@" gives the spacing.
        {" 6 " + kSymbol2 + " 20 /150", false, {0, 150, 20, 2, 6}},
        {kSymbol2 + "10@ 200\\ 400", false, {400, 200, 10, 2, 0}},
        // A lower-case c is looked for before an upper-case one.
        {"4c20", true, {0, 0, 20, 2, 4}},
        // Symbol at the very end: nothing follows to read.
        {"5" + kSymbol2, false, {0, 0, 0, 2, 5}},
        // A diameter beyond 63 refuses the letter C; no symbol follows either.
        {"2C64", true, {0, 0, 0, 4, 0}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRebarSpecText(c.text, c.letterC), c.expected);
    }
}

TEST(ParseRebarSpecText, AliasesComeFirstInGradeOrder)
{
    RebarGradeAliases aliases;
    aliases[3] = {VORN::UTFString(u"四级")};
    aliases[1] = {VORN::UTFString(u"二级"), VORN::UTFString(u"B")};
    // "B" of grade 1 is found before anything of grade 3 is tried.
    BarSpec spec = parseRebarSpecText("2B16@200 四级", false, &aliases);
    EXPECT_EQ(spec, (BarSpec{0, 200, 16, 1, 2}));
    spec = parseRebarSpecText("3四级18", false, &aliases);
    EXPECT_EQ(spec, (BarSpec{0, 0, 18, 3, 3}));
    // No alias found: the symbols still apply.
    spec = parseRebarSpecText("4" + kSymbol2 + "25", false, &aliases);
    EXPECT_EQ(spec, (BarSpec{0, 0, 25, 2, 4}));
}

TEST(ParseRebarSpecText, HugeNumbersSaturateInsteadOfOverflowing)
{
    BarSpec spec = parseRebarSpecText("99999999999" + kSymbol2 + "-99999999999", false);
    EXPECT_EQ(spec.count, INT32_MAX);
    EXPECT_EQ(spec.diameter, INT32_MIN);
}

// Export and import tasks parse on worker threads at the same time, reading the shared tables.
TEST(ParseRebarSpecText, ConcurrentParsesAgree)
{
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 200; ++i) {
                wrong[size_t(t)] += parseRebarSpecText("hrb500") != BarSpec{0, 0, 0, 3, 0};
                wrong[size_t(t)] += SteelGradeNames[size_t(i % 10)].asUTF8().empty() != (i % 10 == 9);
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
}

TEST(RebarGradeSymbols, SceneCadAndFallback)
{
    EXPECT_EQ(rebarGradeSymbolScene(0), kSymbol0);
    EXPECT_EQ(rebarGradeSymbolScene(2), kSymbol2);
    EXPECT_EQ(rebarGradeSymbolScene(4), "Φ");
    EXPECT_EQ(rebarGradeSymbolScene(-1), "Φ");
    EXPECT_EQ(rebarGradeSymbolSceneChar(3), u'\uE533');
    EXPECT_EQ(rebarGradeSymbolSceneChar(7), u'\u03A6');
    EXPECT_EQ(rebarGradeSymbolCad(0), "\xC2\x82");
    EXPECT_EQ(rebarGradeSymbolCad(3), kCad3);
    EXPECT_EQ(rebarGradeSymbolCad(4), "Φ");
}

TEST(RebarGradeNames, OwnSpellingsAndOutOfRange)
{
    EXPECT_EQ(trussGirderTypeName(0), "A70");
    EXPECT_EQ(trussGirderTypeName(7), "A140");
    EXPECT_EQ(trussGirderTypeName(8), "B70");
    EXPECT_EQ(trussGirderTypeName(15), "B140");
    EXPECT_EQ(trussGirderTypeName(16), "");
    EXPECT_EQ(trussGirderTypeName(-1), "");
    EXPECT_EQ(concreteGradeName(0), "C20");
    EXPECT_EQ(concreteGradeName(8), "C60");
    EXPECT_EQ(concreteGradeName(9), "");
    EXPECT_EQ(concreteGradeName(-3), "");
}

TEST(SceneColours, FilledByInit)
{
    initSceneColours();
    EXPECT_EQ(SceneColours[0].r, float(153 / 255.0));
    EXPECT_EQ(SceneColours[14].g, 1.0f);
    EXPECT_EQ(SceneColours[14].r, 0.0f);
    EXPECT_EQ(SceneColours[38].g, 0.5f);
    EXPECT_EQ(SceneColours[38].r, 1.0f);
    EXPECT_EQ(SceneColours[47].b, 1.0f);
    EXPECT_EQ(SceneColours[47].g, 0.0f);
    EXPECT_EQ(SceneColours[42].r, float(135 / 255.0));
}

}  // namespace
}  // namespace zel
