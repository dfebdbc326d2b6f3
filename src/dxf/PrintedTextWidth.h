// How wide a line of text prints in LibreCAD with the program's stroke fonts
// (scripts/librecad-font): a text with ideographs prints in the Chinese font, an ideograph about
// 1.6 of the text height wide with its letter spacing and any other character about 1.0; a text
// without prints in LibreCAD's "standard" font, about 0.7 a character. Used to keep texts of a
// sheet from printing over each other.
#pragma once

#include <string>
#include <string_view>

namespace zel {

inline double printedTextWidth(std::u16string_view text, double height)
{
    bool ideographs = false;
    for (const char16_t c : text) ideographs |= c >= 0x2e80;
    double units = 0;
    for (const char16_t c : text) units += c >= 0x2e80 ? 1.6 : ideographs ? 1.0 : 0.7;
    return units * height;
}

// The same for UTF-8 text.
inline double printedTextWidth(std::string_view text, double height)
{
    std::u16string wide;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Only whether a character is an ideograph matters here: three-byte and longer
        // sequences from U+2E80 on count as one.
        wide.push_back(n >= 3 && !(n == 3 && c == 0xE2 && i + 1 < text.size() &&
                                   static_cast<unsigned char>(text[i + 1]) < 0xBA)
                           ? u'\u4e00'
                           : u'a');
        i += n;
    }
    return printedTextWidth(std::u16string_view(wide), height);
}

}  // namespace zel
