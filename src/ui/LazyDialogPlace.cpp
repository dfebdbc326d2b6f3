// Passing the main window's notifications on to a dialog built on first use, once it is built.
#include "ui/LazyDialogPlace.h"

#include <utility>

#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace zel {

// built_ is called again for each notification, so the place keeps no pointer to the dialog and
// follows it when it is built or destroyed later. It has to hold a callable: calling an empty
// std::function throws std::bad_function_call.
LazyDialogPlace::LazyDialogPlace(std::function<GUI_Base*()> built) : built_(std::move(built)) {}

// Calls made before the dialog exists are dropped, not queued: if 800 by 600 arrives first and the
// dialog is built afterwards, this class does not send it that size.
void LazyDialogPlace::windowResized(int width, int height)
{
    pass([&](GUI_Base& d) { d.windowResized(width, height); });
}

void LazyDialogPlace::windowMoved()
{
    pass([&](GUI_Base& d) { d.windowMoved(); });
}

void LazyDialogPlace::windowVisibilityChanged(bool visible)
{
    pass([&](GUI_Base& d) { d.windowVisibilityChanged(visible); });
}

// The dialog's answer goes back unchanged. Without a dialog, ask() stops at the null pointer and
// the answer is false.
bool LazyDialogPlace::keyPressed(const SDL_KeyboardEvent& event)
{
    return ask([&](GUI_Base& d) { return d.keyPressed(event); });
}

bool LazyDialogPlace::keyReleased(const SDL_KeyboardEvent& event)
{
    return ask([&](GUI_Base& d) { return d.keyReleased(event); });
}

void LazyDialogPlace::refresh()
{
    pass([&](GUI_Base& d) { d.refresh(); });
}

void LazyDialogPlace::leaveMode()
{
    pass([&](GUI_Base& d) { d.leaveMode(); });
}

void LazyDialogPlace::onUndoChanged(UndoBase* record)
{
    pass([&](GUI_Base& d) { d.onUndoChanged(record); });
}

void LazyDialogPlace::notify()
{
    pass([&](GUI_Base& d) { d.notify(); });
}

void LazyDialogPlace::enable()
{
    pass([&](GUI_Base& d) { d.enable(); });
}

void LazyDialogPlace::disable()
{
    pass([&](GUI_Base& d) { d.disable(); });
}

void LazyDialogPlace::handleId(uint32_t id)
{
    pass([&](GUI_Base& d) { d.handleId(id); });
}

void LazyDialogPlace::handleIds(std::vector<uint32_t> ids)
{
    // The lambda holds ids by reference, so the move empties this function's own copy. That works
    // because pass() runs the lambda at most once.
    pass([&](GUI_Base& d) { d.handleIds(std::move(ids)); });
}

void LazyDialogPlace::onModelChanging(void* argument)
{
    pass([&](GUI_Base& d) { d.onModelChanging(argument); });
}

void LazyDialogPlace::onModelChanged(void* argument)
{
    pass([&](GUI_Base& d) { d.onModelChanged(argument); });
}

// Calls the dialog's own reset() and keeps the dialog; LazyDialog::reset() is the one that
// destroys it.
void LazyDialogPlace::reset()
{
    pass([&](GUI_Base& d) { d.reset(); });
}

void LazyDialogPlace::releaseModelReferences()
{
    pass([&](GUI_Base& d) { d.releaseModelReferences(); });
}

void LazyDialogPlace::onResized(uint32_t width, uint32_t height)
{
    pass([&](GUI_Base& d) { d.onResized(width, height); });
}

void LazyDialogPlace::update(double seconds)
{
    pass([&](GUI_Base& d) { d.update(seconds); });
}

// Showing through this place does not build the dialog: with none built, setVisible(true) has no
// effect.
void LazyDialogPlace::setVisible(bool show)
{
    pass([&](GUI_Base& d) { d.setVisible(show); });
}

void LazyDialogPlace::rememberVisibility()
{
    pass([&](GUI_Base& d) { d.rememberVisibility(); });
}

void LazyDialogPlace::restoreVisibility()
{
    pass([&](GUI_Base& d) { d.restoreVisibility(); });
}

// Without a dialog undoSlot is left untouched and the answer is false.
bool LazyDialogPlace::onSelectionChanged(void* undoSlot)
{
    return ask([&](GUI_Base& d) { return d.onSelectionChanged(undoSlot); });
}

bool LazyDialogPlace::onDisplayStateChanged()
{
    return ask([&](GUI_Base& d) { return d.onDisplayStateChanged(); });
}

// volume is captured by reference and not copied; ask() runs the lambda before it returns, so the
// reference outlives its use.
bool LazyDialogPlace::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    return ask([&](GUI_Base& d) { return d.pickRay(volume); });
}

bool LazyDialogPlace::pickRayDragging(const std::array<VORN::Plane, 6>& volume)
{
    return ask([&](GUI_Base& d) { return d.pickRayDragging(volume); });
}

bool LazyDialogPlace::pickPoint(const VORN::Vector3& point)
{
    return ask([&](GUI_Base& d) { return d.pickPoint(point); });
}

bool LazyDialogPlace::pickCapturedPoint(const VORN::Vector3& point)
{
    return ask([&](GUI_Base& d) { return d.pickCapturedPoint(point); });
}

bool LazyDialogPlace::pickSurfacePoint(const VORN::Vector3& point, const VORN::Vector3& normal, float value)
{
    return ask([&](GUI_Base& d) { return d.pickSurfacePoint(point, normal, value); });
}

bool LazyDialogPlace::pickSegment(const VORN::Vector3& first, const VORN::Vector3& second, uint32_t ownerType)
{
    return ask([&](GUI_Base& d) { return d.pickSegment(first, second, ownerType); });
}

}  // namespace zel
