// The console: the strip at the bottom of the main window through which every message reaches
// the user (a scrolling list of coloured messages with a level prefix), a progress bar for long
// operations, and the command line whose start is the prompt of the active command.
//
// It works headless too: before attach() (or without windows at all) it keeps the messages and
// the command line in memory. Messages and progress from other threads than the one that made
// the console wait in a lock-free queue that drainPending() (first thing in every frame) hands
// over in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/LogBase.h"

namespace CEGUI {
class EventArgs;
class GUIContext;
class String;
class SubscriberSlot;
class Window;
}  // namespace CEGUI

namespace VORN {
class RenderWindow;
}

namespace zel {

// With KVTA_CONSOLE_ECHO set, a line "KIND: TEXT" on the standard error stream (the console's
// lines, prompts and command-line texts, and what the view finds under the pointer), so that
// tests driving the program from outside can wait on its state; nothing otherwise.
void echoProgramState(const char* kind, const std::string& utf8Text);

struct ConsoleEntry {
    std::string text;        // the message as given (UTF-8, may carry markup), without prefix
    std::string colour;      // e.g. "FF000000"
    int level = 0;
    std::u32string wrapped;  // prefix, colour tag and message, with the line breaks of the area
    int32_t lineCount = 0;   // lines of wrapped (0 while the area has no font)
};

class GUI_Console : public LogBase {
public:
    static constexpr size_t kMaxEntries = 1000;
    static constexpr const char* kDefaultPrompt = "<命令>  ";

    // The making thread is the application thread: it owns entries and windows.
    GUI_Console();
    ~GUI_Console() override;
    GUI_Console(const GUI_Console&) = delete;
    GUI_Console& operator=(const GUI_Console&) = delete;

    // The program's console (null when none exists).
    static GUI_Console* globalConsole();

    // ---- LogBase ----------------------------------------------------------------------------------
    // The root window's own visibility flag (headless: the last show or hide).
    bool isVisible() const override;
    // Makes the root visible, lays out and draws the visible messages.
    void show() override;
    void hide() override;
    // Clamped to 0..1; shows "45.0%"-style text and the bar, hides the bar at 1, and draws one GUI
    // frame at once when a render window is known. Other threads: queued; drainPending applies
    // the last one queued (without a frame of its own: the frame draws anyway).
    void setProgress(float fraction) override;
    // Binds the console to its windows under root ("ProgressBar" with "progress_text",
    // "consol_text", "StaticImage/VerticalScrollbar", "input_text") and to the render window
    // setProgress swaps. Missing children are made under root in the console's usual arrangement
    // (messages above a 24 px command line, scroll bar on the right); a null root leaves the
    // console headless.
    void attach(CEGUI::Window* root, VORN::RenderWindow* renderTarget) override;
    // Adds a message (UTF-8 with CEGUI markup) at a level (0..3; 4 and empty texts are dropped)
    // in a colour such as "FF000000", wrapped for the message area at once; the area shows it
    // from the next drainPending (or draw of the area). Text from outside (names, replies) goes
    // through escapeConsoleMarkup first. Other threads: queued (never blocks).
    void print(const std::string& utf8Text, int level, const std::string& colour) override;

    // Takes over the messages and progress values other threads queued, in order, and brings the
    // scroll bar and the visible lines up to date (once per frame, however many messages came);
    // the frame calls it first. Application thread only (elsewhere it does nothing).
    void drainPending();

    // ---- command line ---------------------------------------------------------------------------
    // The prompt: "<命令>  " for an empty text, else two blanks and the text; the line becomes
    // the prompt with the caret after it.
    void setPrompt(const std::string& utf8Text);
    // Extends the prompt by text, keeping what the user typed behind it.
    void appendPrompt(const std::string& utf8Text);
    // The line goes back to the prompt alone (what was typed is discarded).
    void resetInput();
    // Echoes the line (markup escaped) at level 3 and hands the command after the prompt to the
    // command handler. A line that no longer starts with the prompt gives the text after the part
    // it still shares with the prompt.
    bool submitInput(const CEGUI::EventArgs& args);
    // A blank typed into the line submits it (and never enters it).
    bool onInputCharacter(const CEGUI::EventArgs& args);
    // A selection starting at 0 is replaced by the caret at the end (the prompt stays unselected).
    bool onInputSelectionChanged(const CEGUI::EventArgs& args);
    // Echoes the command line's text as it changes (KVTA_CONSOLE_ECHO).
    bool onInputTextChanged(const CEGUI::EventArgs& args);
    // One scroll step per wheel notch: down towards newer lines.
    bool onWheel(const CEGUI::EventArgs& args);
    bool onScrolled(const CEGUI::EventArgs& args);
    bool onThumbTrackStarted(const CEGUI::EventArgs& args);
    bool onThumbTrackEnded(const CEGUI::EventArgs& args);
    // Re-wraps every message when the message area changed size.
    bool onRootSized(const CEGUI::EventArgs& args);
    void relayout();
    // Writes the visible lines into the message area.
    void redraw();
    // The scroll bar and the visible lines, when messages came since they were last written.
    void flushView();
    bool onTextRendering(const CEGUI::EventArgs& args);

    // Inserts line breaks into text so that no line is wider than window (markup tags take no
    // width); the number of lines, 0 for a window without a font.
    static int32_t breakLines(const CEGUI::Window* window, std::u32string& text);
    // The level's prefix markup, e.g. "[colour='FF8F0000']【错误】"; "" outside 0..4.
    static const char* levelMarkup(int level);
    // The level's word alone: 0 "【注意】", 1 "【成功】", 2 "【错误】", 3 "【提示】", 4 "【Debug】".
    static const char* levelPrefix(int level);

    // ---- state ------------------------------------------------------------------------------------
    // The kept messages, oldest first (takes over queued messages first on the owning thread).
    const std::deque<ConsoleEntry>& entries() const;
    const std::deque<std::u32string>& rawTexts() const { return rawTexts_; }
    int32_t totalLines() const { return totalLines_; }
    int32_t visibleLines() const { return visibleLines_; }
    const std::string& prompt() const { return prompt_; }
    float progress() const { return progress_; }
    bool thumbTracking() const { return thumbTracking_; }
    // The command line, prompt included (UTF-8).
    std::string inputText() const;
    CEGUI::Window* rootWindow() const { return rootWindow_; }
    CEGUI::Window* textWindow() const { return textWindow_; }
    CEGUI::Window* inputLine() const { return inputLine_; }
    CEGUI::Window* scrollBar() const { return scrollBar_; }
    CEGUI::Window* progressBar() const { return progressBar_; }
    CEGUI::Window* progressText() const { return progressText_; }
    void clear();

    // ---- typing without a command-line window (the main window's route when none is attached) ---
    // A typed character that no GUI took: inserted at the end of the line; a blank submits.
    void commandLineChar(char32_t cp);
    // Editing actions (semantic values): 23 deletes the last typed character, 26 submits.
    void commandLineSemantic(int value);
    // What was typed after the prompt (UTF-8).
    std::string commandLine() const;
    // Runs a submitted command text (the command registry installs it).
    std::function<void(const std::string&)> commandHandler;

private:
    struct Pending;
    bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }
    void takeQueued();
    void connect(CEGUI::Window* window, const CEGUI::String& event, const CEGUI::SubscriberSlot& subscriber);
    void addMessage(const std::string& utf8Text, int level, const std::string& colour, bool draw);
    void applyProgress(float fraction, bool drawNow);
    void updateScrollBar();
    std::u32string lineText() const;
    void setLineText(const std::u32string& text, size_t caret);
    void submitLine();

    CEGUI::GUIContext* context_ = nullptr;
    VORN::RenderWindow* renderTarget_ = nullptr;
    CEGUI::Window* rootWindow_ = nullptr;
    CEGUI::Window* progressBar_ = nullptr;
    CEGUI::Window* progressText_ = nullptr;
    CEGUI::Window* textWindow_ = nullptr;
    CEGUI::Window* scrollBar_ = nullptr;
    CEGUI::Window* inputLine_ = nullptr;
    float progress_ = 0.0f;
    bool busy_ = false;
    bool thumbTracking_ = false;
    bool visible_ = false;
    bool viewDirty_ = false;
    std::string prompt_;
    mutable std::deque<ConsoleEntry> entries_;
    std::deque<std::u32string> rawTexts_;
    int32_t totalLines_ = 0;
    int32_t visibleLines_ = 0;
    float laidOutWidth_ = -1.0f;
    float laidOutHeight_ = -1.0f;
    std::u32string headlessLine_;  // the command line while no window is attached
    std::unique_ptr<Pending> pending_;
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace zel
