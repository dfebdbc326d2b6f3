/*
 * Carries dialogs through docking, floating, notification and Tab handling. attach links a dialog
 * to an owner and a parent window, notifications then run down that tree parent before child, and
 * detach or the destructor cuts the links. setVisible treats a root window without a parent as
 * floating: it opens a view window at the place read from the settings, and hiding gives that
 * window back. The root window is borrowed and may be null, so it is tested before use.
 */
#include "ui/GUI_Base.h"

#include <SDL2/SDL.h>

#include <CEGUI/CEGUI.h>

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "ui/TabOrder.h"
#include "ui/ViewWindow.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/SemanticEvent.h"

namespace zel {

GUI_Base::GUI_Base() = default;

GUI_Base::~GUI_Base()
{
    if (viewWindow_)
        if (AppWindow* app = AppWindow::getSingletonPtr())
            app->releaseViewWindow(&viewWindow_);
    viewWindow_ = nullptr;
    // Owner and children may go in either order: the owner's list loses this dialog, and no child
    // keeps pointing at it (the windows are left alone: they may be gone already).
    if (owner_)
        std::erase(owner_->children_, this);
    // Only children that still name this dialog as their owner are cut loose; null entries are
    // skipped.
    for (GUI_Base* child : children_)
        if (child && child->owner_ == this)
            child->owner_ = nullptr;
}

bool GUI_Base::keyPressed(const SDL_KeyboardEvent&) { return true; }
bool GUI_Base::keyReleased(const SDL_KeyboardEvent&) { return true; }

// ---- forwarding -----------------------------------------------------------------------------------

void GUI_Base::refresh()
{
    // Forwarding happens only here in the base, so an override that does not call the base version
    // cuts its whole subtree off from the notification. The same holds for the other forwarding
    // methods. A child may leave the list during the call but must not be destroyed then, because
    // the copied list still holds its pointer.
    forEachChild([](GUI_Base& c) { c.refresh(); });
}

void GUI_Base::leaveMode()
{
    forEachChild([](GUI_Base& c) { c.leaveMode(); });
}

void GUI_Base::onUndoChanged(UndoBase* record)
{
    forEachChild([record](GUI_Base& c) { c.onUndoChanged(record); });
}

void GUI_Base::notify()
{
    forEachChild([](GUI_Base& c) { c.notify(); });
}

void GUI_Base::enable()
{
    if (rootWindow_)
        rootWindow_->setEnabled(true);
}

void GUI_Base::disable()
{
    if (rootWindow_)
        rootWindow_->setEnabled(false);
}

void GUI_Base::handleId(uint32_t) {}

void GUI_Base::handleIds(std::vector<uint32_t> ids)
{
    for (uint32_t id : ids)
        handleId(id);
}

void GUI_Base::attach(CEGUI::Element* parent, GUI_Base* owner)
{
    // Leaving the old owner first keeps the dialog in one child list at a time; otherwise both
    // owners would pass it every notification.
    detach();
    if (rootWindow_ && parent)
        parent->addChild(rootWindow_);
    if (owner && std::find(owner->children_.begin(), owner->children_.end(), this) == owner->children_.end()) {
        owner->children_.push_back(this);
        owner_ = owner;
    }
}

void GUI_Base::detach()
{
    if (rootWindow_)
        if (CEGUI::Element* parent = rootWindow_->getParentElement())
            parent->removeChild(rootWindow_);
    if (owner_) {
        auto& list = owner_->children_;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) {
            list.erase(it);
            owner_ = nullptr;
        }
    }
}

void GUI_Base::onModelChanging(void* argument)
{
    forEachChild([argument](GUI_Base& c) { c.onModelChanging(argument); });
}

void GUI_Base::onModelChanged(void* argument)
{
    forEachChild([argument](GUI_Base& c) { c.onModelChanged(argument); });
}

void GUI_Base::setRootWindow(CEGUI::Window* window) { rootWindow_ = window; }

void GUI_Base::reset()
{
    forEachChild([](GUI_Base& c) { c.reset(); });
}

void GUI_Base::releaseModelReferences()
{
    forEachChild([](GUI_Base& c) { c.releaseModelReferences(); });
}

void GUI_Base::onResized(uint32_t w, uint32_t h)
{
    forEachChild([w, h](GUI_Base& c) { c.onResized(w, h); });
}

void GUI_Base::update(double seconds)
{
    forEachChild([seconds](GUI_Base& c) { c.update(seconds); });
}

bool GUI_Base::onSelectionChanged(void* undoSlot)
{
    forEachChild([undoSlot](GUI_Base& c) { c.onSelectionChanged(undoSlot); });
    // The children's answers are dropped, so false does not tell the caller whether a child
    // reacted.
    return false;
}

bool GUI_Base::onDisplayStateChanged()
{
    forEachChild([](GUI_Base& c) { c.onDisplayStateChanged(); });
    return false;
}

bool GUI_Base::pickRay(const std::array<VORN::Plane, 6>&) { return false; }
bool GUI_Base::pickRayDragging(const std::array<VORN::Plane, 6>&) { return false; }
bool GUI_Base::pickPoint(const VORN::Vector3&) { return false; }

bool GUI_Base::pickCapturedPoint(const VORN::Vector3& point)
{
    forEachChild([&point](GUI_Base& c) { c.pickCapturedPoint(point); });
    return false;
}

bool GUI_Base::pickSurfacePoint(const VORN::Vector3&, const VORN::Vector3&, float) { return false; }

bool GUI_Base::pickSegment(const VORN::Vector3&, const VORN::Vector3&, uint32_t) { return false; }

// ---- showing and hiding ---------------------------------------------------------------------------

void GUI_Base::setVisible(bool show)
{
    visible = show;
    if (rootWindow_)
        rootWindow_->setVisible(show);
    // A docked dialog has a parent and only has its root window toggled. The viewWindow_ test
    // keeps a repeated show from creating a second window.
    if (show && rootWindow_ && !viewWindow_ && !rootWindow_->getParent()) {
        if (!positionLoaded_) {
            loadSavedPosition();
            // Set even when nothing usable was stored: the settings are read on the first floating
            // show only, and later shows reuse whatever x and y hold by then.
            positionLoaded_ = true;
        }
        if (AppWindow* app = AppWindow::getSingletonPtr()) {
            viewWindow_ = app->createViewWindow(caption, windowTitle, this, x, y, int(width), int(height));
            if (viewWindow_) {
                auto& events = viewWindow_->windowEventListeners;
                // Both listener lists are searched before adding, since a second entry would have
                // the dialog called twice for one event.
                if (std::find(events.begin(), events.end(), this) == events.end())
                    events.push_back(this);
                auto& keys = viewWindow_->keyboardListeners;
                if (std::find(keys.begin(), keys.end(), static_cast<KeyboardListener*>(this)) == keys.end())
                    keys.push_back(this);
            }
        }
    }
    // Also reached when the dialog is already open, so showing it again brings it to the front.
    if (show && viewWindow_ && viewWindow_->sdlWindow && takesKeyboardWhenShown)
        SDL_RaiseWindow(viewWindow_->sdlWindow);
    if (!show) {
        if (viewWindow_)
            if (AppWindow* app = AppWindow::getSingletonPtr())
                app->releaseViewWindow(&viewWindow_);
        viewWindow_ = nullptr;
        // leaveMode forwards to the children, and each child's own setVisible(false) below calls
        // it again. A direct child is therefore told twice and a grandchild three times as long as
        // the overrides forward, so leaveMode must tolerate repeated calls.
        leaveMode();
    }
    forEachChild([show](GUI_Base& c) { c.setVisible(show); });
}

bool GUI_Base::isVisible() const
{
    if (!visible || !rootWindow_)
        return false;
    const CEGUI::Window* top = rootWindow_;
    while (top->getParent())
        top = top->getParent();
    // A root window in a tree that is not the displayed one could still count as effectively
    // visible, so the topmost ancestor must be the context's root.
    if (top != rootWindow_->getGUIContext().getRootWindow())
        return false;
    return rootWindow_->isEffectiveVisible();
}

bool GUI_Base::loadSavedPosition()
{
    const std::string text = getSettingValue(currentUserName(), makeWindowPositionKey());
    const char* p = text.data();
    const char* end = p + text.size();
    // Parsing goes into locals so that a bad second number leaves x and y untouched. "120 45"
    // gives 120 and 45; an empty text, "120", "120  45" with two blanks and "120 45 " with a
    // trailing blank are all refused, as from_chars skips no leading blanks.
    int32_t px = 0, py = 0;
    auto first = std::from_chars(p, end, px);
    if (first.ec != std::errc() || first.ptr == end || (*first.ptr != ' ' && *first.ptr != '\t'))
        return false;
    auto second = std::from_chars(first.ptr + 1, end, py);
    if (second.ec != std::errc() || second.ptr != end)
        return false;
    x = px;
    y = py;
    return true;
}

std::string GUI_Base::shortClassName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns malloc'ed memory, hence the free deleter. If it fails, the mangled
    // name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
    // Only the first qualifier goes: "zel::GUI_Search" becomes "GUI_Search", while "zel::A::B"
    // becomes "A::B".
    const size_t cut = name.find("::");
    if (cut != std::string::npos)
        name.erase(0, cut + 2);
    std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
    return name;
}

// typeid sees the dynamic type, which inside a base constructor or destructor is that base, so the
// key is right only on a fully built dialog. Renaming a dialog class changes its key and loses the
// stored place.
std::string GUI_Base::makeWindowPositionKey() const { return "WINPOS_" + shortClassName(typeid(*this)); }

void GUI_Base::takeOverViewWindow()
{
    if (!viewWindow_ || !viewWindow_->rootWindow)
        return;
    CEGUI::Window* host = viewWindow_->rootWindow;
    // Runs from the last child down, because removing one shifts the indices of those after it.
    // Removed windows are detached, not destroyed.
    for (size_t i = host->getChildCount(); i-- > 0;) {
        CEGUI::Window* child = host->getChildAtIdx(i);
        if (child != viewWindow_->titleBar && child != viewWindow_->bottomBar && child != viewWindow_->closeButton)
            host->removeChild(child);
    }
    if (rootWindow_)
        host->addChild(rootWindow_);
}

// ---- Tab order ------------------------------------------------------------------------------------

void GUI_Base::sortTabGroups()
{
    for (auto& [group, windows] : tabGroups_) {
        (void)group;
        sortReadingOrder(windows.begin(), windows.end(), [](CEGUI::Window* w) {
            const CEGUI::Vector2f p = w ? w->getPixelPosition() : CEGUI::Vector2f(0, 0);
            return std::pair<float, float>(p.d_x, p.d_y);
        }, kTabRowTolerance);
    }
}

bool GUI_Base::onTabNavigation(const CEGUI::EventArgs& args)
{
    const auto& semantic = static_cast<const VORN::SemanticEventArgs&>(args);
    if (semantic.d_semanticValue != kSemanticNextField || updating)
        return false;
    CEGUI::Window* from = semantic.window;
    // Sorted on every Tab press, as boxes may have moved since the last one. It must come before
    // the search, whose index has to refer to the sorted order.
    sortTabGroups();
    // Groups are tried in ascending number, and the first one holding the box decides.
    for (auto& [group, windows] : tabGroups_) {
        (void)group;
        auto it = std::find(windows.begin(), windows.end(), from);
        if (it == windows.end())
            continue;
        const size_t count = windows.size();
        const size_t i = size_t(it - windows.begin());
        // With three boxes and focus on index 1, next starts at 2; if that box is hidden it wraps
        // to 0.
        size_t next = (i + 1) % count;
        // Each box is visited at most once; with no other visible box the focus stays.
        while (next != i && !(windows[next] && windows[next]->isVisible()))
            next = (next + 1) % count;
        // The key still counts as handled here, although the focus does not move.
        if (next == i)
            return true;
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(from))
            box->setSelection(0, 0);
        from->deactivate();
        CEGUI::Window* to = windows[next];
        to->activate();
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(to))
            box->setSelection(0, box->getText().length());
        return true;
    }
    return false;
}

bool GUI_Base::rememberActivatedText(const CEGUI::EventArgs& args)
{
    const auto& windowArgs = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (windowArgs.window)
        lastActivatedText() = windowArgs.window->getText();
    return true;
}

// Add each box once: a second entry would sort beside the first, and Tab would lead from the box
// to itself.
void GUI_Base::addToTabGroup(int32_t group, CEGUI::Window* editBox)
{
    if (group == -1 || !editBox)
        return;
    tabGroups_[group].push_back(editBox);
    VORN::subscribeGuiEvent(editBox, VORN::GuiEvents::SemanticEvent,
                            CEGUI::Event::Subscriber(&GUI_Base::onTabNavigation, this));
}

CEGUI::String& GUI_Base::lastActivatedText()
{
    // One text serves all dialogs and is overwritten at the next remembered activation, so a
    // handler that needs the old text must read it before then.
    static CEGUI::String text;
    return text;
}

}  // namespace zel
