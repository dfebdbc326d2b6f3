/*
 * Turns bar descriptions into numbers and a grade code, and supplies the symbols, names and
 * default colours used for display. The parser tries its ways of recognising a grade in a fixed
 * order; those that look for a marker pass its byte position and length to one shared number
 * reader. The symbol functions serve both output and parsing, so changing a code point changes
 * what the parser accepts. The colours are separate: a constant table is copied into a mutable
 * global array, which holds zeros until the init call.
 */
#include "foundation/RebarGrades.h"

#include <algorithm>
#include <climits>

#include "foundation/SharedNameTables.h"

namespace zel {

namespace {

constexpr std::string_view kPhi = "\xCE\xA6";  // U+03A6

// Covers one to three byte sequences, enough for code points up to U+FFFF. U+0082 becomes C2 82
// and U+E530 becomes EE 94 B0.
std::string utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// atoi's reading (leading white space, sign, digits, 0 when none), clamped instead of overflowing.
int32_t readInt(std::string_view text, size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int64_t value = 0;
    // The cap is one above INT32_MAX so that a negated value can still reach INT32_MIN. Once there
    // it stays there, so a digit run of any length cannot overflow the 64-bit value.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = std::min<int64_t>(value * 10 + (text[pos] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

size_t firstNonBlank(std::string_view text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i)
        if (!isBlank(text[i]))
            return i;
    return std::string_view::npos;
}

// Count before the marker, diameter after it, then spacing and second spacing.
void readNumbersAround(std::string_view text, size_t p, size_t length, BarSpec& spec)
{
    // Positions are byte offsets into the UTF-8 text. A part that is absent leaves its field as
    // the caller set it. "4X25@100/200" with marker X gives count 4, diameter 25, spacing 100 and
    // second spacing 200.
    size_t first = firstNonBlank(text, 0);
    // Text that starts with the marker has no count. Without this test, an alias beginning with a
    // digit would have its own digits read as the count.
    if (first != std::string_view::npos && first < p)
        spec.count = readInt(text, first);
    size_t diameterPos = firstNonBlank(text, p + length);
    if (diameterPos == std::string_view::npos)
        return;
    spec.diameter = readInt(text, diameterPos);
    size_t at = text.find('@', diameterPos);
    if (at == std::string_view::npos) {
        // With no "@", the first slash introduces the main spacing, so "X8/150" gives spacing 150
        // and leaves the second spacing alone.
        size_t slash = text.find_first_of("/\\", diameterPos);
        if (slash == std::string_view::npos)
            return;
        spec.spacing = readInt(text, slash + 1);
        return;
    }
    size_t spacingPos = firstNonBlank(text, at + 1);
    if (spacingPos == std::string_view::npos)
        return;
    spec.spacing = readInt(text, spacingPos);
    size_t slash = text.find_first_of("/\\", spacingPos);
    if (slash == std::string_view::npos)
        return;
    spec.secondSpacing = readInt(text, slash + 1);
}

void resetGrade(BarSpec& spec)
{
    spec.diameter = 0;
    spec.grade = 4;
    spec.count = 0;
}

}  // namespace

std::string rebarGradeSymbolScene(int32_t grade)
{
    if (grade >= 0 && grade <= 3)
        return utf8Of(char32_t(0xE530 + grade));
    return std::string(kPhi);
}

// One UTF-16 unit is enough because these characters all lie below U+10000. The mapping must stay
// in step with rebarGradeSymbolScene.
char16_t rebarGradeSymbolSceneChar(int32_t grade)
{
    return grade >= 0 && grade <= 3 ? char16_t(0xE530 + grade) : char16_t(0x03A6);
}

std::string rebarGradeSymbolCad(int32_t grade)
{
    if (grade >= 0 && grade <= 3)
        return utf8Of(char32_t(0x82 + grade));
    return std::string(kPhi);
}

std::string sceneGradeSymbols(const std::string& text)
{
    std::string out;
    // Each replacement grows the text from two bytes to three, so the extra 8 bytes cover eight
    // symbols before the string has to grow.
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // C2 is never a continuation byte in UTF-8, so in valid text a match starts at a character
        // boundary. Other characters led by C2, and a lone C2 at the end, are copied unchanged.
        if (c == 0xC2 && i + 1 < text.size()) {
            const unsigned char n = static_cast<unsigned char>(text[i + 1]);
            if (n >= 0x82 && n <= 0x85) {
                out += rebarGradeSymbolScene(int32_t(n - 0x82));
                ++i;
                continue;
            }
        }
        out += char(c);
    }
    return out;
}

std::string trussGirderTypeName(int32_t index)
{
    // Built on first use; C++ makes the initialisation of a local static thread-safe.
    static const std::array<std::string, 16> names = {"A70", "A80", "A90", "A100", "A110", "A120",
                                                      "A130", "A140", "B70", "B80", "B90", "B100",
                                                      "B110", "B120", "B130", "B140"};
    return index >= 0 && index < int32_t(names.size()) ? names[size_t(index)] : std::string();
}

std::string concreteGradeName(int32_t index)
{
    static const std::array<std::string, 9> names = {"C20", "C25", "C30", "C35", "C40",
                                                     "C45", "C50", "C55", "C60"};
    return index >= 0 && index < int32_t(names.size()) ? names[size_t(index)] : std::string();
}

BarSpec parseRebarSpecText(std::string_view text, bool letterC, const RebarGradeAliases* aliases)
{
    BarSpec spec;
    if (aliases) {
        resetGrade(spec);
        // The map runs in ascending grade order and the first alias found anywhere in the text
        // wins, even if another alias stands further left. Count and diameter are not checked
        // here.
        for (const auto& [grade, names] : *aliases) {
            for (const VORN::UTFString& alias : names) {
                const std::string& utf8 = alias.asUTF8();
                size_t p = text.find(utf8);
                if (p != std::string_view::npos) {
                    readNumbersAround(text, p, utf8.size(), spec);
                    spec.grade = grade;
                    return spec;
                }
            }
        }
    }
    if (letterC) {
        resetGrade(spec);
        // A lower-case c anywhere is preferred to a capital, and only the first occurrence is
        // tried.
        size_t p = text.find('c');
        if (p == std::string_view::npos)
            p = text.find('C');
        if (p != std::string_view::npos) {
            readNumbersAround(text, p, 1, spec);
            // A letter C can occur in ordinary text, so it counts as a grade only with plausible
            // numbers around it. "2C12" passes, while "C12" has count 0 and goes on to the symbol
            // search.
            if (spec.diameter >= 1 && spec.diameter <= 63 && spec.count > 0) {
                spec.grade = 2;
                return spec;
            }
        }
    }
    for (int32_t grade = 0; grade < 4; ++grade) {
        // Clears the count, diameter and grade left by a rejected letter C, so the grade-word step
        // below starts without them.
        resetGrade(spec);
        std::string symbol = rebarGradeSymbolScene(grade);
        size_t p = text.find(symbol);
        if (p == std::string_view::npos) {
            symbol = rebarGradeSymbolCad(grade);
            p = text.find(symbol);
        }
        if (p != std::string_view::npos) {
            // The symbol's size is three bytes for the scene form and two for the drawing form;
            // the diameter is read from just past it.
            readNumbersAround(text, p, symbol.size(), spec);
            spec.grade = grade;
            return spec;
        }
    }
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (int32_t grade = 0; grade < 4; ++grade) {
        // The whole text must equal the name, so surrounding blanks or extra characters prevent a
        // match. Only ASCII letters were raised, leaving multi-byte characters intact.
        if (upper == SteelGradeNames[size_t(grade)].asUTF8()) {
            spec.grade = grade;
            break;
        }
    }
    return spec;
}

std::array<SceneColour, kSceneColourCount> SceneColours{};

namespace {

// Components are on a 0-255 scale, held as double because entry 38 has a green of 127.5, which
// becomes exactly 0.5 after division by 255.
constexpr double kSceneColourValues[kSceneColourCount][3] = {
        {153, 153, 153}, {53, 53, 53},    {247, 200, 161}, {255, 255, 0},   {7, 69, 119},
        {7, 117, 113},   {17, 100, 135},  {255, 116, 0},   {255, 133, 27},  {86, 86, 86},
        {170, 170, 170}, {193, 111, 51},  {86, 86, 86},    {0, 31, 63},     {0, 255, 0},
        {1, 144, 29},    {0, 31, 63},     {1, 144, 29},    {170, 170, 170}, {86, 86, 86},
        {128, 128, 128}, {0, 31, 63},     {86, 86, 86},    {170, 170, 170}, {86, 86, 86},
        {0, 31, 63},     {86, 86, 86},    {170, 170, 170}, {86, 86, 86},    {255, 255, 255},
        {255, 255, 255}, {255, 102, 0},   {7, 69, 119},    {0, 168, 168},   {255, 255, 0},
        {237, 128, 24},  {19, 166, 206},  {255, 0, 0},     {255, 127.5, 0}, {242, 10, 172},
        {242, 10, 50},   {128, 128, 128}, {135, 59, 8},    {255, 255, 255}, {121, 9, 183},
        {255, 0, 255},   {0, 150, 200},   {100, 0, 255}};

}  // namespace

SceneColour defaultSceneColour(int index)
{
    // An index of -1 gives entry 0 and an index of 100 gives entry 47, so the table is never read
    // out of bounds.
    const size_t i = size_t(std::clamp(index, 0, kSceneColourCount - 1));
    return {float(kSceneColourValues[i][0] / 255.0), float(kSceneColourValues[i][1] / 255.0),
            float(kSceneColourValues[i][2] / 255.0)};
}

// Overwrites every entry, so a later call discards changes made to SceneColours and restores the
// defaults.
void initSceneColours()
{
    for (int i = 0; i < kSceneColourCount; ++i)
        SceneColours[size_t(i)] = defaultSceneColour(i);
}

}  // namespace zel
