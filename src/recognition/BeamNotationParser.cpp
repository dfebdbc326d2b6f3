/*
 * Turns one line of beam notation text into fields of a UniformSetting. parseNotationLine trims
 * the line and cuts it at the separators that stand before grade symbols, then parseNotationTokens
 * takes each token in turn: bracketed heights and level differences come out first, and the rest
 * goes by its grade symbol to the section and name, the stirrups, the side or torsion bars or the
 * longitudinal bars. The readers share the record, and its flags and filled bar groups decide
 * where later tokens go, so token order matters. Callers test a found number's length before using
 * its value.
 */
#include "recognition/BeamNotationParser.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "recognition/UniformSetting.h"

namespace zel {

namespace {

constexpr size_t kNotationNone = std::u16string::npos;
// Bounds what splitAtBracket may append, so text full of bracket pairs cannot grow the list past
// its starting size plus 256.
constexpr size_t kMaxAppendedNotationTokens = 256;
constexpr char16_t kSceneGradeGlyph = 0xE530;
constexpr char16_t kCadGradeGlyph = 0x0082;

bool isNotationDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }
bool isOpeningBracket(char16_t c) { return c == u'(' || c == u'\uFF08'; }
bool isClosingBracket(char16_t c) { return c == u')' || c == u'\uFF09'; }
bool isSlash(char16_t c) { return c == u'/' || c == u'\\'; }
// A plus sign or slash is read again later as the first character of a token, where it tells which
// bar group and row the token continues. Brackets, '@' and '-' are no separators, so "8@100(2)"
// stays in one piece.
bool isNotationSeparator(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u';' || c == u'\uFF1B' || c == u',' || c == u'+' || c == u'/' ||
           c == u'\\';
}

// Grade of a glyph in either range, -1 for any other character.
int32_t glyphGrade(char16_t c)
{
    // Each range is four consecutive code units for grades 0 to 3, so the second unit of either
    // range gives 1.
    if (c >= kSceneGradeGlyph && c < kSceneGradeGlyph + 4)
        return c - kSceneGradeGlyph;
    if (c >= kCadGradeGlyph && c < kCadGradeGlyph + 4)
        return c - kCadGradeGlyph;
    return -1;
}

// Decimal value of the digits in [from, to), saturated at INT32_MAX.
int32_t digitRunValue(const std::u16string& s, size_t from, size_t to)
{
    int64_t value = 0;
    for (size_t i = from; i < to && i < s.size() && isNotationDigit(s[i]); ++i) {
        // The test after each digit keeps value far below the int64_t limit however long the run
        // is. A non-digit ends the run early, and an empty range gives 0.
        value = value * 10 + (s[i] - u'0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

// The integer read from p up to (not including) limit: leading blanks and tabs skipped, stops at
// the first non-digit; 0 when there is none.
int32_t integerAt(const std::u16string& s, size_t p, size_t limit = kNotationNone)
{
    limit = std::min(limit, s.size());
    while (p < limit && isBlankOrTab(s[p]))
        ++p;
    return digitRunValue(s, p, limit);
}

size_t firstDigitFrom(const std::u16string& s, size_t p)
{
    for (size_t i = p; i < s.size(); ++i)
        if (isNotationDigit(s[i]))
            return i;
    return kNotationNone;
}

size_t digitRunEnd(const std::u16string& s, size_t p)
{
    while (p < s.size() && isNotationDigit(s[p]))
        ++p;
    return p;
}

size_t firstSlashFrom(const std::u16string& s, size_t p)
{
    for (size_t i = p; i < s.size(); ++i)
        if (isSlash(s[i]))
            return i;
    return kNotationNone;
}

// INT32_MIN has no positive counterpart, so it becomes INT32_MAX instead of overflowing.
int32_t saturatedNegate(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -v; }

// The glyph or alias that starts exactly at p: its grade and the position after it, or -1.
int32_t gradeStartingAt(const std::u16string& s, size_t p, const GradeAliasMap& barAliases,
                        const GradeAliasMap& stirrupAliases)
{
    if (p >= s.size())
        return -1;
    if (const int32_t g = glyphGrade(s[p]); g >= 0)
        return g;
    // Bar aliases are tried before stirrup aliases, so an alias in both maps gives the bar grade.
    // Unlike in findGradeSymbol, no numbers around the alias are required.
    for (const GradeAliasMap* map : {&barAliases, &stirrupAliases})
        for (const auto& [grade, aliases] : *map)
            for (const auto& alias : aliases) {
                const std::u16string& a = alias.asWStr();
                if (!a.empty() && s.compare(p, a.size(), a) == 0)
                    return grade;
            }
    return -1;
}

// Stirrup diameter rule: a digit run of three or more characters keeps its last three for the
// spacing ("Φ10100" is 10 and 100 when the "@" is lost). Returns the end of the diameter, or
// npos when the run reaches the end of the token.
size_t readStirrupDiameter(const std::u16string& s, size_t p, int32_t& diameter)
{
    const size_t q = digitRunEnd(s, p);
    // For "8@100" the run is one digit and the end follows the 8. For "10100@" it has five digits,
    // so the end falls after "10" and the next numberAfter reads 100. A run of exactly three
    // leaves the diameter at 0.
    const size_t e = q - p < 3 ? q : q - 3;
    diameter = digitRunValue(s, p, e);
    return q >= s.size() ? kNotationNone : e;
}

// Positions of a section inside its token: start is the first digit of the width, while last is
// inclusive and may lie on a blank after the height.
struct SectionRead {
    size_t start = 0;
    size_t last = 0;
};

// Step a of a token without grade: the first section mark with a width before and digits after.
std::optional<SectionRead> readSection(const std::u16string& t, size_t off, UniformSetting& r)
{
    // The first section wins; a later token with a mark is left to the name and bar readers.
    if (r.flags & UniformSetting::hasSection)
        return std::nullopt;
    for (size_t m = off; m < t.size(); ++m) {
        if (t[m] != u'x' && t[m] != u'X' && t[m] != u'*')
            continue;
        const NotationNumber width = numberBeforeMark(t, m);
        size_t runEnd = m + 1;
        size_t firstDigit = kNotationNone;
        while (runEnd < t.size() && (isNotationDigit(t[runEnd]) || isBlankOrTab(t[runEnd]))) {
            if (firstDigit == kNotationNone && isNotationDigit(t[runEnd]))
                firstDigit = runEnd;
            ++runEnd;
        }
        // A mark without a width before it or digits after it is passed over. In "Lx1 300x600" the
        // first x follows a letter and is skipped; the second gives width 300 and height 600.
        if (firstDigit == kNotationNone || width.length <= 0)
            continue;
        r.flags |= UniformSetting::hasSection;
        r.width = width.value;
        r.height = digitRunValue(t, firstDigit, runEnd);
        return SectionRead{width.start, runEnd - 1};
    }
    return std::nullopt;
}

// Span count of a name: "(2)" gives 2, "(2A)" 3, "(2B)" 4; unchanged without a bracketed count.
void readSpanCount(const std::u16string& name, UniformSetting& r)
{
    // The last closing bracket is paired with the nearest opening one before it, so "KL(1)(3)"
    // gives 3.
    size_t close = kNotationNone;
    for (size_t i = name.size(); i-- > 0;)
        if (isClosingBracket(name[i])) {
            close = i;
            break;
        }
    if (close == kNotationNone)
        return;
    size_t open = kNotationNone;
    for (size_t i = close; i-- > 0;)
        if (isOpeningBracket(name[i])) {
            open = i;
            break;
        }
    if (open == kNotationNone)
        return;
    const NotationNumber n = numberBefore(name, close);
    // numberBefore searches back past the bracket when it holds no digits. In "KL1(A)" it finds
    // the 1 at index 2 while open is 3, and this test refuses it.
    if (n.length <= 0 || n.start <= open || n.value <= 0)
        return;
    // The wider type leaves room for the added 1 or 2 when the count is already saturated at
    // INT32_MAX.
    int64_t spans = n.value;
    const std::u16string between = name.substr(n.start, close - n.start);
    if (between.find_first_of(u"Aa") != std::u16string::npos)
        spans += 1;
    else if (between.find_first_of(u"Bb") != std::u16string::npos)
        spans += 2;
    r.spanCount = static_cast<int32_t>(std::min<int64_t>(spans, std::numeric_limits<int32_t>::max()));
}

// Step c: "(a+b)" after the section when no bracket pair held it; note the order, a is stored as
// the second height here.
bool readOnsiteAfterSection(const std::u16string& t, size_t sectionLast, UniformSetting& r)
{
    const std::u16string tail = t.substr(sectionLast);
    size_t plus = tail.find(u'+'), open = kNotationNone, close = kNotationNone;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (open == kNotationNone && isOpeningBracket(tail[i]))
            open = i;
        if (close == kNotationNone && isClosingBracket(tail[i]))
            close = i;
    }
    if (plus == kNotationNone || open == kNotationNone || close == kNotationNone || !(open < plus && plus < close))
        return false;
    const NotationNumber before = numberBefore(tail, plus);
    const NotationNumber after = numberAfter(tail, plus);
    if (before.length <= 0 || after.length <= 0)
        return false;
    r.flags |= UniformSetting::hasOnsiteHeights;
    r.onsiteHeight0 = after.value;
    r.onsiteHeight1 = before.value;
    return true;
}

// Numbers up to the slash fill the first set of fields and those behind it the second.
// "Φ8@100/200(2)" gives diameter 8, spacing 100, second spacing 200 and second legs 2. When no
// digit follows the grade, only the flag and the grade are stored.
void readStirrups(const std::u16string& t, size_t off, int32_t grade, const GradeAliasMap& barAliases,
                  const GradeAliasMap& stirrupAliases, UniformSetting& r)
{
    r.flags |= UniformSetting::hasStirrups;
    r.stirrupGrade1 = grade;
    const size_t p = firstDigitFrom(t, off + 1);
    if (p == kNotationNone)
        return;
    const size_t slash = firstSlashFrom(t, p);
    const size_t e = readStirrupDiameter(t, p, r.stirrupDiameter1);
    if (e == kNotationNone)
        return;
    const NotationNumber spacing = numberAfter(t, e);
    // A number that ends beyond the slash belongs to the second part. In "Φ8@100/200(2)" the
    // number after 100 is 200, which ends at 10 with the slash at 6, so stirrupLegs1 is left
    // alone.
    if (spacing.length > 0 && (slash == kNotationNone || spacing.end <= slash)) {
        r.stirrupSpacing1 = spacing.value;
        const NotationNumber legs = numberAfter(t, spacing.end);
        if (legs.length > 0 && (slash == kNotationNone || legs.end <= slash))
            r.stirrupLegs1 = legs.value;
    }
    if (slash == kNotationNone)
        return;
    size_t from = slash + 1;
    // A second grade is optional. With one, as in "Φ8@100/Φ10@200", a second diameter is read
    // before the spacing; without one the spacing follows the slash directly, and the second grade
    // and diameter stay as they were.
    if (const int32_t g2 = gradeStartingAt(t, from, barAliases, stirrupAliases); g2 >= 0) {
        r.stirrupGrade2 = g2;
        const size_t d = firstDigitFrom(t, from + 1);
        if (d == kNotationNone)
            return;
        from = readStirrupDiameter(t, d, r.stirrupDiameter2);
        if (from == kNotationNone)
            return;
    }
    const NotationNumber spacing2 = numberAfter(t, from);
    if (spacing2.length <= 0)
        return;
    r.stirrupSpacing2 = spacing2.value;
    const NotationNumber legs2 = numberAfter(t, spacing2.end);
    if (legs2.length > 0)
        r.stirrupLegs2 = legs2.value;
}

// The first plain token fills the top group and the next one the bottom group; a token led by '+'
// or a slash continues the bottom group if that is filled, otherwise the top one. Grade 4 in a
// group's first slot counts as not filled yet.
void readLongitudinalBars(const std::u16string& t, size_t off, int32_t grade, UniformSetting& r)
{
    const char16_t prefix = t[0];
    const bool plusToken = prefix == u'+';
    const bool rowToken = isSlash(prefix);
    UniformSetting::BarGroup* group = nullptr;
    if (!plusToken && !rowToken) {
        // A lone group is marked as unplaced. The second plain token clears that mark and sets the
        // top and bottom flags together.
        if (r.top.grades[0] == 4) {
            group = &r.top;
            r.flags |= UniformSetting::hasUnplacedBars;
        } else {
            group = &r.bottom;
            r.flags &= ~UniformSetting::hasUnplacedBars;
            r.flags |= UniformSetting::hasTopBars | UniformSetting::hasBottomBars;
        }
    } else if (r.bottom.grades[0] == 4) {
        group = &r.top;
    } else {
        group = r.top.grades[0] != 4 ? &r.bottom : &r.top;
    }
    // A part takes four consecutive values. A slash token writes part 2; a '+' token writes part
    // 1, or part 3 once values[8], the first value of part 2, is nonzero.
    const size_t row = rowToken || (plusToken && group->values[8] != 0) ? 1 : 0;
    const size_t part = row * 2 + (plusToken ? 1 : 0);
    group->grades[part] = grade;
    // The search starts at off, behind the leading separators, so the slash that opens a row token
    // is not taken for a cut.
    const size_t cut = firstSlashFrom(t, off);
    int32_t* values = &group->values[part * 4];
    size_t at = off;
    for (int i = 0; i < 4; ++i) {
        const NotationNumber n = numberAfter(t, at);
        if (n.length <= 0 || (cut != kNotationNone && n.end > cut))
            break;
        values[i] = n.value;
        at = n.end;
    }
    if (cut == kNotationNone || plusToken)
        return;
    // "6Φ25 4/2" has stored 6, 25 and 4 by now. The next part gets the same grade, 0 as its first
    // value, the copied 25, and then the 2 from behind the slash at index 2.
    int32_t* plus = &group->values[(row * 2 + 1) * 4];
    group->grades[row * 2 + 1] = group->grades[row * 2];
    plus[0] = 0;
    plus[1] = values[1];
    at = cut;
    for (int i = 2; i < 4; ++i) {
        const NotationNumber n = numberAfter(t, at);
        if (n.length <= 0)
            break;
        plus[i] = n.value;
        at = n.end;
    }
}

}  // namespace

// Goes back over non-digits to the nearest digit run left of p, and length covers the skipped
// characters too: for "(2A)" with p at the closing bracket, value and length are both 2. A '-'
// directly before the run negates the value and moves start onto the sign.
NotationNumber numberBefore(const std::u16string& s, size_t p)
{
    NotationNumber n;
    p = std::min(p, s.size());
    size_t last = p;
    while (last > 0 && !isNotationDigit(s[last - 1]))
        --last;
    if (last == 0)
        return n;
    size_t r = last - 1;
    while (r > 0 && isNotationDigit(s[r - 1]))
        --r;
    n.value = digitRunValue(s, r, last);
    n.end = last;
    n.start = r;
    n.length = static_cast<int32_t>(p - r);
    if (r > 0 && s[r - 1] == u'-') {
        n.value = saturatedNegate(n.value);
        n.start = r - 1;
        n.length += 1;
    }
    return n;
}

// Counterpart of numberBefore for the text from p on. With "4Φ20" and p at 1, the value is 20, end
// is 4 and length is 3, counted from p and not from the first digit. Callers pass end back in as
// the next p to walk from number to number. The minus sign may also stand just before p.
NotationNumber numberAfter(const std::u16string& s, size_t p)
{
    NotationNumber n;
    const size_t d = firstDigitFrom(s, p);
    if (d == kNotationNone)
        return n;
    n.end = digitRunEnd(s, d);
    n.start = d;
    n.value = digitRunValue(s, d, n.end);
    n.length = static_cast<int32_t>(n.end - p);
    if (d > 0 && s[d - 1] == u'-') {
        n.value = saturatedNegate(n.value);
        n.start = d - 1;
        n.length += 1;
    }
    return n;
}

NotationNumber numberBeforeMark(const std::u16string& s, size_t p)
{
    NotationNumber n;
    p = std::min(p, s.size());
    // Blanks may stand between the width and the mark ("300 x 600"), but the width is one digit
    // run: scanning on over blanks into the digits of a name would read "KL1 300x600" as width 1.
    size_t c = p;
    while (c > 0 && isBlankOrTab(s[c - 1]))
        --c;
    if (c == 0 || !isNotationDigit(s[c - 1]))
        return n;
    while (c > 0 && isNotationDigit(s[c - 1]))
        --c;
    // The end is the mark itself, so the length includes blanks before it. A minus sign is not
    // read here: "KL-300x600" gives 300.
    n.start = c;
    n.end = p;
    n.length = static_cast<int32_t>(p - c);
    n.value = integerAt(s, c, p);
    return n;
}

// Glyphs come before aliases and need no further proof. An alias can be an ordinary letter of a
// name, so it counts only with fitting numbers around it.
GradeSymbol findGradeSymbol(const std::u16string& s, size_t p, const GradeAliasMap& barAliases,
                            const GradeAliasMap& stirrupAliases)
{
    if (p >= s.size())
        return {};
    for (int32_t i = 0; i < 4; ++i) {
        size_t q = s.find(static_cast<char16_t>(kSceneGradeGlyph + i), p);
        if (q == kNotationNone)
            q = s.find(static_cast<char16_t>(kCadGradeGlyph + i), p);
        if (q != kNotationNone)
            return {static_cast<std::ptrdiff_t>(q), i};
    }
    const size_t d = firstDigitFrom(s, p);
    for (const auto& [grade, aliases] : barAliases)
        for (const auto& alias : aliases) {
            const std::u16string& a = alias.asWStr();
            const size_t q = a.empty() ? kNotationNone : s.find(a, p);
            // A bar alias needs a nonzero number before and after it. With the alias "C", "4C20"
            // passes with 4 and 20, while in "C20" the first digit stands behind the alias and the
            // match is refused.
            if (q == kNotationNone || d == kNotationNone || d >= q)
                continue;
            if (digitRunValue(s, d, q) != 0 && integerAt(s, q + 1) != 0)
                return {static_cast<std::ptrdiff_t>(q), grade};
        }
    for (const auto& [grade, aliases] : stirrupAliases)
        for (const auto& alias : aliases) {
            const std::u16string& a = alias.asWStr();
            const size_t q = a.empty() ? kNotationNone : s.find(a, p);
            if (q == kNotationNone)
                continue;
            // A stirrup alias needs an '@' behind it, a diameter of 4 to 20 and a spacing of 50 to
            // 500. With the alias "A", "A8@100" passes and "A8@20" does not.
            const size_t at = s.find(u'@', q);
            if (at == kNotationNone)
                continue;
            const int32_t diameter = integerAt(s, q + 1, at);
            const int32_t spacing = integerAt(s, at + 1);
            if (diameter >= 4 && diameter <= 20 && spacing >= 50 && spacing <= 500)
                return {static_cast<std::ptrdiff_t>(q), grade};
        }
    return {};
}

// Pairs an opening bracket with the next closing one and returns the first pair that has a number
// on both sides of a '+'. In "KL1(2)(250+100)" the pair "(2)" is passed over and the heights are
// 250 and 100. A bracket that is never closed ends the search.
std::optional<OnsiteHeights> findOnsiteHeights(const std::u16string& s, size_t p)
{
    size_t i = p;
    while (i < s.size()) {
        if (!isOpeningBracket(s[i])) {
            ++i;
            continue;
        }
        size_t close = i + 1;
        while (close < s.size() && !isClosingBracket(s[close]))
            ++close;
        if (close >= s.size())
            return std::nullopt;
        const std::u16string content = s.substr(i + 1, close - i - 1);
        const size_t plus = content.find(u'+');
        if (content.size() >= 2 && plus != kNotationNone) {
            const NotationNumber before = numberBefore(content, plus);
            const NotationNumber after = numberAfter(content, plus);
            if (before.length > 0 && after.length > 0)
                return OnsiteHeights{before.value, after.value, i, close + 1};
        }
        i = close + 1;
    }
    return std::nullopt;
}

// Looks only at the first bracket pair from p on and wants one integer digit, a point and at least
// three decimals. "(-0.050)" gives -0.05, while "(2)" and "(250+100)" are refused.
std::optional<LevelDifference> findLevelDifference(const std::u16string& s, size_t p)
{
    size_t open = p;
    while (open < s.size() && !isOpeningBracket(s[open]))
        ++open;
    size_t close = open + 1;
    while (close < s.size() && !isClosingBracket(s[close]))
        ++close;
    if (close >= s.size() || close - open - 1 < 2)
        return std::nullopt;
    const size_t i = firstDigitFrom(s, open + 1);
    if (i == kNotationNone || i >= close)
        return std::nullopt;
    // Steps back over whatever follows the last digit. The walk cannot pass i, which is itself a
    // digit.
    size_t e = close;
    while (e > i && !isNotationDigit(s[e]))
        --e;
    for (size_t k = i + 1; k < e; ++k)
        if (!isNotationDigit(s[k]) && s[k] != u'+' && s[k] != u'-' && s[k] != u'.')
            return std::nullopt;
    const size_t dot = s.find(u'.', open + 1);
    if (dot != i + 1 || dot + 3 >= close || !isNotationDigit(s[dot + 1]) || !isNotationDigit(s[dot + 2]) ||
        !isNotationDigit(s[dot + 3]))
        return std::nullopt;
    // One integer digit, then the decimals up to the last digit.
    double value = s[i] - u'0';
    double scale = 0.1;
    for (size_t k = dot + 1; k <= e && isNotationDigit(s[k]); ++k, scale *= 0.1)
        value += (s[k] - u'0') * scale;
    if (i - 1 > open && s[i - 1] == u'-')
        value = -value;
    return LevelDifference{static_cast<float>(value), open, close + 1};
}

// A line break is refused before the reset, so the record keeps its content; text over the length
// limit is refused after it. A blank line returns true and leaves the record reset.
bool parseNotationLine(const std::u16string& text, const GradeAliasMap& barAliases,
                       const GradeAliasMap& stirrupAliases, UniformSetting& record)
{
    if (text.find(u'\n') != kNotationNone)
        return false;
    record.reset();
    if (text.size() > kMaxNotationLineLength)
        return false;
    size_t first = 0, last = text.size();
    while (first < last && isBlankOrTab(text[first]))
        ++first;
    while (last > first && isBlankOrTab(text[last - 1]))
        --last;
    if (first == last)
        return true;
    const std::u16string line = text.substr(first, last - first);

    std::vector<size_t> separators;
    for (size_t i = 0; i < line.size(); ++i)
        if (isNotationSeparator(line[i]))
            separators.push_back(i);
    std::vector<size_t> grades;
    // Each search starts one past the previous hit, so the positions rise and the loop comes to an
    // end.
    for (GradeSymbol g = findGradeSymbol(line, 0, barAliases, stirrupAliases); g.position >= 0;
         g = findGradeSymbol(line, static_cast<size_t>(g.position) + 1, barAliases, stirrupAliases))
        grades.push_back(static_cast<size_t>(g.position));

    std::vector<std::u16string> tokens;
    // Cutting needs both a separator and a grade; otherwise the whole line is one token, without
    // the line break mark used below.
    if (separators.empty() || grades.empty()) {
        tokens.push_back(line);
    } else {
        std::vector<size_t> cuts;
        for (const size_t g : grades) {
            // Finds the nearest separator before the grade; a grade with none before it stays in
            // the first token. In "4Φ25;2Φ20" the grades at 1 and 6 give a single cut at 4, and
            // the second token is ";2Φ20".
            const auto it = std::lower_bound(separators.begin(), separators.end(), g);
            if (it != separators.begin())
                cuts.push_back(*(it - 1));
        }
        std::sort(cuts.begin(), cuts.end());
        // Grades with no separator between them share one cut, which would otherwise yield an
        // empty token.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        cuts.push_back(line.size());
        // The added line break marks the first token and cannot be confused with text, as lines
        // containing one were refused above. Later tokens keep their separator in front, which
        // readLongitudinalBars reads as the prefix.
        tokens.push_back(u"\n" + line.substr(0, cuts.front()));
        for (size_t k = 0; k + 1 < cuts.size(); ++k)
            tokens.push_back(line.substr(cuts[k], cuts[k + 1] - cuts[k]));
    }
    parseNotationTokens(tokens, barAliases, stirrupAliases, record);
    return true;
}

// Text split off behind a bracket is read after the tokens already listed, and it remains in the
// caller's list on return.
void parseNotationTokens(std::vector<std::u16string>& tokens, const GradeAliasMap& barAliases,
                         const GradeAliasMap& stirrupAliases, UniformSetting& record)
{
    const size_t maxTokens = tokens.size() + kMaxAppendedNotationTokens;
    // Index loop: the list grows while it is read.
    for (size_t k = 0; k < tokens.size(); ++k) {
        // This has to be a copy: splitAtBracket appends to tokens, which can move the stored
        // strings, and it shortens t.
        std::u16string t = tokens[k];
        if (t.empty())
            continue;
        size_t start = 0;
        // Behind the line break mark only blanks are skipped; other tokens lose leading separators
        // of every kind.
        if (t[0] == u'\n') {
            start = 1;
        } else {
            while (start < t.size() && isNotationSeparator(t[start]))
                ++start;
        }
        size_t off = start;
        while (off < t.size() && isBlankOrTab(t[off]))
            ++off;
        if (off >= t.size())
            continue;

        // A bracket pair read here leaves the token: what follows it becomes a token of its own
        // and the token ends before the bracket.
        const auto splitAtBracket = [&](size_t bracketStart, size_t afterBracket) {
            // The remainder is copied out before the token is cut, and it is dropped once the list
            // is at its limit. A false result tells the caller that nothing in front of the
            // bracket is left to read.
            if (afterBracket < t.size() && tokens.size() < maxTokens)
                tokens.push_back(t.substr(afterBracket));
            if (bracketStart <= off)
                return false;
            t.resize(bracketStart);
            return true;
        };
        // Heights from a later token overwrite earlier ones, whereas the level difference below is
        // taken only once.
        if (const auto onsite = findOnsiteHeights(t, off)) {
            record.flags |= UniformSetting::hasOnsiteHeights;
            record.onsiteHeight0 = onsite->before;
            record.onsiteHeight1 = onsite->after;
            if (!splitAtBracket(onsite->bracketStart, onsite->afterBracket))
                continue;
        }
        if (!(record.flags & UniformSetting::hasLevelDifference)) {
            if (const auto level = findLevelDifference(t, off)) {
                record.flags |= UniformSetting::hasLevelDifference;
                record.levelDifference = level->value;
                if (!splitAtBracket(level->bracketStart, level->afterBracket))
                    continue;
            }
        }

        GradeSymbol g = findGradeSymbol(t, off, barAliases, stirrupAliases);
        if (g.position < 0) {
            bool stored = false;
            const auto section = readSection(t, off, record);
            stored = section.has_value();
            // With a section the name is what stands before the width, otherwise the whole token.
            // "KL1(2) 300x600" leaves "KL1(2) ", trimmed to "KL1(2)", so the span count is 2, the
            // width 300 and the height 600.
            const size_t regionEnd = section ? section->start : t.size();
            if (regionEnd > off) {
                const std::u16string region = t.substr(off, regionEnd - off);
                // Characters above 0xFF, apart from the full-width brackets, keep the region from
                // becoming a name.
                const bool plainText = std::all_of(region.begin(), region.end(), [](char16_t c) {
                    return c <= 0xFF || c == u'\uFF08' || c == u'\uFF09';
                });
                if (plainText) {
                    size_t len = region.size();
                    while (len > 0 && (isBlankOrTab(region[len - 1]) || region[len - 1] == u'\n'))
                        --len;
                    if (len >= 2 && !(record.flags & UniformSetting::hasName)) {
                        record.flags |= UniformSetting::hasName;
                        record.name = VORN::UTFString(region.substr(0, len));
                        readSpanCount(region.substr(0, len), record);
                        stored = true;
                    }
                    if (section && t.size() - (section->last + 1) >= 3 &&
                        !(record.flags & UniformSetting::hasOnsiteHeights))
                        stored = readOnsiteAfterSection(t, section->last, record) || stored;
                }
            }
            // A token that stored nothing here goes on to the bar readers below without a grade of
            // its own.
            if (stored)
                continue;
            g = GradeSymbol{};
        } else if (static_cast<size_t>(g.position) == off) {
            readStirrups(t, off, g.grade, barAliases, stirrupAliases, record);
            continue;
        }

        // "N4Φ12" gives torsion count 4 and diameter 12, and a leading G does the same for the
        // side bars. The flag and the grade are stored even when no count follows.
        if (t[off] == u'n' || t[off] == u'N' || t[off] == u'g' || t[off] == u'G') {
            const bool torsion = t[off] == u'n' || t[off] == u'N';
            record.flags |= torsion ? UniformSetting::hasTorsionBars : UniformSetting::hasSideBars;
            (torsion ? record.torsionGrade : record.sideGrade) = g.grade;
            const NotationNumber count = numberAfter(t, off + 1);
            if (count.length <= 0)
                continue;
            (torsion ? record.torsionCount : record.sideCount) = count.value;
            const NotationNumber diameter = numberAfter(t, count.end);
            if (diameter.length > 0)
                (torsion ? record.torsionDiameter : record.sideDiameter) = diameter.value;
            continue;
        }
        readLongitudinalBars(t, off, g.grade, record);
    }
}

}  // namespace zel
