#include "dialogs/GUI_HoleProperty.h"

#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cmath>
#include <string>

#include "dialogs/DialogHelpers.h"
#include "ui/DialogScopes.h"

namespace zel {

GUI_HoleProperty::GUI_HoleProperty()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "HoleProperty");
    if (!root)
        return;
    lengthBox = findWindowBelow(root, "EditboxLength");
    widthBox = findWindowBelow(root, "EditboxWidth");
    for (CEGUI::Window* box : {lengthBox, widthBox})
        if (box)
            box->subscribeEvent(CEGUI::Window::EventTextChanged,
                                CEGUI::Event::Subscriber(&GUI_HoleProperty::onTextChanged, this));
    GUI_Base::setVisible(false);
}

GUI_HoleProperty::~GUI_HoleProperty()
{
    updating = true;
    destroyDialogRoot(*this);
}

bool GUI_HoleProperty::onTextChanged(const CEGUI::EventArgs&)
{
    if (onSizeChanged && !updating)
        onSizeChanged();
    return true;
}

float GUI_HoleProperty::typedMillimetres(const CEGUI::Window* box)
{
    if (!box)
        return -1.0f;
    const std::string text = box->getText().c_str();
    float v = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(v >= 1.0f && v <= 99999.0f))
        return -1.0f;
    return v;
}

void GUI_HoleProperty::showBesideCommand(float lengthMm, float widthMm, bool round,
                                         std::function<void(float, float)> changed)
{
    if (!lengthBox || !widthBox)
        return;
    {
        const bool was = updating;
        updating = true;
        lengthBox->setText(std::to_string(std::lround(lengthMm)));
        widthBox->setText(round ? std::string() : std::to_string(std::lround(widthMm)));
        widthBox->setEnabled(!round);
        updating = was;
    }
    onSizeChanged = [this, round, changed = std::move(changed)] {
        const float length = typedMillimetres(lengthBox);
        const float width = round ? length : typedMillimetres(widthBox);
        if (length > 0 && width > 0 && changed)
            changed(length, width);
    };
    showKeepingKeyboard();
}

void GUI_HoleProperty::hideFromCommand()
{
    onSizeChanged = nullptr;
    hideGivingKeyboardBack();
}

}  // namespace zel
