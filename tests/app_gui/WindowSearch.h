// Finding the running program's windows from outside, with xdotool.
#pragma once

#include <unistd.h>

#include <string>

#include "../app/AppProcess.h"

namespace apptest {

// The main window's title while the new, unsaved project is open.
inline constexpr const char* kNewProjectTitle = "KVTA-新项目";

// The window id of the first window named name, polling for up to timeoutMs; empty when none.
inline std::string findWindow(const std::string& name, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 200) {
        std::string out = capture({"/usr/bin/xdotool", "search", "--name", name});
        if (!out.empty())
            return out.substr(0, out.find('\n'));
        ::usleep(200000);
    }
    return {};
}

}  // namespace apptest
