// Which font file the overlay draws with: the global settings "OverlayFontFile" and
// "OverlayFontFace", by default Debian's CJK font (wqy-microhei, face 0).
#pragma once

#include <memory>
#include <string>

#include "render/overlay/Font.h"

namespace zel {

inline constexpr const char* kOverlayFontFileKey = "OverlayFontFile";
inline constexpr const char* kOverlayFontFaceKey = "OverlayFontFace";
inline constexpr int kOverlayFontSize = 32;

struct OverlayFontChoice {
    std::string file;
    int face = 0;
};

// The configured file and face; an empty file setting gives the default file, a face that is not
// a whole number from 0 up gives face 0.
OverlayFontChoice overlayFontChoice();
// The overlay font at its nominal size; null when the file cannot be opened as a font.
std::unique_ptr<Font> createOverlayFont();

}  // namespace zel
