/*
 * Runs a command's step counter: nextStep asks nextStepIndex for the following step number,
 * stepPosition turns that number into an index into the prompts, and an index past them ends the
 * run. Listeners hear of steps, cancellation and the end. Derived commands change the path by
 * overriding the virtual methods.
 */
#include "command/Command_Base.h"

#include <algorithm>

#include "command/Command_Listener.h"
#include "foundation/LogBase.h"

namespace zel {

void Command_Base::cancel()
{
    for (Command_Listener* listener : listeners)
        listener->onCancel(this);
    // Goes through the virtual end, so a derived command's own clean-up also runs on cancelling.
    end(false);
}

void Command_Base::end(bool /*completed*/)
{
    for (Command_Listener* listener : listeners)
        listener->onEnd(this);
    step = -1;
}

bool Command_Base::acceptsInput(const std::string& /*text*/)
{
    return false;
}

std::string Command_Base::prompt()
{
    const int position = stepPosition();
    if (position >= 0 && static_cast<size_t>(position) < prompts.size())
        return prompts[static_cast<size_t>(position)];
    return {};
}

void Command_Base::nextStep()
{
    if (step == -1)
        consolePrint(headerText(), kConsoleHint, kConsoleBlack);
    step = nextStepIndex();
    // A negative position counts as past the end.
    const auto position = static_cast<size_t>(static_cast<unsigned>(stepPosition()));
    if (position >= prompts.size()) {
        end(true);
        return;
    }
    for (Command_Listener* listener : listeners)
        listener->onStep(this);
}

int Command_Base::nextStepIndex()
{
    const int count = static_cast<int>(prompts.size());
    if (stepNumbers.empty())
        return step + 1 < count ? step + 1 : count;
    const int position = stepPosition();
    if (position + 1 < static_cast<int>(stepNumbers.size()))
        return stepNumbers[static_cast<size_t>(position + 1)];
    // With stepNumbers {10, 20, 30}, step 30 gives 31, whose lower bound is 3; with three prompts
    // nextStep then ends the run.
    return stepNumbers.back() + 1;
}

std::string Command_Base::headerText() const
{
    return shortcut + " " + "  (  " + keyword + "  )  " + title + "  ：  ";
}

int Command_Base::stepPosition() const
{
    if (step == -1)
        return -1;
    if (stepNumbers.empty())
        return step;
    return static_cast<int>(std::lower_bound(stepNumbers.begin(), stepNumbers.end(), step) - stepNumbers.begin());
}

int Command_Base::previousStep() const
{
    if (stepNumbers.empty())
        return std::max(step - 1, -1);
    const int position = stepPosition();
    // The first step has no predecessor, so going back from it answers idle.
    if (position - 1 < 0)
        return -1;
    return stepNumbers[static_cast<size_t>(position - 1)];
}

}  // namespace zel
