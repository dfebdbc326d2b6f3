// Opening a web address in the user's browser: "xdg-open" started by absolute path with the
// address as its one argument (never through a shell), detached, and reaped when it ends.
#pragma once

#include <functional>
#include <string>

namespace os {

// True for an address the program may hand to the browser: "http://" or "https://" followed by
// at least one byte, with no control characters and no blanks.
bool isOpenableUrl(const std::string& url);

// Opens url; false (nothing started) for an address isOpenableUrl refuses or when the opener
// cannot be started.
bool openUrl(const std::string& url);

// Tests replace the opener (it receives the checked address); an empty function restores
// xdg-open.
void setUrlOpener(std::function<bool(const std::string&)> opener);

}  // namespace os
