#include "app/WindowProjectFrontEnd.h"

#include "app/AppWindow.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/Settings.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"

namespace zel {

std::vector<DialogFilterPair> parseDialogFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t end = filter.find('\0', start);
        if (end == start || end == std::string::npos)
            break;
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<DialogFilterPair> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.push_back({parts[i], parts[i + 1]});
    return pairs;
}

bool WindowProjectFrontEnd::showFileDialog(const std::string& filter, std::string& outPath, bool save,
                                           const char* startFolder)
{
    os::FileDialogRequest request;
    request.kind = save ? os::FileDialogRequest::Kind::Save : os::FileDialogRequest::Kind::Open;
    request.startFolder = dialogStartFolder(startFolder ? std::string(startFolder) : std::string());
    for (const DialogFilterPair& pair : parseDialogFilter(filter))
        request.filters.push_back({pair.description, pair.pattern});
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty())
        return false;
    outPath = chosen->front();
    rememberDialogChoice(outPath);
    window_.resyncMouse();
    return true;
}

bool WindowProjectFrontEnd::browseForProjectFolder(std::string& outFolder, const std::string& title)
{
    os::FileDialogRequest request;
    request.kind = os::FileDialogRequest::Kind::Folder;
    request.title = title;
    request.startFolder = getSettingValue(currentUserName(), "PathProjectSave");
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty())
        return false;
    outFolder = chosen->front();
    lastDialogFolder = outFolder;
    setCurrentUserSettingValue("PathProjectSave", outFolder);
    window_.resyncMouse();
    return true;
}

void WindowProjectFrontEnd::showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
    os::showMessageBox({text, caption, os::MessageBoxButtons::Ok,
                        icon == MessageIcon::Error ? os::MessageBoxIcon::Error : os::MessageBoxIcon::Information,
                        window_.mainSdlWindow()});
    window_.resyncMouse();
}

void WindowProjectFrontEnd::setWindowTitle(const std::string& title) { window_.setTitle(title); }

}  // namespace zel
