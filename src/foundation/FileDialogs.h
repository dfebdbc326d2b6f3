// The program's file and folder dialogs: one file (open or save), several Excel workbooks, and
// the project folder picker. They share the last dialog folder, so each opens where the user
// last chose something; the folder picker also keeps its folder per user ("PathProjectSave").
// After a choice the windows' mouse state is resynchronised through the hook.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zel {

// What a file dialog says to the user: its title (the action, "保存项目") and, for a save
// dialog, the name its name field starts with ("sample"). An empty title gives "打开文件" or
// "保存文件"; a suggested name with a folder in it is left out.
struct FileDialogWords {
    std::string title;
    std::string suggestedName;
};

// The filter is pairs of description and pattern, each ended by a zero byte, the list ended by
// another zero byte. startFolder null: the last dialog folder, else the desktop folder.
bool showFileDialog(const std::string& filter, std::string& outPath, bool save, const char* startFolder,
                    const FileDialogWords& words = {});
// Appends the chosen workbooks (full paths, in the dialog's order) to outPaths.
bool showExcelFilesDialog(std::vector<std::string>& outPaths, const char* startFolder);
bool browseForProjectFolder(std::string& outFolder, const std::string& title);

// Called after every successful choice (the application window's mouse resync).
void setDialogResyncHook(std::function<void()> hook);

}  // namespace zel
