// Reading of beam plan notation into a UniformSetting: one line such as "KL3(2A) 300x600",
// "Φ8@100/200(2)", "2Φ25;4Φ25", "G4Φ12", "(-0.100)" or "(150+100)". Texts come from drawings,
// so every reader here stays inside its text and saturates long digit runs at INT32_MAX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RebarGrades.h"

namespace zel {

class UniformSetting;

// Aliases of the grade glyphs by grade index (ascending), one map for longitudinal bars and one
// for stirrups, as the beam-notation panel fills them.
using GradeAliasMap = RebarGradeAliases;

// Lines longer than this are not beam notation; parseNotationLine leaves their record reset.
inline constexpr size_t kMaxNotationLineLength = 1024;

// A number read from a text. length counts the characters between the reading position and the
// end of the digit run (plus one for a '-' just before the run); 0 when no number was found.
struct NotationNumber {
    int32_t value = 0;
    int32_t length = 0;
    size_t start = 0;  // first character of the digit run (or of its '-')
    size_t end = 0;    // one past the digit run
};

// A grade glyph or alias in a text: its position (-1 when none) and grade index (4 when none).
struct GradeSymbol {
    std::ptrdiff_t position = -1;
    int32_t grade = 4;
};

// The numbers a and b of "(a+b)" and where the brackets lie.
struct OnsiteHeights {
    int32_t before = 0;
    int32_t after = 0;
    size_t bracketStart = 0;
    size_t afterBracket = 0;
};

// A level difference "(-0.100)" in metres and where its brackets lie.
struct LevelDifference {
    float value = 0.0f;
    size_t bracketStart = 0;
    size_t afterBracket = 0;
};

// The nearest digit run before p: "KL3(2A)" with p at ')' gives 2, length 2.
NotationNumber numberBefore(const std::u16string& s, size_t p);
// The first digit run at or after p; a '-' just before it negates.
NotationNumber numberAfter(const std::u16string& s, size_t p);
// The digit run that ends just before a section mark, blanks and tabs allowed between:
// "KL1 300 x600" with p at 'x' gives 300, starting at its '3'.
NotationNumber numberBeforeMark(const std::u16string& s, size_t p);
// The grade glyph (U+E530+i, U+0082+i) or alias at or after p. Grades are tried in order 0..3, so
// a grade-0 glyph later in the text wins over an earlier grade-1 glyph.
GradeSymbol findGradeSymbol(const std::u16string& s, size_t p, const GradeAliasMap& barAliases,
                            const GradeAliasMap& stirrupAliases);
// The first bracket pair at or after p holding "a+b" with numbers on both sides.
std::optional<OnsiteHeights> findOnsiteHeights(const std::u16string& s, size_t p);
// The first bracket pair at or after p, read as a level difference with three decimals
// ("(-0.100)" gives -0.1; "(-0.10)" and "(2A)" give nothing).
std::optional<LevelDifference> findLevelDifference(const std::u16string& s, size_t p);

// Resets the record and reads one line of notation into it. Does nothing and returns false when
// the text holds more than one line (a line feed) or is longer than kMaxNotationLineLength; the
// record is reset for a long line.
bool parseNotationLine(const std::u16string& text, const GradeAliasMap& barAliases,
                       const GradeAliasMap& stirrupAliases, UniformSetting& record);
// Reads the tokens in order into the record without resetting it. A token that continues after
// a bracket is split and its tail appended to the list (at most 256 appended per call).
void parseNotationTokens(std::vector<std::u16string>& tokens, const GradeAliasMap& barAliases,
                         const GradeAliasMap& stirrupAliases, UniformSetting& record);

}  // namespace zel
