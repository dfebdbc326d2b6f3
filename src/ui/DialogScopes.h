// Small helpers the dialogs share: the scope of their updating flag, and the root window of a
// dialog taken out of its layout file.
#pragma once

namespace CEGUI {
class Window;
}  // namespace CEGUI

namespace zel {

// Keeps a dialog's updating flag set until the scope ends, whatever path it takes; the former
// value comes back then.
class DialogUpdatingScope {
public:
    explicit DialogUpdatingScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~DialogUpdatingScope() { flag_ = saved_; }
    DialogUpdatingScope(const DialogUpdatingScope&) = delete;
    DialogUpdatingScope& operator=(const DialogUpdatingScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// The child of that name of the layout file's top window, taken out of it, at the top-left
// corner and hidden; the rest of the layout is destroyed. Null without a GUI, or when the file
// cannot be read (the console says so).
CEGUI::Window* loadDialogLayoutRoot(const char* layout, const char* rootName);

}  // namespace zel
