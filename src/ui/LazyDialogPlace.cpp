// Passing the main window's notifications on to a dialog built on first use, once it is built.
#include "ui/LazyDialogPlace.h"

#include <utility>

#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

namespace zel {

LazyDialogPlace::LazyDialogPlace(std::function<GUI_Base*()> built) : built_(std::move(built)) {}

void LazyDialogPlace::windowResized(int width, int height)
{
    if (GUI_Base* d = dialog())
        d->windowResized(width, height);
}

void LazyDialogPlace::windowMoved()
{
    if (GUI_Base* d = dialog())
        d->windowMoved();
}

void LazyDialogPlace::windowVisibilityChanged(bool visible)
{
    if (GUI_Base* d = dialog())
        d->windowVisibilityChanged(visible);
}

bool LazyDialogPlace::keyPressed(const SDL_KeyboardEvent& event)
{
    GUI_Base* d = dialog();
    return d && d->keyPressed(event);
}

bool LazyDialogPlace::keyReleased(const SDL_KeyboardEvent& event)
{
    GUI_Base* d = dialog();
    return d && d->keyReleased(event);
}

void LazyDialogPlace::refresh()
{
    if (GUI_Base* d = dialog())
        d->refresh();
}

void LazyDialogPlace::leaveMode()
{
    if (GUI_Base* d = dialog())
        d->leaveMode();
}

void LazyDialogPlace::onUndoChanged(UndoBase* record)
{
    if (GUI_Base* d = dialog())
        d->onUndoChanged(record);
}

void LazyDialogPlace::notify()
{
    if (GUI_Base* d = dialog())
        d->notify();
}

void LazyDialogPlace::enable()
{
    if (GUI_Base* d = dialog())
        d->enable();
}

void LazyDialogPlace::disable()
{
    if (GUI_Base* d = dialog())
        d->disable();
}

void LazyDialogPlace::handleId(uint32_t id)
{
    if (GUI_Base* d = dialog())
        d->handleId(id);
}

void LazyDialogPlace::handleIds(std::vector<uint32_t> ids)
{
    if (GUI_Base* d = dialog())
        d->handleIds(std::move(ids));
}

void LazyDialogPlace::onModelChanging(void* argument)
{
    if (GUI_Base* d = dialog())
        d->onModelChanging(argument);
}

void LazyDialogPlace::onModelChanged(void* argument)
{
    if (GUI_Base* d = dialog())
        d->onModelChanged(argument);
}

void LazyDialogPlace::reset()
{
    if (GUI_Base* d = dialog())
        d->reset();
}

void LazyDialogPlace::releaseModelReferences()
{
    if (GUI_Base* d = dialog())
        d->releaseModelReferences();
}

void LazyDialogPlace::onResized(uint32_t width, uint32_t height)
{
    if (GUI_Base* d = dialog())
        d->onResized(width, height);
}

void LazyDialogPlace::update(double seconds)
{
    if (GUI_Base* d = dialog())
        d->update(seconds);
}

void LazyDialogPlace::setVisible(bool show)
{
    if (GUI_Base* d = dialog())
        d->setVisible(show);
}

void LazyDialogPlace::rememberVisibility()
{
    if (GUI_Base* d = dialog())
        d->rememberVisibility();
}

void LazyDialogPlace::restoreVisibility()
{
    if (GUI_Base* d = dialog())
        d->restoreVisibility();
}

bool LazyDialogPlace::onSelectionChanged(void* undoSlot)
{
    GUI_Base* d = dialog();
    return d && d->onSelectionChanged(undoSlot);
}

bool LazyDialogPlace::onDisplayStateChanged()
{
    GUI_Base* d = dialog();
    return d && d->onDisplayStateChanged();
}

bool LazyDialogPlace::pickRay(const std::array<VORN::Plane, 6>& volume)
{
    GUI_Base* d = dialog();
    return d && d->pickRay(volume);
}

bool LazyDialogPlace::pickRayDragging(const std::array<VORN::Plane, 6>& volume)
{
    GUI_Base* d = dialog();
    return d && d->pickRayDragging(volume);
}

bool LazyDialogPlace::pickPoint(const VORN::Vector3& point)
{
    GUI_Base* d = dialog();
    return d && d->pickPoint(point);
}

bool LazyDialogPlace::pickCapturedPoint(const VORN::Vector3& point)
{
    GUI_Base* d = dialog();
    return d && d->pickCapturedPoint(point);
}

bool LazyDialogPlace::pickSurfacePoint(const VORN::Vector3& point, const VORN::Vector3& normal, float value)
{
    GUI_Base* d = dialog();
    return d && d->pickSurfacePoint(point, normal, value);
}

bool LazyDialogPlace::pickSegment(const VORN::Vector3& first, const VORN::Vector3& second, uint32_t ownerType)
{
    GUI_Base* d = dialog();
    return d && d->pickSegment(first, second, ownerType);
}

}  // namespace zel
