#include "app/HeadlessProjectFrontEnd.h"

namespace zel {

bool HeadlessProjectFrontEnd::showFileDialog(const std::string& filter, std::string& outPath, bool save,
                                             const char* startFolder, const FileDialogWords& words)
{
    dialogWords.push_back(words);
    calls.emplace_back("showFileDialog");
    fileDialogs.push_back({filter, save, startFolder ? std::optional<std::string>(startFolder) : std::nullopt});
    if (fileDialogAnswers.empty())
        return false;
    outPath = fileDialogAnswers.front();
    fileDialogAnswers.pop_front();
    return true;
}

bool HeadlessProjectFrontEnd::browseForProjectFolder(std::string& outFolder, const std::string& title)
{
    calls.emplace_back("browseForProjectFolder");
    folderTitles.push_back(title);
    if (folderAnswers.empty())
        return false;
    outFolder = folderAnswers.front();
    folderAnswers.pop_front();
    return true;
}

void HeadlessProjectFrontEnd::showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
    calls.emplace_back("showMessageBox");
    messageBoxes.push_back({text, caption, icon});
}

void HeadlessProjectFrontEnd::setWindowTitle(const std::string& title)
{
    calls.emplace_back("setWindowTitle");
    windowTitle = title;
}

void HeadlessProjectFrontEnd::hideStartPage()
{
    calls.emplace_back("hideStartPage");
}

void HeadlessProjectFrontEnd::clearSelection()
{
    calls.emplace_back("clearSelection");
}

void HeadlessProjectFrontEnd::showLayerSettingPanel()
{
    calls.emplace_back("showLayerSettingPanel");
}

void HeadlessProjectFrontEnd::closeCustomBuildInDialog()
{
    calls.emplace_back("closeCustomBuildInDialog");
    customBuildInShowing = false;
}

bool HeadlessProjectFrontEnd::leaveLayoutView()
{
    calls.emplace_back("leaveLayoutView");
    const bool was = layoutViewShowing;
    layoutViewShowing = false;
    return was;
}

void HeadlessProjectFrontEnd::enterLayoutView()
{
    calls.emplace_back("enterLayoutView");
    layoutViewShowing = true;
}

std::optional<std::string> HeadlessProjectFrontEnd::exportOptionsJson()
{
    return exportOptions;
}

bool HeadlessProjectFrontEnd::alwaysAutoSave()
{
    return alwaysAutoSaveOption;
}

bool HeadlessProjectFrontEnd::captureViewportPicture(ViewportPicture& out)
{
    if (!viewportPicture)
        return false;
    out = *viewportPicture;
    return true;
}

}  // namespace zel
