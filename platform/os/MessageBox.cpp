#include "os/MessageBox.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "os/CodePage.h"
#include "os/FreedPointer.h"
#include "os/Process.h"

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


// SDL's own box on X11 draws with a core X font set: the servers met here (Xvfb, Xwayland, most
// desktops) offer no core font with Chinese glyphs, so every text but the title (which the
// window manager draws) came out as Latin garbage. zenity draws with GTK, which finds the CJK
// font through fontconfig and takes UTF-8 as it is.
std::string findMessageZenity()
{
    for (const char* candidate : {"/usr/bin/zenity", "/bin/zenity"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

// The X11 window id of an SDL window, 0 when there is none.
unsigned long x11WindowOf(void* owner)
{
    if (!owner)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(owner), &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// (X11's headers define None: no switch over MessageBoxIcon here.)
const char* iconName(MessageBoxIcon icon)
{
    if (icon == MessageBoxIcon::Error)
        return "dialog-error";
    if (icon == MessageBoxIcon::Warning)
        return "dialog-warning";
    if (icon == MessageBoxIcon::Question)
        return "dialog-question";
    return "dialog-information";
}

MessageBoxAnswer showWithZenity(const std::string& zenity, const MessageBoxRequest& request, bool& shown)
{
    const std::vector<std::string> args = zenityMessageArguments(request, x11WindowOf(request.owner));
    std::string out;
    const int status = runProgramCapture(zenity, args, &out);
    // The box was another program's window and had the keyboard; closing it gives the keyboard
    // to no window at all where no window manager hands it on. The owner takes it back, so
    // that typing goes on there without a click first.
    if (auto* owner = static_cast<SDL_Window*>(request.owner); owner && (SDL_GetWindowFlags(owner) & SDL_WINDOW_SHOWN))
        SDL_SetWindowInputFocus(owner);
    // 0: the OK/Yes/Retry button; 1: Cancel, the extra button (its label on standard output), the
    // Escape key or the window's close button. Anything else: zenity could not show the box.
    shown = status == 0 || status == 1;
    if (!shown)
        return cancellingAnswer(request.buttons);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return zenityMessageAnswer(request.buttons, status, out);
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

std::string legibleUtf8(const std::string& text)
{
    if (convertEncoding(text, "UTF-8", "UTF-8"))
        return text;
    if (std::optional<std::string> decoded = cp936ToUtf8(text))
        return *decoded;
    // Neither: each byte that does not begin a valid sequence becomes U+FFFD.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length > 0 && i + length <= text.size() && convertEncoding(text.substr(i, length), "UTF-8", "UTF-8")) {
            out.append(text, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::vector<std::string> zenityMessageArguments(const MessageBoxRequest& request, unsigned long ownerWindow)
{
    std::vector<std::string> args;
    if (request.buttons == MessageBoxButtons::Ok)
        args.push_back(request.icon == MessageBoxIcon::Error     ? "--error"
                       : request.icon == MessageBoxIcon::Warning ? "--warning"
                                                                 : "--info");
    else
        args.push_back("--question");
    // Texts are shown as given: no Pango markup ("<", "&" in paths and names stay themselves).
    args.insert(args.end(), {"--no-markup", "--title=" + legibleUtf8(request.caption),
                             "--text=" + legibleUtf8(request.text), std::string("--icon-name=") + iconName(request.icon)});
    switch (request.buttons) {
    case MessageBoxButtons::Ok: args.push_back("--ok-label=确定"); break;
    case MessageBoxButtons::OkCancel: args.insert(args.end(), {"--ok-label=确定", "--cancel-label=取消"}); break;
    case MessageBoxButtons::RetryCancel: args.insert(args.end(), {"--ok-label=重试", "--cancel-label=取消"}); break;
    case MessageBoxButtons::YesNo: args.insert(args.end(), {"--ok-label=是", "--cancel-label=否"}); break;
    case MessageBoxButtons::YesNoCancel:
        args.insert(args.end(), {"--ok-label=是", "--cancel-label=取消", "--extra-button=否"});
        break;
    }
    args.push_back("--modal");
    if (ownerWindow != 0)
        args.push_back("--attach=" + std::to_string(ownerWindow));
    return args;
}

MessageBoxAnswer zenityMessageAnswer(MessageBoxButtons buttons, int status, const std::string& output)
{
    if (status == 0) {
        switch (buttons) {
        case MessageBoxButtons::Ok:
        case MessageBoxButtons::OkCancel: return MessageBoxAnswer::Ok;
        case MessageBoxButtons::RetryCancel: return MessageBoxAnswer::Retry;
        case MessageBoxButtons::YesNo:
        case MessageBoxButtons::YesNoCancel: return MessageBoxAnswer::Yes;
        }
    }
    if (buttons == MessageBoxButtons::YesNoCancel && output == "否")
        return MessageBoxAnswer::No;
    return cancellingAnswer(buttons);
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
        const FreedPointer freed;
        const std::string zenity = findMessageZenity();
        answer = zenity.empty() ? showWithSdl(request, shown) : showWithZenity(zenity, request, shown);
        if (shown)
            return answer;
    }
    std::fprintf(stderr, "%s: %s [%s]\n", request.caption.c_str(), oneLine(request.text).c_str(), answerWord(answer));
    return answer;
}

}  // namespace os
