/*
 * Runs a small option dialog that stores one distance and starts a command by feeding texts to the
 * command manager. An edit goes through acceptDistance, which parses the text, stores it, and
 * writes the value the store gave back into this box and the clash list panel. A button click goes
 * through clickButton to startAvoidance and then hides the dialog. The handlers share the updating
 * flag, which keeps texts set by the code from being taken for user edits.
 */
#include "dialogs/GUI_RebarAvoid.h"

#include <CEGUI/CEGUI.h>

#include <cmath>

#include "command/CommandManager.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_ConflictListManager.h"
#include "rebar/RebarConflictProcessor.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// The two tables run in parallel: entry i here names the toggle whose letter is entry i below, so
// both must be reordered together.
constexpr const char* kAvoidOptionNames[6] = {"BeamAVColumn",        "PlateAVBeam",       "PlateAVWall",
                                              "mBeamBeamHorizontal", "mBeamBeamVertical", "mBeamColumnHorizontal"};
constexpr char kAvoidOptionLetters[6] = {'l', 'b', 'g', 'a', 'c', 'd'};

}  // namespace

GUI_RebarAvoid::GUI_RebarAvoid()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "RebarAvoid");
    if (!root)
        return;
    valueBox = findWindowBelow(root, "Value");
    if (valueBox) {
        valueBox->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                 CEGUI::Event::Subscriber(&GUI_RebarAvoid::onDistanceEdited, this));
        valueBox->subscribeEvent(CEGUI::Window::EventDeactivated,
                                 CEGUI::Event::Subscriber(&GUI_RebarAvoid::onDistanceEdited, this));
    }
    for (int i = 0; i < 6; ++i)
        optionBoxes[i] = findWindowBelow(root, kAvoidOptionNames[i]);
    selectButton = findWindowBelow(root, "BtSelect");
    allButton = findWindowBelow(root, "BtAll");
    for (CEGUI::Window* button : {selectButton, allButton})
        if (button)
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_RebarAvoid::onButtonClicked, this));
    GUI_Base::setVisible(false);
}

GUI_RebarAvoid::~GUI_RebarAvoid()
{
    // Windows being destroyed can still raise events such as deactivation; with the flag set the
    // handlers return without storing a distance.
    updating = true;
    destroyDialogRoot(*this);
}

void GUI_RebarAvoid::setVisible(bool show)
{
    // The store holds metres and the box shows whole millimetres. Rounding rather than truncating
    // keeps a float such as 0.03 from showing as 29.
    if (show)
        showAvoidDistance(int(std::lround(getRebarAvoidDistance() * 1000.0f)));
    GUI_Base::setVisible(show);
}

void GUI_RebarAvoid::showAvoidDistance(int millimetres)
{
    restoreUpdatingFlag scope(updating);
    if (valueBox)
        valueBox->setText(std::to_string(millimetres));
}

bool GUI_RebarAvoid::onDistanceEdited(const CEGUI::EventArgs&)
{
    if (!updating)
        acceptDistance();
    return true;
}

void GUI_RebarAvoid::acceptDistance()
{
    if (!valueBox)
        return;
    restoreUpdatingFlag scope(updating);
    const std::string text = valueBox->getText().c_str();
    // Leading digits only; a longer run than an int holds counts as the largest distance.
    long long n = 0;
    // "25mm" gives 25 and "12.7" gives 12, while an empty text or "-5" gives 0. The cap is applied
    // at each digit, so n cannot overflow however long the text is.
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = std::min(n * 10 + (c - '0'), 1000000LL);
    }
    // What is shown afterwards is the returned value, not the typed one: 250 is stored as 100 mm,
    // and both panels then read 100.
    const float stored = setRebarAvoidDistance(float(n) * 0.001f);
    const int millimetres = int(std::lround(stored * 1000.0f));
    showAvoidDistance(millimetres);
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->conflictListManager)
        main->conflictListManager->showAvoidDistance(millimetres);
}

bool GUI_RebarAvoid::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!updating && event && (event->window == selectButton || event->window == allButton))
        clickButton(event->window == allButton);
    return true;
}

std::string GUI_RebarAvoid::optionLetters() const
{
    // Ticked boxes 0 and 3 give "la"; with no box ticked the text is empty and is still sent to
    // the command.
    std::string out;
    for (int i = 0; i < 6; ++i)
        if (isToggleSelected(optionBoxes[i]))
            out += kAvoidOptionLetters[i];
    return out;
}

void GUI_RebarAvoid::startAvoidance()
{
    CommandManager* commands = CommandManager::getSingletonPtr();
    if (!commands)
        return;
    // A command that takes texts would read ours as its own input.
    if (commands->hasActiveCommand())
        commands->cancelAll();
    commands->executeText("BeamAutoBend");
    commands->executeText(optionLetters());
    commands->executeText("");
}

void GUI_RebarAvoid::clickButton(bool wholeBuilding)
{
    if (updating)
        return;
    startAvoidance();
    // The extra "a" answers the command's next input after the options, so it has to follow
    // startAvoidance. For a picked range the command is left waiting for the user.
    if (wholeBuilding)
        if (CommandManager* commands = CommandManager::getSingletonPtr())
            commands->executeText("a");
    setVisible(false);
}

}  // namespace zel
