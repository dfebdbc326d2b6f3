// Gives every edit box that CEGUI's window manager creates (in code or from a layout, and the
// edit boxes inside comboboxes) a StdRegexMatcher before its properties are set, so that
// "ValidationString" works from both. A text change that would make the text invalid is refused;
// valid and partial texts are taken.
#pragma once

#include <CEGUI/Event.h>

namespace VORN {

class EditboxValidation {
public:
    // Subscribes to the window manager; call once after the CEGUI system exists.
    static void install();
    // Drops the subscription (before the CEGUI system goes).
    static void uninstall();
    static bool isInstalled();

private:
    static CEGUI::Event::Connection sCreated;
};

}  // namespace VORN
