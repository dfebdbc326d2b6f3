// Opening a file in the desktop's program for it (the hotkey file in a text editor): "xdg-open"
// started by absolute path with the file's absolute path as its one argument, never through a
// shell, detached, and reaped when it ends.
#pragma once

#include <functional>
#include <string>

namespace os {

// Opens the file; false (nothing started) for a path that is not absolute or holds control
// characters, or when the opener cannot be started. Does not wait for the program.
bool openFile(const std::string& absolutePath);

// Tests replace the opener (it receives the checked path); an empty function restores xdg-open.
void setFileOpener(std::function<bool(const std::string&)> opener);

}  // namespace os
