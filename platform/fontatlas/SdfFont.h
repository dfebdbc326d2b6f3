// Signed distance fields of glyphs for the in-scene text. One field channel: 128 lies on the
// outline, values above 128 are inside, each unit of 128 is one spread (kSdfSpread pixels).
// A field covers the glyph box grown by the spread on every side, row 0 at the top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fontatlas {

inline constexpr int kSdfSpread = 2;

// Debian's CJK font (fonts-wqy-microhei), face 0, is the default of the font setting.
inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline constexpr int kDefaultFaceIndex = 0;

// Private-use code points of the four steel grade symbols (a Φ with zero to three strokes); no
// font carries them, so they are drawn from our own outlines.
inline constexpr std::uint32_t kGradeSymbolFirst = 0xE530;
inline constexpr std::uint32_t kGradeSymbolLast = 0xE533;

// Glyph box in whole pixels: the outline's control box grown outwards to the pixel grid.
struct GlyphBox {
    int advance = 0;   // pen advance, never less than width
    int width = 0;
    int height = 0;
    int bearingX = 0;  // pen position to the left edge of the box
    int bearingY = 0;  // baseline up to the top edge of the box
};

struct DistanceField {
    int width = 0;   // glyph width + 2 * kSdfSpread
    int height = 0;  // glyph height + 2 * kSdfSpread
    std::vector<std::uint8_t> values;  // width * height, row 0 at the top

    std::uint8_t at(int column, int row) const
    {
        return values[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    }
};

// One face of a font file at one nominal size. The scale makes the capital A (nominal size - 4)
// pixels tall. Every call is serialised on an internal mutex (FreeType faces are not
// thread-safe), so glyphs may be measured and rendered from any thread.
class SdfFont {
public:
    SdfFont(const std::string& fontFile, int faceIndex, int nominalSize);
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    bool isOpen() const;
    // Why opening failed, in words; empty when the face is open.
    const std::string& error() const;
    int nominalSize() const;
    // Pixels per font unit.
    double scale() const;

    // False when the face cannot load the code point (the grade symbols always load).
    bool measure(std::uint32_t code, GlyphBox& box) const;
    // Renders the field of a code point sized to its glyph box; an empty box gives a field of
    // spread-wide margins only, all outside. False when the glyph cannot be loaded or rendered.
    bool render(std::uint32_t code, DistanceField& field) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fontatlas
