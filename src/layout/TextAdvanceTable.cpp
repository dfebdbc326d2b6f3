#include "layout/TextAdvanceTable.h"

#include "fontatlas/SdfFont.h"
#include "render/overlay/OverlayFontSetting.h"

namespace zel {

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
    auto font = std::make_unique<fontatlas::SdfFont>(fontFile, faceIndex, nominalSize_);
    if (font->isOpen()) font_ = std::move(font);
    table_.resize(kTableSize);
    for (uint32_t code = 0; code < kTableSize; ++code) {
        fontatlas::GlyphBox box;
        table_[code] = font_ && font_->measure(code, box) ? box.advance : fallback(code);
    }
}

TextAdvanceTable::~TextAdvanceTable() = default;

int32_t TextAdvanceTable::fallback(uint32_t code) const
{
    return code < kTableSize ? nominalSize_ / 2 : nominalSize_;
}

int32_t TextAdvanceTable::advance(uint32_t code) const
{
    if (code < kTableSize) return table_[code];
    fontatlas::GlyphBox box;
    if (font_ && font_->measure(code, box)) return box.advance;
    return fallback(code);
}

}  // namespace zel
