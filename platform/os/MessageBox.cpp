#include "os/MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace os {

namespace {

MessageBoxBackend* gMessageBoxBackend = nullptr;
std::mutex gMessageScriptMutex;
size_t gMessageScriptPosition = 0;

bool nextScriptedMessageAnswer(MessageBoxAnswer& out)
{
    const char* script = std::getenv("KVTA_MESSAGE_ANSWERS");
    if (!script || !*script)
        return false;
    std::lock_guard<std::mutex> lock(gMessageScriptMutex);
    const std::string text(script);
    size_t index = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (index == gMessageScriptPosition) {
            ++gMessageScriptPosition;
            return parseMessageBoxAnswer(text.substr(start, end - start), out);
        }
        ++index;
        start = end + 1;
    }
    return false;
}

const char* answerWord(MessageBoxAnswer answer)
{
    switch (answer) {
    case MessageBoxAnswer::Ok: return "ok";
    case MessageBoxAnswer::Cancel: return "cancel";
    case MessageBoxAnswer::Retry: return "retry";
    case MessageBoxAnswer::Yes: return "yes";
    case MessageBoxAnswer::No: return "no";
    }
    return "cancel";
}

// Keeps a line of the message on one line of stderr.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

MessageBoxAnswer showWithSdl(const MessageBoxRequest& request, bool& shown)
{
    struct Button {
        MessageBoxAnswer answer;
        const char* text;
        Uint32 flags;
    };
    std::vector<Button> buttons;
    switch (request.buttons) {
    case MessageBoxButtons::Ok:
        buttons = {{MessageBoxAnswer::Ok, "确定", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
        break;
    case MessageBoxButtons::OkCancel:
        buttons = {{MessageBoxAnswer::Ok, "确定", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                   {MessageBoxAnswer::Cancel, "取消", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
        break;
    case MessageBoxButtons::RetryCancel:
        buttons = {{MessageBoxAnswer::Retry, "重试", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                   {MessageBoxAnswer::Cancel, "取消", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
        break;
    case MessageBoxButtons::YesNo:
        buttons = {{MessageBoxAnswer::Yes, "是", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                   {MessageBoxAnswer::No, "否", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
        break;
    case MessageBoxButtons::YesNoCancel:
        buttons = {{MessageBoxAnswer::Yes, "是", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                   {MessageBoxAnswer::No, "否", 0},
                   {MessageBoxAnswer::Cancel, "取消", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
        break;
    }
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i)
        data.push_back({buttons[i].flags, static_cast<int>(i), buttons[i].text});
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (request.icon == MessageBoxIcon::Error)
        flags = SDL_MESSAGEBOX_ERROR;
    else if (request.icon == MessageBoxIcon::Warning || request.icon == MessageBoxIcon::Question)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData box{};
    box.flags = flags;
    box.window = static_cast<SDL_Window*>(request.owner);
    box.title = request.caption.c_str();
    box.message = request.text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        shown = false;
        return cancellingAnswer(request.buttons);
    }
    shown = true;
    if (chosen < 0 || chosen >= static_cast<int>(buttons.size()))
        return cancellingAnswer(request.buttons);
    return buttons[static_cast<size_t>(chosen)].answer;
}

}  // namespace

MessageBoxAnswer ScriptedMessageBoxes::show(const MessageBoxRequest& request)
{
    asked.push_back(request);
    if (answers.empty())
        return cancellingAnswer(request.buttons);
    const MessageBoxAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

MessageBoxAnswer cancellingAnswer(MessageBoxButtons buttons)
{
    if (buttons == MessageBoxButtons::YesNo)
        return MessageBoxAnswer::No;
    return buttons == MessageBoxButtons::Ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

bool displayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool parseMessageBoxAnswer(const std::string& word, MessageBoxAnswer& out)
{
    static const struct {
        const char* word;
        MessageBoxAnswer answer;
    } kWords[] = {{"ok", MessageBoxAnswer::Ok},
                  {"cancel", MessageBoxAnswer::Cancel},
                  {"retry", MessageBoxAnswer::Retry},
                  {"yes", MessageBoxAnswer::Yes},
                  {"no", MessageBoxAnswer::No}};
    for (const auto& entry : kWords)
        if (word == entry.word) {
            out = entry.answer;
            return true;
        }
    return false;
}

void setMessageBoxBackend(MessageBoxBackend* backend) { gMessageBoxBackend = backend; }

MessageBoxAnswer showMessageBox(const MessageBoxRequest& request)
{
    if (gMessageBoxBackend)
        return gMessageBoxBackend->show(request);
    MessageBoxAnswer answer = cancellingAnswer(request.buttons);
    if (nextScriptedMessageAnswer(answer)) {
        std::fprintf(stderr, "%s: %s [%s]\n", request.caption.c_str(), oneLine(request.text).c_str(), answerWord(answer));
        return answer;
    }
    if (displayAvailable()) {
        bool shown = false;
        answer = showWithSdl(request, shown);
        if (shown)
            return answer;
    }
    std::fprintf(stderr, "%s: %s [%s]\n", request.caption.c_str(), oneLine(request.text).c_str(), answerWord(answer));
    return answer;
}

}  // namespace os
