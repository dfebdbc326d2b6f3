// The project operations' front end in the running program: zenity dialogs, SDL message boxes
// owned by the main window, and the main window's title.
#pragma once

#include "app/ProjectFrontEnd.h"

namespace zel {

class AppWindow;

class WindowProjectFrontEnd : public ProjectFrontEnd {
public:
    static constexpr const char* kNewProjectHint =
        "新项目：请在右侧面板选择建模方式；手动建模时用“添加标准层”添加楼层，再绘制构件";

    explicit WindowProjectFrontEnd(AppWindow& window) : window_(window) {}

    bool showFileDialog(const std::string& filter, std::string& outPath, bool save, const char* startFolder,
                        const FileDialogWords& words = {}) override;
    bool browseForProjectFolder(std::string& outFolder, const std::string& title) override;
    void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void setWindowTitle(const std::string& title) override;
    void hideStartPage() override;
    void clearSelection() override {}
    // The first step of a new project: the layer setting panel of phase 0, with a console line
    // that points to the floors it adds.
    void showLayerSettingPanel() override;
    void closeCustomBuildInDialog() override {}
    bool leaveLayoutView() override { return false; }
    void enterLayoutView() override {}
    // The main window's export dialog's option states.
    std::optional<std::string> exportOptionsJson() override;
    bool alwaysAutoSave() override { return false; }
    // The main view's last drawn picture, which heads a saved project file as its preview.
    bool captureViewportPicture(ViewportPicture& out) override;

private:
    AppWindow& window_;
};

}  // namespace zel
