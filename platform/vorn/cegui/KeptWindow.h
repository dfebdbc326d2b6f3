// A GUI window remembered to be given the keyboard again later (the window that had the keys when
// its operating-system window lost them), which lets go of the window as soon as it is destroyed.
#pragma once

#include <memory>

namespace CEGUI {
class Window;
}

namespace VORN {

class KeptWindow {
public:
    KeptWindow();
    ~KeptWindow();
    KeptWindow(const KeptWindow&) = delete;
    KeptWindow& operator=(const KeptWindow&) = delete;

    // Remembers window (null forgets the one kept). The window's destruction forgets it too, so a
    // later window made at the same address is never taken for it.
    void keep(CEGUI::Window* window);
    KeptWindow& operator=(CEGUI::Window* window)
    {
        keep(window);
        return *this;
    }
    // The kept window, null once it was destroyed or forgotten.
    CEGUI::Window* get() const { return window_; }

    // The kept window takes the keyboard again when it still lies under root (or is root), is
    // shown and no window under root has the keys yet (a click gave them elsewhere). It is
    // forgotten either way. Nothing for a null root.
    void giveKeysBack(CEGUI::Window* root);

private:
    struct Watch;
    CEGUI::Window* window_ = nullptr;
    std::unique_ptr<Watch> watch_;
};

}  // namespace VORN
