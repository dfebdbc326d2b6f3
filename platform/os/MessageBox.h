// Modal message boxes: zenity's (GTK) box on a display, kept above its owner window, with SDL's
// box only where zenity is missing; with no display (or when scripted) the answer comes from a
// script and the message goes to stderr as one line.
//
// Scripting: setMessageBoxBackend installs a backend (tests); otherwise the environment variable
// KVTA_MESSAGE_ANSWERS, a comma-separated list such as "ok,cancel", answers the boxes in order.
// A box with nothing scripted and no display takes its cancelling answer (Cancel, No for Yes/No,
// or OK when OK is the only button).
#pragma once

#include <string>
#include <vector>

namespace os {

enum class MessageBoxButtons { Ok, OkCancel, RetryCancel, YesNo, YesNoCancel };
enum class MessageBoxIcon { None, Error, Information, Question, Warning };
enum class MessageBoxAnswer { Ok, Cancel, Retry, Yes, No };

struct MessageBoxRequest {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    void* owner = nullptr;  // SDL_Window* of the owner, or null
};

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual MessageBoxAnswer show(const MessageBoxRequest& request) = 0;
};

// Answers from a list, recording what was asked; an empty list takes the cancelling answer.
class ScriptedMessageBoxes : public MessageBoxBackend {
public:
    MessageBoxAnswer show(const MessageBoxRequest& request) override;
    std::vector<MessageBoxAnswer> answers;  // taken from the front
    std::vector<MessageBoxRequest> asked;
};

MessageBoxAnswer showMessageBox(const MessageBoxRequest& request);
// Null restores the default (environment script, SDL, stderr).
void setMessageBoxBackend(MessageBoxBackend* backend);

// The answer a box takes when nobody can answer it.
MessageBoxAnswer cancellingAnswer(MessageBoxButtons buttons);
// True when an X11 or Wayland display is named in the environment.
bool displayAvailable();
// The text as valid UTF-8, as the box's toolkit takes it: valid UTF-8 stays, text of code page
// 936 is decoded, any other byte that starts no valid sequence becomes U+FFFD.
std::string legibleUtf8(const std::string& text);
// zenity's arguments (argv[1] on) for a box; ownerWindow is the owner's X11 window id, or 0.
std::vector<std::string> zenityMessageArguments(const MessageBoxRequest& request, unsigned long ownerWindow);
// The answer from zenity's exit status and its standard output without the line end.
MessageBoxAnswer zenityMessageAnswer(MessageBoxButtons buttons, int status, const std::string& output);
// "ok", "cancel", "retry", "yes", "no"; false for anything else.
bool parseMessageBoxAnswer(const std::string& word, MessageBoxAnswer& out);

}  // namespace os
