// Glyph advances of the overlay font for measuring drawing texts on any thread. The table of the
// common code points is built once and then only read (no lock); a code point outside it is
// measured through the font, which takes its own lock. Nothing here touches the overlay's live
// font (its glyph cells and atlas).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fontatlas {
class SdfFont;
}

namespace zel {

class TextAdvanceTable {
public:
    // The table of the configured overlay font at the overlay size, built on first use.
    static const TextAdvanceTable& overlay();

    // A table of the font file; without a usable font every advance is half the nominal size
    // (a whole size for code points beyond Latin).
    TextAdvanceTable(const std::string& fontFile, int faceIndex, int nominalSize);
    ~TextAdvanceTable();
    TextAdvanceTable(const TextAdvanceTable&) = delete;
    TextAdvanceTable& operator=(const TextAdvanceTable&) = delete;

    // Pen advance of the code point in font pixels.
    int32_t advance(uint32_t code) const;
    int nominalSize() const { return nominalSize_; }

    // Code points below this are in the prebuilt table.
    static constexpr uint32_t kTableSize = 0x250;

private:
    int32_t fallback(uint32_t code) const;

    std::unique_ptr<fontatlas::SdfFont> font_;
    int nominalSize_;
    std::vector<int32_t> table_;
};

}  // namespace zel
