/*
 * Passes a check box and a typed diameter on to a running command through a callback.
 * showBesideCommand fills the windows, stores the callback and shows the dialog; from then on
 * onChanged hands over both values whenever either window changes and the diameter is valid.
 * hideFromCommand drops the callback, after which changes go nowhere.
 */
#include "dialogs/GUI_StiffenerEdit.h"

#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cmath>
#include <string>

#include "dialogs/DialogHelpers.h"
#include "ui/DialogScopes.h"

namespace zel {

GUI_StiffenerEdit::GUI_StiffenerEdit()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "StaticImage");
    if (!root)
        return;
    longBox = findWindowBelow(root, "CheckboxLong");
    diameterBox = findWindowBelow(root, "EditboxDiameter");
    if (longBox)
        longBox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                CEGUI::Event::Subscriber(&GUI_StiffenerEdit::onChanged, this));
    if (diameterBox)
        diameterBox->subscribeEvent(CEGUI::Window::EventTextChanged,
                                    CEGUI::Event::Subscriber(&GUI_StiffenerEdit::onChanged, this));
    GUI_Base::setVisible(false);
}

GUI_StiffenerEdit::~GUI_StiffenerEdit()
{
    // Keeps onChanged quiet while the windows are taken down.
    updating = true;
    destroyDialogRoot(*this);
}

void GUI_StiffenerEdit::showBesideCommand(bool throughLength, float diameterMm, std::function<void(bool, float)> changed)
{
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(longBox);
    if (!box || !diameterBox)
        return;
    {
        const bool was = updating;
        // Filling the windows fires the same events as typing. The flag stops them from reaching a
        // callback left from an earlier call.
        updating = true;
        box->setSelected(throughLength);
        diameterBox->setText(std::to_string(std::lround(diameterMm)));
        updating = was;
    }
    changed_ = std::move(changed);
    showKeepingKeyboard();
}

void GUI_StiffenerEdit::hideFromCommand()
{
    changed_ = nullptr;
    hideGivingKeyboardBack();
}

bool GUI_StiffenerEdit::onChanged(const CEGUI::EventArgs&)
{
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(longBox);
    if (updating || !changed_ || !box || !diameterBox)
        return true;
    const std::string text = diameterBox->getText().c_str();
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Half-typed or empty text is passed over silently, so the command keeps its last value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || v < 1 || v > 32)
        return true;
    changed_(box->isSelected(), float(v));
    return true;
}

}  // namespace zel
