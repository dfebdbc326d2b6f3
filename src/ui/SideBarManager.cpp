#include "ui/SideBarManager.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <string>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_PlateSettings.h"
#include "model/CollisionManager3.h"
#include "model/ControlPoint2D.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/ToolBar_Function.h"

namespace zel {

namespace {

struct SideBarBusy {
    explicit SideBarBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~SideBarBusy() { flag = before; }
    bool& flag;
    bool before;
};

// The eight snap-kind toggles and their bits.
const std::pair<const char*, uint32_t> kSnapKinds[] = {
    {"CatchPoint2D", SideBarManager::k2D},          {"CatchPointEndPoint", SideBarManager::kEndPoint},
    {"CatchPointMiddle", SideBarManager::kMiddle},  {"CatchPointIntersect", SideBarManager::kIntersect},
    {"CatchPointClosest", SideBarManager::kClosest}, {"CatchPointFootPoint", SideBarManager::kFootPoint},
    {"CatchPointOnPlane", SideBarManager::kOnPlane}, {"CatchPointOnExtension", SideBarManager::kExtension},
};

CEGUI::ToggleButton* asToggle(CEGUI::Window* window) { return dynamic_cast<CEGUI::ToggleButton*>(window); }

void selectToggle(CEGUI::Window* window, bool on)
{
    if (CEGUI::ToggleButton* toggle = asToggle(window))
        toggle->setSelected(on);
}

}  // namespace

const std::array<const char*, 30> SideBarManager::kChildren = {
    "OrthLimtCur", "OrthLimtCurCustom", "CatchPointOnOff", "CatchPoint2D", "CatchPointEndPoint", "CatchPointMiddle",
    "CatchPointIntersect", "CatchPointClosest", "CatchPointFootPoint", "CatchPointOnPlane", "CatchPointOnExtension",
    "undo", "redo", "zoom", "pan", "move", "zoomfit", "subline", "mirror", "copy", "format", "rotate", "merge",
    "RadioButtonMode", "RadioButtonTrans", "top", "front", "back", "left", "right"};

SideBarManager::SideBarManager() { makeStandInRoot(*this, "SideBarManager"); }

SideBarManager::~SideBarManager()
{
    destroyStandInRoot(*this);
    if (bar_ && CEGUI::WindowManager::getSingletonPtr()) {
        if (CEGUI::Window* parent = bar_->getParent())
            parent->removeChild(bar_);
        CEGUI::WindowManager::getSingleton().destroyWindow(bar_);
    }
}

uint32_t& SideBarManager::mask()
{
    GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    return system ? system->captureMask : ownMask_;
}

CEGUI::Window* SideBarManager::child(const char* name) const
{
    for (size_t i = 0; i < kChildren.size(); ++i)
        if (std::string(kChildren[i]) == name)
            return children_[i];
    return nullptr;
}

void SideBarManager::build(CEGUI::Window* area)
{
    area_ = area;
    CEGUI::Window* layout = nullptr;
    try {
        layout = CEGUI::WindowManager::getSingleton().loadLayoutFromFile("SideBar.layout");
    } catch (const CEGUI::Exception&) {
        layout = nullptr;
    }
    if (!layout)
        return;
    if (layout->isChild("SideBar")) {
        bar_ = layout->getChild("SideBar");
        layout->removeChild(bar_);
        for (size_t i = 0; i < kChildren.size(); ++i)
            children_[i] = bar_->isChild(kChildren[i]) ? bar_->getChild(kChildren[i]) : nullptr;
        if (area)
            area->addChild(bar_);
        bar_->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        for (const char* name : {"undo", "redo", "zoom", "zoomfit", "pan", "rotate", "move", "subline", "copy", "format",
                                 "merge", "top", "front", "back", "left", "right", "mirror"})
            if (CEGUI::Window* button = child(name))
                button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                       CEGUI::Event::Subscriber(&SideBarManager::onButtonClicked, this));
        subscribeToggles();
    }
    CEGUI::WindowManager::getSingleton().destroyWindow(layout);
}

void SideBarManager::subscribeToggles()
{
    SideBarBusy busy(updating);
    for (const char* name : {"CatchPointOnOff", "CatchPoint2D", "CatchPointEndPoint", "CatchPointMiddle",
                             "CatchPointIntersect", "CatchPointClosest", "CatchPointFootPoint", "OrthLimtCur",
                             "OrthLimtCurCustom", "CatchPointOnPlane", "CatchPointOnExtension", "RadioButtonMode",
                             "RadioButtonTrans"})
        if (CEGUI::Window* toggle = child(name))
            toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&SideBarManager::onToggleChanged, this));
    syncToggles();
    selectToggle(child("RadioButtonMode"), true);
    selectToggle(child("RadioButtonTrans"), false);
}

void SideBarManager::layoutButtons()
{
    if (!area_ || !bar_ || !children_[0])
        return;
    const CEGUI::Sizef parent = area_->getPixelSize();
    const float H = parent.d_height - 2.0f;
    if (H == 0.0f || parent.d_width <= 0.0f)
        return;
    const float c = std::floor(children_[0]->getPixelSize().d_width + 2.0f);
    const float h = std::floor(children_[0]->getPixelSize().d_height);
    float x = -1.0f, y = -33.0f, total = c;
    for (CEGUI::Window* window : children_) {
        if (!window)
            continue;
        y += h;
        if (y > H - h) {
            y = 0;
            x -= c;
            total += c;
        }
        window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
    }
    bar_->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 1)));
    bar_->setSize(CEGUI::USize(CEGUI::UDim(0, total), CEGUI::UDim(0, H)));
}

void SideBarManager::echo(const char* text)
{
    if (GUI_Console* console = GUI_Console::globalConsole())
        console->appendPrompt(text);
}

void SideBarManager::changeMask(uint32_t set, uint32_t clear)
{
    uint32_t& m = mask();
    m = (m | set) & ~clear;
    if (!(m & kExtension))
        if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr(); system && system->clearCaptureList)
            system->clearCaptureList();
}

void SideBarManager::setSnapping(bool on)
{
    if (((mask() & kSnapOn) != 0) == on)
        return;
    changeMask(on ? kSnapOn : 0, on ? 0 : kSnapOn);
    if (!on)
        if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr()) {
            collisions->clearHighlights();
            if (collisions->captureMarker)
                collisions->captureMarker->flags &= ~ControlPointItem::kVisible;
            collisions->resetCapture();
        }
    echo(on ? "  < 抓点 ： 开启 >  " : "  < 抓点 ： 关闭 >  ");
    syncToggles();
}

void SideBarManager::setOrtho(bool on)
{
    if (((mask() & kOrthoOn) != 0) == on)
        return;
    changeMask(on ? kOrthoOn : 0, on ? 0 : kOrthoOn);
    echo(on ? "  < 正交 ： 开 >  " : "  < 正交 ： 关 >  ");
    syncToggles();
}

void SideBarManager::syncToggles()
{
    SideBarBusy busy(updating);
    const uint32_t m = mask();
    const bool s = (m & kSnapOn) != 0;
    selectToggle(child("CatchPointOnOff"), s);
    for (const auto& [name, bit] : kSnapKinds) {
        CEGUI::Window* toggle = child(name);
        if (!toggle)
            continue;
        toggle->setEnabled(s);
        selectToggle(toggle, s && (m & bit) == bit);
    }
    const bool ortho = (m & kOrthoOn) != 0, custom = (m & kOrthoCustom) != 0;
    selectToggle(child("OrthLimtCur"), ortho && !custom);
    selectToggle(child("OrthLimtCurCustom"), ortho && custom);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (RenderPackage* package = main ? main->currentPackage() : nullptr) {
        const int32_t word = package->displayFlags;
        if ((word & 3) == 3)
            selectToggle(child("RadioButtonMode"), true);
        else if ((word & 6) == 6)
            selectToggle(child("RadioButtonTrans"), true);
    }
}

void SideBarManager::refresh()
{
    if (!updating)
        syncToggles();
}

bool SideBarManager::onToggleChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    SideBarBusy busy(updating);
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::ToggleButton* toggle = event ? asToggle(event->window) : nullptr;
    if (!toggle)
        return true;
    const bool on = toggle->isSelected();
    if (toggle == child("OrthLimtCur")) {
        changeMask(on ? kOrthoOn : 0, kOrthoCustom | (on ? 0 : kOrthoOn));
        echo(on ? "  < 世界坐标正交 ： 开 >  " : "  < 世界坐标正交 ： 关 >  ");
        syncToggles();
    } else if (toggle == child("OrthLimtCurCustom")) {
        if (on)
            changeMask(kOrthoOn | kOrthoCustom, 0);
        else
            changeMask(0, kOrthoOn | kOrthoCustom);
        echo(on ? "  < 用户视角正交 ： 开 >  " : "  < 用户视角正交 ： 关 >  ");
        syncToggles();
    } else if (toggle == child("CatchPointOnOff")) {
        if (on) {
            for (const auto& [name, bit] : kSnapKinds)
                if (CEGUI::Window* kind = child(name))
                    kind->setEnabled(true);
            if (!(mask() & kSnapOn)) {
                changeMask(kSnapOn, 0);
                echo("  < 抓点 ： 开启 >  ");
                syncToggles();
            }
        } else {
            for (const auto& [name, bit] : kSnapKinds)
                if (CEGUI::Window* kind = child(name)) {
                    selectToggle(kind, false);
                    kind->setEnabled(false);
                }
            setSnapping(false);
        }
    } else if (toggle == child("RadioButtonMode") || toggle == child("RadioButtonTrans")) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        RenderPackage* package = main ? main->currentPackage() : nullptr;
        if (on && package) {
            const bool model = toggle == child("RadioButtonMode");
            package->displayFlags |= 2;
            requestRedraw();
            package->displayFlags = model ? (package->displayFlags | 1) & ~4 : (package->displayFlags | 4) & ~1;
            requestRedraw();
            if (main->mainMenu)
                main->mainMenu->refresh();
        }
    } else {
        for (const auto& [name, bit] : kSnapKinds)
            if (toggle == child(name))
                changeMask(on ? bit : 0, on ? 0 : bit);
    }
    return true;
}

bool SideBarManager::onButtonClicked(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* window = event ? event->window : nullptr;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!window || !main)
        return true;
    const std::string name = window->getName().c_str();
    auto run = [main](const char* text) {
        if (main->runCommand)
            main->runCommand(text);
    };
    if (name == "undo" || name == "redo" || name == "move" || name == "copy" || name == "merge") {
        run(name.c_str());
    } else if (name == "subline") {
        run("line");
    } else if (name == "format") {
        SideBarBusy busy(updating);
        if (!plateSettings_)
            plateSettings_ = main->plateSettings.get();
        if (plateSettings_ && plateSettings_->rootWindow())
            plateSettings_->rootWindow()->setEnabled(false);
        run("format");
    } else if (name == "zoom" || name == "pan" || name == "rotate") {
        main->setInteractionMode(name == "zoom" ? 32u : name == "pan" ? 16u : 64u);
    } else if (name == "zoomfit") {
        main->zoomExtents();
    } else if (name == "top") {
        main->viewTop();
    } else if (name == "front") {
        main->viewFront();
    } else if (name == "back") {
        main->viewBack();
    } else if (name == "left") {
        main->viewLeft();
    } else if (name == "right") {
        main->viewRight();
    }
    return true;
}

void SideBarManager::onCommandFinished()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // A slab panel not built yet has its windows enabled when it is built.
    if (!plateSettings_ && main)
        plateSettings_ = main->plateSettings.built();
    if (plateSettings_ && plateSettings_->rootWindow())
        plateSettings_->rootWindow()->setEnabled(true);
}

void SideBarManager::onEnd(Command_Base*) { onCommandFinished(); }

void SideBarManager::onCancel(Command_Base*) { onCommandFinished(); }

void SideBarManager::leaveMode()
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    if (!system || system->workPhase != 2)
        return;
    SideBarBusy busy(updating);
    onCommandFinished();
    forEachChild([](GUI_Base& panel) { panel.leaveMode(); });
}

void SideBarManager::onResized(uint32_t, uint32_t) { layoutButtons(); }

bool SideBarManager::onSelectionChanged(void* undoSlot)
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    if (!system || system->workPhase != 2)
        return false;
    SideBarBusy busy(updating);
    forEachChild([undoSlot](GUI_Base& panel) { panel.onSelectionChanged(undoSlot); });
    return false;
}

}  // namespace zel
