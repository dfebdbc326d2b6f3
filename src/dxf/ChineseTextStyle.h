// The text style the document's Chinese texts are written in. Programs that only carry their
// own fonts cannot draw a Chinese text in "Standard"'s "Tssdeng.shx": the style below names SHX
// fonts every CAD program of this trade ships, the Chinese big font "gbcbig.shx" among them.
// LibreCAD ignores a style's font files: it draws a text in its stroke font (.lff) named like the
// text's style, and "wqy-microhei" is its font (WenQuanYi Micro Hei) with every simplified
// character; its older fonts hold only the ideographs shared with traditional and Japanese text.
#pragma once

#include <string_view>

namespace zel {

inline constexpr std::string_view kChineseTextStyle = "wqy-microhei";
inline constexpr std::string_view kChineseTextFont = "gbenor.shx";
inline constexpr std::string_view kChineseBigFont = "gbcbig.shx";

// Whether UTF-8 text holds a character of the CJK ranges (ideographs, their punctuation, full-width
// forms): the characters a small SHX font lacks. Broken UTF-8 counts as no such character.
bool hasChineseCharacters(std::string_view text);

}  // namespace zel
