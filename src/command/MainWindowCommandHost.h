// The command framework's view of the running program's window: the console's prompt and input
// line and the main window's selection and interaction state.
#pragma once

#include "command/CommandHost.h"

namespace zel {

class MainWindowCommandHost : public CommandHost {
public:
    void setPrompt(const std::string& utf8Prompt) override;
    void resetInput() override;
    void appendPrompt(const std::string& utf8Text) override;
    void restoreIdleState() override;
    void setNoCommand(bool value) override;
    void setInteractionMode(uint32_t mode) override;
    uint32_t interactionMode() const override;
    VORN::Vector3 cursorPoint() const override;
    SelectionSet* selection() override;
    void setSelection(const SelectionSet& selection) override;
    void clearSelection(bool notify) override;
    int workPhase() const override;
    uint32_t snapFlags() const override;
    void setSnapFlags(uint32_t flags) override;

    // What the main window does not hold yet is kept here.
    std::string prompt;
    uint32_t mode = 0;
    uint32_t previousMode = 0;
    bool noCommand = true;
};

}  // namespace zel
