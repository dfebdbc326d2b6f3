#include "foundation/FileDialogs.h"

#include <filesystem>

#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/Settings.h"
#include "os/FileDialog.h"

namespace zel {

namespace {

std::function<void()> gResyncHook;

void resync()
{
    if (gResyncHook)
        gResyncHook();
}

std::vector<os::FileFilter> parseFilter(const std::string& filter)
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
    std::vector<os::FileFilter> filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

}  // namespace

void setDialogResyncHook(std::function<void()> hook) { gResyncHook = std::move(hook); }

bool showFileDialog(const std::string& filter, std::string& outPath, bool save, const char* startFolder,
                    const FileDialogWords& words)
{
    os::FileDialogRequest request;
    request.kind = save ? os::FileDialogRequest::Kind::Save : os::FileDialogRequest::Kind::Open;
    request.title = !words.title.empty() ? words.title : save ? "保存文件" : "打开文件";
    if (save)
        request.suggestedName = words.suggestedName;
    request.startFolder = dialogStartFolder(startFolder ? std::string(startFolder) : std::string());
    request.filters = parseFilter(filter);
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty() || chosen->front().empty())
        return false;
    outPath = chosen->front();
    rememberDialogChoice(outPath);
    resync();
    return true;
}

bool showExcelFilesDialog(std::vector<std::string>& outPaths, const char* startFolder)
{
    os::FileDialogRequest request;
    request.kind = os::FileDialogRequest::Kind::Open;
    request.title = "打开Excel文件";
    request.multiple = true;
    request.startFolder = dialogStartFolder(startFolder ? std::string(startFolder) : std::string());
    request.filters = {{"*.xlsx | *.xls", "*.xlsx;*.xls"}};
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty())
        return false;
    if (chosen->size() == 1) {
        std::error_code ec;
        if (std::filesystem::is_directory(chosen->front(), ec))
            return false;
    }
    for (const std::string& path : *chosen) {
        rememberDialogChoice(path);
        outPaths.push_back(path);
    }
    resync();
    return true;
}

bool browseForProjectFolder(std::string& outFolder, const std::string& title)
{
    os::FileDialogRequest request;
    request.kind = os::FileDialogRequest::Kind::Folder;
    request.title = title;
    request.startFolder = getSettingValue(currentUserName(), "PathProjectSave");
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty() || chosen->front().empty())
        return false;
    outFolder = chosen->front();
    lastDialogFolder = outFolder;
    setCurrentUserSettingValue("PathProjectSave", outFolder);
    resync();
    return true;
}

}  // namespace zel
