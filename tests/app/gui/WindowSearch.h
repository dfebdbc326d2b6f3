// Finding the running program's windows from outside, with xdotool, and waiting for what the
// program shows instead of sleeping a fixed time (a loaded machine draws late).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../AppProcess.h"

namespace apptest {

// The main window's title while the new, unsaved project is open.
inline constexpr const char* kNewProjectTitle = "KVTA-新项目";

// Calls done() every stepMs until it is true or timeoutMs have passed; its last result.
template <class Done>
bool waitUntil(Done done, int timeoutMs, int stepMs = 100)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ::usleep(useconds_t(stepMs) * 1000);
    }
}

// Whether the pointer stands at the screen point given as xdotool's two coordinate arguments.
inline bool pointerIsAt(const std::string& x, const std::string& y)
{
    std::istringstream location(capture({"/usr/bin/xdotool", "getmouselocation", "--shell"}));
    std::string atX, atY;
    for (std::string line; std::getline(location, line);) {
        if (line.rfind("X=", 0) == 0)
            atX = line.substr(2);
        else if (line.rfind("Y=", 0) == 0)
            atY = line.substr(2);
    }
    return !atX.empty() && atX == x && atY == y;
}

// Where and when this test process last pressed a button through xdotool().
struct LastPress {
    std::string x, y;
    std::chrono::steady_clock::time_point at;
};
inline LastPress& lastPress()
{
    static LastPress press;
    return press;
}

// The program's longest multi-click time is 1 s: a press within that time on the point of the
// one before is the second of a double click.
inline constexpr int kLongestMultiClickMs = 1000;

// xdotool with a time limit: its --sync options wait for the X server without one. A
// "mousemove --sync" to the point where the pointer already stands waits for the pointer to leave
// that point, which it never does: there the pointer needs no move, and when this process pressed
// a button on that point, the program's multi-click time since that press runs out first, so that
// a click that follows stays a click of its own rather than the second of a double click.
inline int xdotool(const std::vector<std::string>& args, int seconds = 20)
{
    if (args.size() >= 4 && args[0] == "mousemove" && args[1] == "--sync" && pointerIsAt(args[2], args[3])) {
        const LastPress& press = lastPress();
        if (press.x == args[2] && press.y == args[3])
            waitUntil([&] { return std::chrono::steady_clock::now() - press.at >
                                   std::chrono::milliseconds(kLongestMultiClickMs + 100); },
                      kLongestMultiClickMs + 1000, 10);
        if (args.size() == 4)
            return 0;
        std::vector<std::string> rest(args.begin() + 4, args.end());
        return xdotool(rest, seconds);
    }
    std::vector<std::string> argv = {"/usr/bin/timeout", std::to_string(seconds), "/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int result = testsupport::runProgram(argv);
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "click" || a == "mousedown"; }) !=
        args.end()) {
        std::istringstream location(capture({"/usr/bin/xdotool", "getmouselocation", "--shell"}));
        LastPress& press = lastPress();
        press = {};
        for (std::string line; std::getline(location, line);) {
            if (line.rfind("X=", 0) == 0)
                press.x = line.substr(2);
            else if (line.rfind("Y=", 0) == 0)
                press.y = line.substr(2);
        }
        press.at = std::chrono::steady_clock::now();
    }
    return result;
}

// The window id of the first mapped window whose name contains name, polling for up to
// timeoutMs; empty when none. A window that exists but is not mapped yet takes no focus.
inline std::string findWindow(const std::string& name, int timeoutMs)
{
    std::string id;
    waitUntil(
        [&] {
            const std::string out = capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", name});
            id = out.substr(0, out.find('\n'));
            return !id.empty();
        },
        timeoutMs, 200);
    return id;
}

// The shown windows of zenity (the desktop's dialogs) with their titles, bottom first.
inline std::vector<std::pair<std::string, std::string>> zenityWindows()
{
    std::vector<std::pair<std::string, std::string>> windows;
    std::istringstream ids(capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--classname", "zenity"}));
    for (std::string id; std::getline(ids, id);) {
        if (id.empty())
            continue;
        const std::string name = capture({"/usr/bin/xdotool", "getwindowname", id});
        windows.emplace_back(id, name.substr(0, name.find('\n')));
    }
    return windows;
}

// The shown zenity window titled exactly title (empty title: the first shown one), "" if none:
// another dialog left on the display (a question of a program that ended) is never taken for
// the one a test waits for.
inline std::string zenityWindow(const std::string& title)
{
    for (const auto& [id, name] : zenityWindows())
        if (title.empty() || name == title)
            return id;
    return {};
}

// A window's position and size by xdotool: X, Y, WIDTH, HEIGHT (and SCREEN).
inline std::map<std::string, int> windowGeometry(const std::string& window)
{
    std::istringstream geometry(capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
    std::map<std::string, int> g;
    for (std::string line; std::getline(geometry, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return g;
}

// Gives the window the keyboard focus and waits until it has it.
inline bool focusWindow(const std::string& window, int timeoutMs = 20000)
{
    return waitUntil(
        [&] {
            xdotool({"windowfocus", "--sync", window}, 5);
            const std::string focused = capture({"/usr/bin/xdotool", "getwindowfocus"});
            return focused.substr(0, focused.find('\n')) == window;
        },
        timeoutMs, 200);
}

// Waits until two screenshots in a row of the area (root-window pixels) are the same: the
// program has drawn all it was going to draw. False when it still changes after timeoutMs.
inline bool waitForStillArea(int x, int y, int width, int height, int timeoutMs = 20000)
{
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                             std::to_string(y);
    std::string last;
    int same = 0;
    return waitUntil(
        [&] {
            std::string now;
            testsupport::runProgram({"/usr/bin/import", "-window", "root", "-crop", crop, "ppm:-"}, &now);
            same = (!now.empty() && now == last) ? same + 1 : 0;
            last = std::move(now);
            return same >= 1;
        },
        timeoutMs, 150);
}

// The program's own echo of its console (KVTA_CONSOLE_ECHO=1 in its environment): each console
// line as "console: <text>" and each prompt as "prompt: <text>" on its error stream. The texts
// of that kind in the output file, in order.
inline std::vector<std::string> echoedLines(const std::filesystem::path& output, const std::string& kind)
{
    std::vector<std::string> lines;
    std::istringstream in(testsupport::readFileBytes(output));
    const std::string head = kind + ": ";
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, head.size(), head) == 0)
            lines.push_back(line.substr(head.size()));
    return lines;
}

// How many echoed texts of that kind hold the text.
inline size_t countEchoed(const std::filesystem::path& output, const std::string& kind, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : echoedLines(output, kind))
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

// Waits until at least count echoed texts of that kind hold the text.
inline bool waitForEcho(const std::filesystem::path& output, const std::string& kind, const std::string& text,
                        size_t count = 1, int timeoutMs = 60000)
{
    return waitUntil([&] { return countEchoed(output, kind, text) >= count; }, timeoutMs, 100);
}

// How many echoed texts of that kind end with the text.
inline size_t countEchoedEndings(const std::filesystem::path& output, const std::string& kind, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : echoedLines(output, kind))
        if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
            ++count;
    return count;
}

// Moves the pointer to the screen point and waits until the program has taken the move: with
// KVTA_CONSOLE_ECHO the main window echoes "pointer: X Y" once its frame has taken a move (hover
// and cursor point follow it; a project must be open), a dialog's own window once its widgets have.
// A click or key sent before that could reach what lay under the pointer before. Where the pointer
// already stands there, the program took it with the move that brought it. False when no echo
// comes within the time (the point lies outside the program's windows, for instance).
inline bool pointTo(const std::filesystem::path& output, int x, int y, int timeoutMs = 20000)
{
    const std::string sx = std::to_string(x), sy = std::to_string(y);
    if (pointerIsAt(sx, sy))
        return true;
    const size_t before = echoedLines(output, "pointer").size();
    xdotool({"mousemove", "--sync", sx, sy});
    return waitUntil([&] { return echoedLines(output, "pointer").size() > before; }, timeoutMs, 20);
}

// The root-window pixels of the area, as a PPM image.
inline std::string areaPixels(int x, int y, int width, int height)
{
    std::string pixels;
    testsupport::runProgram({"/usr/bin/import", "-window", "root", "-crop",
                             std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                                 std::to_string(y),
                             "ppm:-"},
                            &pixels);
    return pixels;
}

// Waits until the area shows something else than the pixels taken before (areaPixels) and has
// then stopped changing: the program has drawn what an input changed there.
inline bool waitForChangedArea(int x, int y, int width, int height, const std::string& before, int timeoutMs = 20000)
{
    return waitUntil([&] { return areaPixels(x, y, width, height) != before; }, timeoutMs, 50) &&
           waitForStillArea(x, y, width, height, timeoutMs);
}

// Moves the pointer to the screen point and waits until the program's view has found an object
// or a label there: with KVTA_CONSOLE_ECHO the program echoes "hover: ..." each time what lies
// under the pointer changes ("hover: -" for nothing). A click that follows picks what was found;
// one sent before the program took the move would pick what lay under the pointer before. False
// when nothing new turned up there within the time.
inline bool hoverAt(const std::filesystem::path& output, int x, int y, int timeoutMs = 60000)
{
    const size_t before = echoedLines(output, "hover").size();
    xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    return waitUntil(
        [&] {
            const std::vector<std::string> hovers = echoedLines(output, "hover");
            for (size_t i = before; i < hovers.size(); ++i)
                if (hovers[i] != "-")
                    return true;
            return false;
        },
        timeoutMs, 100);
}

// Types the text into the focused window and presses Return once the program's command line
// shows it (a Return pressed earlier would reach a line still without the text on a busy
// machine); then waits until the program has taken the line (the console echoes prompt and
// text). False when either never happens.
inline bool enterCommandLine(const std::filesystem::path& output, const std::string& text, int timeoutMs = 60000)
{
    const size_t shownBefore = countEchoedEndings(output, "input", text);
    const size_t takenBefore = countEchoedEndings(output, "console", text);
    xdotool({"type", "--delay", "40", text});
    if (!waitUntil([&] { return countEchoedEndings(output, "input", text) > shownBefore; }, timeoutMs, 100))
        return false;
    xdotool({"key", "Return"});
    return waitUntil([&] { return countEchoedEndings(output, "console", text) > takenBefore; }, timeoutMs, 100);
}

}  // namespace apptest
