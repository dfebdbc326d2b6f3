// The console: keeps the last messages with their level prefix and colour, and the progress value.
// This is the headless core; the window that shows it is attached by the main window.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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

    // The creating thread owns the entries (the application thread).
    GUI_Console() = default;
    ~GUI_Console() override = default;

    bool isVisible() const override { return visible_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    void setProgress(float fraction) override { progress_ = fraction; }
    // Empty texts and level 4 (debug) are dropped; the oldest entry goes when the list is full.
    // Any thread may print: messages of other threads than the owner wait in a queue that the
    // owner's next print or look at the entries takes over, in order.
    void print(const std::string& utf8Text, int level, const std::string& colour) override;

    // The level's prefix: 0 "【注意】", 1 "【成功】", 2 "【错误】", 3 "【提示】", 4 "【Debug】".
    static const char* levelPrefix(int level);

    // The owner's view; takes over the messages other threads queued.
    const std::deque<ConsoleEntry>& entries() const
    {
        takePending();
        return entries_;
    }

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
    void clear()
    {
        takePending();
        entries_.clear();
    }

private:
    void takePending() const;
    static void append(std::deque<ConsoleEntry>& list, ConsoleEntry entry);

    mutable std::deque<ConsoleEntry> entries_;
    mutable std::mutex pendingMutex_;
    mutable std::deque<ConsoleEntry> pending_;
    std::thread::id owner_ = std::this_thread::get_id();
    std::string commandLine_;
    float progress_ = 0.0f;
    bool visible_ = false;
};

}  // namespace zel
