#include "os/FileDialog.h"

#include "os/DialogFocus.h"

#include <cstdlib>
#include <mutex>

#include <unistd.h>

#include "os/FreedPointer.h"
#include "os/Process.h"

namespace os {

namespace {

FileDialogBackend* gFileDialogBackend = nullptr;
std::mutex gDialogScriptMutex;
size_t gDialogScriptPosition = 0;

// The next answer of KVTA_DIALOG_ANSWERS; none when the variable is unset or used up.
bool nextScriptedDialogAnswer(std::optional<std::vector<std::string>>& out)
{
    const char* script = std::getenv("KVTA_DIALOG_ANSWERS");
    if (!script)
        return false;
    std::lock_guard<std::mutex> lock(gDialogScriptMutex);
    const std::string text(script);
    size_t index = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        if (index == gDialogScriptPosition) {
            ++gDialogScriptPosition;
            const std::string answer = text.substr(start, end - start);
            if (answer.empty())
                out.reset();
            else
                out = std::vector<std::string>{answer};
            return true;
        }
        ++index;
        start = end + 1;
    }
    out.reset();
    return true;
}

std::string findZenity()
{
    for (const char* candidate : {"/usr/bin/zenity", "/bin/zenity"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::optional<std::vector<std::string>> ScriptedFileDialogs::run(const FileDialogRequest& request)
{
    asked.push_back(request);
    if (answers.empty())
        return std::nullopt;
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

void setFileDialogBackend(FileDialogBackend* backend) { gFileDialogBackend = backend; }

std::string caseInsensitivePattern(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size() * 4);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '[') {
            // A bracket expression of the caller's stays as written.
            const size_t close = pattern.find(']', i + 1);
            if (close != std::string::npos) {
                out.append(pattern, i, close - i + 1);
                i = close;
                continue;
            }
        }
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (!lower && !upper) {
            out += c;
            continue;
        }
        const char l = lower ? c : static_cast<char>(c - 'A' + 'a');
        out += '[';
        out += l;
        out += static_cast<char>(l - 'a' + 'A');
        out += ']';
    }
    return out;
}

std::vector<std::string> zenityArguments(const FileDialogRequest& request)
{
    std::vector<std::string> args{"--file-selection"};
    if (request.kind == FileDialogRequest::Kind::Save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    } else if (request.kind == FileDialogRequest::Kind::Folder) {
        args.push_back("--directory");
    }
    if (request.multiple && request.kind == FileDialogRequest::Kind::Open) {
        args.push_back("--multiple");
        args.push_back("--separator=\n");
    }
    if (!request.title.empty())
        args.push_back("--title=" + request.title);
    // A suggested name never carries a folder of its own: it names a file in the start folder.
    std::string name;
    if (request.kind == FileDialogRequest::Kind::Save && request.suggestedName.find('/') == std::string::npos)
        name = request.suggestedName;
    if (!request.startFolder.empty()) {
        std::string folder = request.startFolder;
        if (folder.back() != '/')
            folder += '/';
        args.push_back("--filename=" + folder + name);
    } else if (!name.empty()) {
        args.push_back("--filename=" + name);
    }
    for (const FileFilter& filter : request.filters) {
        // zenity separates patterns with blanks; ours come separated by ";".
        std::string patterns = caseInsensitivePattern(filter.patterns);
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        args.push_back("--file-filter=" + filter.description + " | " + patterns);
    }
    return args;
}

std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request)
{
    if (gFileDialogBackend)
        return gFileDialogBackend->run(request);
    std::optional<std::vector<std::string>> scripted;
    if (nextScriptedDialogAnswer(scripted))
        return scripted;
    return runZenityFileDialog(request);
}

std::optional<std::vector<std::string>> runZenityFileDialog(const FileDialogRequest& request)
{
    const std::string zenity = findZenity();
    if (zenity.empty())
        return std::nullopt;
    std::string out;
    const FreedPointer freed;
    DialogFocusKeeper focus;
    const int status = runProgramCapture(zenity, zenityArguments(request), &out);
    focus.stop();
    if (status != 0)
        return std::nullopt;
    std::vector<std::string> paths = splitLines(out);
    if (paths.empty())
        return std::nullopt;
    return paths;
}

std::string desktopFolder()
{
    std::string out;
    for (const char* tool : {"/usr/bin/xdg-user-dir", "/bin/xdg-user-dir"}) {
        if (::access(tool, X_OK) != 0)
            continue;
        if (runProgramCapture(tool, {"DESKTOP"}, &out) == 0) {
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
                out.pop_back();
            if (!out.empty() && out.front() == '/')
                return out.back() == '/' ? out : out + "/";
        }
        break;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        std::string folder(home);
        return folder.back() == '/' ? folder : folder + "/";
    }
    return "/";
}

}  // namespace os
