// The console: keeps the last messages with their level prefix and colour, and the progress value.
// This is the headless core; the window that shows it is attached by the main window.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "ui/LogBase.h"

namespace zel {

struct ConsoleEntry {
    std::string text;    // the message as given, without prefix
    std::string colour;  // e.g. "FF000000"
    int level = 0;
};

class GUI_Console : public LogBase {
public:
    static constexpr size_t kMaxEntries = 1000;

    GUI_Console() = default;
    ~GUI_Console() override = default;

    bool isVisible() const override { return visible_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    void setProgress(float fraction) override { progress_ = fraction; }
    // Empty texts and level 4 (debug) are dropped; the oldest entry goes when the list is full.
    void print(const std::string& utf8Text, int level, const std::string& colour) override;

    // The level's prefix: 0 "【注意】", 1 "【成功】", 2 "【错误】", 3 "【提示】", 4 "【Debug】".
    static const char* levelPrefix(int level);

    const std::deque<ConsoleEntry>& entries() const { return entries_; }

    // ---- command line ---------------------------------------------------------------------------
    // A typed character that no GUI took; control characters are ignored.
    void commandLineChar(char32_t cp);
    // Editing actions of the line (semantic values): 23 deletes the last character, 26 (Return)
    // hands the line to the command handler and empties it; the others only move the caret.
    void commandLineSemantic(int value);
    const std::string& commandLine() const { return commandLine_; }
    // Runs a confirmed command line (the command framework installs it).
    std::function<void(const std::string&)> commandHandler;
    float progress() const { return progress_; }
    void clear() { entries_.clear(); }

private:
    std::deque<ConsoleEntry> entries_;
    std::string commandLine_;
    float progress_ = 0.0f;
    bool visible_ = false;
};

}  // namespace zel
