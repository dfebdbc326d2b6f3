#include "command/MainWindowCommandHost.h"

#include "frame/GraphicsSystem.h"
#include "model/SelectionSet.h"
#include "ui/GUI_Main.h"

namespace zel {

void MainWindowCommandHost::setPrompt(const std::string& utf8Prompt)
{
    prompt = utf8Prompt;
}

void MainWindowCommandHost::resetInput() {}

void MainWindowCommandHost::appendPrompt(const std::string& /*utf8Text*/) {}

void MainWindowCommandHost::restoreIdleState()
{
    previousMode = mode;
    mode = 0;
}

void MainWindowCommandHost::setNoCommand(bool value)
{
    noCommand = value;
}

void MainWindowCommandHost::setInteractionMode(uint32_t value)
{
    previousMode = mode;
    mode = value;
}

uint32_t MainWindowCommandHost::interactionMode() const
{
    return mode;
}

VORN::Vector3 MainWindowCommandHost::cursorPoint() const
{
    return VORN::Vector3(0, 0, 0);
}

SelectionSet* MainWindowCommandHost::selection()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? &main->selection : nullptr;
}

void MainWindowCommandHost::setSelection(const SelectionSet& value)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->selection = value;
}

void MainWindowCommandHost::clearSelection(bool /*notify*/)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->selection.clear();
}

int MainWindowCommandHost::workPhase() const
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    return graphics ? graphics->workPhase : 0;
}

uint32_t MainWindowCommandHost::snapFlags() const
{
    GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
    return graphics ? graphics->captureMask : 0;
}

void MainWindowCommandHost::setSnapFlags(uint32_t flags)
{
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        graphics->captureMask = flags;
}

}  // namespace zel
