// File dialogs of a window test answered by the keyboard: the program's request goes to the
// desktop's own dialog (zenity, a window of its own on the virtual X server, shown while the
// program waits for it as it does for a user), and a thread of the test types the scripted answer
// into it once it is shown: a path typed into the open or folder dialog opens its location bar
// with the first "/" (Ctrl+L would not: a dialog showing its recent files then ignores Return),
// a save dialog takes it in its name field (Chinese characters by their code points); then Return. A cancelled answer is typed as Escape. With typing off
// (the default) the answers are handed over as the scripted dialogs hand them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WindowSearch.h"
#include "os/FileDialog.h"

namespace apptest {

class TypedFileDialogs : public os::ScriptedFileDialogs {
public:
    bool typing = false;
    // One line a dialog whose chosen paths differ from the answer typed (or that was never shown).
    std::vector<std::string> faults;

    std::optional<std::vector<std::string>> run(const os::FileDialogRequest& request) override
    {
        if (!typing)
            return ScriptedFileDialogs::run(request);
        asked.push_back(request);
        std::optional<std::vector<std::string>> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        if (answer && answer->size() != 1) {
            faults.push_back("only one path a dialog is typed: " + request.title);
            return std::nullopt;
        }
        bool shown = false;
        std::thread typist([&] { shown = typeInto(request, answer); });
        const std::optional<std::vector<std::string>> chosen = os::runZenityFileDialog(request);
        typist.join();
        if (!shown)
            faults.push_back("no dialog shown for \"" + request.title + "\"");
        else if (chosen != answer)
            faults.push_back("\"" + request.title + "\" gave " + (chosen ? chosen->front() : "nothing") + " for " +
                             (answer ? answer->front() : "cancel"));
        if (!faults.empty() && faults.size() > reported_) {
            std::cerr << "file dialog: " << faults.back() << "\n";
            reported_ = faults.size();
        }
        return chosen;
    }

    // ASCII as keys at a pace the toolkit keeps up with; every other character by the toolkit's
    // own code point entry (Ctrl+Shift+U, its hexadecimal code, space): a character the keyboard
    // map lacks, typed as a key, borrows a key code that the toolkit may read before the new map,
    // and so loses it.
    static void typeText(const std::string& text)
    {
        std::string run;
        const auto flush = [&] {
            if (!run.empty())
                xdotool({"type", "--delay", "60", run}, 60);
            run.clear();
        };
        for (size_t i = 0; i < text.size();) {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            if (lead < 0x80) {
                run += text[i++];
                continue;
            }
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            uint32_t code = lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
            for (size_t k = 1; k < length && i + k < text.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += length;
            flush();
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", code);
            xdotool({"key", "--clearmodifiers", "ctrl+shift+u"});
            xdotool({"type", "--delay", "60", hex});
            xdotool({"key", "space"});
        }
        flush();
    }
    // Types the answer into the dialog once it is mapped (the dialog of this process or of a
    // program the test started), then waits for it to close; a dialog
    // still open long after its answer (a confirmation the job does not expect) is cancelled by
    // Escape so that the program goes on. Whether the dialog was shown.
    static bool typeInto(const os::FileDialogRequest& request, const std::optional<std::vector<std::string>>& answer)
    {
        // The dialog by its own title: another zenity window on the display is not it.
        std::string window;
        const auto dialogWindow = [&] { return zenityWindow(request.title); };
        // A program busy after an open may take its keys late: the time bounds a hang only.
        if (!waitUntil([&] { return !(window = dialogWindow()).empty(); }, 120000))
            return false;
        if (!focusWindow(window))
            return false;
        if (!answer) {
            xdotool({"key", "Escape"});
        } else {
            std::string path = answer->front();
            if (request.kind == os::FileDialogRequest::Kind::Folder && path.back() != '/')
                path += '/';
            // A save dialog's name field holds the suggested name, selected once the field has
            // taken the focus: on a loaded machine the typing may come first, and the path would
            // join the name. The whole field is chosen before the path replaces it.
            if (request.kind == os::FileDialogRequest::Kind::Save)
                xdotool({"key", "--clearmodifiers", "ctrl+a"});
            typeText(path);
            // The location bar's completion list, which follows the typing late, may take the
            // first Return for itself: Return again while the dialog stays open.
            for (int i = 0; i < 5 && !dialogWindow().empty(); ++i) {
                xdotool({"key", "Return"});
                waitUntil([&] { return dialogWindow().empty(); }, 3000);
            }
        }
        if (!waitUntil([&] { return dialogWindow().empty(); }, 30000))
            waitUntil(
                [&] {
                    xdotool({"key", "Escape"});
                    return dialogWindow().empty();
                },
                30000, 1000);
        return true;
    }

private:
    size_t reported_ = 0;
};

}  // namespace apptest
