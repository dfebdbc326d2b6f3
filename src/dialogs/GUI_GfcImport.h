// The GFC import dialog ("Import.layout"): a first import, which replaces every model of the
// project, and a secondary import, which adds the file's storeys to the model. The dialog checks
// the model, asks, lets the user choose the file, makes sure it reads as a GFC building, and
// hands it to the importer one frame later (after the new-project reset a first import over a
// model asks for).
#pragma once

#include <functional>
#include <string>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_GfcImport : public GUI_Base {
public:
    static constexpr const char* kLayout = "Import.layout";
    static constexpr int kFirstImport = 1;
    static constexpr int kSecondaryImport = 4;
    static constexpr const char* kNoModelText = "没有找到已有模型，无法二次导入？";
    static constexpr const char* kReplaceQuestion = "将删除所有的已有模型，是否继续？";

    // Makes the hidden dialog from its layout when the GUI is up (no windows without it).
    GUI_GfcImport();
    ~GUI_GfcImport() override;

    // "GfcImport" runs a first import, "GfcImport_secondery" a secondary one.
    bool onButton(const CEGUI::EventArgs& args);
    // The checks, the question, the file choice and the hand-over of an import of the kind.
    void runGfcImport(int kind);
    // The deferred call: shows the main window, enters the recognition phase and runs the
    // import (a first import clears building record 0 once the file has been read).
    static void importFile(int kind, const std::u16string& path);

    // Where the steps go; the defaults use the application frame (tests put their own here).
    // The new-project reset at the start of the next frame.
    std::function<void()> requestNewProject;
    // Queues the call for the next frame, after the pending project action.
    std::function<void(std::function<void()>)> queueNextFrame;

private:
    CEGUI::Window* firstButton_ = nullptr;
    CEGUI::Window* secondaryButton_ = nullptr;
};

}  // namespace zel
