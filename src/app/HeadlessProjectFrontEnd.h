// The front end of a run without windows: records what the project operations asked for and
// answers like a user who cancels, unless an answer has been queued.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/ProjectFrontEnd.h"
#include "app/ProjectPreview.h"

namespace zel {

class HeadlessProjectFrontEnd : public ProjectFrontEnd {
public:
    struct MessageBoxCall {
        std::string text;
        std::string caption;
        MessageIcon icon = MessageIcon::Error;
    };
    struct FileDialogCall {
        std::string filter;
        bool save = false;
        std::optional<std::string> startFolder;
    };

    bool showFileDialog(const std::string& filter, std::string& outPath, bool save, const char* startFolder,
                        const FileDialogWords& words = {}) override;
    bool browseForProjectFolder(std::string& outFolder, const std::string& title) override;
    void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
    void setWindowTitle(const std::string& title) override;
    void hideStartPage() override;
    void clearSelection() override;
    void showLayerSettingPanel() override;
    void closeCustomBuildInDialog() override;
    bool leaveLayoutView() override;
    void enterLayoutView() override;
    std::optional<std::string> exportOptionsJson() override;
    bool alwaysAutoSave() override;
    bool captureViewportPicture(ViewportPicture& out) override;

    // Answers, taken from the front; an empty queue cancels.
    std::deque<std::string> fileDialogAnswers;
    std::deque<std::string> folderAnswers;
    // The picture the viewport delivers; none: no active viewport.
    std::optional<ViewportPicture> viewportPicture;
    std::optional<std::string> exportOptions;
    bool alwaysAutoSaveOption = false;
    bool layoutViewShowing = false;
    bool customBuildInShowing = false;

    // What was asked, in order (operation names such as "hideStartPage").
    std::vector<std::string> calls;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<FileDialogCall> fileDialogs;
    std::vector<FileDialogWords> dialogWords;  // what each dialog said, in order
    std::vector<std::string> folderTitles;
    std::string windowTitle;
};

}  // namespace zel
