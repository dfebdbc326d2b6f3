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

void GUI_Console::append(std::deque<ConsoleEntry>& list, ConsoleEntry entry)
{
    if (list.size() >= kMaxEntries)
        list.pop_front();
    list.push_back(std::move(entry));
}

void GUI_Console::print(const std::string& utf8Text, int level, const std::string& colour)
{
    if (utf8Text.empty() || level == kConsoleDebug)
        return;
    if (std::this_thread::get_id() != owner_) {
        std::lock_guard lock(pendingMutex_);
        append(pending_, ConsoleEntry{utf8Text, colour, level});
        return;
    }
    takePending();
    append(entries_, ConsoleEntry{utf8Text, colour, level});
}

void GUI_Console::takePending() const
{
    if (std::this_thread::get_id() != owner_)
        return;
    std::deque<ConsoleEntry> queued;
    {
        std::lock_guard lock(pendingMutex_);
        queued.swap(pending_);
    }
    for (ConsoleEntry& e : queued)
        append(entries_, std::move(e));
}

void GUI_Console::commandLineChar(char32_t cp)
{
    if (cp < 0x20 || cp == 0x7F || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return;
    if (cp < 0x80) {
        commandLine_ += static_cast<char>(cp);
    } else if (cp < 0x800) {
        commandLine_ += static_cast<char>(0xC0 | (cp >> 6));
        commandLine_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        commandLine_ += static_cast<char>(0xE0 | (cp >> 12));
        commandLine_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        commandLine_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        commandLine_ += static_cast<char>(0xF0 | (cp >> 18));
        commandLine_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        commandLine_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        commandLine_ += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void GUI_Console::commandLineSemantic(int value)
{
    constexpr int kDeletePrevious = 23, kConfirm = 26;
    if (value == kDeletePrevious) {
        // A whole UTF-8 sequence goes, never half of one.
        while (!commandLine_.empty()) {
            const unsigned char last = static_cast<unsigned char>(commandLine_.back());
            commandLine_.pop_back();
            if ((last & 0xC0) != 0x80)
                break;
        }
    } else if (value == kConfirm) {
        std::string line;
        line.swap(commandLine_);
        if (commandHandler)
            commandHandler(line);
    }
}

}  // namespace zel
