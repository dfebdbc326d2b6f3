// The clipboard read back through Debian's xclip, for the tests of copying text out of the
// program under the virtual X server.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace xclipcheck {

inline bool haveXclip() { return testsupport::runProgram({"xclip", "-version"}) == 0; }

// Runs xclip -o while this thread serves the clipboard (SDL answers the X server's requests
// while it pumps events).
inline std::string readClipboardWithXclip()
{
    std::string out;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        testsupport::runProgram({"xclip", "-selection", "clipboard", "-o"}, &out);
        done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    return out;
}

}  // namespace xclipcheck
