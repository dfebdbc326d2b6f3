// File and folder dialogs: zenity (started by absolute path with an argument vector) or a
// scripted backend for tests. Scripting without code: the environment variable
// KVTA_DIALOG_ANSWERS holds answers separated by "|" (an empty answer cancels), taken in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace os {

struct FileFilter {
    std::string description;  // e.g. "KVTX Project(*.kvtx)"
    std::string patterns;     // e.g. "*.xlsx;*.xls"
};

struct FileDialogRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    bool multiple = false;
    std::string title;
    std::string startFolder;    // empty: the dialog's own choice
    std::string suggestedName;  // save dialogs: the name the name field starts with (no folder)
    std::vector<FileFilter> filters;
};

class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    // The chosen paths, or none when cancelled.
    virtual std::optional<std::vector<std::string>> run(const FileDialogRequest& request) = 0;
};

class ScriptedFileDialogs : public FileDialogBackend {
public:
    std::optional<std::vector<std::string>> run(const FileDialogRequest& request) override;
    std::vector<std::optional<std::vector<std::string>>> answers;  // front first; none cancels
    std::vector<FileDialogRequest> asked;
};

std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request);
// The desktop's own dialog (zenity) for the request, whatever backend is set: the chosen paths, or
// none when cancelled or when zenity is missing. On an X display without a window manager, which
// would leave the keyboard with the program's window, the dialog is given the input focus once it
// is mapped.
std::optional<std::vector<std::string>> runZenityFileDialog(const FileDialogRequest& request);
// Null restores the default (environment script, then zenity).
void setFileDialogBackend(FileDialogBackend* backend);

// The pattern with every ASCII letter turned into a bracket of both cases ("*.Layout" ->
// "*.[lL][aA][yY][oO][uU][tT]"), so that a filter lists "a.layout", "a.LAYOUT" and "a.Layout"
// alike; the dialog's own globbing is case-sensitive. Brackets already in the pattern are kept.
std::string caseInsensitivePattern(const std::string& pattern);
// zenity's arguments for a request (filters matched without regard to letter case) (argv[1] on): save dialogs confirm overwriting
// and start with the suggested name in the start folder.
std::vector<std::string> zenityArguments(const FileDialogRequest& request);
// The user's desktop folder from xdg-user-dir, else the home folder, with a trailing "/".
std::string desktopFolder();

}  // namespace os
