// The message sink through which every user message passes: a level (0 notice, 1 success,
// 2 error, 3 hint, 4 debug, never shown) and a colour text such as "FF000000".
#pragma once

#include <string>
#include <string_view>

#include "vorn/core/Singleton.h"

namespace CEGUI {
class Window;
}
namespace VORN {
class RenderWindow;
}

namespace zel {

class LogBase : public VORN::Singleton<LogBase> {
public:
    virtual ~LogBase() = default;

    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setProgress(float fraction) = 0;
    // Binds the sink to its windows (root window, and the render window that shows them); a sink
    // without windows ignores it.
    virtual void attach(CEGUI::Window* root, VORN::RenderWindow* renderTarget) { (void)root, (void)renderTarget; }
    virtual void print(const std::string& utf8Text, int level, const std::string& colour) = 0;
};

// Console levels.
enum ConsoleLevel : int {
    kConsoleNotice = 0,
    kConsoleSuccess = 1,
    kConsoleError = 2,
    kConsoleHint = 3,
    kConsoleDebug = 4,
};

// The colour that almost every message uses.
inline constexpr const char* kConsoleBlack = "FF000000";

// Outside text (file, layer and object names, server replies, error texts) made literal inside a
// console message: "[" becomes "\[", so that it never starts a markup tag.
std::string escapeConsoleMarkup(std::string_view text);

// Prints through the console when one exists; a headless caller without a console loses nothing
// but the message.
void consolePrint(const std::string& utf8Text, int level, const std::string& colour = kConsoleBlack);

}  // namespace zel
