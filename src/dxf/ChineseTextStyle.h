// The text style the document's Chinese texts are written in. Programs that only carry their
// own fonts cannot draw a Chinese text in "Standard"'s "Tssdeng.shx": the style below names SHX
// fonts every CAD program of this trade ships, the Chinese big font "gbcbig.shx" among them.
// LibreCAD draws a text in the stroke font named like the text's style, whatever font file the
// style names; "kst32b" is its font with the most of the ideographs our texts use.
#pragma once

#include <string_view>

namespace zel {

inline constexpr std::string_view kChineseTextStyle = "kst32b";
inline constexpr std::string_view kChineseTextFont = "gbenor.shx";
inline constexpr std::string_view kChineseBigFont = "gbcbig.shx";

// Whether UTF-8 text holds a character of the CJK ranges (ideographs, their punctuation, full-width
// forms): the characters a small SHX font lacks. Broken UTF-8 counts as no such character.
bool hasChineseCharacters(std::string_view text);

}  // namespace zel
