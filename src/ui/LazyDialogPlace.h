// The place of a dialog built on first use (LazyDialog) in a panel list of the main window: what
// the main window gives its panels reaches the dialog once it is built; before that nothing
// happens and every question is answered false. A dialog not built yet has never been shown, and
// a hidden dialog does nothing with any of it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class LazyDialogPlace : public GUI_Base {
public:
    // built gives the dialog when it has been built, else null; it never builds it.
    explicit LazyDialogPlace(std::function<GUI_Base*()> built);

    void windowResized(int width, int height) override;
    void windowMoved() override;
    void windowVisibilityChanged(bool visible) override;
    bool keyPressed(const SDL_KeyboardEvent& event) override;
    bool keyReleased(const SDL_KeyboardEvent& event) override;
    void refresh() override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    void notify() override;
    void enable() override;
    void disable() override;
    void handleId(uint32_t id) override;
    void handleIds(std::vector<uint32_t> ids) override;
    void onModelChanging(void* argument) override;
    void onModelChanged(void* argument) override;
    void reset() override;
    void releaseModelReferences() override;
    void onResized(uint32_t width, uint32_t height) override;
    void update(double seconds) override;
    void setVisible(bool show) override;
    void rememberVisibility() override;
    void restoreVisibility() override;
    bool onSelectionChanged(void* undoSlot) override;
    bool onDisplayStateChanged() override;
    bool pickRay(const std::array<VORN::Plane, 6>& volume) override;
    bool pickRayDragging(const std::array<VORN::Plane, 6>& volume) override;
    bool pickPoint(const VORN::Vector3& point) override;
    bool pickCapturedPoint(const VORN::Vector3& point) override;
    bool pickSurfacePoint(const VORN::Vector3& point, const VORN::Vector3& normal, float value) override;
    bool pickSegment(const VORN::Vector3& first, const VORN::Vector3& second, uint32_t ownerType) override;

    // The dialog when built.
    GUI_Base* dialog() const { return built_(); }

private:
    // Runs f on the dialog when built.
    template <typename F>
    void pass(F&& f)
    {
        if (GUI_Base* d = dialog())
            f(*d);
    }
    // f's answer from the dialog when built, else false.
    template <typename F>
    bool ask(F&& f)
    {
        GUI_Base* d = dialog();
        return d && f(*d);
    }

    std::function<GUI_Base*()> built_;
};

}  // namespace zel
