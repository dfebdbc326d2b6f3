// What the command framework needs of the window it runs in beyond the message sink: the
// console's prompt and input line and the main window's interaction state. The running program hands the manager an
// adapter over its console and main window; tests hand it a recording one.
#pragma once

#include <cstdint>
#include <string>

#include "vorn/core/Vector3.h"

namespace zel {

class SelectionSet;

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // ---- console -----------------------------------------------------------------------------
    // Two blanks and the prompt in the input line (the idle marker for an empty prompt).
    virtual void setPrompt(const std::string& utf8Prompt) = 0;
    // Puts the remembered prompt back into the input line, dropping what was typed.
    virtual void resetInput() = 0;
    // Inserts the text at the input line's caret.
    virtual void appendPrompt(const std::string& utf8Text) = 0;

    // ---- main window ---------------------------------------------------------------------------
    // The plain state after the last command finished: box rectangle hidden, highlights, snap
    // marker and hover cleared, isolation lock released, interaction flags remembered and set to
    // 0, capture reset, mouse cursor updated.
    virtual void restoreIdleState() = 0;
    // Set while no command runs (selection changes are undoable only then).
    virtual void setNoCommand(bool value) = 0;
    // Remembers the current mode as the previous one, clears hover and lock, stores the new mode.
    virtual void setInteractionMode(uint32_t mode) = 0;
    virtual uint32_t interactionMode() const = 0;
    // The snapped world point under the mouse (refreshed every frame).
    virtual VORN::Vector3 cursorPoint() const = 0;
    virtual VORN::Vector3 snapPoint() const { return cursorPoint(); }
    // The main window's selection, or null when there is none.
    virtual SelectionSet* selection() { return nullptr; }
    // The snap settings word of picking (0x400 point capture, 0x800 ortho, 0x800000 ortho held).
    virtual uint32_t snapFlags() const { return 0; }
    virtual void setSnapFlags(uint32_t /*flags*/) {}
    // Asks the main window to redraw its panels after a model change.
    virtual void refreshPanels() {}
};

}  // namespace zel
