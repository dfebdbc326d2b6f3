#include "ui/GUI_Console.h"

namespace zel {

void consolePrint(const std::string& utf8Text, int level, const std::string& colour)
{
    if (LogBase* log = LogBase::getSingletonPtr())
        log->print(utf8Text, level, colour);
}

const char* GUI_Console::levelPrefix(int level)
{
    switch (level) {
    case kConsoleNotice: return "【注意】";
    case kConsoleSuccess: return "【成功】";
    case kConsoleError: return "【错误】";
    case kConsoleHint: return "【提示】";
    case kConsoleDebug: return "【Debug】";
    default: return "";
    }
}

void GUI_Console::print(const std::string& utf8Text, int level, const std::string& colour)
{
    if (utf8Text.empty() || level == kConsoleDebug)
        return;
    if (entries_.size() >= kMaxEntries)
        entries_.pop_front();
    entries_.push_back(ConsoleEntry{utf8Text, colour, level});
}

}  // namespace zel
