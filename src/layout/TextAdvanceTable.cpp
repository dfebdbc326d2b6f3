/*
 * Answers glyph advances from three places: a table filled in the constructor for codes below
 * 0x250, an array filled on demand for the rest of the basic plane, and the font itself beyond
 * that. Where the font is not open or cannot measure a code, fallback() derives the advance from
 * the nominal size.
 */
#include "layout/TextAdvanceTable.h"

#include "fontatlas/SdfFont.h"
#include "render/overlay/OverlayFontSetting.h"

namespace zel {

namespace {

std::atomic<bool> measureEachCall{false};

}  // namespace

void TextAdvanceTable::setMeasureEachCall(bool on) { measureEachCall.store(on, std::memory_order_relaxed); }

const TextAdvanceTable& TextAdvanceTable::overlay()
{
    static const std::unique_ptr<TextAdvanceTable> table = [] {
        const OverlayFontChoice choice = overlayFontChoice();
        return std::make_unique<TextAdvanceTable>(choice.file, choice.face, kOverlayFontSize);
    }();
    return *table;
}

TextAdvanceTable::TextAdvanceTable(const std::string& fontFile, int faceIndex, int nominalSize)
    : nominalSize_(nominalSize > 0 ? nominalSize : kOverlayFontSize)
{
    // font_ stays null when the file does not open; it must be settled before the loop below
    // measures through it.
    auto font = std::make_unique<fontatlas::SdfFont>(fontFile, faceIndex, nominalSize_);
    if (font->isOpen()) font_ = std::move(font);
    table_.resize(kTableSize);
    for (uint32_t code = 0; code < kTableSize; ++code) {
        fontatlas::GlyphBox box;
        table_[code] = font_ && font_->measure(code, box) ? box.advance : fallback(code);
    }
    plane_ = std::make_unique<std::atomic<int32_t>[]>(kPlaneEnd - kTableSize);
    for (uint32_t i = 0; i < kPlaneEnd - kTableSize; ++i)
        plane_[i].store(kUnknown, std::memory_order_relaxed);
}

TextAdvanceTable::~TextAdvanceTable() = default;

int32_t TextAdvanceTable::fallback(uint32_t code) const
{
    // At nominal size 32 this gives 16 for codes below 0x250 and 32 from there on.
    return code < kTableSize ? nominalSize_ / 2 : nominalSize_;
}

int32_t TextAdvanceTable::measured(uint32_t code) const
{
    fontatlas::GlyphBox box;
    if (font_ && font_->measure(code, box)) return box.advance;
    return fallback(code);
}

int32_t TextAdvanceTable::advance(uint32_t code) const
{
    if (code < kTableSize) return table_[code];
    if (code >= kPlaneEnd || measureEachCall.load(std::memory_order_relaxed)) return measured(code);
    std::atomic<int32_t>& kept = plane_[code - kTableSize];
    int32_t value = kept.load(std::memory_order_relaxed);
    if (value == kUnknown) {
        value = measured(code);
        // Relaxed order is enough because the number stands alone; no other data is published with
        // it.
        kept.store(value, std::memory_order_relaxed);
    }
    return value;
}

}  // namespace zel
