// What the project operations of the graphics system need from windows: dialogs, message boxes,
// the title, the start page, the selection, a few panels and the viewport picture. The
// application shell implements it with real windows; HeadlessProjectFrontEnd serves runs and
// tests without a window.
#pragma once

#include <optional>
#include <string>

#include "foundation/FileDialogs.h"

namespace zel {

struct ViewportPicture;

class ProjectFrontEnd {
public:
    enum class MessageIcon { Error, Information };

    virtual ~ProjectFrontEnd() = default;

    // File dialog for one file. The filter is a list of description and pattern pairs, each
    // ended by a zero byte, the list ended by another zero byte. startFolder may be null (the
    // last dialog folder is used then); words: its title and suggested name. False when cancelled.
    virtual bool showFileDialog(const std::string& filter, std::string& outPath, bool save, const char* startFolder,
                                const FileDialogWords& words = {}) = 0;
    // Folder picker; false when cancelled.
    virtual bool browseForProjectFolder(std::string& outFolder, const std::string& title) = 0;
    // Modal message box with an OK button.
    virtual void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;

    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void hideStartPage() = 0;
    virtual void clearSelection() = 0;
    virtual void showLayerSettingPanel() = 0;

    // Closes the custom built-in dialog when it is showing (its edits would not be in the file).
    virtual void closeCustomBuildInDialog() = 0;
    // Leaves the drawing-layout view, restoring the model camera and visibility; true when the
    // view was showing (the caller enters it again afterwards).
    virtual bool leaveLayoutView() = 0;
    virtual void enterLayoutView() = 0;

    // The export dialog's current options as one JSON text; none when there is no dialog.
    virtual std::optional<std::string> exportOptionsJson() = 0;
    // The main window's "AlwaysAutoSave" option.
    virtual bool alwaysAutoSave() = 0;
    // The active viewport's current picture; false when there is none.
    virtual bool captureViewportPicture(ViewportPicture& out) = 0;
};

}  // namespace zel
