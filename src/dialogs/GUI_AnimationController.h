// The assembly animation player ("AnimationController.layout", titled "吊装动画"): which member
// kinds take part, each kind's step duration and how many members are set at once, the durations
// of each floor's cast-in-place part and of repeated floors, play, stop and restart, a progress
// bar that can be dragged to another moment, and the export as an MP4 video at one of four sizes
// and four frame rates. The parameters live in the animation; every change rebuilds it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
}

namespace zel {

class AnimationManager;
class AssemblingAnimation;
struct AnimationPlayerRequests;

class GUI_AnimationController : public GUI_Base {
public:
    static constexpr const char* kLayout = "AnimationController.layout";
    static constexpr const char* kKindNames[5] = {"column", "wall", "beam", "plate", "stair"};

    struct VideoFormat {
        int width, height;
        float framesPerSecond;
    };
    // The video of the chosen toggles (-1: none chosen, the first entry).
    static VideoFormat videoFormat(int resolutionIndex, int frameRateIndex);

    // Makes the dialog from its layout, hidden (a stand-in root without the GUI).
    GUI_AnimationController();
    ~GUI_AnimationController() override;

    // The animation the dialog controls: the manager's at the dialog's index, else its first;
    // without any, a new assembly animation with the defaults is listed and built.
    AssemblingAnimation* currentAnimation();

    void refresh() override;
    // Showing stops hover picking, builds the animation and opens on it stopped; hiding stops it
    // and lets hover picking run again.
    void setVisible(bool show) override;
    // The progress bar follows the animation's time while it is current.
    void update(double seconds) override;
    // The export's progress line (every 11 frames).
    void showExportProgress(float elapsed, float total);

    bool onKindChanged(const CEGUI::EventArgs& args);
    bool onValueChanged(const CEGUI::EventArgs& args);
    bool onButton(const CEGUI::EventArgs& args);
    bool onDragStart(const CEGUI::EventArgs& args);
    bool onDragMove(const CEGUI::EventArgs& args);
    bool onDragEnd(const CEGUI::EventArgs& args);

    // A typed value into its field; false (with the console's error line and the stored value
    // shown again) when out of range.
    bool acceptValue(const std::string& boxName, const std::string& text);
    // The seek request of a press or drag at that cursor x (pixels).
    void requestSeekAt(float cursorX);

    // What the running program provides (the tests replace them).
    std::function<AnimationManager*()> manager;
    AnimationPlayerRequests* player = nullptr;
    std::function<bool(std::string& path)> chooseVideoFile;
    std::function<int(const std::string& path, int width, int height, float framesPerSecond)> exportVideo;

    size_t animationIndex = 0;

private:
    CEGUI::Window* child(const std::string& name) const;
    void setText(const std::string& name, const std::string& text);
    void rebuildAndRefresh();
    int selectedIndex(const char* prefix) const;

    CEGUI::Window* dragCatcher_ = nullptr;
    bool dragging_ = false;  // from the press on the bar to the release
};

}  // namespace zel
