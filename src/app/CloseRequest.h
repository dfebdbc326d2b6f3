// The question when the main window is closed with unsaved changes.
#pragma once

#include <functional>

namespace zel {

enum class CloseAnswer { Yes, No, Cancel };

// True when the program may end: no unsaved changes; No; Yes and the save succeeded. Cancel,
// and Yes followed by a failed or cancelled save, keep the program running so nothing is lost.
bool confirmCloseMainWindow(bool unsavedChanges, const std::function<CloseAnswer()>& ask,
                            const std::function<bool()>& save);

}  // namespace zel
