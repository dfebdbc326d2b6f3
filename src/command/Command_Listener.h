// An observer of a command run: told of every step change, of a cancellation and of the end.
#pragma once

namespace zel {

class Command_Base;

class Command_Listener {
public:
    virtual ~Command_Listener() = default;
    // The command ended (completed or cancelled); its step is still the last one.
    virtual void onEnd(Command_Base* /*command*/) {}
    // The command moved to another step and goes on.
    virtual void onStep(Command_Base* /*command*/) {}
    // The command is being cancelled; onEnd follows.
    virtual void onCancel(Command_Base* /*command*/) {}
};

}  // namespace zel
