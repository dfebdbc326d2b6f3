// Text elements: markup (colour tags, hidden tags, escapes), digit width, Latin and CJK line
// breaks, the height limit, block and line alignment, mirroring, index mapping, the own glyph
// mesh, text events, and the text record with its older forms and every truncation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TextLayoutTestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/TextElement.h"
#include "render/overlay/TextMarkup.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/SceneNode.h"

namespace {

using namespace zel;
using overlaytest::OverlayTest;
using overlaytest::overlayFont;
using VORN::ColourValue;
using VORN::UTFString;

// Lays out text with the overlay font and compares the resulting lines, quads, bounds and index
// maps with values worked out from the same font's glyph metrics, so the expectations hold
// whatever the font's proportions are. A test first sets style such as alignment, mirroring or
// character width, then calls setUp, which sets size and text and runs the layout that reads them;
// drawn flattens the result for comparison. Record tests fill an element through its fields, save
// it, load it into a fresh one and compare the two. The markup tests at the end call the parsing
// functions directly and need no fixture.
class TextElements : public OverlayTest {};

// Dereferences the font's answer unchecked, so the code point must be one the font can supply. The
// reference is to the font's own record, the same object the laid-out quads point to.
const Font::GlyphInfo& glyph(uint32_t code) { return *overlayFont().getGlyph(code); }

// Lays the element out now.
void layout(TextElement& e)
{
    // Marked here explicitly because tests write hAlign, vAlign and effectiveOpacity straight into
    // the fields, where no setter can note the change.
    e.markDirty(false);
    e.buildGlyphs();
}

// Style has to be set on the element before this call, since the layout runs inside it. The
// default width of 100 font sizes keeps the short test strings on one line, so a test that wants
// wrapping passes its own width.
void setUp(TextElement& e, const char16_t* text, float fontSize = 1.0f, float width = 100.0f, float height = 1.0f)
{
    e.setFontSize(fontSize);
    e.setSize(width, height);
    e.setText(UTFString(text));
    layout(e);
}

// The code points drawn, line by line ('|' between lines).
std::u16string drawn(const TextElement& e)
{
    // Blanks are glyphs too: a line break shows as a space at the end of its line, so "A\nB" gives
    // "A |B". The cast keeps only 16 bits, so a code point above U+FFFF comes out altered and
    // tests of such text look at the length or at the glyph's own code.
    std::u16string out;
    for (size_t i = 0; i < e.lines.size(); ++i) {
        if (i)
            out += u'|';
        for (const GlyphQuad& q : e.lines[i].glyphs)
            out += char16_t(q.glyph->code);
    }
    return out;
}

// Compares with a tolerance per channel, because the expected colours are products and quotients
// such as 128 / 255 that need not round the same way.
bool near(const ColourValue& a, const ColourValue& b)
{
    return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f &&
           std::fabs(a.a - b.a) < 1e-6f;
}

TEST_F(TextElements, EmptyTextGivesTheDefaultBlockShiftedByAlignment)
{
    // Bounds are ordered left, bottom, right, top, with y growing upwards. An empty text still
    // gets a block 2 E wide and E high, hanging down and to the right of the anchor; with E = 0.5
    // it spans x 0 to 1, and right alignment (h = 2) moves that to -1 to 0. These values are exact
    // in binary, so the arrays can be compared with ==.
    struct Case {
        int h, v;
        std::array<float, 4> bounds;
    };
    const float E = 0.5f;
    for (const Case& c : {Case{0, 0, {0, -E, 2 * E, 0}}, Case{1, 0, {-E, -E, E, 0}}, Case{2, 0, {-2 * E, -E, 0, 0}},
                          Case{0, 1, {0, -E / 2, 2 * E, E / 2}}, Case{0, 2, {0, 0, 2 * E, E}}}) {
        TextElement e;
        // The fields are written directly because setAlignment would also move the element's
        // position.
        e.hAlign = c.h;
        e.vAlign = c.v;
        setUp(e, u"", E);
        EXPECT_TRUE(e.lines.empty());
        EXPECT_EQ(e.bounds, c.bounds) << c.h << c.v;
    }
}

TEST_F(TextElements, NothingIsLaidOutWithoutAFont)
{
    // The host's font is removed before the element is constructed. The failed layout must leave
    // layoutDirty set, so that the text still counts as not laid out.
    host.font = nullptr;
    TextElement e;
    EXPECT_EQ(e.font, nullptr);
    setUp(e, u"AB");
    EXPECT_TRUE(e.lines.empty());
    EXPECT_TRUE(e.layoutDirty);
    EXPECT_EQ(e.bounds, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(TextElements, DigitsAreWiderThanOtherCharactersOfTheSameAdvance)
{
    const int32_t advance = glyph('0').advance;
    // Looks for the first printable non-digit with the same advance as '0', so that a difference
    // in pitch can only come from the digit rule. A bearingX of at least 1 keeps the quad's left
    // edge, (bearingX - 1) * K, from being negative, which would shift the line. Zero means
    // nothing was found.
    char16_t other = 0;
    for (char16_t c = 33; c < 127 && !other; ++c)
        if ((c < u'0' || c > u'9') && glyph(c).advance == advance && glyph(c).bearingX >= 1)
            other = c;
    ASSERT_NE(other, 0) << "no character shares the digits' advance";
    // Converts glyph pixels to text units: at font size 0.8 one pixel is 0.025. An advance of 16
    // pixels would give 0.4, times the character width 1.2 a pitch of 0.48, and for digits a
    // further factor of 1.4286, about 0.686.
    const float K = 0.8f / 32.0f;

    TextElement digits, others;
    digits.setCharWidth(1.2f);
    others.setCharWidth(1.2f);
    setUp(digits, u"00", 0.8f);
    setUp(others, std::u16string(2, other).c_str(), 0.8f);
    const float digitPitch = digits.lines[0].glyphs[1].x0 - digits.lines[0].glyphs[0].x0;
    const float otherPitch = others.lines[0].glyphs[1].x0 - others.lines[0].glyphs[0].x0;
    EXPECT_NEAR(otherPitch, float(advance) * K * 1.2f, 1e-5f);
    EXPECT_NEAR(digitPitch / otherPitch, 1.4286f, 1e-5f);
    // The glyph quads themselves are widened too.
    const GlyphQuad& d = digits.lines[0].glyphs[0];
    EXPECT_NEAR(d.x1 - d.x0, float(glyph('0').width + 2) * K * 1.2f * 1.4286f, 1e-5f);
}

TEST_F(TextElements, GlyphQuadsFollowTheCellMetrics)
{
    TextElement e;
    setUp(e, u"AB", 0.64f);
    const float K = 0.64f / 32.0f;
    const Font::GlyphInfo& a = glyph('A');
    const Font::GlyphInfo& b = glyph('B');
    ASSERT_EQ(e.lines.size(), 1u);
    const GlyphQuad& qa = e.lines[0].glyphs[0];
    const GlyphQuad& qb = e.lines[0].glyphs[1];
    // A quad reaches one pixel past the glyph on every side, hence bearingX - 1 and bearingY + 1
    // here and width + 2 and height + 2 for the extents.
    const float hxA = float(a.bearingX - 1) * K;
    // A first glyph that would begin left of zero is moved to zero, and the pen for the next glyph
    // moves with it: if hxA were -0.02, A would start at 0 and B's pen would gain 0.02.
    const float penB = float(a.advance) * K - (hxA < 0 ? hxA : 0.0f);
    EXPECT_NEAR(qa.x0, hxA < 0 ? 0.0f : hxA, 1e-6f);
    // The first baseline lies one font size below the anchor, and the top of the quad is measured
    // upwards from it.
    EXPECT_NEAR(qa.top, -0.64f + float(a.bearingY + 1) * K, 1e-6f);
    EXPECT_NEAR(qa.top - qa.bottom, float(a.height + 2) * K, 1e-6f);
    EXPECT_NEAR(qb.x0, penB + float(b.bearingX - 1) * K, 1e-5f);
    // Compares addresses, not contents: the quad must refer to the font's own glyph record.
    EXPECT_EQ(qa.glyph, &a);
    EXPECT_EQ(e.bounds[0], e.lines[0].left);
    EXPECT_EQ(e.bounds[2], qb.x1);
}

// A tag's digits are alpha, red, green, blue, and its colour is multiplied by the text colour:
// green under a grey of 0.5 becomes (0, 0.5, 0, 1). A bracketed part that closes on its line is
// hidden even if it is no valid colour tag; an escaped one, or one cut by a line break, is shown
// in full. The escaped row therefore has 19 tag characters plus A, 20 white glyphs.
TEST_F(TextElements, ColourTagsColourTheFollowingGlyphs)
{
    const ColourValue green(0, 1, 0, 1), red(1, 0, 0, 1), white(1, 1, 1, 1);
    struct Case {
        const char16_t* text;
        ColourValue textColour;
        const char16_t* shown;
        std::vector<ColourValue> colours;
    };
    const ColourValue grey(0.5f, 0.5f, 0.5f, 1);
    const Case cases[] = {
        {u"[colour='ff00ff00']A[colour='ffff0000']B", white, u"AB", {green, red}},
        {u"[colour='ff00ff00']A[colour='ffff0000']B", grey, u"AB", {ColourValue(0, 0.5f, 0, 1), ColourValue(0.5f, 0, 0, 1)}},
        {u"A[colour='80FF0000']B", white, u"AB", {white, ColourValue(1, 0, 0, 128.0f / 255)}},  // upper case counts
        {u"[颜色=ff00ff00]A", white, u"A", {green}},
        {u"[Colour = \"ff00ff00\"]A", white, u"A", {green}},
        {u"[bold]A", white, u"A", {white}},                     // any other tag: hidden, no change
        {u"[colour='ff00ff0']A", white, u"A", {white}},          // seven digits
        {u"[colour='ff00ff000']A", white, u"A", {white}},        // nine digits
        {u"[colour]A", white, u"A", {white}},                   // no '='
        {u"\\[colour='ff00ff00']A", white, u"[colour='ff00ff00']A", std::vector<ColourValue>(20, white)},
        {u"[colour='ff00ff00'\nA]", white, u"[colour='ff00ff00' |A]", std::vector<ColourValue>(21, white)},
        {u"A\\\\B", white, u"A\\B", {white, white, white}},
        {u"[a][b]AB[", white, u"AB[", {white, white, white}},
    };
    for (const Case& c : cases) {
        TextElement e;
        e.setTextColour(c.textColour);
        setUp(e, c.text);
        const std::u16string shown = drawn(e);
        std::u16string expected = c.shown;
        for (char16_t& ch : expected)
            if (ch == u'\n')
                ch = u' ';
        EXPECT_EQ(shown, expected) << UTFString(c.text).asUTF8();
        size_t i = 0;
        for (const TextLine& line : e.lines)
            for (const GlyphQuad& q : line.glyphs) {
                // Guards the index below: a surplus glyph ends the test here instead of reading
                // past the expected colours.
                ASSERT_LT(i, c.colours.size());
                EXPECT_TRUE(near(q.colour, c.colours[i]))
                    << UTFString(c.text).asUTF8() << " glyph " << i << ": " << q.colour.r << ' ' << q.colour.g << ' '
                    << q.colour.b << ' ' << q.colour.a;
                ++i;
            }
    }
}

TEST_F(TextElements, DisabledTextIsHalfBrightExceptAfterAColourTag)
{
    TextElement e;
    e.setTextColour(ColourValue(1, 1, 1, 0.8f));
    e.setEnabled(false);
    // For the untagged glyph, disabling halves red, green and blue but not alpha; alpha takes the
    // opacity instead, 0.8 * 0.5 = 0.4.
    e.effectiveOpacity = 0.5f;
    setUp(e, u"A[colour='ff0000ff']B");
    ASSERT_EQ(e.lines[0].glyphs.size(), 2u);
    EXPECT_TRUE(near(e.lines[0].glyphs[0].colour, ColourValue(0.5f, 0.5f, 0.5f, 0.4f)));
    // The tag colour times the stored text colour: full brightness, no opacity factor.
    EXPECT_TRUE(near(e.lines[0].glyphs[1].colour, ColourValue(0, 0, 1, 0.8f)));
}

// Shown indices count glyphs, text indices count UTF-16 units, and the last entry of each row is
// the position after the final glyph. In "A\\[B" the shown bracket maps to 1, the place of its
// backslash, so a caret there cannot split the escape; B follows at 3 and the end is 4.
TEST_F(TextElements, RunsMapShownIndicesToTextIndices)
{
    struct Case {
        const char16_t* text;
        std::vector<int> stringIndex;  // for shown indices 0 .. n
    };
    const Case cases[] = {
        {u"AB", {0, 1, 2}},
        {u"[x]AB", {3, 4, 5}},
        {u"A[x]B", {0, 1, 5}},  // a cursor after A stays before the tag
        {u"A\\[B", {0, 1, 3, 4}},
        {u"A\\\\", {0, 1, 3}},
        {u"A\nB", {0, 1, 2, 3}},
        {u"A[colour='ff00ff00']", {0, 1}},  // the end stays before a trailing tag
        {u"A\U0001F600B", {0, 1, 3, 4}},  // a surrogate pair is one shown character
    };
    for (const Case& c : cases) {
        TextElement e;
        setUp(e, c.text);
        for (size_t shown = 0; shown < c.stringIndex.size(); ++shown)
            EXPECT_EQ(e.toStringIndex(int32_t(shown)), c.stringIndex[shown]) << UTFString(c.text).asUTF8() << ' ' << shown;
    }
    TextElement e;
    setUp(e, u"A\U0001F600B");
    EXPECT_EQ(drawn(e).size(), 3u);
    EXPECT_EQ(e.lines[0].glyphs[1].glyph->code, 0x1F600u);
}

TEST_F(TextElements, LatinWrapsAtTheSpaceAfterTheWidth)
{
    const float E = 1.0f;
    TextElement e;
    // Narrower than "abc": the words stay whole and the space that passes the width ends the line.
    const float K = E / 32.0f;
    // At 0.9 of this width even the first word is too long, so a wrap can only come at a space.
    // The space stays on the line it ends.
    const float abc = float(glyph('a').advance + glyph('b').advance + glyph('c').advance) * K;
    setUp(e, u"abc abc ab", E, abc * 0.9f);
    EXPECT_EQ(drawn(e), u"abc |abc |ab");
    ASSERT_EQ(e.lines.size(), 3u);
    // Successive lines are 1.5 font sizes apart, so the third lies 3 font sizes below the first.
    EXPECT_NEAR(e.lines[0].glyphs[0].top - e.lines[1].glyphs[0].top, 1.5f * E, 1e-5f);
    EXPECT_NEAR(e.lines[0].glyphs[0].top - e.lines[2].glyphs[0].top, 3.0f * E, 1e-5f);

    // Without word wrap it stays one line.
    TextElement one;
    one.setWordWrap(false);
    setUp(one, u"abc def gh", E, abc * 0.9f);
    EXPECT_EQ(one.lines.size(), 1u);

    // A line break right after an automatic wrap adds no empty line: "def" stays where it was.
    TextElement n;
    // The space already wraps the line, and the line break after it must not wrap again. Comparing
    // the height of "d" with the text without the break shows an extra empty line, which would put
    // it 1.5 E lower.
    setUp(n, u"abc \ndef", E, abc * 0.9f);
    TextElement plain;
    setUp(plain, u"abc def", E, abc * 0.9f);
    const GlyphQuad& dN = n.lines.back().glyphs[0];
    const GlyphQuad& dPlain = plain.lines.back().glyphs[0];
    EXPECT_EQ(dN.glyph->code, u'd');
    EXPECT_FLOAT_EQ(dN.top, dPlain.top);
}

TEST_F(TextElements, ChineseBreaksBeforeTheCharacterThatCrossesTheWidth)
{
    const float E = 1.0f;
    const float adv = float(glyph(u'一').advance) * E / 32.0f;
    TextElement e;
    // Two characters take 2 advances and fit in 2.5; the third would reach 3, so it is taken back
    // and opens the next line.
    setUp(e, u"一二三四五", E, adv * 2.5f);
    EXPECT_EQ(drawn(e), u"一二|三四|五");
    // The character taken back belongs to the next line's run only, so shown indices count
    // glyphs: each maps to its own place in the text, also after two wraps.
    ASSERT_EQ(e.lines[0].runs.size(), 1u);
    // The end of a run is exclusive: 2 covers shown characters 0 and 1, and the next run begins at
    // 2 without overlap.
    EXPECT_EQ(e.lines[0].runs[0].end, 2);
    ASSERT_EQ(e.lines[1].runs.size(), 1u);
    EXPECT_EQ(e.lines[1].runs[0].first, 2);
    EXPECT_EQ(e.lines[1].runs[0].hiddenBefore, 0);
    for (int shown = 0; shown <= 5; ++shown)
        EXPECT_EQ(e.toStringIndex(shown), shown);
    EXPECT_EQ(e.locateIndex(4), (std::pair<int32_t, int32_t>{2, 0}));
    // A colour tag before the character taken back stays before it.
    TextElement tagged;
    setUp(tagged, u"一二[colour='ffff0000']三", E, adv * 2.5f);
    EXPECT_EQ(drawn(tagged), u"一二|三");
    EXPECT_EQ(tagged.toStringIndex(2), 2);
    // The tag is 19 units long, so the third character sits at 2 + 19 = 21 and the end of the text
    // at 22.
    EXPECT_EQ(tagged.toStringIndex(3), 22);
    // A single character wider than the line stays on its line.
    TextElement narrow;
    setUp(narrow, u"一二", E, adv * 0.5f);
    EXPECT_EQ(drawn(narrow), u"一|二");
}

// With a font size of 1 the line bottoms lie 1, 2.5 and 4 below the top. A line that ends exactly
// on the limit still fits, which is why a height of 4 keeps all three. Without
// setAllowOverflow(false) the height is ignored.
TEST_F(TextElements, HeightLimitStopsAtTheFirstLineThatDoesNotFit)
{
    const float E = 1.0f;
    TextElement e;
    e.setAllowOverflow(false);
    setUp(e, u"A\nB\nC", E, 100.0f, 1.2f * E);  // the second line's bottom would be at 2.5 E
    EXPECT_EQ(drawn(e), u"A ");
    TextElement three;
    three.setAllowOverflow(false);
    setUp(three, u"A\nB\nC", E, 100.0f, 4.0f * E);  // the third line reaches 4 E
    EXPECT_EQ(drawn(three), u"A |B |C");
    TextElement overflow;
    setUp(overflow, u"A\nB\nC", E, 100.0f, 1.2f * E);
    EXPECT_EQ(overflow.lines.size(), 3u);
}

TEST_F(TextElements, BlockAndLineAlignment)
{
    struct Case {
        int h, lineAlign;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{1, 0}, Case{2, 1}}) {
        TextElement e;
        e.hAlign = c.h;
        e.setLineAlign(c.lineAlign);
        setUp(e, u"W\nWWWW");
        ASSERT_EQ(e.lines.size(), 2u);
        const TextLine& shortLine = e.lines[0];
        const TextLine& longLine = e.lines[1];
        const float block = e.bounds[2] - e.bounds[0];
        EXPECT_NEAR(longLine.right - longLine.left, block, 1e-5f);
        // The block starts at the anchor, is centred on it or ends at it.
        const float expectLeft = c.h == 0 ? 0.0f : (c.h == 1 ? -block / 2 : -block);
        // The block is shifted by its width, but the bounds begin at the edge of the first quad,
        // which lies a little away from the line's start because of the glyph's bearing. The term
        // left - offsetX adds that inset back.
        EXPECT_NEAR(e.bounds[0], expectLeft + (longLine.left - longLine.offsetX), 1e-5f) << c.h << c.lineAlign;
        // Each line inside the block.
        const float slack = block - (shortLine.right - shortLine.left);
        const float own = c.lineAlign == 0 ? 0.0f : (c.lineAlign == 1 ? slack / 2 : slack);
        EXPECT_NEAR(shortLine.left - e.bounds[0], own, 1e-5f) << c.h << c.lineAlign;
        EXPECT_NEAR(shortLine.glyphs[0].x0, shortLine.left, 1e-6f);
    }
    // Vertical: centre puts the block's middle, bottom the block's bottom, on the anchor.
    for (int v = 0; v < 3; ++v) {
        TextElement e;
        e.vAlign = v;
        setUp(e, u"Ag\nAg");
        const float height = e.bounds[3] - e.bounds[1];
        // Text hangs down from offsetY, so raising it by half the height centres the block on the
        // anchor and raising it by the full height stands the block on it.
        const float Y = e.lines[0].offsetY;
        EXPECT_NEAR(Y, v == 0 ? 0.0f : (v == 1 ? height / 2 : height), 1e-5f);
    }
}

TEST_F(TextElements, MirroringFlipsTheQuadsInsideTheBounds)
{
    TextElement plain;
    setUp(plain, u"AB\nC");
    // Bit 1 mirrors in x and bit 2 in y, so mode 3 does both.
    for (int mode = 1; mode < 4; ++mode) {
        TextElement m;
        m.setMirror(mode & 1, (mode & 2) != 0);
        setUp(m, u"AB\nC");
        EXPECT_EQ(m.bounds, plain.bounds);
        // Reflection about the middle of the bounds is x' = left + right - x: in bounds from 0 to
        // 3, a corner at 0.5 goes to 2.5. The bounds therefore stay the same.
        const float sx = plain.bounds[0] + plain.bounds[2];
        const float sy = plain.bounds[1] + plain.bounds[3];
        for (size_t l = 0; l < plain.lines.size(); ++l) {
            EXPECT_EQ(m.lines[l].left, plain.lines[l].left);  // line bounds stay
            for (size_t g = 0; g < plain.lines[l].glyphs.size(); ++g) {
                const GlyphQuad& p = plain.lines[l].glyphs[g];
                const GlyphQuad& q = m.lines[l].glyphs[g];
                EXPECT_FLOAT_EQ(q.x0, (mode & 1) ? sx - p.x0 : p.x0);
                EXPECT_FLOAT_EQ(q.x1, (mode & 1) ? sx - p.x1 : p.x1);
                EXPECT_FLOAT_EQ(q.top, (mode & 2) ? sy - p.top : p.top);
                EXPECT_FLOAT_EQ(q.bottom, (mode & 2) ? sy - p.bottom : p.bottom);
                // The corners keep their names when mirrored, so x0 is still the glyph's own left
                // edge but now lies to the right of x1. Code that takes x1 - x0 as a width gets a
                // negative value for mirrored text.
                if (mode & 1) {
                    EXPECT_GT(q.x0, q.x1);
                }
                if (mode & 2) {
                    EXPECT_GT(q.bottom, q.top);
                }
            }
        }
    }
}

// The shown indices are A 0, B 1, the line break 2, C 3, D 4 and the end 5. A point picks the gap
// nearer to it: left of a glyph's middle gives the index before the glyph, right of it the one
// after.
TEST_F(TextElements, PointsMapToShownIndices)
{
    for (int mirror = 0; mirror < 2; ++mirror) {
        TextElement e;
        e.setMirror(mirror == 1, mirror == 1);
        setUp(e, u"AB\nCD");
        const float sx = e.bounds[0] + e.bounds[2];
        const float sy = e.bounds[1] + e.bounds[3];
        // Points given in the unmirrored picture, mirrored like the glyphs when the text is.
        auto at = [&](float x, float y) {
            return mirror ? e.indexAtPoint(sx - x, sy - y) : e.indexAtPoint(x, y);
        };
        // An unmirrored twin supplies the glyph positions, so the same points and answers serve
        // both passes.
        TextElement plain;
        setUp(plain, u"AB\nCD");
        const GlyphQuad& a = plain.lines[0].glyphs[0];
        const GlyphQuad& b = plain.lines[0].glyphs[1];
        const GlyphQuad& c = plain.lines[1].glyphs[0];
        const float y0 = (a.top + a.bottom) / 2, y1 = (c.top + c.bottom) / 2;
        EXPECT_EQ(at(a.x0 + 0.01f, y0), 0) << mirror;
        EXPECT_EQ(at(a.x1 - 0.01f, y0), 1) << mirror;
        EXPECT_EQ(at((b.x0 + b.x1) / 2 - 0.01f, y0), 1) << mirror;
        EXPECT_EQ(at(-5.0f, y0), 0) << mirror;
        // Past the end of a line ending in a line break: before the break.
        EXPECT_EQ(at(50.0f, y0), 2) << mirror;
        EXPECT_EQ(at(c.x1 - 0.01f, y1), 4) << mirror;
        EXPECT_EQ(at(50.0f, y1), 5) << mirror;
        EXPECT_EQ(at(50.0f, -50.0f), 2) << mirror;  // below every line: the first line
    }
    TextElement empty;
    setUp(empty, u"");
    EXPECT_EQ(empty.indexAtPoint(1, 1), 0);

    TextElement e;
    setUp(e, u"AB\nCD");
    const std::array<float, 4> r = e.glyphRect(3);
    const GlyphQuad& c = e.lines[1].glyphs[0];
    EXPECT_EQ(r, (std::array<float, 4>{c.x0, c.bottom, c.x1, c.top}));
    // Index 5 is the end of the text, so 6 is out of range and yields an empty rectangle.
    EXPECT_EQ(e.glyphRect(6), (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(e.locateIndex(3), (std::pair<int32_t, int32_t>{1, 0}));
    // locateIndex answers with line and glyph within the line. A negative index is clamped to the
    // start; the end of the text has no glyph and is reported as -1 on the last line.
    EXPECT_EQ(e.locateIndex(-2), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(e.locateIndex(5), (std::pair<int32_t, int32_t>{1, -1}));
}

TEST_F(TextElements, TextChangesFireOneEventAndKeepAcceptedCharacters)
{
    EventMaintainer maintainer;
    TextElement e;
    e.setMaintainer(&maintainer);
    int changes = 0;
    // Setting the same text again fires nothing. Narrowing the allowed characters filters the text
    // already there, "B12" to "12", and counts as a change. While editing is set, textChanged
    // stays raised after a change instead of being cleared at once.
    maintainer.addHandler(&e, kEventTextChanged, makeEvent(kEventTextChanged, [&] { ++changes; }));
    e.setTextUtf8("B12");
    e.setTextUtf8("B12");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(e.textChanged);
    e.setAllowedChars(UTFString("12"));
    EXPECT_EQ(e.text.asUTF8(), "12");
    EXPECT_EQ(changes, 2);
    e.setTextUtf8("3x1");
    EXPECT_EQ(e.text.asUTF8(), "1");
    e.editing = true;
    e.setTextUtf8("2");
    EXPECT_TRUE(e.textChanged);
    // Detaches the element while the counter the handler captures by reference is still alive;
    // locals are destroyed in reverse order, so the counter goes before the element.
    e.setMaintainer(static_cast<EventMaintainer*>(nullptr));
}

TEST_F(TextElements, AlignmentAfterAFreshLayout)
{
    TextElement e;
    e.setSize(5, 1);
    e.setText(UTFString("ABC"));
    // Position moves by half the width to the right and half the height down, the opposite of the
    // shift that centring gives the block, so the text stays where it was. For a text 2 wide and 1
    // high that is (1, -0.5).
    e.setAlignment(1, 1);  // lays out first, so the anchor moves by the real bounds
    EXPECT_EQ(e.hAlign, 1);
    TextElement ref;
    setUp(ref, u"ABC", 1.0f, 5.0f);
    const float w = ref.bounds[2] - ref.bounds[0], h = ref.bounds[3] - ref.bounds[1];
    EXPECT_NEAR(e.position.x, w / 2, 1e-5f);
    EXPECT_NEAR(e.position.y, -h / 2, 1e-5f);
}

TEST_F(TextElements, OwnGlyphMeshHasOneQuadPerVisibleGlyph)
{
    // The scene must exist before the element is made, because an element constructed with true
    // creates its own node and drawing objects.
    withScene();
    auto e = std::make_shared<TextElement>(true);
    ASSERT_NE(e->cursorObject, nullptr);
    EXPECT_EQ(e->elementKind, 1u);
    EXPECT_EQ(e->ownNode->numAttachedObjects(), 3u);
    EXPECT_FALSE(e->cursorObject->getVisible());
    e->setSize(10, 1);
    e->setText(UTFString("A B"));
    e->updateLayout();
    // Builds the mesh from the lines, so the layout has to come first.
    e->updateGeometry();
    EXPECT_FALSE(e->geometryDirty);
    ASSERT_EQ(e->contentObject->getNumSections(), 1u);
    const auto& v = e->contentObject->getSection(0)->getVertices();
    ASSERT_EQ(v.size(), 8u);  // the blank has no quad
    EXPECT_EQ(e->glyphQuadCount, 2);
    const GlyphQuad& a = e->lines[0].glyphs[0];
    // Four vertices per quad: 0 is the top left corner and 2 the bottom right. The third texture
    // coordinate carries the atlas page of the glyph.
    EXPECT_EQ(v[0].position, VORN::Vector3(a.x0, a.top, 0));
    EXPECT_EQ(v[2].position, VORN::Vector3(a.x1, a.bottom, 0));
    EXPECT_EQ(v[0].textureCoord, VORN::Vector3(a.glyph->uLeft, a.glyph->vTop, float(a.glyph->page)));
    EXPECT_EQ(v[2].textureCoord, VORN::Vector3(a.glyph->uRight, a.glyph->vBottom, float(a.glyph->page)));
    EXPECT_EQ(e->contentObject->getLocalAabb().isInfinite(), true);  // screen text is never culled

    e->setText(UTFString("  "));
    e->updateLayout();
    e->updateGeometry();
    // Text made only of blanks must remove the earlier mesh section; otherwise the quads of "A B"
    // would stay on screen.
    EXPECT_EQ(e->contentObject->getNumSections(), 0u);
    EXPECT_EQ(e->glyphQuadCount, 0);
}

// --- text record ---------------------------------------------------------------------------------

TextElement& filled(TextElement& e)
{
    // Fields are written directly, not through setters: the text contains characters outside
    // allowedChars, and setAllowedChars would strip them. Give a newly stored field a value other
    // than its default here, or a record that loses it would still pass.
    e.text = UTFString(u"[colour='ff00ff00']梁\\[1]\n2");
    e.allowedChars = UTFString("0123456789梁");
    e.fontSize = 0.35f;
    e.fontSizeRelative = true;
    e.cursorColour = ColourValue(0.1f, 0.2f, 0.3f, 0.4f);
    e.selectionColour = ColourValue(0.5f, 0.6f, 0.7f, 0.8f);
    e.lineAlign = 2;
    e.charWidth = 1.8f;
    e.wordWrap = false;
    e.spaceMode = 1;
    e.position = {1, 2, 3};
    e.framed = true;
    e.hAlign = 1;
    e.requestedSize = {4, 0.35f};
    e.textColour = ColourValue(0.25f, 0.5f, 0.75f, 1);
    e.auxValue = 12;
    return e;
}

// Leaves out charWidth and wordWrap, because loading older records changes them on purpose;
// callers check these two themselves.
void expectSame(const TextElement& a, const TextElement& b)
{
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.allowedChars, b.allowedChars);
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.fontSizeRelative, b.fontSizeRelative);
    EXPECT_EQ(a.cursorColour, b.cursorColour);
    EXPECT_EQ(a.selectionColour, b.selectionColour);
    EXPECT_EQ(a.lineAlign, b.lineAlign);
    EXPECT_EQ(a.spaceMode, b.spaceMode);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.framed, b.framed);
    EXPECT_EQ(a.hAlign, b.hAlign);
    EXPECT_EQ(a.requestedSize, b.requestedSize);
    EXPECT_EQ(a.textColour, b.textColour);
    EXPECT_EQ(a.auxValue, b.auxValue);
}

TEST_F(TextElements, RecordRoundTripAndEveryTruncation)
{
    TextElement e;
    filled(e);
    ArchiveWriter w;
    e.save(w);
    Loader loader(w.bytes());
    TextElement back;
    back.load(loader, kArchiveVersion);
    EXPECT_TRUE(loader.atEnd());
    expectSame(e, back);
    EXPECT_EQ(back.charWidth, 1.8f);
    EXPECT_FALSE(back.wordWrap);
    EXPECT_TRUE(back.layoutDirty);

    // Each shorter prefix of the record must make load throw, so no field may be read without a
    // check for the end of the data.
    for (size_t cut = 1; cut < w.bytes().size(); ++cut) {
        Loader shortLoader(w.bytes().substr(0, cut));
        TextElement part;
        EXPECT_THROW(part.load(shortLoader, kArchiveVersion), LoaderError) << cut;
    }
}

// A text record as files of a given version hold it (the element record without its id part
// for versions up to 370).
std::string oldRecord(const TextElement& e, int32_t version)
{
    ArchiveWriter w;
    w.writeString(e.text.asUTF8());
    w.writeString(e.allowedChars.asUTF8());
    w.writeFloat(e.fontSize);
    w.writeBool(e.fontSizeRelative);
    for (const ColourValue& c : {e.cursorColour, e.selectionColour})
        for (float f : {c.r, c.g, c.b, c.a})
            w.writeFloat(f);
    w.writeInt(e.lineAlign);
    // The conditions and the order of the writes have to match what load expects for the version;
    // one field too many or too few shifts everything after it.
    if (version >= 186)
        w.writeFloat(e.charWidth);
    if (version >= 344)
        w.writeBool(e.wordWrap);
    ArchiveWriter element;
    // The qualified call writes just the element part, without the text fields already written
    // above.
    e.GUIElement::save(element);
    ArchiveWriter id;
    static_cast<const LoadableIDObject&>(e).save(id);
    // The element record starts with the id record. Versions above 370 lose only its first byte,
    // older ones the whole id record: if that had 5 bytes, skip would be 4 and the copy would
    // start at byte 5.
    const size_t skip = version > 370 ? 0 : id.bytes().size() - 1;
    return w.bytes() + element.bytes().substr(1 + skip);
}

TEST_F(TextElements, OlderRecordsConvertTheCharacterWidth)
{
    // The versions sit on both sides of each change: 342 and 343 for the width conversion, 343 and
    // 344 for the stored wrap flag, 344 and 371 for the id part. The source element always has
    // width 1.8 and wrap off, so a wrap of true in the result is the default of a fresh element.
    struct Case {
        int32_t version;
        float charWidth;
        bool wordWrap;
    };
    // 1.8 in files of versions 186 to 342 meant today's 1.0; before 186 it was not stored;
    // before 344 the word-wrap flag was not stored (the default stays).
    for (const Case& c : {Case{185, 1.0f, true}, Case{300, 1.0f, true}, Case{342, 1.0f, true}, Case{343, 1.8f, true},
                          Case{344, 1.8f, false}, Case{371, 1.8f, false}}) {
        TextElement e;
        filled(e);
        Loader loader(oldRecord(e, c.version));
        TextElement back;
        back.load(loader, c.version);
        EXPECT_TRUE(loader.atEnd()) << c.version;
        expectSame(e, back);
        EXPECT_FLOAT_EQ(back.charWidth, c.charWidth) << c.version;
        EXPECT_EQ(back.wordWrap, c.wordWrap) << c.version;
    }
}

TEST_F(TextElements, CopyTakesStyleAndTextButNotTheLines)
{
    TextElement a;
    filled(a);
    a.font = &overlayFont();
    a.mirrorX = true;
    TextElement b;
    b.copyFrom(a);
    expectSame(a, b);
    EXPECT_EQ(b.mirrorX, true);
    EXPECT_EQ(b.charWidth, a.charWidth);
    // The copy starts without lines and marked dirty, so it has to be laid out itself before its
    // glyphs or bounds are used.
    EXPECT_TRUE(b.lines.empty());
    EXPECT_TRUE(b.layoutDirty);
}

TEST(TextMarkup, ColourTagsAndTheirText)
{
    EXPECT_EQ(colourTag(ColourValue(1, 0, 0, 1)), "[colour='ffff0000']");
    // The parser is given the tag without its closing bracket.
    const auto c = parseColourTag(u"[colour='80102030'");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getAsARGB(), 0x80102030u);
    EXPECT_FALSE(parseColourTag(u"[color='ff102030'"));  // only the program's spelling
    // The result is the index of the closing bracket, here 3, for a tag opening at index 1; a line
    // break before the bracket or no bracket at all gives -1.
    EXPECT_EQ(findTagEnd(u"a[b]c", 1), 3);
    EXPECT_EQ(findTagEnd(u"a[b\n]c", 1), -1);
    EXPECT_EQ(findTagEnd(u"a[b", 1), -1);
}

TEST(TextMarkup, PlainTextOfTheShownCharacters)
{
    // A count of -1 takes the whole text, and a count past the end, such as 9 for three
    // characters, does the same without failing.
    const struct {
        const char16_t* markup;
        int32_t count;
        const char16_t* plain;
    } cases[] = {
        {u"KL2", -1, u"KL2"},
        {u"KL\\[1]", -1, u"KL[1]"},           // an escaped bracket opens no tag
        {u"KL\\[1]", 3, u"KL["},              // the caret counts shown characters
        {u"a\\\\b", 2, u"a\\"},              // an escaped backslash
        {u"[colour='ffff0000']KL1", 2, u"KL"},  // tags are hidden
        {u"a[b", -1, u"a[b"},                   // an unclosed bracket is shown
        {u"ab\\", -1, u"ab"},                  // a trailing backslash shows nothing
        {u"a\U0001F600b", 2, u"a\U0001F600"},   // a surrogate pair is one character
        {u"KL1", 0, u""},
        {u"KL1", 9, u"KL1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VORN::UTFString(std::u16string(c.markup)).asUTF8());
        EXPECT_EQ(plainOfMarkup(c.markup, c.count), std::u16string(c.plain));
    }
    // What a typed text becomes comes back as typed.
    EXPECT_EQ(plainOfMarkup(escapeMarkup(u"A[\\]")), u"A[\\]");
}

}  // namespace
