// The text rules of the pick-and-match commands: direction keys, names cut from drawing texts
// and the slab bar designation parser.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commands/TextMatching.h"

using namespace zel;

namespace {

// Grade symbols: the drawing font's (U+0082 + i) and the scene's (U+E530 + i).
const std::string kFontGrade1 = "\xC2\x83";
const std::string kFontGrade2 = "\xC2\x84";
// These are the UTF-8 bytes of U+E530, index 0 of the scene range. A text carrying it must parse
// to grade 0, so 0 is a real grade and cannot mean "no symbol".
const std::string kSceneGrade0 = "\xEE\x94\xB0";

// The direction functions take the components of a unit vector, not an angle, so the case tables
// can stay in degrees.
float cosOf(float degrees) { return std::cos(degrees * 3.14159265f / 180.0f); }
float sinOf(float degrees) { return std::sin(degrees * 3.14159265f / 180.0f); }

}  // namespace

TEST(TextMatchingTest, DirectionsMatchEitherSenseWithinOneDegree)
{
    struct Case {
        float a, b;
        bool match;
    };
    const Case cases[] = {
        {0, 180, true},       // reversed
        {90, 270, true},
        {45, 135, false},     // mirror images are different directions
        {30, 30.1f, true},    // close directions stay together
        {0, 179.5f, true},    // across the fold
        {0, 0.9f, true},
        {0, 1.5f, false},
        {0, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        EXPECT_EQ(directionsMatch(cosOf(c.a), sinOf(c.a), cosOf(c.b), sinOf(c.b)), c.match);
    }
    // The key must be equal for opposite vectors, and 179.8 degrees must give key 0: it lies 0.2
    // degrees from the fold and belongs with direction 0.
    EXPECT_EQ(directionKey(1, 0), directionKey(-1, 0));
    EXPECT_NE(directionKey(cosOf(45), sinOf(45)), directionKey(cosOf(135), sinOf(135)));
    EXPECT_EQ(directionKey(cosOf(179.8f), sinOf(179.8f)), 0);
    // (0, -1) points at 270 degrees, which folds to 270 - 180 = 90.
    const float folded = foldedDirectionDegrees(0, -1);
    EXPECT_NEAR(folded, 90, 1e-4);
}

// The cut needs a closing bracket somewhere in the text; without one the text stays whole.
// "A(1)B(2)" is cut at its second "(", so the inner pair survives. The full-width bracket takes
// three bytes in UTF-8, and the cut has to fall before the first of them.
TEST(TextMatchingTest, NameIsCutBeforeTheLastOpeningBracket)
{
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"KL1(2)", "KL1"},
        {"KB1(2)", "KB1"},
        {"KB1（2", "KB1（2"},  // no closing bracket: whole
        {"A(1)B(2)", "A(1)B"},
        {"KZ3（A）", "KZ3"},
        {"WQ1)x(", "WQ1)x"},    // the order of the brackets plays no part
        {"YB2", "YB2"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutNameAtLastBracket(c.text), c.name) << c.text;
}

// Direction codes expected here: 1 for x, 2 for y, 3 for both, 0 for a horizontal text without a
// letter. A vertical text without a letter gives 2, so the flag matters where the text itself
// names no direction. Numbers come back as written in the text, without a change of unit.
TEST(TextMatchingTest, SlabBarDesignations)
{
    struct Case {
        const char* name;
        std::string text;
        bool vertical;
        SlabBarSpec want;  // spacing, second, diameter, grade, direction
        size_t end;
    };
    // In the last case grade 2 stands first in the text, yet the result is grade 1 with 10@100:
    // the lower grade index wins over the earlier position.
    const Case cases[] = {
        {"x text", "X" + kFontGrade1 + "10@200", false, {200, 0, 10, 1, 1}, 0},
        {"y text", "Y" + kFontGrade2 + "8@150", false, {150, 0, 8, 2, 2}, 0},
        {"no letter, horizontal", kFontGrade1 + "8@200", false, {200, 0, 8, 1, 0}, 0},
        {"no letter, vertical", kFontGrade1 + "8@150", true, {150, 0, 8, 1, 2}, 0},
        {"both letters", "XY" + kFontGrade1 + "8@200", false, {200, 0, 8, 1, 3}, 0},
        {"second diameter", kFontGrade1 + "8/10@200", false, {200, 10, 8, 1, 0}, 0},
        {"scene symbol", "x" + kSceneGrade0 + "12@180 more", false, {180, 0, 12, 0, 1}, 0},
        {"grade order, not text order", kFontGrade2 + "8@200 " + kFontGrade1 + "10@100", false,
         {100, 0, 10, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlabBarSpec got;
        // The return value is the byte offset where the designation ends. 0 means failure, so any
        // positive offset is a success.
        const size_t end = parseSlabBarSpec(c.text, 0, c.vertical, got);
        EXPECT_GT(end, 0u);
        EXPECT_EQ(got.spacing, c.want.spacing);
        EXPECT_EQ(got.secondDiameter, c.want.secondDiameter);
        EXPECT_EQ(got.diameter, c.want.diameter);
        EXPECT_EQ(got.grade, c.want.grade);
        EXPECT_EQ(got.direction, c.want.direction);
    }
}

TEST(TextMatchingTest, DesignationEndAndSecondRecordOfTheSameText)
{
    // Byte count: "X" is 1, the grade symbol 2 and "10@200" 6, so the first designation ends at
    // offset 9, just before " Y".
    const std::string text = "X" + kFontGrade1 + "10@200 Y" + kFontGrade1 + "8@150";
    SlabBarSpec first, second;
    const size_t end = parseSlabBarSpec(text, 0, false, first);
    EXPECT_EQ(text.substr(end, 2), " Y");
    EXPECT_EQ(first.direction, 1);
    // Starting again at the returned offset reads the next designation. The result counts from the
    // start of the text, not from the offset passed in, so it equals the full size of 18.
    EXPECT_EQ(parseSlabBarSpec(text, end, false, second), text.size());
    EXPECT_EQ(second.direction, 2);
    EXPECT_EQ(second.diameter, 8);
    EXPECT_EQ(second.spacing, 150);
}

TEST(TextMatchingTest, DesignationFailures)
{
    // The last entry is the one that parses successfully and is checked on its own below. A new
    // failing text has to go before it.
    const std::string cases[] = {
        kFontGrade1 + "8@",        // spacing 0
        "X10@200",                 // no grade symbol
        kFontGrade1 + "@200",      // no diameter before the spacing: the spacing is read as diameter, no '@' after
        kFontGrade1 + "8",         // no '@'
        kFontGrade1,               // symbol only
        "",
        kFontGrade1 + "0@200",     // diameter 0
        kFontGrade1 + "99999999999999999999@99999999999999999999",  // long runs do not overflow
    };
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        SlabBarSpec spec;
        // The grade is preset to 1 so that the expected 4 can only come from the parser: a failed
        // parse still writes to the record, and 4 marks it as holding no grade.
        spec.grade = 1;
        EXPECT_EQ(parseSlabBarSpec(cases[i], 0, false, spec), 0u) << i;
        EXPECT_EQ(spec.grade, 4) << i;
    }
    SlabBarSpec huge;
    EXPECT_GT(parseSlabBarSpec(cases[std::size(cases) - 1], 0, false, huge), 0u);
    EXPECT_GT(huge.diameter, 0);
    // A start offset of 10 in a text of 3 bytes is a plain failure, not an out-of-range error.
    SlabBarSpec beyond;
    EXPECT_EQ(parseSlabBarSpec("abc", 10, false, beyond), 0u);
}

// The grid is a shortcut for testing each text against an axis, so the literal loop serves as the
// reference. Both must give the same indices and distances in the same order.
TEST(TextMatchingTest, GridFindsWhatTestingEveryTextFinds)
{
    // The fixed seed repeats the same layouts on each run, so a failing layout number can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-5, 25), z(-5, 15), size(0, 6), height(0.05f, 0.5f);
    for (int layout = 0; layout < 20; ++layout) {
        SCOPED_TRACE(layout);
        std::vector<PlanTextPoint> texts;
        for (int i = 0; i < 300; ++i)
            texts.push_back({x(random), z(random), height(random)});
        // Texts off the plan never count and must not disturb the grid.
        texts.push_back({std::nanf(""), 1, 0.3f});
        texts.push_back({std::numeric_limits<float>::infinity(), 1, 0.3f});
        // Texts at the same point keep their order.
        texts.push_back(texts[3]);
        const PlanTextGrid grid(texts);
        std::vector<PlanMatchAxis> axes;
        for (int i = 0; i < 60; ++i) {
            // Half widths run from 0 to 1.2, and every second axis has the last flag set, which
            // selects the stricter slab rule of textReachesAxis. Each end lies within 3 of the
            // start in x and z.
            PlanMatchAxis a{x(random), z(random), 0, 0, size(random) * 0.2f, i % 2 == 0};
            a.bx = a.ax + size(random) - 3, a.bz = a.az + size(random) - 3;
            axes.push_back(a);
        }
        axes.push_back({4, 4, 4, 4, 1, false});           // an axis of no length is a point
        axes.push_back({100, 100, 110, 100, 1, false});   // beside the plan
        axes.push_back({-50, 5, 80, 5, 0.5f, true});      // across the whole plan
        for (const PlanMatchAxis& axis : axes) {
            std::vector<std::pair<float, uint32_t>> literal, fromGrid;
            float distance = 0;
            for (uint32_t i = 0; i < texts.size(); ++i)
                if (textReachesAxis(texts[i], axis, distance))
                    literal.emplace_back(distance, i);
            // The copy of texts[3] has index 302 and the same distance as index 3. The lists
            // compare equal only if such ties are ordered the same way on both sides.
            sortByDistance(literal);
            grid.candidates(axis, fromGrid);
            EXPECT_EQ(fromGrid, literal);
        }
    }
    // The list starts with a stale entry on purpose: candidates must empty its output even when
    // the grid holds no texts.
    std::vector<std::pair<float, uint32_t>> none{{1, 1}};
    PlanTextGrid({}).candidates({0, 0, 1, 0, 1, false}, none);
    EXPECT_TRUE(none.empty());
}

TEST(TextMatchingTest, PointToSegmentInsideAndBeyondTheEnds)
{
    struct Case {
        float px, pz;
        float distance;
        bool inside;
    };
    // The segment runs from (0, 0) to (2, 0). (-3, 4) and (5, -4) are each measured to the nearer
    // end as a 3-4-5 triangle and are not inside; the two end points themselves count as inside.
    const Case cases[] = {{1, 0.5f, 0.5f, true}, {-3, 4, 5, false}, {5, -4, 5, false}, {0, 0, 0, true}, {2, 0, 0, true}};
    for (const Case& c : cases) {
        const PlanSegmentHit hit = pointToSegmentPlan(c.px, c.pz, 0, 0, 2, 0);
        EXPECT_NEAR(hit.distance, c.distance, 1e-6);
        EXPECT_EQ(hit.inside, c.inside);
    }
    // Shorter than 0.00004: a point, never inside.
    const PlanSegmentHit point = pointToSegmentPlan(3, 4, 0, 0, 0.00001f, 0);
    EXPECT_NEAR(point.distance, 5, 1e-4);
    EXPECT_FALSE(point.inside);
}
