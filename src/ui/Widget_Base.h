// Small containers built from CEGUI windows by code, used inside dialogs: the outer window the
// owner places and the content window that holds the managed children. The widgets never destroy
// windows (the dialog's window tree owns them).
#pragma once

namespace CEGUI {
class Window;
}

namespace zel {

class Widget_Base {
public:
    // Detaches outer from its parent and fills parent with it; nothing if either is missing.
    void attachTo(CEGUI::Window* parent);
    // Removes window from content; false when content or window is missing.
    virtual bool removeChild(CEGUI::Window* window);
    // Removes content's children from the last; true when any was removed.
    virtual bool removeAllChildren();

    CEGUI::Window* content = nullptr;
    CEGUI::Window* outer = nullptr;

    // Destroys no window.
    virtual ~Widget_Base() = default;

protected:
    Widget_Base() = default;
};

// Walks window and its descendants: no maximum size, cursor input propagation on.
void resetMaxSizeAndPropagateInput(CEGUI::Window* window);

}  // namespace zel
