#include "dialogs/GUI_BeamHeight.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <string>

#include "dialogs/DialogNumbers.h"
#include "model/ObjectManager.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"

namespace zel {

namespace {

CEGUI::Window* childPath(CEGUI::Window* parent, const char* name)
{
    return parent && parent->isChild(name) ? parent->getChild(name) : nullptr;
}

}  // namespace

GUI_BeamHeight::GUI_BeamHeight()
{
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "beam");
    if (!root)
        return;
    setRootWindow(root);
    beamHeight = childPath(childPath(childPath(root, "body"), "beam_frame"), "beamHeight");
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(beamHeight)) {
        box->setValidationString("[0-9]*");
        box->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                            CEGUI::Event::Subscriber(&GUI_BeamHeight::onHeightAccepted, this));
        box->subscribeEvent(CEGUI::Window::EventDeactivated,
                            CEGUI::Event::Subscriber(&GUI_BeamHeight::onHeightAccepted, this));
    }
    GUI_Base::setVisible(false);
}

GUI_BeamHeight::~GUI_BeamHeight()
{
    // Destroying the active box deactivates it; its handler must not run then.
    updating = true;
    destroyDialogRoot(*this);
}

void GUI_BeamHeight::refresh()
{
    const ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!beamHeight || !objects)
        return;
    restoreUpdatingFlag scope(updating);
    // Whole millimetres of the stored float, nearest (0.65f is 649.99998 mm).
    const long mm = std::lround(double(objects->defaultBeamHeight) * 1000.0);
    beamHeight->setText(utf8(std::to_string(mm)));
}

void GUI_BeamHeight::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    if (show)
        refresh();
}

float GUI_BeamHeight::heightFromText(const std::string& text)
{
    double millimetres = 600;
    if (isNumber(text))
        millimetres = std::trunc(*leadingDialogNumber(text));
    // Compared before anything is made an integer: a huge value simply clamps.
    const double metres = millimetres / 1000.0;
    if (metres >= kMaximumHeight)
        return kMaximumHeight;
    return metres > kMinimumHeight ? float(metres) : kMinimumHeight;
}

void GUI_BeamHeight::applyTypedHeight()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (updating || !beamHeight || !objects)
        return;
    {
        restoreUpdatingFlag scope(updating);
        const std::string text = beamHeight->getText().c_str();
        if (!isNumber(text))
            beamHeight->setText("600");
        objects->defaultBeamHeight = heightFromText(text);
    }
    refresh();
}

bool GUI_BeamHeight::onHeightAccepted(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || event->window != beamHeight)
        return false;
    applyTypedHeight();
    return true;
}

}  // namespace zel
