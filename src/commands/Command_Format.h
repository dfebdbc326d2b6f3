// The format brushes. "format" (格式刷) carries the settings of a reference member (slab panel or
// region, stair or stair part, beam, column) to every member of its family clicked afterwards,
// one undo step per click; for stairs the user chooses whether the concrete shape, the other
// settings or everything goes over. "splitformat" (切分刷) carries a slab region's panel split to
// other regions, which are laid out anew.
#pragma once

#include <memory>
#include <string>

#include "command/Command_Base.h"

namespace zel {

class BaseObject;
class UndoBase;

class Command_Format : public Command_Base {
public:
    Command_Format();
    ~Command_Format() override;

    void onClick() override;
    void onInput(const std::string& text) override;
    void prepareStep() override;
    void cancel() override;
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;

    // Exactly one enabled object of a family the brush knows is selected in the main window.
    bool hasSingleReference() const;
    void applyFormat(UndoBase*& group);
    void releaseReference();

    bool awaitingReference = true;
    std::shared_ptr<BaseObject> reference;
    int brushScope = 3;

protected:
    // The step-0 prompt for the given answer of the single-reference test.
    std::string referencePrompt(bool single);
};

}  // namespace zel
