// The base of every interactive command: a small state machine of numbered steps, each with its
// prompt, that is idle (step -1) between runs. The command manager creates one object per command
// and re-enters it every time the user starts it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class Command_Listener;

class Command_Base {
public:
    Command_Base() = default;
    virtual ~Command_Base() = default;
    Command_Base(const Command_Base&) = delete;
    Command_Base& operator=(const Command_Base&) = delete;

    // Called once after all commands are registered, and before they are deleted.
    virtual void initialise() {}
    virtual void releaseResources() {}
    // A click in the model view for the current step; the command reads the cursor and pick
    // state from the main window.
    virtual void onClick() = 0;
    // Text for the current step, already lower-cased: the command's own keyword when it starts
    // (empty when an empty line repeats it), accepted typed text, or empty for a confirming line.
    virtual void onInput(const std::string& text) = 0;
    // Sets the main window's interaction mode and flags for the current step.
    virtual void prepareStep() = 0;
    // Tells the listeners, then end(false).
    virtual void cancel();
    // Tells the listeners, then goes idle. completed is false for a cancellation.
    virtual void end(bool completed);
    // True for typed texts that are input of the current step.
    virtual bool acceptsInput(const std::string& text);
    virtual std::string prompt();
    // Once per frame while the command is the top active one.
    virtual void onMouseMove() {}
    // Advances to nextStepIndex(); prints the header when starting and ends past the last prompt.
    virtual void nextStep();
    virtual int nextStepIndex();

    // shortcut + " " + "  (  " + keyword + "  )  " + title + "  ：  ".
    std::string headerText() const;
    // -1 when idle; the step itself, or its lower bound in stepNumbers.
    int stepPosition() const;
    int previousStep() const;
    bool isRunning() const { return step != -1; }

    void addListener(Command_Listener* listener) { listeners.push_back(listener); }

    int32_t mayNest = 0;
    // Draws into the current floor: the manager does not start it while the building has none.
    bool needsFloor = false;
    std::string keyword;
    std::string shortcut;
    int32_t step = -1;
    std::string title;
    std::vector<std::string> prompts;
    std::vector<int32_t> stepNumbers;
    std::vector<Command_Listener*> listeners;
};

}  // namespace zel
