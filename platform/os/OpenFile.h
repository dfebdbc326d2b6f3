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

// Opens a plain-text file in the desktop's program for text through xdg-open, but only when that
// program is a window of its own: false (nothing started) when no program for text is set, its
// desktop entry cannot be found, or it runs in a terminal (xdg-open would try to start a terminal
// emulator, which a desktop need not have), and for the paths openFile refuses.
bool openTextFile(const std::string& absolutePath);

// The desktop entry file of the program set for plain text ("xdg-mime query default text/plain",
// looked up in the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS); empty when none.
std::string textHandlerEntry();
// Whether a desktop entry's text runs its program in a terminal ("Terminal=true" in its
// "[Desktop Entry]" group).
bool desktopEntryNeedsTerminal(const std::string& entryText);

// Tests replace the opener (it receives the checked path); an empty function restores xdg-open.
void setFileOpener(std::function<bool(const std::string&)> opener);

}  // namespace os
