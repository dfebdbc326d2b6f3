// Glyph advances of the overlay font for measuring drawing texts on any thread. The table of the
// common code points is built once and then only read (no lock); a code point outside it is
// measured through the font, which takes its own lock, once: its advance is kept for every thread
// in a table of the basic plane filled as code points are first asked for (a sheet full of CJK
// labels would otherwise queue its drawing threads on the font's lock). Nothing here touches the
// overlay's live font (its glyph cells and atlas).
#pragma once

#include <atomic>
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

    // With it on, every code point outside the prebuilt table is measured through the font on
    // each call (the former form, kept to compare against); off by default.
    static void setMeasureEachCall(bool on);

private:
    int32_t fallback(uint32_t code) const;
    int32_t measured(uint32_t code) const;

    // Advances of the basic plane beyond the prebuilt table, kUnknown until first measured. A
    // value, once stored, is the font's answer for the code point, the same whichever thread
    // stored it, so two threads measuring the same code point at once store the same number.
    static constexpr int32_t kUnknown = INT32_MIN;
    static constexpr uint32_t kPlaneEnd = 0x10000;

    std::unique_ptr<fontatlas::SdfFont> font_;
    int nominalSize_;
    std::vector<int32_t> table_;
    std::unique_ptr<std::atomic<int32_t>[]> plane_;
};

}  // namespace zel
