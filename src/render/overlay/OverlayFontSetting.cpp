/*
 * Turns the two overlay font settings into a font file and face, with defaults for unusable
 * values, and opens a Font from them.
 */
#include "render/overlay/OverlayFontSetting.h"

#include <charconv>

#include "foundation/Settings.h"

namespace zel {

OverlayFontChoice overlayFontChoice()
{
    OverlayFontChoice choice;
    choice.file = getGlobalSettingValue(kOverlayFontFileKey);
    if (choice.file.empty())
        choice.file = fontatlas::kDefaultFontFile;
    const std::string face = getGlobalSettingValue(kOverlayFontFaceKey);
    int value = 0;
    const auto [end, ec] = std::from_chars(face.data(), face.data() + face.size(), value);
    // from_chars stops at the first character that does not fit, so "2a" parses as 2 but leaves
    // end short and gives the default.
    choice.face = (ec == std::errc() && end == face.data() + face.size() && value >= 0) ? value : fontatlas::kDefaultFaceIndex;
    return choice;
}

std::unique_ptr<Font> createOverlayFont()
{
    const OverlayFontChoice choice = overlayFontChoice();
    auto font = std::make_unique<Font>(choice.file, kOverlayFontSize, choice.face);
    if (font->name().empty())
        return nullptr;
    return font;
}

}  // namespace zel
