// Plain-text clipboard of the overlay's edit fields: the desktop's clipboard through SDL, which
// needs SDL's video subsystem. Tests may put a scripted clipboard in its place.
#pragma once

#include "vorn/core/UTFString.h"

namespace zel {

class Clipboard {
public:
    // A clipboard other than the desktop's (tests).
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool setText(const VORN::UTFString& text) = 0;
        virtual bool getText(VORN::UTFString& text) = 0;
    };

    // Puts the text on the clipboard; false when the clipboard cannot be written (no video
    // subsystem, or the desktop refused).
    static bool setText(const VORN::UTFString& text);
    // Reads the clipboard's text; false when it cannot be read. A clipboard without text gives
    // true and an empty text.
    static bool getText(VORN::UTFString& text);
    // Replaces the desktop's clipboard until called again with null. Not owned.
    static void setBackend(Backend* backend);
};

}  // namespace zel
