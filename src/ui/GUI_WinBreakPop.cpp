/*
 * Builds a small popup from one subtree of a shared layout file and turns its two text boxes and
 * its toggle into a notch size in metres and a flag. The constructor finds the windows once; the
 * getters read them afresh at each call and fall back to 0 or false when the constructor returned
 * early.
 */
#include "ui/GUI_WinBreakPop.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/DialogScopes.h"

namespace zel {

namespace {

// The text is in millimetres: "250" gives 0.25. Empty text makes strtod return 0, and a run of
// digits too long for a double becomes infinity and also reads 0.
float breakPopMetres(const CEGUI::Window* box)
{
    if (!box)
        return 0.0f;
    const double value = std::strtod(box->getText().c_str(), nullptr);
    return std::isfinite(value) ? float(value / 1000.0) : 0.0f;
}

}  // namespace

GUI_WinBreakPop::GUI_WinBreakPop()
{
    caption = "梁自定义槽口";
    windowTitle = "梁自定义槽口";
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    CEGUI::Window* layout = loadLayoutTopWith(kLayout, {"BeamBreak"});
    if (!layout)
        return;
    CEGUI::Window* root = layout->getChild("BeamBreak");
    // The root must leave the layout before the layout is destroyed, because CEGUI destroys
    // attached children with their parent.
    layout->removeChild(root);
    manager->destroyWindow(layout);
    length_ = root->getChild("mLapLength");
    height_ = root->getChild("mLapHeight");
    single_ = root->getChild("mSingle");
    for (CEGUI::Window* box : {length_, height_})
        static_cast<CEGUI::Editbox*>(box)->setValidationString("[\\d]*");
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    root->setVisible(false);
    setRootWindow(root);
}

GUI_WinBreakPop::~GUI_WinBreakPop()
{
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

float GUI_WinBreakPop::notchLength() const { return breakPopMetres(length_); }

float GUI_WinBreakPop::notchHeight() const { return breakPopMetres(height_); }

bool GUI_WinBreakPop::singleSide() const
{
    auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(single_);
    return toggle && toggle->isSelected();
}

}  // namespace zel
