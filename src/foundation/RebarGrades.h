// Steel-grade symbols, truss-girder and concrete-grade names, the bar description parser and the
// colour table of the 3D view. The name helpers here keep their own spellings ("C60", "A70"),
// which differ on purpose from the shared tables in SharedNameTables.h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/core/UTFString.h"

namespace zel {

// The bar read from a description such as "4Φ25" or "Φ8@100/200".
struct BarSpec {
    int32_t secondSpacing = 0;  // after "/" or "\" that follows the spacing, millimetres
    int32_t spacing = 0;        // after "@" (or "/" or "\" when there is no "@"), millimetres
    int32_t diameter = 0;       // millimetres
    int32_t grade = 4;          // steel-grade code 0-3; 4 when none was recognised
    int32_t count = 0;          // bars written before the grade symbol

    bool operator==(const BarSpec&) const = default;
};

// Grade symbol for in-scene text: codes 0-3 give the private-use characters U+E530-U+E533 of the
// scene font, any other code "Φ". UTF-8.
std::string rebarGradeSymbolScene(int32_t grade);
char16_t rebarGradeSymbolSceneChar(int32_t grade);
// Grade symbol for drawing texts: codes 0-3 give U+0082-U+0085 of the drawing font, else "Φ".
std::string rebarGradeSymbolCad(int32_t grade);
// The UTF-8 text with every drawing-font grade symbol (U+0082..U+0085, which the scene font has no
// glyph for) replaced by the scene font's U+E530..U+E533.
std::string sceneGradeSymbols(const std::string& text);

// The steel grade names by grade index: the bar grades, the undefined grade and the steel-plate
// grades, then an empty text.
inline constexpr std::array<const char*, 10> steelGradeNames = {
    "HPB300", "HRB335", "HRB400", "HRB500", "Φ(未定义)", "Q195", "Q235", "Q245", "Q345", ""};
// The entry of a grade index, empty outside the table.
inline std::string steelGradeNameOf(int32_t grade)
{
    return grade >= 0 && grade < static_cast<int32_t>(steelGradeNames.size()) ? steelGradeNames[static_cast<size_t>(grade)]
                                                                               : std::string();
}

// "A70".."A140", "B70".."B140" for 0-15; empty for any other index.
std::string trussGirderTypeName(int32_t index);
// "C20".."C55", "C60" for 0-8; empty for any other index.
std::string concreteGradeName(int32_t index);

// Grade aliases by grade code (ascending), as the GFC import passes them.
using RebarGradeAliases = std::map<int32_t, std::vector<VORN::UTFString>>;

// Reads a bar description (UTF-8). Tries, in order: the aliases (when given), the letter C as the
// symbol of HRB400 (when letterC is set; accepted only with a count and a diameter of 1-63), the
// scene and drawing grade symbols of codes 0-3, and finally the whole text as a grade word
// ("hrb400" in any case gives grade 2 with no numbers). Never fails: unreadable text gives grade 4.
// Example: "2C12" with letterC -> count 2, grade 2, diameter 12.
BarSpec parseRebarSpecText(std::string_view text, bool letterC = false,
                           const RebarGradeAliases* aliases = nullptr);

// Colours of the 3D view: entries 0-29 are the default colours of the display layers 0-29, the
// rest fixed marker colours. Zero until initSceneColours runs (the graphics system's constructor).
struct SceneColour {
    float r, g, b;
};
inline constexpr int kSceneColourCount = 48;
extern std::array<SceneColour, kSceneColourCount> SceneColours;
void initSceneColours();
// The default colour of entry index (clamped to the table), also before initSceneColours.
SceneColour defaultSceneColour(int index);

}  // namespace zel
